// Line errors and modem-line changes that Linux reports for a serial device, as event numbers.
#pragma once

#include <QList>
#include <optional>

namespace SerialLine {

// Event numbers of the serial control.
enum Event : int {
    Receive = 2,        // characters received
    CarrierDetect = 3,  // carrier-detect line changed
    ClearToSend = 4,    // clear-to-send line changed
    DataSetReady = 5,   // data-set-ready line changed
    Ring = 6,           // ring indicator came on
    Break = 1001,
    Framing = 1004,
    Overrun = 1006,     // the UART lost characters
    RxOverflow = 1008,  // the receive buffer lost characters
    Parity = 1009,
};

// The driver's running error counts.
struct Counts
{
    int frame = 0, overrun = 0, parity = 0, brk = 0, bufferOverrun = 0;
};

// The modem input lines.
struct Lines
{
    bool carrierDetect = false, clearToSend = false, dataSetReady = false, ring = false;
};

// Counts and lines of an open device; nothing when the device does not report them (ptys,
// some USB adapters).
std::optional<Counts> readCounts(int fd);
std::optional<Lines> readLines(int fd);

// One event per kind of count that grew, and per line that changed (ring: when it comes on).
QList<int> countEvents(const Counts &before, const Counts &after);
QList<int> lineEvents(const Lines &before, const Lines &after);

} // namespace SerialLine
