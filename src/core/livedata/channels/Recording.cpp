/*
 * Checks a recording for values and cuts its fixed-position header into fields.
 */
#include "livedata/channels/Recording.h"

#include <algorithm>

bool Recording::holdsAValue() const
{
    const int count = qBound(0, sampleCount, kMaxSamples);
    return std::any_of(channels.cbegin(), channels.cend(), [count](const RecordedChannel &c) {
        // Skips the unused index 0; the clamped count keeps the end inside the array.
        return std::any_of(c.value.cbegin() + 1, c.value.cbegin() + 1 + count,
                           [](const std::optional<double> &v) { return v.has_value(); });
    });
}

namespace RecHeader {

QString pidCode(const QString &header, int c)
{
    // Three characters per channel: c = 2 reads its code at offset 3 and its letter at offset 5.
    return header.mid(3 * c - 3, 2);
}

QString valueLetter(const QString &header, int c)
{
    return header.mid(3 * c - 1, 1);
}

std::optional<int> sampleCount(const QString &header)
{
    bool ok = false;
    const int count = header.mid(12).toInt(&ok);
    return ok ? std::optional<int>(count) : std::nullopt;
}

} // namespace RecHeader
