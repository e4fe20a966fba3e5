/*
 * Reads a serial device's error counters and modem lines from the Linux driver by ioctl, and turns
 * the difference between two such snapshots into event numbers. The comparing functions keep no
 * state: the caller holds the earlier snapshot and passes in both.
 */
#include "platform/SerialLineEvents.h"

#include <linux/serial.h>
#include <sys/ioctl.h>

namespace SerialLine {

std::optional<Counts> readCounts(int fd)
{
    serial_icounter_struct c{};
    if (fd < 0 || ::ioctl(fd, TIOCGICOUNT, &c) != 0)
        return std::nullopt;
    return Counts{c.frame, c.overrun, c.parity, c.brk, c.buf_overrun};
}

std::optional<Lines> readLines(int fd)
{
    int bits = 0;
    if (fd < 0 || ::ioctl(fd, TIOCMGET, &bits) != 0)
        return std::nullopt;
    return Lines{(bits & TIOCM_CD) != 0, (bits & TIOCM_CTS) != 0, (bits & TIOCM_DSR) != 0,
                 (bits & TIOCM_RI) != 0};
}

// Compares for inequality, not by how much: three framing errors between two snapshots give one
// Framing event, and a counter that wraps still counts as changed.
QList<int> countEvents(const Counts &before, const Counts &after)
{
    QList<int> events;
    if (after.brk != before.brk)
        events << Break;
    if (after.frame != before.frame)
        events << Framing;
    if (after.overrun != before.overrun)
        events << Overrun;
    if (after.bufferOverrun != before.bufferOverrun)
        events << RxOverflow;
    if (after.parity != before.parity)
        events << Parity;
    return events;
}

QList<int> lineEvents(const Lines &before, const Lines &after)
{
    QList<int> events;
    if (after.carrierDetect != before.carrierDetect)
        events << CarrierDetect;
    if (after.clearToSend != before.clearToSend)
        events << ClearToSend;
    if (after.dataSetReady != before.dataSetReady)
        events << DataSetReady;
    // The other lines report both edges; ring going off again gives nothing.
    if (after.ring && !before.ring)
        events << Ring;
    return events;
}

} // namespace SerialLine
