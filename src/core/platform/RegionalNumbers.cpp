#include "platform/RegionalNumbers.h"

#include <QLocale>
#include <charconv>

namespace RegionalNumbers {

namespace {

struct Symbols
{
    QLocale locale = QLocale::c();
    QString point;
    QString minus;
    bool plainDigits = false; // the locale writes the digits 0 to 9
    bool valid = false;
};

const Symbols &symbols()
{
    static Symbols s;
    const QLocale current;
    if (!s.valid || current != s.locale) {
        s.locale = current;
        s.point = current.decimalPoint();
        s.minus = current.negativeSign();
        s.plainDigits = current.zeroDigit() == QLatin1String("0");
        s.valid = true;
    }
    return s;
}

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// A plain number, "-12.5" with the locale's own minus and decimal point, written as C text into
// out; false for anything else (group separators, exponents, blanks, a leading zero before more
// digits, texts longer than out).
template<qsizetype N>
bool plainNumber(const QString &text, const Symbols &s, char (&out)[N], qsizetype &length)
{
    if (!s.plainDigits || s.point.isEmpty() || s.minus.isEmpty() || text.size() >= N)
        return false;
    length = 0;
    qsizetype i = 0;
    if (text.startsWith(s.minus)) {
        out[length++] = '-';
        i = s.minus.size();
    }
    auto digits = [&] {
        const qsizetype from = i;
        while (i < text.size() && isDigit(text[i]))
            out[length++] = char(text[i++].unicode());
        return i - from;
    };
    const qsizetype start = i;
    const qsizetype whole = digits();
    if (whole == 0 || (whole > 1 && text[start] == QLatin1Char('0')))
        return false;
    if (i == text.size())
        return true;
    if (QStringView(text).mid(i, s.point.size()) != s.point)
        return false;
    i += s.point.size();
    out[length++] = '.';
    return digits() > 0 && i == text.size();
}

} // namespace

const QString &decimalPoint()
{
    return symbols().point;
}

std::optional<double> toDouble(const QString &text)
{
    const Symbols &s = symbols();
    char c[64];
    qsizetype length = 0;
    if (plainNumber(text, s, c, length)) {
        double v = 0;
        const auto [end, error] = std::from_chars(c, c + length, v);
        if (error == std::errc() && end == c + length)
            return v;
    }
    bool ok = false;
    const double v = s.locale.toDouble(text, &ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

} // namespace RegionalNumbers
