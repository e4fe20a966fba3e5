/*
 * Turns raw service 06 answers into test results and those results into display text. The two
 * steps are separate: decoding keeps the numbers as sent and settles pass or fail on them, while
 * scaling, US units and rounding happen only when texts() is called, so the choice of units cannot
 * change a verdict. Both steps take the signedness of a number from the same lookup, which keeps
 * the shown values in line with the verdict. The decoders check the length before they read any
 * byte, and a rejected answer yields no partial result.
 */
#include "obd/OnBoardTests.h"

#include <cmath>

namespace OnBoardTests {

namespace {

constexpr double kFahrenheit = 1.8;
constexpr double kKmToMiles = 0.62137;
constexpr double kKpaToPsi = 0.14503; // as the live values convert
// This is kKpaToPsi / 1000, so the two have to change together.
constexpr double kPaToPsi = 0.00014503;
constexpr double kMmToInch = 1 / 25.4;

// SAE J1979 unit-and-scaling IDs: unsigned 01 to 41, signed 81 to FE (the IDs between are
// reserved). Units where the program has US units: temperature, speed, distance, pressure,
// engine speed and air flow words.
const QList<Scaling> kTable{
    {0x01, false, 1, 0, 0, ""},
    {0x02, false, 0.1, 0, 1, ""},
    {0x03, false, 0.01, 0, 2, ""},
    {0x04, false, 0.001, 0, 3, ""},
    {0x05, false, 0.0000305, 0, 5, ""},
    {0x06, false, 0.000305, 0, 4, ""},
    {0x07, false, 0.25, 0, 2, "U/min", "RPM"},
    {0x08, false, 0.01, 0, 2, "km/h", "Mph", kKmToMiles},
    {0x09, false, 1, 0, 0, "km/h", "Mph", kKmToMiles, 0, 1},
    {0x0A, false, 0.122, 0, 3, "mV"},
    {0x0B, false, 0.001, 0, 3, "V"},
    {0x0C, false, 0.01, 0, 2, "V"},
    {0x0D, false, 0.00390625, 0, 4, "mA"},
    {0x0E, false, 0.001, 0, 3, "A"},
    {0x0F, false, 0.01, 0, 2, "A"},
    {0x10, false, 1, 0, 0, "ms"},
    {0x11, false, 100, 0, 0, "ms"},
    {0x12, false, 1, 0, 0, "s"},
    {0x13, false, 1, 0, 0, "mOhm"},
    {0x14, false, 1, 0, 0, "Ohm"},
    {0x15, false, 1, 0, 0, "kOhm"},
    {0x16, false, 0.1, -40, 1, "°C", "°F", kFahrenheit, 32},
    {0x17, false, 0.01, 0, 2, "kPa", "PSI", kKpaToPsi, 0, 3},
    {0x18, false, 0.0117, 0, 4, "kPa", "PSI", kKpaToPsi, 0, 4},
    {0x19, false, 0.079, 0, 3, "kPa", "PSI", kKpaToPsi, 0, 3},
    {0x1A, false, 1, 0, 0, "kPa", "PSI", kKpaToPsi, 0, 2},
    {0x1B, false, 10, 0, 0, "kPa", "PSI", kKpaToPsi, 0, 1},
    {0x1C, false, 0.01, 0, 2, "°"},
    {0x1D, false, 0.5, 0, 1, "°"},
    {0x1E, false, 0.0000305, 0, 5, "Lambda"},
    {0x1F, false, 0.05, 0, 2, "A/F"},
    {0x20, false, 0.00390625, 0, 4, ""},
    {0x21, false, 1, 0, 0, "mHz"},
    {0x22, false, 1, 0, 0, "Hz"},
    {0x23, false, 1, 0, 0, "kHz"},
    {0x24, false, 1, 0, 0, ""}, // counts
    {0x25, false, 1, 0, 0, "km", "Mi", kKmToMiles, 0, 1},
    {0x26, false, 0.1, 0, 1, "mV/ms"},
    {0x27, false, 0.01, 0, 2, "g/s", "gps"},
    {0x28, false, 1, 0, 0, "g/s", "gps"},
    {0x29, false, 0.25, 0, 2, "Pa/s"},
    {0x2A, false, 0.001, 0, 3, "kg/h"},
    {0x2B, false, 1, 0, 0, ""}, // switches
    {0x2C, false, 0.01, 0, 2, "g/cyl"},
    {0x2D, false, 0.01, 0, 2, "mg/stroke"},
    {0x2E, false, 1, 0, 0, ""}, // false (0) or true
    {0x2F, false, 0.01, 0, 2, "%"},
    {0x30, false, 0.001526, 0, 3, "%"},
    {0x31, false, 0.001, 0, 3, "l"},
    {0x32, false, 0.0007747, 0, 4, "mm", "in", kMmToInch, 0, 5},
    {0x33, false, 0.00024414, 0, 5, "Lambda"},
    {0x34, false, 1, 0, 0, "min"},
    {0x35, false, 10, 0, 0, "ms"},
    {0x36, false, 0.01, 0, 2, "g"},
    {0x37, false, 0.1, 0, 1, "g"},
    {0x38, false, 1, 0, 0, "g"},
    {0x39, false, 0.01, -327.68, 2, "%"},
    {0x3A, false, 0.001, 0, 3, "g"},
    {0x3B, false, 0.0001, 0, 4, "g"},
    {0x3C, false, 0.1, 0, 1, "µs"},
    {0x3D, false, 0.01, 0, 2, "mA"},
    {0x3E, false, 0.00006103516, 0, 5, "mm²"},
    {0x3F, false, 0.01, 0, 2, "l"},
    {0x40, false, 1, 0, 0, "ppm"},
    {0x41, false, 0.01, 0, 2, "µA"},
    {0x81, true, 1, 0, 0, ""},
    {0x82, true, 0.1, 0, 1, ""},
    {0x83, true, 0.01, 0, 2, ""},
    {0x84, true, 0.001, 0, 3, ""},
    {0x85, true, 0.0000305, 0, 5, ""},
    {0x86, true, 0.000305, 0, 4, ""},
    {0x87, true, 1, 0, 0, "ppm"},
    {0x8A, true, 0.122, 0, 3, "mV"},
    {0x8B, true, 0.001, 0, 3, "V"},
    {0x8C, true, 0.01, 0, 2, "V"},
    {0x8D, true, 0.00390625, 0, 4, "mA"},
    {0x8E, true, 0.001, 0, 3, "A"},
    {0x90, true, 1, 0, 0, "ms"},
    {0x96, true, 0.1, 0, 1, "°C", "°F", kFahrenheit, 32},
    {0x99, true, 0.1, 0, 1, "kPa", "PSI", kKpaToPsi, 0, 2},
    {0x9C, true, 0.01, 0, 2, "°"},
    {0x9D, true, 0.5, 0, 1, "°"},
    {0xA8, true, 1, 0, 0, "g/s", "gps"},
    {0xA9, true, 0.25, 0, 2, "Pa/s"},
    {0xAD, true, 0.01, 0, 2, "mg/stroke"},
    {0xAE, true, 0.1, 0, 1, "mg/stroke"},
    {0xAF, true, 0.01, 0, 2, "%"},
    {0xB0, true, 0.003052, 0, 3, "%"},
    {0xB1, true, 2, 0, 0, "mV/s"},
    {0xFC, true, 0.01, 0, 2, "kPa", "PSI", kKpaToPsi, 0, 3},
    {0xFD, true, 0.001, 0, 3, "kPa", "PSI", kKpaToPsi, 0, 4},
    {0xFE, true, 0.25, 0, 2, "Pa", "PSI", kPaToPsi, 0, 5},
};

// Reads two bytes, high byte first: 01 C2 gives 0x01C2 = 450. The casts to quint8 keep a byte of
// 0x80 or more from being sign-extended into the upper bits. The caller must make sure that at + 1
// lies inside the answer.
quint16 word(QByteArrayView bytes, int at)
{
    return quint16(quint8(bytes[at]) << 8 | quint8(bytes[at + 1]));
}

// A raw number as the test compares it: signed where the scaling is.
int numeric(quint16 raw, bool isSigned)
{
    // 0xFF38 is -200 when signed and 65336 when not, so the wrong choice would turn a limit check
    // around.
    return isSigned ? int(qint16(raw)) : int(raw);
}

// An ID without a row still needs a sign for the comparison and the raw display. The upper half of
// the ID range counts as signed, so 0x88 is signed and 0x50 is not.
bool signedId(quint8 uas)
{
    const Scaling *s = scaling(uas);
    return s ? s->isSigned : uas >= 0x80;
}

QString number(double value, int decimals, const QString &decimalPoint)
{
    // A negative value that rounds to zero reads as zero, not "-0.00".
    if (std::abs(value) < 0.5 * std::pow(10.0, -decimals))
        value = 0;
    // QString::number() writes a dot whatever the locale, so replacing that one character is
    // enough.
    QString text = QString::number(value, 'f', decimals);
    if (decimals > 0)
        text.replace(QLatin1Char('.'), decimalPoint);
    return text;
}

} // namespace

const QList<Scaling> &scalingTable()
{
    return kTable;
}

// The pointer leads into the constant table and stays valid while the program runs. Callers must
// handle nullptr, which they get for an ID without a row.
const Scaling *scaling(quint8 id)
{
    for (const Scaling &s : kTable)
        if (s.id == id)
            return &s;
    return nullptr;
}

std::optional<std::array<bool, 32>> supportedIds(QByteArrayView answer, quint8 base)
{
    // "46 base A B C D"; the older protocols may send a component byte before A.
    if ((answer.size() != 6 && answer.size() != 7) || quint8(answer[0]) != 0x46 || quint8(answer[1]) != base)
        return std::nullopt;
    // Counting from the end skips the optional component byte: the bitmap starts at index 2 of six
    // bytes and at index 3 of seven.
    const int first = int(answer.size()) - 4;
    std::array<bool, 32> flags{};
    // The highest bit of each byte comes first. With base 0x00, a first bitmap byte of 0x80 sets
    // flags[0], which is ID 0x01, and the lowest bit of the fourth byte sets flags[31], which is
    // ID 0x20.
    for (int i = 0; i < 32; ++i)
        flags[i] = (quint8(answer[first + i / 8]) >> (7 - i % 8)) & 1;
    return flags;
}

std::optional<QList<TestResult>> canTests(QByteArrayView answer, quint8 mid, const QString &unit)
{
    constexpr int kTestBytes = 9;
    // One test makes 10 bytes and two make 19. The size is tested first, so an empty answer never
    // reaches answer[0].
    if (answer.size() < 1 + kTestBytes || (answer.size() - 1) % kTestBytes != 0 || quint8(answer[0]) != 0x46)
        return std::nullopt;
    QList<TestResult> results;
    for (int at = 1; at < answer.size(); at += kTestBytes) {
        // A wrong ID in a later block also discards the tests already decoded, since the steps can
        // no longer be relied on.
        if (quint8(answer[at]) != mid)
            return std::nullopt; // an answer to another request, or bytes out of step
        TestResult r;
        r.unit = unit;
        r.mid = mid;
        r.tid = quint8(answer[at + 1]);
        r.uas = quint8(answer[at + 2]);
        r.value = word(answer, at + 3);
        r.minimum = word(answer, at + 5);
        r.maximum = word(answer, at + 7);
        const bool s = signedId(r.uas);
        const int v = numeric(r.value, s);
        // The raw numbers can be compared without scaling because all three share one offset and
        // one positive factor. Both limits are inclusive. For UAS ID 0xFE, value FF38, minimum
        // FE0C and maximum 0000 read as -500 <= -200 <= 0 and pass.
        r.passed = numeric(r.minimum, s) <= v && v <= numeric(r.maximum, s);
        results << r;
    }
    return results;
}

std::optional<TestResult> noCanTest(QByteArrayView answer, quint8 tid, const QString &unit)
{
    // Test 0 is refused because the answer to a supported-ID request with a component byte also
    // has seven bytes, and its bitmap would be taken for a value and a limit.
    if (answer.size() != 7 || quint8(answer[0]) != 0x46 || quint8(answer[1]) != tid || tid == 0)
        return std::nullopt;
    TestResult r;
    r.unit = unit;
    r.can = false;
    r.tid = tid;
    // One byte holds two things: 0x91 means a minimum limit for component 0x11, while 0x11 means a
    // maximum for the same component.
    const quint8 typeAndComponent = quint8(answer[2]);
    r.component = typeAndComponent & 0x7F;
    r.value = word(answer, 3);
    const quint16 limit = word(answer, 5);
    const bool minimumLimit = typeAndComponent & 0x80;
    // Exactly one of the two flags is set; the other limit stays 0 and must not be read as a real
    // one.
    r.hasMinimum = minimumLimit;
    r.hasMaximum = !minimumLimit;
    (minimumLimit ? r.minimum : r.maximum) = limit;
    // These numbers are compared as unsigned, and a value equal to the limit passes. Value 0x0064
    // with limit 0x0190 passes as a maximum (100 <= 400) but fails as a minimum.
    r.passed = minimumLimit ? r.value >= limit : r.value <= limit;
    return r;
}

ResultTexts texts(const TestResult &result, Units units, const QString &decimalPoint)
{
    // The older layout carries no scaling ID, so its uas of 0 is not looked up and the numbers are
    // shown raw without a unit.
    const Scaling *s = result.can ? scaling(result.uas) : nullptr;
    const bool us = units == Units::US && s && s->usUnit;
    const auto shown = [&](quint16 raw) {
        if (!s)
            return QString::number(result.can ? numeric(raw, signedId(result.uas)) : int(raw));
        // The US step works on the scaled metric value. For ID 0x16, raw 1000 gives 1000 × 0.1 -
        // 40 = 60.0 °C, then 60 × 1.8 + 32 = 140.0 °F.
        double value = numeric(raw, s->isSigned) * s->factor + s->offset;
        int decimals = s->decimals;
        if (us) {
            value = value * s->usFactor + s->usOffset;
            // A row can ask for other decimals in US units: for ID 0x1A, 100 kPa has none, but its
            // 14.503 PSI is shown as 14.50.
            if (s->usDecimals >= 0)
                decimals = s->usDecimals;
        }
        return number(value, decimals, decimalPoint);
    };
    const QString none = QStringLiteral("-");
    // The unit has to follow the same us flag as the numbers. fromUtf8() is needed for signs such
    // as ° and µ in the table.
    return {shown(result.value), result.hasMinimum ? shown(result.minimum) : none,
            result.hasMaximum ? shown(result.maximum) : none,
            s ? QString::fromUtf8(us ? s->usUnit : s->unit) : QString()};
}

QString testLabel(const TestResult &result, const QString &language)
{
    // Upper case is applied before the name is added, so the name keeps its own spelling.
    const QString hex = QStringLiteral("$%1").arg(result.tid, 2, 16, QLatin1Char('0')).toUpper();
    const QString name = result.can ? testName(result.tid, language) : QString();
    return name.isEmpty() ? hex : hex + QLatin1Char(' ') + name;
}

QString resultLabel(const TestResult &result, const QString &language)
{
    // Only CAN results carry a monitor ID; for the others mid is 0, so test and component identify
    // the result.
    if (result.can)
        return monitorName(result.mid, language);
    return QStringLiteral("TID $%1 / CID $%2")
        .arg(result.tid, 2, 16, QLatin1Char('0'))
        .arg(result.component, 2, 16, QLatin1Char('0'))
        .toUpper();
}

} // namespace OnBoardTests
