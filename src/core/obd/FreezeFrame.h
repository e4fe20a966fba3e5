// Service 02 answers: which PIDs the freeze frame holds, the code that stored it, and one row of
// the trouble-code window's freeze-frame grid per stored value (two for two-value PIDs).
#pragma once

#include <QString>
#include <QStringList>

namespace FreezeFrame {

// Column 0 of a value row: "$0C"; PIDs 41 to 50 show their two digits alone ("45").
QString pidCell(quint8 pid);
// PIDs whose answers fill rows: 04-10, 11-1F, 21-30, 31-3F and 41-50, and any PID of the table
// with a value past them.
bool hasRows(quint8 pid);
// Names of the rows pid fills, first value first: the names the live-data window gives the PID
// and its two values in the sensor layout of PIDSupported.
QStringList rowNames(quint8 pid);

} // namespace FreezeFrame

// Decodes the service 02 answer in RxBuf (RxBuf(1) = 0x42).
void DecodeFreezeFrame();

