/*
 * Splits a run of bytes into pairs, drops the padding pairs and formats the others as names.
 */
#include "obd/TroubleCodes.h"

QString dtcName(quint8 a, quint8 b)
{
    static constexpr char kSystem[] = {'P', 'C', 'B', 'U'};
    // 0x42 0x1A: 0x42 >> 6 is 1, so 'C', then 0, 2 and "1a": "C021A".
    return QStringLiteral("%1%2%3%4")
        .arg(QChar(kSystem[a >> 6]))
        .arg((a >> 4) & 0x3)
        .arg(a & 0xF, 1, 16)
        .arg(b, 2, 16, QChar('0'))
        .toUpper();
}

QStringList codeNames(QByteArrayView pairs)
{
    QStringList names;
    for (qsizetype i = 0; i + 1 < pairs.size(); i += 2) {
        const quint8 a = quint8(pairs[i]), b = quint8(pairs[i + 1]);
        if (isCodePair(a, b))
            names.append(dtcName(a, b));
    }
    return names;
}
