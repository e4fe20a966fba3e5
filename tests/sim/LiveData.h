// The moving live values of a simulated engine unit: every service-01 PID that the PID table
// gives a value answer gets data bytes of the table's width that follow a slow wave of its own,
// one step per request.
#pragma once

#include <QByteArray>
#include <QList>

namespace sim {

// The PIDs with live values, ascending.
const QList<quint8> &livePids();
bool isLivePid(quint8 pid);

// The data bytes (A, B, ...) of pid at a step; empty for a PID without a live value.
QByteArray liveData(quint8 pid, quint32 step);

// The four data bytes of the supported-PID bitmap of "01" + base ("0100", "0120" ...) for a unit
// that supports pids; the bit of the next bitmap is set when any PID above base + 0x20 is listed.
QByteArray supportBitmap(quint8 base, const QList<quint8> &pids);

} // namespace sim
