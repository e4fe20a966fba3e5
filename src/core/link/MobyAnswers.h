// mOByDic answers: the receive state shared by command answers and data frames, and the
// meaning of the protocol bytes a protocol search reports.
#pragma once

#include <QString>
#include <optional>

class Link;
class SerialPortControl;

// Position in RxBuf where the next received byte goes; counts on past the end of RxBuf so that
// an overlong answer never matches its length.
inline int MobyRxPos = 0;
// Received bytes not yet written to the traffic list, " " & decimal value each.
inline QString RxTrace;

namespace Moby {

// Last RxBuf position a received byte is stored at; later bytes are read and dropped.
constexpr int kLastRxPos = 256;
// The most bytes one receive event reads: far more than any answer, so that an interface that
// floods the line lets the waits around it keep their bounds; the rest comes with the next event.
constexpr int kReadBudget = 4 * (kLastRxPos + 1);

// The protocol a search answer names: the status-panel text and the protocol class, each
// unset where the answer leaves it as it was.
struct ProtocolFound
{
    std::optional<QString> panel;
    std::optional<QString> protocolClass;
    bool linkFound = true; // false only for 0x00 0x00
};
ProtocolFound protocolFound(quint8 first, quint8 second);

// One received byte as the interface sent it; 0 when nothing could be read.
quint8 readByte(SerialPortControl *port);

// The answer to a single command byte: identify, serial number, version, mode changes and
// protocol searches. Called for a receive event while no framed request is under way.
void commandAnswer(Link &link);

} // namespace Moby
