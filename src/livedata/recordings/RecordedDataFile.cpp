#include "livedata/recordings/RecordedDataFile.h"

#include "livedata/recordings/ReplacingFile.h"
#include "platform/RegionalNumbers.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

namespace RecordedDataFile {

namespace {

constexpr char kLineEnd[] = "\r\n";
constexpr int kFieldsPerSample = 2 * kRecordedChannels;
// The most a number line takes as written, its line end included ("-1.79769313486231e+308").
constexpr qsizetype kLongestWritten = 24 + 2;
constexpr qsizetype kWriteChunk = 1 << 18;
constexpr qint64 kReadBlock = 1 << 18;

QByteArrayView withoutLineEnd(QByteArrayView line)
{
    while (!line.isEmpty() && (line.back() == '\n' || line.back() == '\r'))
        line.chop(1);
    return line;
}

// A device or a FIFO would never end a line or never open: only regular files are read.
bool isRegularFile(const QString &path)
{
    return QFileInfo(path).isFile();
}

// The decimal separator written: the region's when the reader takes it, else the point (the
// Arabic and Persian separator has no place in the file's single-byte text).
char decimalSign()
{
    return RegionalNumbers::decimalPoint() == QLatin1String(",") ? ',' : '.';
}

// Whether the exact decimal digits of value are sixteen, the last a 5: "%.15g" rounds such a tie
// to even, the toolkit's conversion that the file has always used away from zero.
bool isFifteenDigitTie(double value)
{
    int exponent = 0;
    const double fraction = std::frexp(std::abs(value), &exponent);
    quint64 mantissa = quint64(std::ldexp(fraction, 53));
    exponent -= 53; // value = mantissa * 2^exponent
    if (mantissa == 0)
        return false;
    const int zeros = std::countr_zero(mantissa);
    mantissa >>= zeros;
    exponent += zeros;
    // The digits without the decimal point: mantissa * 2^exponent, or mantissa * 5^-exponent.
    constexpr quint64 kSixteenDigits = 10'000'000'000'000'000ULL;
    quint64 digits = mantissa;
    if (exponent >= 0) {
        if (exponent + std::bit_width(mantissa) > 63)
            return false;
        digits <<= exponent;
    } else {
        for (int k = 0; k < -exponent; ++k) {
            if (digits >= kSixteenDigits / 5)
                return false;
            digits *= 5;
        }
    }
    while (digits % 10 == 0)
        digits /= 10;
    return digits >= kSixteenDigits / 10 && digits < kSixteenDigits && digits % 10 == 5;
}

// The fifteen significant digits of a number from 1e-4 to below 1e15 that is not whole, the
// range written without an exponent, as the toolkit rounds them (a tie away from zero), worked out
// exactly in whole numbers: the number is its 53-bit mantissa over a power of two, and that times
// a power of ten fits 128 bits. Written in "%.15g" form; none outside the range.
char *putFifteenDigits(char *out, double value, char point)
{
    const double magnitude = std::abs(value);
    if (!(magnitude >= 1e-4 && magnitude < 1e15))
        return nullptr;
    const quint64 bits = std::bit_cast<quint64>(magnitude);
    const int biased = int(bits >> 52);
    const quint64 mantissa = (bits & ((quint64(1) << 52) - 1)) | (quint64(1) << 52);
    const int shift = 1075 - biased; // magnitude = mantissa / 2^shift
    if (shift <= 0)
        return nullptr;
    static constexpr quint64 kPowers[] = {1ULL, 10ULL, 100ULL, 1000ULL, 10000ULL, 100000ULL, 1000000ULL,
                                          10000000ULL, 100000000ULL, 1000000000ULL, 10000000000ULL,
                                          100000000000ULL, 1000000000000ULL, 10000000000000ULL,
                                          100000000000000ULL, 1000000000000000ULL, 10000000000000000ULL,
                                          100000000000000000ULL, 1000000000000000000ULL,
                                          10000000000000000000ULL};
    constexpr quint64 kFifteenDigits = 1'000'000'000'000'000ULL;
    // The decimal exponent is floor(e log10 2) for the binary exponent e, or one more.
    int exponent = ((biased - 1023) * 78913) >> 18;
    unsigned __int128 scaled = static_cast<unsigned __int128>(mantissa) * kPowers[14 - exponent];
    if ((scaled >> shift) >= kFifteenDigits) {
        if (++exponent > 14)
            return nullptr;
        scaled = static_cast<unsigned __int128>(mantissa) * kPowers[14 - exponent];
    }
    quint64 digits = quint64(scaled >> shift);
    const unsigned __int128 rest = scaled - (static_cast<unsigned __int128>(digits) << shift);
    if (rest >= static_cast<unsigned __int128>(1) << (shift - 1))
        ++digits; // the half and above rounds up
    if (digits == kFifteenDigits) { // rounded up to the next power of ten
        digits /= 10;
        ++exponent;
    }
    if (exponent > 14)
        return nullptr;

    char text[16];
    std::to_chars(text, text + sizeof text, digits); // fifteen digits
    int last = 14; // the last digit written: trailing zeros after the point go
    while (last > exponent && text[last] == '0')
        --last;
    if (value < 0)
        *out++ = '-';
    if (exponent >= 0) {
        out = std::copy(text, text + exponent + 1, out);
        if (last > exponent) {
            *out++ = point;
            out = std::copy(text + exponent + 1, text + last + 1, out);
        }
    } else {
        *out++ = '0';
        *out++ = point;
        out = std::fill_n(out, -exponent - 1, '0');
        out = std::copy(text, text + last + 1, out);
    }
    return out;
}

// The number as numberText writes it, put at out, which has room for kLongestWritten bytes;
// returns the end of what was put.
char *putNumber(char *out, double value, char point)
{
    if (!std::isfinite(value)) {
        const QByteArray text = QString::number(value, 'g', 15).toLatin1(); // "inf", "-inf", "nan"
        return std::copy(text.begin(), text.end(), out);
    }
    // Fifteen digits round the numbers next to the largest double past it, and such a text would
    // not read back: they are written as the largest fifteen-digit number below it.
    constexpr double kLargestWritten = 1.79769313486231e308;
    if (std::abs(value) > kLargestWritten)
        value = std::copysign(kLargestWritten, value);
    char *const end = out + kLongestWritten;
    // A whole number of up to fifteen digits is written whole, -0 as 0.
    if (std::abs(value) < 1e15 && double(qint64(value)) == value)
        return std::to_chars(out, end, qint64(value)).ptr;
    if (char *stop = putFifteenDigits(out, value, point))
        return stop;
    char *stop;
    if (isFifteenDigitTie(value)) {
        const QByteArray text = QString::number(value, 'g', 15).toLatin1();
        stop = std::copy(text.begin(), text.end(), out);
    } else {
        stop = std::to_chars(out, end, value, std::chars_format::general, 15).ptr;
    }
    std::replace(out, stop, '.', point);
    return stop;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// "-12", "12.5" or "12,5" read without a copy on the heap; none for any other text, which the
// general parser then reads. Both parsers round to the nearest double.
std::optional<double> plainNumber(QByteArrayView text)
{
    const char *p = text.begin();
    const char *const end = text.end();
    const bool negative = p < end && *p == '-';
    if (negative)
        ++p;
    const char *const whole = p;
    qint64 integer = 0;
    for (; p < end && isDigit(*p) && p - whole < 15; ++p)
        integer = integer * 10 + (*p - '0');
    if (p == whole)
        return std::nullopt;
    if (p == end) {
        const double v = double(integer); // fifteen digits or fewer: exact
        return negative ? -v : v;
    }
    while (p < end && isDigit(*p))
        ++p;
    if (p == end || (*p != '.' && *p != ',') || text.size() > kLongestLine)
        return std::nullopt;
    const char *const fraction = ++p;
    while (p < end && isDigit(*p))
        ++p;
    if (p == fraction || p != end)
        return std::nullopt;
    char copy[kLongestLine];
    std::memcpy(copy, text.data(), size_t(text.size()));
    copy[fraction - 1 - text.begin()] = '.';
    double v = 0;
    const auto [stop, error] = std::from_chars(copy, copy + text.size(), v);
    if (error != std::errc() || stop != copy + text.size())
        return std::nullopt;
    return v;
}

// The lines of a file, read a block at a time. A line longer than the format allows ends the
// reading as an error, so no line, however long, is kept whole.
class LineReader
{
public:
    explicit LineReader(QFile &file)
        : m_file(file)
    {
    }

    // The next line with its line end, if any; none at the end of the file or on an error.
    std::optional<QByteArrayView> next()
    {
        for (;;) {
            const char *start = m_buffer.constData() + m_at;
            const qsizetype available = m_buffer.size() - m_at;
            if (const void *feed = std::memchr(start, '\n', size_t(available))) {
                const qsizetype length = static_cast<const char *>(feed) - start + 1;
                if (length - 1 > kLongestLine)
                    return failed();
                m_at += length;
                return QByteArrayView(start, length);
            }
            if (available > kLongestLine)
                return failed();
            if (m_atEnd) {
                if (available == 0)
                    return std::nullopt;
                m_at = m_buffer.size();
                return QByteArrayView(start, available);
            }
            m_buffer.remove(0, m_at);
            m_at = 0;
            m_buffer.resize(available + kReadBlock);
            const qint64 got = m_file.read(m_buffer.data() + available, kReadBlock);
            if (got < 0)
                return failed();
            m_buffer.resize(available + got);
            m_atEnd = got == 0;
        }
    }

    bool hasFailed() const { return m_failed; }

private:
    std::optional<QByteArrayView> failed()
    {
        m_failed = true;
        return std::nullopt;
    }

    QFile &m_file;
    QByteArray m_buffer;
    qsizetype m_at = 0;
    bool m_atEnd = false;
    bool m_failed = false;
};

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
    char text[kLongestWritten];
    return QString::fromLatin1(text, putNumber(text, value, decimalSign()) - text);
}

std::optional<double> lineNumber(QByteArrayView line)
{
    line = line.trimmed();
    if (line.isEmpty())
        return std::nullopt;
    if (const std::optional<double> plain = plainNumber(line))
        return plain;
    QByteArray text = line.toByteArray();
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
    ReplacingFile file(path);
    if (!file.open())
        return {false, file.errorString()};

    // The lines are put into one buffer, written out whenever it fills.
    QByteArray buffer;
    buffer.resize(kWriteChunk);
    char *const begin = buffer.data();
    char *const full = begin + kWriteChunk - 2 * kLongestWritten;
    char *out = begin;
    bool written = true;
    auto flush = [&] {
        written = file.write(begin, out - begin);
        out = begin;
    };
    const QByteArray firstLine = header.toLatin1() + kLineEnd;
    written = file.write(firstLine.constData(), firstLine.size());
    const char point = decimalSign();
    int line = 0;
    for (int j = 1; j <= count && written; ++j) {
        for (int c = 1; c <= kRecordedChannels; ++c) {
            const RecordedChannel &channel = rec.channel(c);
            out = putNumber(out, channel.time[j], point);
            *out++ = '\r';
            *out++ = '\n';
            if (progress)
                progress(++line);
            if (channel.value[j])
                out = putNumber(out, *channel.value[j], point);
            *out++ = '\r';
            *out++ = '\n';
            if (progress)
                progress(++line);
            if (out >= full)
                flush();
        }
    }
    flush();
    if (!written || !file.commit())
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
    if (!isRegularFile(path) || !file.open(QIODevice::ReadOnly))
        return fail();
    LineReader reader(file);

    const std::optional<QByteArrayView> first = reader.next();
    if (!first)
        return fail();
    const QString header = QString::fromLatin1(withoutLineEnd(*first));
    const std::optional<int> announced = RecHeader::sampleCount(header);
    if (!announced || *announced < 0 || *announced > kMaxCount)
        return fail();
    qint64 lines = 1;
    if (progress)
        progress(lines);
    // The progress figure is the samples read so far, the lines over eight rounded to even; more
    // than announced is a broken file. That comes with line 8 a + 4 for an odd count a (a + 0.5
    // rounds up to even), else with line 8 a + 5.
    const qint64 tooMany = qint64(kFieldsPerSample) * *announced + (*announced % 2 == 1 ? 4 : 5);

    int sample = 1, field = 1; // field 1 to 8 of the sample
    while (const std::optional<QByteArrayView> line = reader.next()) {
        ++lines;
        if (lines >= tooMany || sample > kMaxSamples)
            return fail();
        RecordedChannel &channel = rec.channel((field + 1) / 2);
        const std::optional<double> number = lineNumber(withoutLineEnd(*line));
        if (field % 2 == 1) {
            if (!number)
                return fail();
            channel.time[sample] = *number;
        } else {
            channel.value[sample] = number;
        }
        if (++field > kFieldsPerSample) {
            field = 1;
            ++sample;
        }
        if (progress)
            progress(lines);
    }
    if (reader.hasFailed())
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
    if (!isRegularFile(path) || !file.open(QIODevice::ReadOnly))
        return kNoRecording;
    // No more than the longest line and its line feed: a longer first line is handed on cut, and
    // the reader refuses the file.
    const QByteArray head = file.read(kLongestLine + 1);
    if (head.isEmpty())
        return kNoRecording;
    const qsizetype feed = head.indexOf('\n');
    return QString::fromLatin1(withoutLineEnd(feed < 0 ? QByteArrayView(head) : QByteArrayView(head).first(feed)));
}

} // namespace RecordedDataFile
