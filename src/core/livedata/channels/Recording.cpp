#include "livedata/channels/Recording.h"

namespace RecHeader {

QString pidCode(const QString &header, int c)
{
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
