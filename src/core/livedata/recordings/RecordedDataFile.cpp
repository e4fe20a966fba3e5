#include "livedata/recordings/RecordedDataFile.h"

#include "platform/ReplacingFile.h"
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
// The room putNumber needs at out: it copies digits in blocks of sixteen bytes, past the end of
// what it puts.
constexpr qsizetype kPutRoom = 48;
constexpr qsizetype kWriteChunk = 1 << 18;
constexpr qint64 kReadBlock = 1 << 18;

QByteArrayView withoutLineEnd(QByteArrayView line)
{
    while (!line.isEmpty() && (line.back() == '\n' || line.back() == '\r'))
        line.chop(1);
    return line;
}

// The length of the line from begin to end, its line feed or the end of the file, without the
// carriage return before it: a line counts the same with CR LF, with LF or as the file's last.
qsizetype textLength(const char *begin, const char *end)
{
    return end - begin - (end > begin && end[-1] == '\r');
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

constexpr quint64 kPowers[] = {1ULL, 10ULL, 100ULL, 1000ULL, 10000ULL, 100000ULL, 1000000ULL,
                               10000000ULL, 100000000ULL, 1000000000ULL, 10000000000ULL,
                               100000000000ULL, 1000000000000ULL, 10000000000000ULL,
                               100000000000000ULL, 1000000000000000ULL, 10000000000000000ULL,
                               100000000000000000ULL, 1000000000000000000ULL,
                               10000000000000000000ULL};

// The count of decimal digits of n, 0 counted as one digit.
[[gnu::always_inline]] inline int decimalLength(quint64 n)
{
    n |= 1;
    const int estimate = (std::bit_width(n) * 1233) >> 12; // floor(log10 2^bits)
    return estimate + 1 - (n < kPowers[estimate]);
}

// The four digits of every number below 10^4 as text, the first digit in the lowest byte.
constexpr std::array<quint32, 10000> kFourDigits = [] {
    std::array<quint32, 10000> texts{};
    for (quint32 n = 0; n < 10000; ++n)
        texts[n] = (0x30 + n / 1000) | (0x30 + n / 100 % 10) << 8 | (0x30 + n / 10 % 10) << 16 | (0x30 + n % 10) << 24;
    return texts;
}();

// The eight decimal digits of n below 10^8 as text, the first digit in the lowest byte.
[[gnu::always_inline]] inline quint64 eightDigitText(quint64 n)
{
    return kFourDigits[n / 10000] | quint64(kFourDigits[n % 10000]) << 32;
}

// n, below 10^length, in length (1 to 16) decimal digits as text in the low bytes of the result,
// the first digit lowest.
[[gnu::always_inline]] inline unsigned __int128 digitText(quint64 n, int length)
{
    if (length <= 8)
        return eightDigitText(n) >> (8 * (8 - length));
    const quint64 high = eightDigitText(n / 100'000'000) >> (8 * (16 - length));
    return high | static_cast<unsigned __int128>(eightDigitText(n % 100'000'000)) << (8 * (length - 8));
}

// n, below 10^length, in length (1 to 16) decimal digits at out, leading zeros included. Writes
// sixteen bytes at out.
[[gnu::always_inline]] inline void putDigits(char *out, quint64 n, int length)
{
    const unsigned __int128 text = digitText(n, length);
    std::memcpy(out, &text, sizeof text);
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
    digits += rest >= static_cast<unsigned __int128>(1) << (shift - 1); // the half and above rounds up
    if (digits == kFifteenDigits) { // rounded up to the next power of ten
        digits /= 10;
        ++exponent;
    }
    if (exponent > 14)
        return nullptr;

    int last = 14; // the last digit written: trailing zeros after the point go
    while (last > exponent && digits % 10 == 0) {
        digits /= 10;
        --last;
    }
    // The digits and the point are put together in a register: digits stored and read back at
    // once would wait for the stores.
    const unsigned __int128 text = digitText(digits, last + 1);
    if (value < 0)
        *out++ = '-';
    if (exponent >= 0) {
        if (last == exponent) {
            std::memcpy(out, &text, sizeof text);
            return out + exponent + 1;
        }
        const int split = 8 * (exponent + 1); // the bits before the point, 8 to 112
        const unsigned __int128 whole = text & ((static_cast<unsigned __int128>(1) << split) - 1);
        const unsigned __int128 written = whole | static_cast<unsigned __int128>(quint8(point)) << split
            | (text >> split) << (split + 8);
        std::memcpy(out, &written, sizeof written);
        return out + last + 2;
    }
    const int zeros = -exponent - 1; // 0 to 3
    std::memcpy(out, "0.000", 5);
    out[1] = point;
    std::memcpy(out + 2 + zeros, &text, sizeof text);
    return out + 2 + zeros + last + 1;
}

// putNumber for a number that is not whole or has more than fifteen digits.
[[gnu::noinline]] char *putFraction(char *out, double value, char point)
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

// The number as numberText writes it, put at out, which has room for kPutRoom bytes; returns the
// end of what was put. The whole numbers, most of a recording, take the short way inline.
[[gnu::always_inline]] inline char *putNumber(char *out, double value, char point)
{
    // A whole number of up to fifteen digits is written whole, -0 as 0.
    if (!(std::abs(value) < 1e15 && double(qint64(value)) == value))
        return putFraction(out, value, point);
    const qint64 whole = qint64(value);
    *out = '-';
    out += whole < 0;
    const quint64 magnitude = whole < 0 ? 0 - quint64(whole) : quint64(whole);
    const int length = decimalLength(magnitude);
    putDigits(out, magnitude, length);
    return out + length;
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

// The most bytes a line takes with its line end.
constexpr qsizetype kLongestWithEnd = kLongestLine + 2;
// The most bytes a file that loads can hold: the header and the lines up to the refusal of one
// too many (see read), each at most kLongestLine bytes and its CR LF.
constexpr qint64 kLargestLoadable = (qint64(kFieldsPerSample) * kMaxCount + 4) * kLongestWithEnd;
// Zero bytes kept after the data read, so a scan for a digit or a line end stops there.
constexpr qsizetype kSentinel = 16;

// The lines of a file, in as few reads as its size allows: a file no larger than a loadable one is
// read in one call, a larger one in blocks. A line longer than the format allows ends the reading
// as an error once it is reached, so no line, however long, is kept whole; the reader checks the
// exact length of the lines handed on.
class LineBlocks
{
public:
    explicit LineBlocks(QFile &file)
        : m_file(file)
        , m_nextRead(qMax(kReadBlock, qMin(file.size(), kLargestLoadable) + 1))
    {
    }

    // The unread lines: from at() to complete() every line ends with its line feed, except the
    // last line of the file.
    const char *at() const { return m_buffer.constData() + m_at; }
    const char *complete() const { return m_buffer.constData() + m_complete; }
    void moveTo(const char *p) { m_at = p - m_buffer.constData(); }

    // Reads on once the lines up to complete() are taken; false at the end of the file or on an
    // error (hasFailed).
    bool more()
    {
        for (;;) {
            const qsizetype available = m_end - m_at;
            // What is left holds no line feed: at most the longest line and its carriage return.
            if (available > kLongestWithEnd - 1)
                return failed();
            if (m_atEnd) {
                if (available == 0)
                    return false;
                // The last line without its line end was cut short (the writer ends every line),
                // unless only the line feed after its carriage return is missing.
                if (m_buffer[m_end - 1] != '\r') {
                    if (available > kLongestLine)
                        return failed();
                    m_cutLine = QByteArrayView(at(), available);
                    return false;
                }
                m_complete = m_end;
                return true;
            }
            std::memmove(m_buffer.data(), at(), size_t(available));
            m_buffer.resize(available + m_nextRead + kSentinel);
            const qint64 got = m_file.read(m_buffer.data() + available, m_nextRead);
            if (got < 0)
                return failed();
            m_at = 0;
            m_end = available + got;
            std::memset(m_buffer.data() + m_end, 0, kSentinel);
            m_atEnd = got == 0;
            m_nextRead = kReadBlock;
            const void *lastFeed = memrchr(m_buffer.constData(), '\n', size_t(m_end));
            m_complete = lastFeed ? static_cast<const char *>(lastFeed) + 1 - m_buffer.constData() : 0;
            if (m_complete > 0)
                return true;
        }
    }

    bool hasFailed() const { return m_failed; }
    // The file's last line when it ended inside it, not handed on by more(); empty otherwise.
    QByteArrayView cutLine() const { return m_cutLine; }

private:
    bool failed()
    {
        m_failed = true;
        return false;
    }

    QFile &m_file;
    qint64 m_nextRead;
    QByteArray m_buffer;
    qsizetype m_at = 0, m_complete = 0, m_end = 0;
    bool m_atEnd = false;
    bool m_failed = false;
    QByteArrayView m_cutLine;
};

// Powers of ten that a double holds exactly.
constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Eight digit values, one a byte, the first byte the most significant: their number, in three
// multiplications instead of eight steps.
quint64 eightDigits(quint64 values)
{
    values = values * 10 + (values >> 8); // pairs
    constexpr quint64 kLow = 0x000000FF000000FFULL;
    return (((values & kLow) * (100 + (1000000ULL << 32))) + (((values >> 16) & kLow) * (1 + (10000ULL << 32))))
        >> 32;
}

// A run of digits: where it ends, and its count (stopped early past 19, as more might not fit).
struct DigitRun
{
    const char *end;
    int count;
};

// The digits at p appended to number, eight bytes at a time. Reads up to eight bytes past them,
// which the sentinel or the line end allows. Inlined: the loop of the reader keeps p and number in
// registers.
[[gnu::always_inline]] inline DigitRun appendDigits(const char *p, quint64 &number)
{
    int count = 0;
    for (;;) {
        quint64 word;
        std::memcpy(&word, p, sizeof word);
        const quint64 values = word ^ 0x3030303030303030ULL; // a digit becomes 0 to 9
        // The top bit of every byte that is not a digit: above 9, or with its top bit set. A carry
        // from such a byte runs only into the bytes after it.
        const quint64 others = ((values + 0x7676767676767676ULL) | values) & 0x8080808080808080ULL;
        const int n = others ? std::countr_zero(others) / 8 : 8;
        if (n > 0)
            number = number * kPowers[n] + eightDigits(values << (64 - 8 * n)); // leading zero bytes
        p += n;
        count += n;
        if (n < 8 || count > 19)
            return {p, count};
    }
}

// A line "[-]digits[.digits]" or with "," for the point, ended by CR LF or LF, whose digits make a
// whole number of at most 2^53 and that has at most 22 decimals: that number and the power of ten
// are exact doubles, so their quotient is the correctly rounded value, the one lineNumber gives.
// Returns the start of the next line, or none for any other line, which lineNumber then reads.
[[gnu::always_inline]] inline const char *plainLine(const char *p, double &number)
{
    const bool negative = *p == '-';
    p += negative;
    quint64 digits = 0;
    const DigitRun whole = appendDigits(p, digits);
    p = whole.end;
    int count = whole.count;
    int decimals = 0;
    if (count > 0 && (*p == '.' || *p == ',')) {
        const DigitRun fraction = appendDigits(p + 1, digits);
        p = fraction.end;
        decimals = fraction.count;
        if (decimals == 0)
            return nullptr;
        count += decimals;
    }
    if (*p == '\r')
        ++p;
    if (*p != '\n' || count == 0 || count > 19 || digits > (quint64(1) << 53) || decimals > 22)
        return nullptr;
    const double magnitude = decimals ? double(digits) / kExactPowersOfTen[decimals] : double(digits);
    number = negative ? -magnitude : magnitude;
    return p + 1;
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
    char text[kPutRoom];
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
              const std::function<void(int line)> &progress, int every)
{
    count = qBound(0, count, kMaxSamples);
    ReplacingFile file(path);
    if (!file.open())
        return {false, file.errorString()};

    // The lines are put into one buffer, written out whenever it fills.
    QByteArray buffer;
    buffer.resize(kWriteChunk);
    char *const begin = buffer.data();
    char *const full = begin + kWriteChunk - 2 * kPutRoom;
    char *out = begin;
    bool written = true;
    auto flush = [&] {
        written = file.write(begin, out - begin);
        out = begin;
    };
    const QByteArray firstLine = header.toLatin1() + kLineEnd;
    written = file.write(firstLine.constData(), firstLine.size());
    const char point = decimalSign();
    const int lines = kFieldsPerSample * count;
    every = qMax(1, every);
    // The line progress is told next: none without a callback.
    int nextShown = progress ? qMin(every, lines) : -1;
    int line = 0;
    auto lineDone = [&] {
        if (++line == nextShown) {
            progress(line);
            nextShown = line + every <= lines || line == lines ? line + every : lines;
        }
    };
    for (int j = 1; j <= count && written; ++j) {
        for (int c = 1; c <= kRecordedChannels; ++c) {
            const RecordedChannel &channel = rec.channel(c);
            out = putNumber(out, channel.time[j], point);
            *out++ = '\r';
            *out++ = '\n';
            lineDone();
            if (channel.value[j])
                out = putNumber(out, *channel.value[j], point);
            *out++ = '\r';
            *out++ = '\n';
            lineDone();
            if (out >= full)
                flush();
        }
    }
    flush();
    if (!written || !file.commit())
        return {false, file.errorString()};
    return {};
}

Loaded read(const QString &path, Recording &rec, const std::function<void(qint64 lines)> &progress, qint64 every)
{
    auto fail = [&rec] {
        rec.sampleCount = 0;
        rec.header = kNoRecording;
        return Loaded{};
    };
    QFile file(path);
    if (!isRegularFile(path) || !file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return fail();
    LineBlocks blocks(file);
    const bool headerWhole = blocks.more();
    // A file that ends inside its header holds no sample: its count is taken as it stands, and
    // any count but 0 makes the file one cut short.
    if (!headerWhole && (blocks.hasFailed() || blocks.cutLine().isEmpty()))
        return fail();
    const char *p = headerWhole ? blocks.at() : blocks.cutLine().begin();
    const char *const readEnd = headerWhole ? blocks.complete() : blocks.cutLine().end();
    const char *feed = static_cast<const char *>(std::memchr(p, '\n', size_t(readEnd - p)));
    const char *const headerEnd = feed ? feed + 1 : readEnd;
    if (textLength(p, feed ? feed : headerEnd) > kLongestLine)
        return fail();
    const QString header = QString::fromLatin1(withoutLineEnd(QByteArrayView(p, headerEnd)));
    if (headerWhole)
        blocks.moveTo(headerEnd);
    const std::optional<int> announced = RecHeader::sampleCount(header);
    if (!announced || *announced < 0 || *announced > kMaxCount)
        return fail();
    qint64 lines = 1;
    every = qMax<qint64>(1, every);
    qint64 shown = 0; // the lines progress was last told
    if (progress)
        progress(shown = lines);
    qint64 nextShown = every + 1;
    // The progress figure is the samples read so far, the lines over eight rounded to even; more
    // than announced is a broken file. That comes with line 8 a + 4 for an odd count a (a + 0.5
    // rounds up to even), else with line 8 a + 5.
    const qint64 tooMany = qint64(kFieldsPerSample) * *announced + (*announced % 2 == 1 ? 4 : 5);

    int sample = 1, field = 0; // field 0 to 7 of the sample: time and value of each channel
    for (bool more = headerWhole; more; more = blocks.more()) {
        p = blocks.at();
        const char *const complete = blocks.complete();
        while (p < complete) {
            if (++lines >= tooMany || sample > kMaxSamples)
                return fail();
            double number = 0;
            bool isNumber = true;
            if (const char *next = plainLine(p, number)) {
                p = next;
            } else {
                feed = static_cast<const char *>(std::memchr(p, '\n', size_t(complete - p)));
                const char *const end = feed ? feed + 1 : complete;
                if (textLength(p, feed ? feed : end) > kLongestLine)
                    return fail();
                const std::optional<double> read = lineNumber(withoutLineEnd(QByteArrayView(p, end)));
                isNumber = read.has_value();
                number = read.value_or(0);
                p = end;
            }
            RecordedChannel &channel = rec.channels[field / 2];
            if (field % 2 == 0) {
                if (!isNumber)
                    return fail();
                channel.time[sample] = number;
            } else {
                channel.value[sample] = isNumber ? std::optional<double>(number) : std::nullopt;
            }
            if (++field == kFieldsPerSample) {
                field = 0;
                ++sample;
            }
            if (lines == nextShown && progress) {
                progress(shown = lines);
                nextShown += every;
            }
        }
        blocks.moveTo(p);
    }
    if (blocks.hasFailed())
        return fail();
    if (progress && shown != lines)
        progress(lines);

    const int complete = int((lines - 1) / kFieldsPerSample);
    const int samples = qMin(complete, *announced);
    rec.sampleCount = samples;
    rec.header = samples == *announced ? header : header.left(12) + QString::number(samples);
    return {true, *announced};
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
