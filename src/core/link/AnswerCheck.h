// What makes a received answer line unfit to decode, and the state a request's answer leaves
// for the next request and for the caller that may ask again.
#pragma once

#include "link/LastAnswer.h"

#include <QString>
#include <QStringView>

// ---- What the request under way leaves beside its answer (LastAnswer) -----------------------
// The chosen unit said "response pending": its answer is still to come, and is waited for.
inline bool AnswerPending = false;
// The discovery asks once more after a passing status word: the first "BUS BUSY" leaves the port
// open for that second try.
inline bool TransientRetryAllowed = false;
// The chip announced that it reset itself ("LV RESET", "ERR94", an identification nobody asked
// for); the send routine sets it up again once the request is over.
inline bool ChipResetSeen = false;
inline quint64 ChipResetOpening = 0; // the port's opening it was seen on
inline bool ChipNeedsFE = false; // after "ERR94": the CAN search stays blocked until "AT FE"
inline QString ChipResetWord;    // the chip's line that said so, as the traffic list shows it
// The chip's answer to an identification request as it wrote it, also from a chip of a name the
// program does not know ("OBDII v1.5"); cleared with ChipIdReply by a connect.
inline QString ChipIdLine;
inline QString LastProtocolCommand; // the last "ATSP..." sent: a reset chip gets it again

// How the last byte of a J1850, ISO 9141-2 or ISO 14230 frame checks the bytes before it: the sum
// of ISO 9141-2 and ISO 14230, the CRC of J1850, or either while the chip has named no protocol.
enum class FrameCheck { Either, Sum, Crc };
inline FrameCheck NoCanFrameCheck = FrameCheck::Either;

namespace AnswerCheck {

// A data line of a service answer that must not be decoded: any character that is no hex digit
// (line noise, the chip's "<RX ERROR" or "<DATA ERROR" mark).
bool damaged(QStringView line);
// Answer bytes of an odd number of digits: a byte cut in half.
inline bool halfByte(QStringView data) { return data.size() % 2 != 0; }

// Chip lines that may come among a car's answer without spoiling it: the bus init's outcome and
// the low-power alerts.
bool isNotice(const QString &line);

// A non-CAN frame (header, data and check byte as hex text) whose check byte does not fit the
// bytes before it: a byte lost on the way, or one changed.
bool checkByteWrong(QStringView frame, FrameCheck check);

// A CAN frame (the data after the PCI byte) shorter than its PCI says: a single frame with fewer
// bytes than its length, a first frame with fewer than its six.
bool frameCut(QStringView pci, QStringView data);

// A CAN line (the PCI byte and the data after it) of more than a frame's eight bytes: the line end
// between two frames was lost, and the next frame's header reads as data.
bool frameTooLong(QStringView pci, QStringView data);

// The chip's words for a reset it did by itself: "LV RESET" (blanks dropped) and "ERR94".
bool isSelfResetWord(const QString &line);

// Requests whose answer is the chip's identification.
bool asksIdentification(const QString &command);

// Requests answered by the chip itself rather than the car: their answers keep any character.
bool isChipCommand(const QString &command);

} // namespace AnswerCheck
