#include "livedata/recordings/RecordedDataFile.h"

#include "platform/RegionalNumbers.h"

#include <QFile>
#include <QSaveFile>
#include <cmath>

namespace RecordedDataFile {

namespace {

constexpr char kLineEnd[] = "\r\n";
constexpr int kFieldsPerSample = 2 * kRecordedChannels;
constexpr qsizetype kWriteChunk = 1 << 16;

// Line k (1 to 8) of a sample: odd k the time, even k the value of channel (k + 1) / 2.
struct Field
{
    int sample;
    int channel;
    bool isTime;
};

Field fieldOf(qint64 sampleLine)
{
    const int sample = int((sampleLine + kFieldsPerSample - 1) / kFieldsPerSample);
    const int k = int(sampleLine - qint64(kFieldsPerSample) * (sample - 1));
    return {sample, (k + 1) / 2, k % 2 == 1};
}

QByteArrayView withoutLineEnd(QByteArrayView line)
{
    while (!line.isEmpty() && (line.back() == '\n' || line.back() == '\r'))
        line.chop(1);
    return line;
}

} // namespace

QString header(const std::array<QString, kRecordedChannels> &codes,
               const std::array<QString, kRecordedChannels> &letters, int count)
{
    QString line;
    for (int c = 0; c < kRecordedChannels; ++c) {
        const QString group = codes[c] + letters[c];
        line += group.size() == 3 ? group : kUnusedChannel;
    }
    return line + QString::number(count);
}

QString numberText(double value)
{
    // Fifteen digits round the numbers next to the largest double past it, and such a text would
    // not read back: they are written as the largest fifteen-digit number below it.
    constexpr double kLargestWritten = 1.79769313486231e308;
    if (std::isfinite(value) && std::abs(value) > kLargestWritten)
        value = std::copysign(kLargestWritten, value);
    // Digits, sign and exponent as plain ASCII whatever the region; only the separator follows it.
    QString text = QString::number(value, 'g', 15);
    const QString &point = RegionalNumbers::decimalPoint();
    if (point != QLatin1String("."))
        text.replace(QLatin1Char('.'), point);
    return text;
}

std::optional<double> lineNumber(QByteArrayView line)
{
    QByteArray text = line.trimmed().toByteArray();
    if (text.isEmpty())
        return std::nullopt;
    text.replace(',', '.');
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

Outcome write(const QString &path, const Recording &rec, const QString &header, int count,
              const std::function<void(int line)> &progress)
{
    count = qBound(0, count, kMaxSamples);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {false, file.errorString()};

    QByteArray buffer = header.toLatin1() + kLineEnd;
    auto flush = [&](qsizetype atLeast) {
        if (buffer.size() < atLeast)
            return true;
        const bool written = file.write(buffer) == buffer.size();
        buffer.clear();
        return written;
    };
    int line = 0;
    for (int j = 1; j <= count; ++j) {
        for (int c = 1; c <= kRecordedChannels; ++c) {
            const RecordedChannel &channel = rec.channel(c);
            buffer += numberText(channel.time[j]).toLatin1() + kLineEnd;
            if (progress)
                progress(++line);
            if (channel.value[j])
                buffer += numberText(*channel.value[j]).toLatin1();
            buffer += kLineEnd;
            if (progress)
                progress(++line);
        }
        if (!flush(kWriteChunk))
            return {false, file.errorString()};
    }
    if (!flush(0) || !file.commit())
        return {false, file.errorString()};
    return {};
}

bool read(const QString &path, Recording &rec, const std::function<void(qint64 lines)> &progress)
{
    auto fail = [&rec] {
        rec.sampleCount = 0;
        rec.header = kNoRecording;
        return false;
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail();

    QByteArray line = file.readLine();
    const QString header = QString::fromLatin1(withoutLineEnd(line));
    const std::optional<int> announced = RecHeader::sampleCount(header);
    if (line.isEmpty() || !announced || *announced < 0 || *announced > kMaxCount)
        return fail();
    qint64 lines = 1;
    if (progress)
        progress(lines);

    while (!(line = file.readLine()).isEmpty()) {
        ++lines;
        // The progress figure is the samples read so far; more than announced is a broken file.
        if (std::nearbyint(double(lines) / kFieldsPerSample) > *announced)
            return fail();
        const Field field = fieldOf(lines - 1);
        if (field.sample > kMaxSamples)
            return fail();
        RecordedChannel &channel = rec.channel(field.channel);
        const std::optional<double> number = lineNumber(withoutLineEnd(line));
        if (field.isTime) {
            if (!number)
                return fail();
            channel.time[field.sample] = *number;
        } else {
            channel.value[field.sample] = number;
        }
        if (progress)
            progress(lines);
    }
    if (file.error() != QFileDevice::NoError)
        return fail();

    const int complete = int((lines - 1) / kFieldsPerSample);
    const int samples = qMin(complete, *announced);
    rec.sampleCount = samples;
    rec.header = samples == *announced ? header : header.left(12) + QString::number(samples);
    return true;
}

QString firstLine(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return kNoRecording;
    const QByteArray line = file.readLine();
    if (line.isEmpty())
        return kNoRecording;
    return QString::fromLatin1(withoutLineEnd(line));
}

} // namespace RecordedDataFile
