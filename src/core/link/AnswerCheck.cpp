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
    return command.startsWith(QLatin1String("AT")) || command.startsWith(QLatin1String("ST"));
}

} // namespace AnswerCheck
