/*
 * Turns answer bytes into display text, either from a whole message at once or frame by frame. The
 * frame readers keep no state: the caller passes the same counter and text back for each frame,
 * with the counter starting at 1. An item is returned only when its last part has been read.
 */
#include "obd/VehicleInfo.h"

#include "common/General.h"

namespace {

bool printable(char byte)
{
    return quint8(byte) >= 0x20 && quint8(byte) < 0x7F;
}

} // namespace

std::optional<QString> vinText(QByteArrayView bytes)
{
    qsizetype first = 0;
    // This stops at the first byte that is not zero, so later zeros stay and fail the printable
    // check. Bytes that are all zero leave an empty run, which fails the length check.
    while (first < bytes.size() && bytes[first] == 0)
        ++first;
    const QByteArrayView vin = bytes.sliced(first);
    if (vin.size() != kVinLength)
        return std::nullopt;
    for (char byte : vin)
        if (!printable(byte))
            return std::nullopt;
    return QString::fromLatin1(vin);
}

bool printableOrFill(QByteArrayView bytes)
{
    for (char byte : bytes)
        if (byte != 0 && !printable(byte))
            return false;
    return true;
}

QStringList calIdFrame(int &counter, QString &editText, const InfoFrame &bytes)
{
    QStringList items;
    // Counters 1, 17, 33 start an identifier: 17 gives (17 - 1) / 16 + 1 = "#2: ". Frames add 4,
    // so an identifier begins only at a frame's start.
    if (counter % 16 == 1)
        editText = QStringLiteral("#") + QString::number((counter - 1) / 16 + 1) + QStringLiteral(": ");
    for (quint8 byte : bytes) {
        if (byte != 0)
            editText.append(QChar(byte));
        // Fill zeros count too, or the next identifier would start late.
        ++counter;
    }
    if (counter % 16 == 1)
        items.append(editText);
    return items;
}

QStringList cvnFrame(int &counter, QString &editText, const InfoFrame &bytes)
{
    QStringList items;
    if (counter % 4 == 1)
        editText = QStringLiteral("#") + QString::number((counter - 1) / 4 + 1) + QStringLiteral(" [");
    for (quint8 byte : bytes) {
        // Counter 4 is the last byte of a number and closes the bracket.
        editText += ByteToHex(byte) + (counter % 4 == 0 ? QStringLiteral("]") : QStringLiteral(" "));
        ++counter;
    }
    if (counter % 4 == 1)
        items.append(editText);
    return items;
}

QStringList inUseFrame(int &counter, QString &editText, const InfoFrame &bytes)
{
    static const std::array<const char *, 16> names{
        "OBDCOND ",  "IGNCNTR ",  "CATCOMP1 ", "CATCOND1 ", "CATCOMP2 ", "CATCOND2 ", "O2SCOMP1 ", "O2SCOND1 ",
        "O2SCOMP2 ", "O2SCOND2 ", "EGRCOMP ",  "EGRCOND ",  "AIRCOMP ",  "AIRCOND ",  "EVACOMP ",  "EVACOND "};
    QStringList items;
    for (int pair = 0; pair < 2; ++pair) {
        // High byte first: 0x04 0xD2 is 4 * 256 + 210 = 1234.
        const int value = bytes[2 * pair] * 256 + bytes[2 * pair + 1];
        if (counter >= 1 && counter <= 16) {
            editText = QLatin1String(names[counter - 1]) + QString::number(value) + QStringLiteral(" counts");
            items.append(editText);
        }
        ++counter;
    }
    return items;
}
