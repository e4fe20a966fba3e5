// The PID formulas' numbers as text: rounding, number patterns and units.
#include "obd/PIDCalcs.h"

#include "common/General.h"
#include "link/LinkState.h"
#include "obd/ObdState.h"
#include "obd/PidTable.h"
#include "platform/RegionalNumbers.h"
#include "platform/Settings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace PIDCalcs {

namespace {

using PidTable::Fmt;
using PidTable::Formula;

const Formula *formulaOf(quint8 pid, bool firstValue)
{
    const PidTable::Row *row = PidTable::find(pid);
    return row ? PidTable::formulaOf(*row, firstValue) : nullptr;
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
    const Formula *calc = formulaOf(pid, firstValue);
    if (!calc || !calc->metric)
        return QString();
    if (units == Units::Metric)
        return formatted(calc->metric(data), calc->metricFmt, decimalPoint);
    return formatted(calc->us(data), calc->usFmt, decimalPoint);
}

int dataBytes(quint8 pid, bool firstValue)
{
    const Formula *calc = formulaOf(pid, firstValue);
    return calc && calc->metric ? calc->reads : 0;
}

QString unitText(quint8 pid, Units units, bool firstValue, bool german)
{
    const Formula *calc = formulaOf(pid, firstValue);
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

QString PIDCalcs::unitOf(const QString &request, bool firstValue)
{
    const std::optional<quint8> pid = PIDCalcs::pidOf(request);
    if (!pid)
        return QString();
    return PIDCalcs::unitText(*pid, PIDCalcs::currentUnits(), firstValue, Language == QLatin1String("German"));
}

QString PIDUnit(const QString &request)
{
    return PIDCalcs::unitOf(request, DecodeFirstValue);
}

QString PIDValue(const QString &answer, bool firstValue)
{
    DecodeFirstValue = firstValue;
    return PIDValue(answer);
}

QString PIDUnit(const QString &request, bool firstValue)
{
    DecodeFirstValue = firstValue;
    return PIDUnit(request);
}
