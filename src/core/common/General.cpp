/*
 * Turns hexadecimal and binary text into values and back, undoes the scrambling of table texts and
 * sets the shared SimulationMode; a wrong digit ends or skips, while a value too large throws.
 */
#include "common/General.h"

#include "platform/TextScramble.h"

#include <stdexcept>

int hexDigitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

quint8 HexToByte(QStringView text)
{
    unsigned value = 0;
    for (const QChar c : text) {
        const int digit = hexDigitValue(c);
        if (digit < 0)
            break;
        // Checked digit by digit: "1FF" runs 1, 31, 511 and throws at the third, while leading
        // zeros do no harm.
        value = value * 16 + digit;
        // Further digits only make it larger, so stop before the sum can overflow.
        if (value > 255)
            throw std::out_of_range("HexToByte: value above 255");
    }
    return static_cast<quint8>(value);
}

QString ByteToHex(quint8 value)
{
    // Called for every answer line: two characters without a format pass.
    static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    const QChar text[2] = {QChar(kDigits[value >> 4]), QChar(kDigits[value & 0xF])};
    return QString(text, 2);
}

QString ByteToBin(quint8 value)
{
    return QStringLiteral("%1").arg(int(value), 8, 2, QLatin1Char('0'));
}

QString BinToDec(const QString &bin)
{
    const qsizetype n = bin.size();
    qint64 sum = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (bin.at(i) != QLatin1Char('1'))
            continue;
        // Weight of the digit, counted from the right: "101" adds 4 and 1 to 5. Only a "1" gets
        // this far, so a long run of leading zeros does not throw.
        const qsizetype power = n - 1 - i;
        if (power >= 31)
            throw std::out_of_range("BinToDec: value of 2^31 or more");
        sum += qint64(1) << power;
    }
    return QString::number(sum);
}

QString UnscrambleText(const QString &text)
{
    QString plain = text;
    // The unscrambling takes one byte, so characters above 0xFF stay as they are; the cast would
    // cut them.
    for (QChar &c : plain)
        if (c.unicode() <= 0xFF)
            c = QChar(TextScramble::unscramble(static_cast<unsigned char>(c.unicode())));
    return plain;
}

void SimulationSwitched(bool on)
{
    SimulationMode = on;
}
