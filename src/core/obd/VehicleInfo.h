// Texts of the service 09 answers: VIN characters, calibration identifiers, calibration
// verification numbers and in-use performance counters.
#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

using InfoFrame = std::array<quint8, 4>; // the four data bytes of one frame

// A VIN has this many characters, whatever bus carried it.
inline constexpr int kVinLength = 17;

// The VIN of its bytes: the fill zeros before it left out, the rest kVinLength printable
// characters; nothing otherwise (a control character would break any line it is shown in, and a
// message a byte short or long is no VIN of this car).
std::optional<QString> vinText(QByteArrayView bytes);
// Bytes of calibration IDs: printable characters and the zeros that fill an ID.
bool printableOrFill(QByteArrayView bytes);

// One frame of an item list read across frames. `counter` is the number of the next item part
// (byte or counter) and `editText` the item being built; both carry over to the next frame.
// Each returns the items completed by this frame.
// Calibration identifiers: sixteen bytes an identifier, "#1: " and its characters.
QStringList calIdFrame(int &counter, QString &editText, const InfoFrame &bytes);
// Calibration verification numbers: four bytes a number, "#1 [1A 2B 3C 4D]".
QStringList cvnFrame(int &counter, QString &editText, const InfoFrame &bytes);
// In-use performance counters: two a frame, "OBDCOND 1234 counts"; the first sixteen only.
QStringList inUseFrame(int &counter, QString &editText, const InfoFrame &bytes);
