#include "link/AnswerCheck.h"

#include "common/General.h"

namespace AnswerCheck {

bool damaged(QStringView line)
{
    for (QChar c : line) {
        const char16_t u = c.unicode();
        const bool hex = (u >= '0' && u <= '9') || (u >= 'A' && u <= 'F') || (u >= 'a' && u <= 'f');
        if (!hex)
            return true;
    }
    return false;
}

bool isNotice(const QString &line)
{
    return line.startsWith(QLatin1String("BUSINIT:")) || line.endsWith(QLatin1String("ACTALERT"))
           || line.endsWith(QLatin1String("LPALERT"));
}

bool checkByteWrong(QStringView frame, FrameCheck check)
{
    const qsizetype bytes = frame.size() / 2;
    if (frame.size() % 2 != 0 || bytes < 2)
        return true;
    auto byteAt = [&](qsizetype i) { return quint8(hexDigitValue(frame[2 * i]) * 16 + hexDigitValue(frame[2 * i + 1])); };
    // ISO 9141-2 and ISO 14230: the 8-bit sum; SAE J1850: CRC-8 of polynomial 0x1D, start 0xFF,
    // the result inverted.
    quint8 sum = 0;
    quint8 crc = 0xFF;
    for (qsizetype i = 0; i + 1 < bytes; ++i) {
        const quint8 byte = byteAt(i);
        sum = quint8(sum + byte);
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80) ? quint8((crc << 1) ^ 0x1D) : quint8(crc << 1);
    }
    const quint8 last = byteAt(bytes - 1);
    const bool sumFits = sum == last;
    const bool crcFits = quint8(~crc) == last;
    switch (check) {
    case FrameCheck::Sum: return !sumFits;
    case FrameCheck::Crc: return !crcFits;
    case FrameCheck::Either: break;
    }
    return !sumFits && !crcFits;
}

bool frameCut(QStringView pci, QStringView data)
{
    if (pci.size() != 2)
        return true;
    const int high = hexDigitValue(pci[0]);
    const int low = hexDigitValue(pci[1]);
    if (high == 0)
        return data.size() < 2 * low;
    if (high == 1)
        return data.size() < 2 * 7; // the length's low byte and six data bytes
    return false; // consecutive frames: their message's length tells (the CAN assembler)
}

bool frameTooLong(QStringView pci, QStringView data)
{
    return pci.size() + data.size() > 2 * 8;
}

bool isSelfResetWord(const QString &line)
{
    return line == QLatin1String("LVRESET") || line == QLatin1String("ERR94");
}

bool asksIdentification(const QString &command)
{
    return command == QLatin1String("ATZ") || command == QLatin1String("ATWS") || command == QLatin1String("ATI");
}

bool isChipCommand(const QString &command)
{
    // "AT" or "ST" first, told by two characters: every request and answer line asks.
    return command.size() >= 2 && command[1] == QLatin1Char('T')
           && (command[0] == QLatin1Char('A') || command[0] == QLatin1Char('S'));
}

} // namespace AnswerCheck
