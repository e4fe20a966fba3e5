// The link to the interface: the serial control, the request time-out, the line assembly and
// the connect, close and receive steps. One object, made on first use and discarded with the
// windows (the unloader registry), so that every test starts with a fresh port.
#pragma once

#include "link/LastAnswer.h"
#include "link/ElmDataLines.h"
#include "link/ElmLineAssembler.h"
#include "platform/OneInstance.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <array>

namespace ElmAnswers {
struct Protocol;
struct StatusWord;
}

// What the traffic list says, once, of a chip that shows no headers; and, once a request, where
// the lines of several units then differ and the value is left blank.
inline const QString kNoHeadersNotice =
    QStringLiteral("ELM-Chip shows no headers: the control units cannot be told apart !");
inline const QString kDisagreementNotice =
    QStringLiteral("the control units answer differently and cannot be told apart without headers: no value !");
// What it says, once a request, of a line without a header among lines that carry them.
inline const QString kHeaderlessLineNotice =
    QStringLiteral("a line without a header tells no control unit and is no unit's answer !");
// What it says, once for each opening of the port, of bytes the adapter sent after the prompt
// that ended a request (StrayAnswers.cpp).
inline const QString kStrayBytesNotice =
    QStringLiteral("the adapter sent more after its prompt: that belongs to no request and is dropped !");
// What it says in place of "Connection Timeout !" when the request's lines came and its prompt
// did not within the time-out.
inline const QString kPromptMissingNotice =
    QStringLiteral("Connection Timeout: the answer came, the adapter's prompt did not !");
// What it says, once a request, of a line past the longest an answer has.
inline const QString kOverlongLineNotice =
    QStringLiteral("a line longer than any answer's was dropped: the answer is not whole !");

class ConnectionEvents;
class QTimer;
class SerialPortControl;

class Link : public QObject, public OneInstance<Link>
{
    Q_OBJECT
public:
    Link();

    SerialPortControl *Comm1 = nullptr;
    QTimer *requestTimer = nullptr;  // request time-out
    QTimer *portOpenTimer = nullptr; // bound of the wait for the port to open

    // Status fields 1 to 7, as the frame's status bar shows them.
    enum Panel { stbPort = 1, stbChip, stbEcho, stbLineFeed, stbInterface, stbECU, stbTime };
    QString panelText(int index) const;
    void setPanelText(int index, const QString &text);
    // An empty tip gives the field its own tool tip back.
    void setPanelToolTip(int index, const QString &tip);
    // The idle texts of fields 1 to 6.
    void InitMDIForm();

    // Connection steps of the interface link.
    void Refresh();
    // The connect's steps (Connect() runs them): the port, the interface, then the discovery
    // unless discover is false; protocol is the connect's "AT SP" number, -1 for the search.
    void OpenPort(bool discover = true, int protocol = -1);
    void OpenComPort();
    void ClosePort();
    // Receive side: the serial control's events, the request time-out and the ELM/STN answers.
    void Comm1_OnComm(int event);
    // The port's line errors and modem lines are watched only while they matter: "Show all COM
    // data" writes them to the traffic list, and a framing error tells a speed switch that failed.
    // Called when either may have changed.
    void watchLineEvents();
    void requestTimer_Timer();
    void portOpenTimer_Timer();
    void ELM_Comms();
    void Moby_Comms();
    // One step of the ELM327 serial speed climb: "AT BRD" with the divisor of the next speed.
    void ELM327Baudrate();
    // The speed search of a connect: false when no speed answered and the port is closed.
    bool findSpeed();
    // The interfaces and speeds a connect tries on a serial port when no interface type was
    // stored, one line for each type, in the order tried.
    static QStringList probedInterfaces();

    // The link counts as connected, the connect button offering the refresh: the discovery got to
    // its end, or the simulated values took the car's place.
    static void connectionReady();
    // It counts as connected no more, and its bus is not initialised: the control panel shows the
    // idle state.
    static void connectionEnded();
    // The close button's close: with its pause.
    void closePortByUser();
    // The user cancelled the interface search: it ends after the probe under way.
    static void cancelSearch();
    // The progress window shows a protocol search of the chip, not the interface finder's.
    static void protocolSearchStarted();
    // The protocol the status field shows is noted: true when it is another than the one before.
    bool noteShownProtocol();
    // The reset a close sent the chip without waiting, waited out: the port opened at the close's
    // speed until the chip's prompt, at most ms. A chip in its reset hears nothing, and a connect
    // would lose its first request in it. Nothing is done while the port is open.
    void awaitResetEnd(int ms);

    // The COM number the serial control holds at present.
    int commPort() const;
    // The port's settings as the traffic list shows them: upper case, or the link's word for a
    // port without a speed.
    QString shownSettings() const;
    // By what the port's link has: the word in place of the settings of a port without a speed
    // (the network, Bluetooth LE), and what to check when an adapter reached at an address does
    // not open or answer.
    static QString speedlessSettings(const SerialPortControl &port);
    static QString reachAdvice(const SerialPortControl &port);

    // An "AT BRD" step failed: back to the speed before it, and the climb ends.
    void speedSwitchFallBack();
    // Before a request is written: an unfinished line or CAN message (noise, an answer cut short
    // by a time-out) is no part of the next answer.
    void dropPartialAnswer();
    // A request is written: the lines and data lines the chip sends from now on are its answer's.
    void answerBegins();
    // A pass of the unit search begins, and has had its answer: a chip that showed a header on
    // none of its lines shows none at all, and its lines are from then on one unit's answers.
    void unitSearchBegins();
    void unitSearchAnswered();
    // Whether an unfinished line waits for its carriage return.
    bool hasPartialAnswer() const { return m_lines.hasPartial(); }
    // While the chip may still run a request (no prompt since it was written): waits up to ms for
    // the prompt, dropping everything the chip sends meanwhile, so that a late answer is no part of
    // the next request's; with quietMs also for that long without a byte. True when the chip is
    // idle.
    bool dropLateAnswer(int ms, int quietMs = -1);
    // The last answer timed out while the chip still searched for the car's protocol.
    bool searchTimedOut() const { return LastAnswer.searchTimedOut; }
    // The request under way did so: it timed out after the chip's "SEARCHING...".
    bool timedOutSearching() const;
    // A request the chip still runs (a search above all) is stopped: any character stops it, and
    // its prompt, dropped with what comes before it, says when, within kInterruptWaitMs. False when
    // no prompt came: the chip may still send the rest of that request's answer.
    bool interruptRunningRequest();
    // The chip reset itself: echo and line feeds off, headers and the protocol as they were, and
    // the CAN search unblocked after "ERR94". Requests are sent from here; the send routine sends
    // the caller's request again where the reset came before any of its answer. atBootSpeed: found
    // back there by a probe, which was its "ATE0", and no line of the chip's said so.
    void setUpAgain(bool atBootSpeed = false);
    // A request timed out on a raised speed: the chip may have reset itself back to its boot
    // speed. True when it answered there and was set up again; else the port is back at the raised
    // speed.
    bool setUpAtBootSpeed();
    bool settingUpAgain() const { return m_settingUpAgain; }
    // A request went to the chip and its prompt has not come yet: the chip may still be busy.
    void requestWritten()
    {
        m_chipBusy = true;
        requestGoesOut();
    }
    // The same for a request of the caller's: while the chip echoes what it hears (from the port's
    // opening or a reset until "ATE0" is answered), the request's answer is what follows its echo,
    // and a line or prompt before it (stray bytes of the adapter) is none of it (EchoMatch.cpp).
    void requestWritten(QStringView request)
    {
        requestWritten();
        if (m_echo != Echo::Off)
            awaitEchoOf(request);
    }
    // Before a request is written: what is waiting is dropped. Bytes after the last answer's
    // prompt are looked at as they go, and an answer they begin is waited out to its prompt,
    // within ms, so that it ends no later request (StrayAnswers.cpp).
    void clearInputBeforeRequest(int ms);
    // Bytes came after the last answer's prompt, and their own prompt has not come yet.
    // Or the chip is still to answer the rest of a request its STOPPED cut off.
    bool strayAnswerUnderWay() const { return afterPrompt() && (m_strayOpen || m_cutLineDue); }
    // The request's wait is over, answered or not: a prompt still held for it is no one's.
    void requestOver()
    {
        m_awaitEcho = false;
        if (m_promptHeld || !m_heldRaw.isEmpty())
            forgetHeldAnswer();
    }

    // The time-out of the request about to be written, ms from now; in a live run what came since
    // the last request was written ends a silence (AdapterSilence.cpp).
    void startRequestTimer(int ms);
    // A live run's request ended: an adapter that sent nothing at all to kSilentRequestsEndingARun
    // requests of the run in a row (the link's own set-up requests aside) is lost and the link
    // ends as for a pulled one. True when it ended so.
    bool countSilence(bool timedOut);
    // The link ended because the adapter fell silent, since the last connect.
    bool endedSilent() const { return m_endedSilent; }

    // A bus error line or a lost port ends the link: the connection observer hears `event` and may
    // close the port its own way (as a user's close); the link closes it when it did not.
    void endAfterFault(void (ConnectionEvents::*event)());

    // The port was lost and the link's close has not run yet (it is queued for the event loop).
    bool lostAwaitingClose() const;

    // Why the link ended under the user, in the user's words, for the box a run shows at its
    // end: repeated bus errors, an adapter lost. Empty for a close the user asked for; a new
    // connect empties it.
    QString endReason() const { return m_endReason; }

    // The answer line of the bus error that closed the link since the connect forgot the last.
    QString busErrorLine() const { return m_busErrorLine; }
    void forgetBusErrorLine() { m_busErrorLine.clear(); }
    // A connect begins: the speed an earlier one switched to counts no more, and with `afresh`
    // the adapter it identified is forgotten.
    void connectBegins(bool afresh);

private:
    friend class LiveRunScope;
    void InitInterface(bool discover, int protocol);
    // The interface found on the open port and chosen: false when none answered (the port is
    // closed, the user told unless the search was cancelled).
    bool findInterface();
    bool initElm(bool discover, int protocol);
    void initMoby(bool discover);
    void processLine(QString line);
    // What the line's assembly made of a byte is read: false when the port closed under a line
    // (a bus error), and the rest is not to be read.
    bool assembled(ElmLineAssembler::Result result);
    // What one line of the chip's was, for the steps after it.
    struct LineRead
    {
        bool shown = true;      // not an echo: the traffic list shows it
        bool resetWord = false; // the chip's own word for a reset, no unit's answer
        QString busError;       // the bus error word as the chip names it
    };
    // The line is read by what it is; its text may become the one shown.
    // header: of the line as it came, read once for every step.
    LineRead readLine(QString &line, ElmDataLines::LineHeader &header);
    // The chip named itself: true when that is a reset no request asked for.
    bool chipNamed(const QString &line, const QString &suffix);
    void chipSearching();
    void protocolNamed(const ElmAnswers::Protocol &protocol);
    void chipResetItself(QString &line);
    // A status word: the bus error it names, if any.
    QString statusWordCame(QString &line, const ElmAnswers::StatusWord &word);
    void dataLineCame(QString &line, ElmDataLines::LineHeader &header);
    // The line in the traffic list, relabelled with the chosen unit where it is that unit's.
    void showLine(const QString &line, bool resetWord);
    // A bus error or an error word may end the link.
    void lineErrorEnds(const QString &busError);
    // A prompt that ends the request's answer.
    void promptCame();
    // EchoMatch.cpp: the receive side while a request waits for its echo.
    void awaitEchoOf(QStringView request);
    void echoGatedComms();
    void echoSettled();
    // The held prompt's settle, from the last byte, but within its bound from the first one held.
    void settleLater();
    void forgetHeldAnswer();
    // A line past the longest answer's was dropped: a car's answer under way is not whole.
    void overlongLineDropped();
    // StrayAnswers.cpp: the prompt that ended a request, after which what comes is no one's until
    // the next request goes out.
    bool afterPrompt() const;
    void promptEndedRequest();
    void requestGoesOut();
    void afterPromptComms();
    void dropStrayBytes(QByteArrayView bytes);
    void strayBytesCame();
    // The request asks for a live value, a service 01 PID of the chosen unit.
    bool asksLiveValue() const;
    // A line that answers another PID than the live request asked: a late or repeated answer, or
    // the adapter's only answer to the request.
    bool answersAnotherRequest(ElmDataLines::LineHeader &header) const;
    void strayAnswerLine(const QString &line);
    // The prompt after such lines alone, or with nothing before it: the request's own answer is
    // awaited a while longer, and once it begins the request ends at its prompt, or once its lines
    // fall quiet (the prompt that came was theirs); without it what came is its answer.
    void awaitOwnAnswer();
    // A line of the request's own came: lines before it that answered another PID were stray.
    void foreignLinesWereStray();
    void ownLineCame();
    void otherAnswerStands();
    // The time-out's tick while lines after a prompt ahead of them wait: true when it ended the
    // request with them, or waits for bytes that came meanwhile.
    bool linesFellQuiet();
    // The wait for more of such lines: ms, within the request's own time.
    void quietFrom(int ms);
    // The adapter went silent under a live run: it is lost.
    void adapterSilent();
    // The chip answered at the port's speed: it is the one to go back to, and the one shown.
    void speedConfirmed();
    // A line while an "AT BRD" step is pending; true when the step took it.
    bool speedSwitchLine(const QString &line);
    // A bus error line during a live run: the one value is blank; several in a row end the link.
    void busErrorDuringRun(const QString &named);
    // One data line as the receive side reads it, step by step.
    struct DataLine
    {
        bool carAnswer = false; // a line to a car's request, not to the chip's own
        ElmDataLines::Layout layout = ElmDataLines::Layout::Unknown;
        bool noHeaders = false; // headers asked for, and the chip shows none
        std::optional<ElmDataLines::Fields> split; // views into the line as it came
        std::optional<ElmDataLines::HeaderlessFrame> headerlessFrame;
    };
    void interpretDataLine(QString &line, ElmDataLines::LineHeader &header);
    // A CAN line without headers: false when it is done (its length line, or spoiled); else the
    // line is the frame's data.
    bool headerlessCanLine(QString &line, DataLine &d);
    // The line's header is read and its unit recorded: false when the line is done (too short,
    // bytes missing, no unit's header).
    bool unitHeaderRead(QString &line, ElmDataLines::LineHeader &header, DataLine &d);
    // The line of a unit search, another unit's line, the chosen unit's line.
    void unitSearchLine(QString &line, const QString &received, const QString &data, const DataLine &d);
    void otherUnitLine(QString &line, const QString &data, ElmDataLines::Layout layout);
    void chosenUnitLine(QString &line, const QString &received, const QString &data, const DataLine &d);
    // A frame of a collected CAN message: false while the message goes on in the next frame.
    bool canMessageWhole(QString &line, const QString &data, const DataLine &d);
    // The chip said the answer's lines so far are not the whole answer: it is no answer.
    void dropAnswer();
    // Whether the line just received comes from the chosen unit; data: its data part, when known.
    bool ecuMatch(QStringView data = {}) const;
    // The chip was found to show no headers: from now on its lines are one unit's answers, and the
    // traffic list says so once.
    void headersMissing();
    // A line without a header where headers are shown: in the unit search it is counted, later it
    // is relabelled and said once a request; never a unit's answer.
    void lineWithoutHeader(QString &line);
    // Without headers, a second line to a request of one value: false when it differs from the
    // first and cannot be joined with it (bitmaps of supported PIDs are), which is then said.
    bool sameAnswerWithoutHeaders(QString &line);

    std::array<QString, 8> m_panels; // fields 1 to 7
    ElmLineAssembler m_lines; // the answer line being received
    ElmDataLines::CanAssembler m_canFrames;
    int m_headerlessLength = -1; // the length line of a CAN answer without headers, -1: none yet
    QString m_headerlessAnswer;  // without headers: the first answer line of the request, decoded
    QStringList m_disagreementsSaid; // requests whose differing answers the traffic list named
    QStringList m_headerlessSaid;    // requests whose lines without a header the traffic list named
    int m_searchLinesWithHeader = 0; // lines of the unit search's pass with and without a header
    int m_searchLinesWithoutHeader = 0;
    quint64 m_closes = 0; // closes begun
    quint64 m_lostOpening = 0; // the port's opening that was lost, until the link's close
    bool m_droppingLate = false; // the receive side drops what comes, looking for the prompt
    // What the chip does with what it hears: echoes it (after its reset), not (after "ATE0"), or
    // not known yet (a port just opened, a chip that may have been set up before).
    enum class Echo { Unknown, On, Off };
    Echo m_echo = Echo::Unknown;
    bool m_awaitEcho = false; // the request under way is answered after its echo
    QString m_echoLine;       // the request whose echo that is
    // Before the echo: what came since the last prompt, and what came before it up to that prompt,
    // kept to be read as the answer if no echo follows within kEchoSettleMs.
    QByteArray m_heldRaw;
    QByteArray m_tentativeRaw;
    bool m_promptHeld = false; // a prompt without the echo came: m_tentativeRaw is its answer
    // The request is a reset: only a prompt after the chip's identification may settle as its
    // answer, however long the reset takes; a prompt before it is stray.
    bool m_awaitReset = false;
    bool m_identifiedSincePrompt = false; // an identification came since the last prompt
    bool m_settleArmed = false;           // the held answer settles after its quiet
    QElapsedTimer m_firstPromptHeld;      // the first prompt held for the request
    QTimer *m_echoSettle = nullptr;
    bool m_latePrompt = false;
    bool m_settingUpAgain = false;
    // Where a pending "AT BRD" step stands: the chip's "OK" at the old speed, its line at the new
    // one, then its "OK" to the program's carriage return.
    enum class SwitchStage { Ok, Identification, Confirmation };
    SwitchStage m_switchStage = SwitchStage::Ok;
    bool m_chipBusy = false;     // a request was written and its prompt has not come
    bool m_afterPrompt = false;  // a prompt ended the last request, and none went out since
    quint64 m_afterPromptOpening = 0; // the port's opening that prompt came on
    bool m_strayOpen = false;    // bytes came after the prompt, and no prompt of theirs yet
    bool m_strayWasReset = false; // those bytes held the chip's word that it reset itself
    ElmLineAssembler m_strayLines; // their lines
    // Lines since the request went out that answer another PID, before any of its own.
    QStringList m_foreignLines;
    quint64 m_ownAnswerAwaited = 0;      // the request whose own answer is awaited past their prompt
    QDeadlineTimer m_ownAnswerDeadline;  // meanwhile, the request's own time-out
    bool m_takingForeign = false;        // they are read as the request's answer
    quint64 m_ownLineRequest = 0; // the request that had a line of its own (no echo, no search word)
    quint64 m_quietEnds = 0;      // the request whose lines came after such a prompt
    quint64 m_stoppedRequest = 0; // the request the chip said STOPPED to
    // Since that request's prompt the chip's answer to the rest of what it was written is due.
    bool m_cutLineDue = false;
    QTimer *m_lateQuiet = nullptr; // while late bytes are dropped: the quiet that ends the wait
    quint64 m_straySaidOpening = 0; // the opening the traffic list named stray bytes on
    quint64 m_overlongSaid = 0;     // the request whose dropped line the traffic list named
    bool m_chipAnswered = false; // a prompt came since the port opened
    int m_busErrorsInRow = 0;    // bus error lines of a live run since its last data line or NO DATA
    QString m_endReason;
    bool m_endedSilent = false;
    QString m_busErrorLine;
    // The silence that loses an adapter during a live run.
    bool m_heard = false;     // a byte came since the last request of the run was written
    int m_silentRequests = 0; // requests of the run in a row that heard nothing before their time-out
    quint64 m_searchingRequest = 0; // the request whose wait a "SEARCHING..." line lengthened
    quint64 m_pendingRequest = 0;   // the request whose wait a "response pending" set
};

// While one lives a live run is under way (LiveRunActive): a bus error blanks the run's one value,
// and only kBusErrorsEndingARun of them in a row (no data line or NO DATA between) end the link.
// Nested scopes count as one run; each run counts its own row.
class LiveRunScope
{
public:
    LiveRunScope();
    ~LiveRunScope();
    LiveRunScope(const LiveRunScope &) = delete;
    LiveRunScope &operator=(const LiveRunScope &) = delete;

private:
    bool m_outer;
};
