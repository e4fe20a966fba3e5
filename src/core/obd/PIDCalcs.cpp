// PID value formulas and unit texts, one table row per PID group.
#include "obd/PIDCalcs.h"

#include "common/General.h"
#include "link/LinkState.h"
#include "obd/ObdState.h"
#include "platform/RegionalNumbers.h"
#include "platform/Settings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace PIDCalcs {

namespace {

// How a value becomes text: rounding (halves to even) and the number pattern after it.
enum class Fmt {
    Plain,   // rounded to 0 decimals, whole number
    Cut,     // cut down to the next lower integer, whole number
    R1,      // rounded to 1 decimal, "0.0"
    R2,      // rounded to 2 decimals, "0.00"
    R3P2,    // rounded to 3 decimals, "0.00"
    R3,      // rounded to 3 decimals, "0.000"
    Trim,    // rounded to 2 decimals; "0.0" when exactly -100, else "0.00"
    Current, // rounded to 2 decimals; "0.0" when below -99, else "0.000"
};

using Formula = double (*)(const DataBytes &);

struct Calc
{
    Formula metric; // nullptr: the PID has a unit but no value
    Formula us;
    Fmt metricFmt;
    Fmt usFmt;
    const char *metricUnit;
    const char *usUnit;
    const char *germanUnit = nullptr; // replaces both unit words when the language is German
};

struct Row
{
    quint8 first;
    quint8 last;
    const Calc *firstValue;
    const Calc *secondValue = nullptr; // two-value PIDs
};

int ab(const DataBytes &d) { return 256 * d[0] + d[1]; }
int cd(const DataBytes &d) { return 256 * d[2] + d[3]; }

constexpr double kKmToMiles = 0.62137;
constexpr double kPsiFactor = 1.4503; // kPa × 1.4503 × 0.1, Pa × 1.4503 × 10^-4
constexpr double kLambda = 3.05e-5;

double trimOf(quint8 byte) { return byte / 128.0 * 100 - 100; }
double lambdaOf(const DataBytes &d) { return ab(d) * kLambda; }

const Calc kPercent{[](const DataBytes &d) { return d[0] / 255.0 * 100; },
                    [](const DataBytes &d) { return d[0] / 255.0 * 100; },
                    Fmt::R2, Fmt::R2, "%", "%"};
const Calc kTemperature{[](const DataBytes &d) { return double(d[0] - 40); },
                        [](const DataBytes &d) { return (d[0] - 40) * 9 / 5.0 + 32; },
                        Fmt::Plain, Fmt::R1, "°C", "°F"};
const Calc kTrimA{[](const DataBytes &d) { return trimOf(d[0]); },
                  [](const DataBytes &d) { return trimOf(d[0]); }, Fmt::Trim, Fmt::Trim, "%", "%"};
const Calc kTrimB{[](const DataBytes &d) { return trimOf(d[1]); },
                  [](const DataBytes &d) { return trimOf(d[1]); }, Fmt::Trim, Fmt::Trim, "%", "%"};
const Calc kFuelPressure{[](const DataBytes &d) { return double(d[0] * 3); },
                         [](const DataBytes &d) { return d[0] * 3 * kPsiFactor * 0.1; },
                         Fmt::Plain, Fmt::R3P2, "kPa", "PSI"};
const Calc kPressure{[](const DataBytes &d) { return double(d[0]); },
                     [](const DataBytes &d) { return d[0] * kPsiFactor * 0.1; },
                     Fmt::Plain, Fmt::R2, "kPa", "PSI"};
const Calc kEngineSpeed{[](const DataBytes &d) { return ab(d) / 4.0; },
                        [](const DataBytes &d) { return ab(d) / 4.0; },
                        Fmt::Plain, Fmt::Plain, "U/min", "RPM"};
const Calc kVehicleSpeed{[](const DataBytes &d) { return double(d[0]); },
                         [](const DataBytes &d) { return d[0] * kKmToMiles; },
                         Fmt::Plain, Fmt::R2, "km/h", "Mph"};
const Calc kTiming{[](const DataBytes &d) { return d[0] / 2.0 - 64; },
                   [](const DataBytes &d) { return d[0] / 2.0 - 64; }, Fmt::R1, Fmt::R1, "°", "°"};
const Calc kAirFlow{[](const DataBytes &d) { return ab(d) / 100.0; },
                    [](const DataBytes &d) { return ab(d) / 100.0; }, Fmt::R2, Fmt::R2, "g/s", "gps"};
const Calc kSensorVolt{[](const DataBytes &d) { return d[0] / 200.0; },
                       [](const DataBytes &d) { return d[0] / 200.0; }, Fmt::R2, Fmt::R2, "Volt", "Volt"};
const Calc kSeconds{[](const DataBytes &d) { return double(ab(d)); },
                    [](const DataBytes &d) { return double(ab(d)); },
                    Fmt::Plain, Fmt::Plain, "Seconds", "Seconds", "Sekunden"};
const Calc kMinutes{[](const DataBytes &d) { return double(ab(d)); },
                    [](const DataBytes &d) { return double(ab(d)); },
                    Fmt::Plain, Fmt::Plain, "Minutes", "Minutes", "Minuten"};
const Calc kMilDistance{[](const DataBytes &d) { return double(ab(d)); },
                        [](const DataBytes &d) { return double(ab(d)); },
                        Fmt::Plain, Fmt::Plain, "km", "km"};
const Calc kRailVacuum{[](const DataBytes &d) { return ab(d) * 0.079; },
                       [](const DataBytes &d) { return ab(d) * 0.079 * kPsiFactor * 0.1; },
                       Fmt::R1, Fmt::R2, "kPa", "PSI"};
const Calc kRailPressure{[](const DataBytes &d) { return double(ab(d) * 10); },
                         [](const DataBytes &d) { return ab(d) * 10 * kPsiFactor * 0.1; },
                         Fmt::Plain, Fmt::Cut, "kPa", "PSI"};
const Calc kLambdaRatio{[](const DataBytes &d) { return lambdaOf(d); },
                        [](const DataBytes &d) { return lambdaOf(d); },
                        Fmt::R3, Fmt::R3, "Lambda", "Lambda"};
const Calc kWideVolt{[](const DataBytes &d) { return cd(d) * 0.000122; },
                     [](const DataBytes &d) { return cd(d) * 0.000122; },
                     Fmt::R3, Fmt::R3, "Volt", "Volt"};
const Calc kEgrError{[](const DataBytes &d) { return trimOf(d[0]); },
                     [](const DataBytes &d) { return trimOf(d[0]); }, Fmt::Trim, Fmt::Trim, "%", "%"};
const Calc kWarmUps{[](const DataBytes &d) { return double(d[0]); },
                    [](const DataBytes &d) { return double(d[0]); },
                    Fmt::Plain, Fmt::Plain, "Times", "Times"};
const Calc kDistance{[](const DataBytes &d) { return double(ab(d)); },
                     [](const DataBytes &d) { return ab(d) * kKmToMiles; },
                     Fmt::Plain, Fmt::Cut, "km", "Mi"};
// A and B as one signed 16-bit number, a quarter pascal each (SAE J1979).
double vapourPa(const DataBytes &d) { return qint16(quint16(ab(d))) / 4.0; }
const Calc kVapour{[](const DataBytes &d) { return vapourPa(d); },
                   [](const DataBytes &d) { return vapourPa(d) * kPsiFactor * 1e-4; },
                   Fmt::Plain, Fmt::R3, "Pa", "PSI"};
const Calc kWideCurrent{[](const DataBytes &d) { return cd(d) * 0.00390625 - 128; },
                        [](const DataBytes &d) { return cd(d) * 0.00390625 - 128; },
                        Fmt::Current, Fmt::Current, "mA", "mA"};
// US units show the catalyst temperatures in degrees Fahrenheit, like the other temperatures.
const Calc kCatalyst{[](const DataBytes &d) { return ab(d) / 10.0 - 40; },
                     [](const DataBytes &d) { return (ab(d) / 10.0 - 40) * 9 / 5 + 32; },
                     Fmt::R1, Fmt::R1, "°C", "°F"};
const Calc kModuleVolt{[](const DataBytes &d) { return ab(d) / 1000.0; },
                       [](const DataBytes &d) { return ab(d) / 1000.0; },
                       Fmt::R3, Fmt::R3, "Volt", "Volt"};
const Calc kAbsoluteLoad{[](const DataBytes &d) { return ab(d) / 255.0 * 100; },
                         [](const DataBytes &d) { return ab(d) / 255.0 * 100; },
                         Fmt::Plain, Fmt::Plain, "%", "%"};
// The interface's battery voltage: a unit, no formula.
const Calc kBattery{nullptr, nullptr, Fmt::Plain, Fmt::Plain, "Volt", "Volt"};

const Row kRows[] = {
    {0x04, 0x04, &kPercent},
    {0x05, 0x05, &kTemperature},
    {0x06, 0x09, &kTrimA, &kTrimB},
    {0x0A, 0x0A, &kFuelPressure},
    {0x0B, 0x0B, &kPressure},
    {0x0C, 0x0C, &kEngineSpeed},
    {0x0D, 0x0D, &kVehicleSpeed},
    {0x0E, 0x0E, &kTiming},
    {0x0F, 0x0F, &kTemperature},
    {0x10, 0x10, &kAirFlow},
    {0x11, 0x11, &kPercent},
    {0x14, 0x1B, &kSensorVolt, &kTrimB},
    {0x1F, 0x1F, &kSeconds},
    {0x21, 0x21, &kMilDistance},
    {0x22, 0x22, &kRailVacuum},
    {0x23, 0x23, &kRailPressure},
    {0x24, 0x2B, &kLambdaRatio, &kWideVolt},
    {0x2C, 0x2C, &kPercent},
    {0x2D, 0x2D, &kEgrError},
    {0x2E, 0x2F, &kPercent},
    {0x30, 0x30, &kWarmUps},
    {0x31, 0x31, &kDistance},
    {0x32, 0x32, &kVapour},
    {0x33, 0x33, &kPressure},
    {0x34, 0x3B, &kLambdaRatio, &kWideCurrent},
    {0x3C, 0x3F, &kCatalyst},
    {0x42, 0x42, &kModuleVolt},
    {0x43, 0x43, &kAbsoluteLoad},
    {0x44, 0x44, &kLambdaRatio},
    {0x45, 0x45, &kPercent},
    {0x46, 0x46, &kTemperature},
    {0x47, 0x4C, &kPercent},
    {0x4D, 0x4E, &kMinutes},
    {0xFF, 0xFF, &kBattery},
};

const Calc *calcOf(quint8 pid, bool firstValue)
{
    for (const Row &row : kRows) {
        if (pid >= row.first && pid <= row.last)
            return (firstValue || !row.secondValue) ? row.firstValue : row.secondValue;
    }
    return nullptr;
}

qint64 pow10(int n)
{
    qint64 p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

// value rounded to decimals places, halves to even, as a count of 10^-decimals units. The
// rounding works on the shortest decimal text of the double, so values that are exact in
// decimal (2.675, 0.125) round the way they read.
qint64 roundHalfEven(double value, int decimals)
{
    // A value on an eighth (counts, quarters, halves: most formulas give one) below 2^40 reads
    // as its exact decimal expansion, since any shorter text lies at least 10^-3 away and the
    // doubles there are 2^-12 apart; it is rounded in integers without writing the text.
    if (decimals >= 0 && decimals <= 3 && std::fabs(value) < 1099511627776.0) {
        const double eighths = value * 8; // exact: a power of two
        if (eighths == std::trunc(eighths)) {
            const qint64 n = qint64(eighths);
            const qint64 scaled = std::llabs(n) * pow10(decimals);
            qint64 units = scaled / 8;
            const qint64 rest = scaled % 8;
            if (rest > 4 || (rest == 4 && units % 2 != 0))
                ++units;
            return n < 0 ? -units : units;
        }
    }
    char buffer[400];
    const auto res = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    const std::string_view text(buffer, res.ptr - buffer);
    const bool negative = !text.empty() && text.front() == '-';
    const std::string_view digits = negative ? text.substr(1) : text;
    const auto point = digits.find('.');
    const std::string_view whole = digits.substr(0, point);
    const std::string_view fraction =
        point == std::string_view::npos ? std::string_view() : digits.substr(point + 1);

    qint64 units = 0;
    for (const char c : whole)
        units = units * 10 + (c - '0');
    for (int i = 0; i < decimals; ++i)
        units = units * 10 + (i < int(fraction.size()) ? fraction[i] - '0' : 0);

    const std::string_view rest =
        int(fraction.size()) > decimals ? fraction.substr(decimals) : std::string_view();
    if (!rest.empty()) {
        const bool aboveHalf = rest.front() > '5' ||
                               (rest.front() == '5' && rest.find_first_not_of('0', 1) != std::string_view::npos);
        const bool half = rest.front() == '5' && !aboveHalf;
        if (aboveHalf || (half && units % 2 != 0))
            ++units;
    }
    return negative ? -units : units;
}

// units (a count of 10^-decimals) shown with pattern decimals; fewer decimals round halves away
// from zero. A zero result carries no minus sign.
QString patternText(qint64 units, int decimals, int pattern, const QString &decimalPoint)
{
    pattern = qBound(0, pattern, 18); // as many decimals as a qint64 holds
    const bool negative = units < 0;
    qint64 magnitude = std::llabs(units);
    if (pattern >= decimals) {
        magnitude *= pow10(pattern - decimals);
    } else {
        const qint64 divisor = pow10(decimals - pattern);
        magnitude = (magnitude + divisor / 2) / divisor;
    }
    // The digits written backwards into a buffer, then copied once into text of the final size:
    // no number conversion or padding through the toolkit's formatting for every value.
    const bool minus = negative && magnitude != 0;
    char digits[24];
    int length = 0;
    do {
        digits[length++] = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude > 0 || length <= pattern);
    const qsizetype point = pattern > 0 ? decimalPoint.size() : 0;
    QString text(qsizetype(minus) + length + point, Qt::Uninitialized);
    QChar *out = text.data();
    if (minus)
        *out++ = QLatin1Char('-');
    for (int i = length - 1; i >= pattern; --i)
        *out++ = QLatin1Char(digits[i]);
    if (pattern > 0) {
        out = std::copy(decimalPoint.cbegin(), decimalPoint.cend(), out);
        for (int i = pattern - 1; i >= 0; --i)
            *out++ = QLatin1Char(digits[i]);
    }
    return text;
}

QString formatted(double value, Fmt fmt, const QString &decimalPoint)
{
    switch (fmt) {
    case Fmt::Plain:
        return patternText(roundHalfEven(value, 0), 0, 0, decimalPoint);
    case Fmt::Cut:
        return patternText(qint64(std::floor(value)), 0, 0, decimalPoint);
    case Fmt::R1:
        return patternText(roundHalfEven(value, 1), 1, 1, decimalPoint);
    case Fmt::R2:
        return patternText(roundHalfEven(value, 2), 2, 2, decimalPoint);
    case Fmt::R3P2:
        return patternText(roundHalfEven(value, 3), 3, 2, decimalPoint);
    case Fmt::R3:
        return patternText(roundHalfEven(value, 3), 3, 3, decimalPoint);
    case Fmt::Trim: {
        const qint64 units = roundHalfEven(value, 2);
        return patternText(units, 2, units == -10000 ? 1 : 2, decimalPoint);
    }
    case Fmt::Current: {
        const qint64 units = roundHalfEven(value, 2);
        return patternText(units, 2, units < -9900 ? 1 : 3, decimalPoint);
    }
    }
    return QString();
}

int hexDigit(QChar c)
{
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        return c.unicode() - '0';
    if (c >= QLatin1Char('A') && c <= QLatin1Char('F'))
        return c.unicode() - 'A' + 10;
    return -1;
}

} // namespace

std::optional<quint8> pidOf(QStringView request)
{
    if (request.size() < 4)
        return std::nullopt;
    const int high = hexDigit(request[2]);
    const int low = hexDigit(request[3]);
    if (high < 0 || low < 0)
        return std::nullopt;
    return quint8(high * 16 + low);
}

QString valueText(quint8 pid, const DataBytes &data, Units units, bool firstValue,
                  const QString &decimalPoint)
{
    const Calc *calc = calcOf(pid, firstValue);
    if (!calc || !calc->metric)
        return QString();
    if (units == Units::Metric)
        return formatted(calc->metric(data), calc->metricFmt, decimalPoint);
    return formatted(calc->us(data), calc->usFmt, decimalPoint);
}

int dataBytes(quint8 pid, bool firstValue)
{
    const Calc *calc = calcOf(pid, firstValue);
    if (!calc || !calc->metric)
        return 0;
    for (const Calc *wide : {&kWideVolt, &kWideCurrent})
        if (calc == wide)
            return 4; // C and D
    for (const Calc *two : {&kTrimB, &kEngineSpeed, &kAirFlow, &kSeconds, &kMinutes, &kMilDistance, &kRailVacuum,
                            &kRailPressure, &kLambdaRatio, &kDistance, &kVapour, &kCatalyst, &kModuleVolt,
                            &kAbsoluteLoad})
        if (calc == two)
            return 2;
    return 1;
}

QString unitText(quint8 pid, Units units, bool firstValue, bool german)
{
    const Calc *calc = calcOf(pid, firstValue);
    if (!calc)
        return QString();
    if (german && calc->germanUnit)
        return QString::fromUtf8(calc->germanUnit);
    return QString::fromUtf8(units == Units::Metric ? calc->metricUnit : calc->usUnit);
}

Units currentUnits()
{
    // Read again only after the store changed: every value of a live run asks.
    static quint64 readAt = ~quint64(0);
    static Units units = Units::Metric;
    if (readAt != Settings::generation()) {
        readAt = Settings::generation();
        units = Settings::get(QStringLiteral("US_METRIC"), QStringLiteral("metric")) == QLatin1String("metric")
                    ? Units::Metric
                    : Units::US;
    }
    return units;
}

QString roundedText(double value, int decimals, int pattern, const QString &decimalPoint)
{
    return patternText(roundHalfEven(value, decimals), decimals, pattern, decimalPoint);
}

} // namespace PIDCalcs

QString PIDValue(const QString &answer)
{
    if (CalculatorMode) {
        for (int i = 0; i < 4; ++i)
            RxBuf[3 + i] = HexToByte(answer.mid(4 + 2 * i, 2));
    }
    const std::optional<quint8> pid = PIDCalcs::pidOf(answer);
    if (!pid)
        return QString();
    const int first = answer.startsWith(QLatin1String("02")) ? 4 : 3;
    const PIDCalcs::DataBytes data{RxBuf[first], RxBuf[first + 1], RxBuf[first + 2], RxBuf[first + 3]};
    return PIDCalcs::valueText(*pid, data, PIDCalcs::currentUnits(), DecodeFirstValue,
                               RegionalNumbers::decimalPoint());
}

QString PIDUnit(const QString &request)
{
    const std::optional<quint8> pid = PIDCalcs::pidOf(request);
    if (!pid)
        return QString();
    return PIDCalcs::unitText(*pid, PIDCalcs::currentUnits(), DecodeFirstValue,
                              Language == QLatin1String("German"));
}
