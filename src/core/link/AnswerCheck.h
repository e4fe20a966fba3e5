// What makes a received answer line unfit to decode, and the state a request's answer leaves
// for the next request and for the caller that may ask again.
#pragma once

#include <QString>
#include <QStringView>
#include <optional>

// ---- The answer of the request under way; cleared by the send routine -----------------------
// A line was spoiled, cut, marked faulty or lost to a full buffer, or a message of several CAN
// frames lost one: what came is no answer, and discovery asks again.
inline bool AnswerDamaged = false;
inline int AnswerDataLines = 0;      // whole data lines received, of any unit
inline int AnswerLines = 0;          // lines of any kind but echoes
inline bool AnswerTransient = false; // "STOPPED", "CAN ERROR" or "BUS BUSY" came
// The chip's word that it could not read the car's answer off the bus ("CAN ERROR", "BUS BUSY",
// "STOPPED"), as it wrote it; empty when none came. NO DATA is the car's answer, not such a word.
inline QString AnswerChipWord;
// Without headers, two answer lines to a request of one value differed: several units answered,
// and which value is whose cannot be told.
inline bool AnswerUnitsDisagree = false;
inline int AnswerCheckByteDrops = 0; // data lines dropped for a check byte that does not fit
// The chosen unit refused the request: the response code of its negative answer ("7F 03 22":
// 0x22), 0x78 when it said "response pending" and no answer came within the wait that allows;
// -1: no refusal.
inline int AnswerRefusal = -1;
// The chosen unit said "response pending": its answer is still to come, and is waited for.
inline bool AnswerPending = false;
// The chosen unit's negative answer to another service than the request's ("7F 09 22" to
// "010C"): a late refusal of an earlier request, or a request the unit took for another. No
// answer to this request, and no refusal of it either.
struct StrayRefusal
{
    quint8 service = 0; // the service the answer refuses
    quint8 code = 0;    // its response code
    bool operator==(const StrayRefusal &) const = default;
};
inline std::optional<StrayRefusal> AnswerStrayRefusal;
// Lines without a header on a link whose lines carry headers: they tell no unit, and none of
// them is taken as the chosen unit's answer.
inline int AnswerHeaderlessLines = 0;
// Bytes of the chosen unit's answer in RxBuf, from the service byte on; -1: not counted (the
// mOByDic's answers).
inline int AnswerBytes = -1;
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
