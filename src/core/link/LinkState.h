// Interface selection and serial-speed state shared by the link and the windows that set it.
#pragma once

#include "link/LastAnswer.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <array>
#include <optional>

inline int BPortSelected = 1;        // COM number in use
inline quint8 SelIF = 0;             // 0 ELM320/322/323, 1 ELM327, 2 mOByDic
inline bool MobyChip = false;        // true for interface type 2
inline QString ELM327Baud = QStringLiteral("38400");
inline QString SerialSettings = QStringLiteral("9600,N,8,1");
inline bool BaudSwitched = false;
inline bool BusInitOK = false;
inline bool ClosePortRequested = false;

// Serial speeds 0..9 (9 is the working slot) and the "AT BRD" divisors 1..8.
inline std::array<QString, 10> BaudSettings;
inline std::array<QString, 9> BrdDivisor;

// Fills both speed tables in the order start-up writes them.
void FillSpeedTables();
// The speed of a serial settings text: "38400" of "38400,N,8,1".
QString speedOf(const QString &settings);
// From version 1.2 on an ELM327 knows "AT BRD" and the protocols A to C. Compared as a number,
// so v2.x counts; nothing when the identification carries no ELM327 version.
std::optional<bool> elm327FromVersion12(const QString &chipId);

// ---- Request and answer state (the answer itself is LastAnswer) ---------------------------
inline bool ReadyFlag = false;          // the prompt arrived
inline bool AckFlag = false;            // mOByDic acknowledge
inline bool ErrorFlag = false;          // the current line is a bus error
inline bool NoDataReply = false;        // a no-data word since the last discovery
inline bool QuestionReply = false;      // "?"
// A live run (live data, Start All, kelvaro-cli live) is under way: set through LiveRunScope.
inline bool LiveRunActive = false;
inline bool ResetPending = false;       // the closing "ATZ" is under way: no wait for it
inline bool ClosingReset = false;       // the port close sends its reset ("ATZ" or the mOByDic's "08")
inline bool STNChip = false;
inline bool HeadersOn = false;
// The chip's data lines carry no header although "ATH1" was sent: it refused the command, or its
// lines came in the headerless form all the same. Its lines are then one unit's answers.
inline bool ChipShowsNoHeaders = false;
inline bool AutoProtocolSet = false;
inline bool BaudSwitchPending = false;
inline bool FinderRunning = false;
inline bool SearchByFinder = false;
inline bool InterfaceSearchRunning = false; // the automatic interface search owns the port
inline bool SearchCancel = false;
inline QString MobyMode;
inline QString MobyVersion; // the chip version a mOByDic reported
inline QString LastReplyLine;
inline QString ChipIdReply;
inline QString SavedPanelText;

// ---- What the windows set and the link reads -----------------------------------------------
// Each holds its control's state while the window is loaded and its initial state otherwise.
inline bool ShowAllComDataOn = false; // "Show all COM data": every line and trace goes to the traffic
inline bool DecodeData = true;     // the terminal's "Decode data": data lines reach the decoder
inline bool TerminalShown = false; // the terminal is on screen
inline QStringList ECUEntries;     // the control-unit list, "&H" & address & "-" & name
inline QString ECUChoice;          // its selected entry: the unit whose answers count
// Set by the discovery's end (the connect button offers the refresh), cleared by the close.
inline bool LinkConnected = false;

// Header fields of the control units, entries 0 to 16, and the search that fills them.
inline std::array<QString, 17> ECUHeader1;
inline std::array<QString, 17> ECUHeader2;
inline std::array<QString, 17> ECUHeader3;
inline int ECUCount = 0;
inline bool ECUSearch = false;
// The ECU table holds at most this many units (entries 1 to 16).
constexpr int kMaxUnits = 16;
// Stores the header of one answer line. During the search a unit not recorded yet gets the next
// entry (none once the table is full); a unit seen before keeps its entry. Outside the search the
// line's header goes into entry ECUCount, where the answer filter reads it.
void RecordUnitHeader(QStringView header1, QStringView header2, QStringView header3);
// The address a unit is named by: the sender byte for NOCAN and CAN29 ("10"), the identifier
// for CAN11 ("7E8"); nothing for another protocol class.
std::optional<QString> unitAddress(const QString &protocolClass, const QString &header1, const QString &header2,
                                   const QString &header3);

// The format of the car's lines: "NOCAN", "CAN11" or "CAN29".
inline QString ProtocolClass = QStringLiteral("NOCAN");

// The freeze frame the trouble-code window's selector names, "Frame #" & two hex digits: the
// frame a "02" request asks, and whose answers the link takes.
inline QString FreezeFrameSelection = QStringLiteral("Frame #00");
// Its two hex digits.
inline QString chosenFreezeFrame() { return FreezeFrameSelection.mid(7, 2); }
// The trouble-code window's selector names the freeze frame the discovery reads ("Frame #01").
void FreezeFrameChosen(const QString &selection);

// Answer time-outs in milliseconds. Tests may scale them down; the program never does.
inline constexpr int kRequestTimeoutMs = 12000;
inline constexpr int kSearchingTimeoutMs = 30000; // from the chip's "SEARCHING..." on
// From a unit's "response pending" on: P2*max of ISO 15765-4 and ISO 14229, within which the
// unit sends the answer it announced.
inline constexpr int kResponsePendingMs = 5000;
// Each stage of an "AT BRD" handshake: the chip switches within its 75 ms; not scaled, as it is
// the chip's pace and not the program's patience.
inline constexpr int kSpeedSwitchStageMs = 1000;
// A probe of the speed search: a chip at that speed answers its reset well within it.
inline constexpr int kSpeedProbeMs = 2500;
inline double TimeoutScale = 1.0;
int scaledTimeout(int ms);

// The close button's pause once the port is closed: 500 steps of the bar, a Delay(1) each. The
// fuzz targets shorten it; the program never does.
inline constexpr int kClosePauseSteps = 500;
inline constexpr int kClosePauseLimitMs = 1000;
inline double ClosePauseScale = 1.0;
// How long the chip is given for the prompt of a request that overran its time-out: its late
// prompt before the next request, or the prompt after a character stopped it (at a close, after a
// search beyond its longest).
inline constexpr int kInterruptWaitMs = 1000;
// Bus error lines in a row (no data line or NO DATA between them) that end a live run.
inline constexpr int kBusErrorsEndingARun = 5;
// An adapter that sends nothing at all, not a byte, to this many requests of a live run in a row
// is lost. Each of them waits its own time-out: one lost answer costs its value for one cycle, and
// a mute adapter is lost within this many time-outs.
inline constexpr int kSilentRequestsEndingARun = 3;

// Each request gets a number; the time-out tick notes the number it ended.
inline quint64 RequestNumber = 0;
inline quint64 TimedOutRequest = 0;
inline std::array<quint8, 29> SendBuf{}; // bytes of the last framed mOByDic request
inline quint8 LastByteSent = 0;
