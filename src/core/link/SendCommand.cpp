// Send and wait: one request at a time, blocking in the event loop until the answer or the
// time-out.
#include "link/SendCommand.h"

#include "common/General.h"
#include "link/AnswerCheck.h"
#include "link/AnswerDecoder.h"
#include "link/AnswerRefusals.h"
#include "link/AnswerWait.h"
#include "link/Link.h"
#include "link/LinkState.h"
#include "link/NegativeAnswers.h"
#include "link/Views.h"
#include "platform/EventPump.h"
#include "platform/SerialPortControl.h"

#include <QElapsedTimer>
#include <QScopedValueRollback>
#include <QSet>
#include <QTimer>
#include <optional>

namespace {

bool g_waiting = false; // a request is waiting for its answer
// The last request ended without its whole answer (a time-out, a cut or faulty line): the next
// one drops all input unasked. After a time-out, the opening and settings it came at: a late
// answer is waited for only on the same port at the same speed.
bool g_unclean = false;
using TimedOutAt = Answer::Place;
quint64 g_uncleanOpening = 0;
// When the last request's wait ended, and how soon after it a live request counts as following it
// at once.
QElapsedTimer g_answerEnded;
constexpr qint64 kJustAnsweredNs = 2'000'000;
int g_silencesInRow = 0; // time-outs on a raised speed with nothing heard
QString g_lastServiceRequest; // what a lone carriage return repeats
// The link sent commands of its own since the caller's last request (a set-up after a reset, a
// longer answer wait, a clear of the chip's input): a lone carriage return would repeat one of
// them, so the next one goes as the request it stands for.
bool g_ownCommandsSent = false;
// Hex digits of the longest framed mOByDic request: SendBuf keeps byte k at position 2k + 1.
constexpr int kMaxFramedDigits = 28;
// The refusals the live run under way said: the same one comes every cycle.
QSet<QString> g_refusalsSaid;

// Whether what `said` names is said now: in a live run once, the same comes every cycle.
bool sayingOnce(const QString &said)
{
    if (!LiveRunActive)
        g_refusalsSaid.clear();
    if (g_refusalsSaid.contains(said))
        return false;
    g_refusalsSaid.insert(said);
    return true;
}

// A negative answer is said in the traffic list with its reason, as the unit worded it (the
// service it refused first); in a live run once for each request, unit, service and reason.
void sayRefusal(const QString &request, const QString &service, quint8 code)
{
    if (sayingOnce(request + QLatin1Char(' ') + ECUChoice + QLatin1Char(' ') + service + QLatin1Char(' ') + QString::number(code)))
        AddTraffic(request + QStringLiteral(" - ") + NegativeAnswers::refusalText(service, code));
}

// The answer of the request that just ended, as it stands in LastAnswer.
Answer lastAnswer()
{
    LastAnswer.searchTimedOut = Link::instance().timedOutSearching();
    return LastAnswer;
}

// The caller's answer becomes the last answer again after requests of the link's own. The lines
// the chip sent stay those it sent last: what comes before the next request is read against them.
void putBack(const Answer &answer)
{
    QStringList lines = std::move(LastAnswer.lines);
    QList<Answer::UnitLine> unitLines = std::move(LastAnswer.unitLines);
    LastAnswer = answer;
    LastAnswer.lines = std::move(lines);
    LastAnswer.unitLines = std::move(unitLines);
}

// Shows what the decoder held back while the request waited, once the request returns.
struct ReturnedRequest
{
    ~ReturnedRequest() { Decoder::installed().requestReturned(); }
};

// A live run's request ended: the silence it counts may lose the adapter. The close that follows
// sends its own reset, whose view would take this request's place: the caller still gets its
// request's time-out.
void countSilence()
{
    // Only a time-out may lose the adapter: an answer costs no copy.
    if (!TimeoutFlag) {
        Link::instance().countSilence(false);
        return;
    }
    const Answer silent = lastAnswer();
    if (Link::instance().countSilence(true))
        putBack(silent);
}

} // namespace

bool RequestWaiting() { return g_waiting; }

void LiveRunStarted() { g_refusalsSaid.clear(); }

namespace {

// The request a live run's answer wait watches for slow units; a lone carriage return (fast mode)
// counts as the request it repeats.
struct Tracked
{
    QString request;
    bool live = false; // a live run's service request
};

// What the request is tracked as; a lone carriage return that would repeat one of the link's own
// commands becomes the request it stands for.
Tracked trackRequest(QString &request)
{
    Tracked tracked;
    tracked.request = request.isEmpty() ? g_lastServiceRequest : request;
    tracked.live = LiveRunActive && !MobyChip && !ClosingReset && !tracked.request.isEmpty()
                   && !tracked.request.startsWith(QLatin1String("AT")) && !tracked.request.startsWith(QLatin1String("ST"));
    if (tracked.live && AnswerWait::sendDue())
        g_ownCommandsSent = true;
    if (request.isEmpty() && g_ownCommandsSent && !MobyChip)
        request = g_lastServiceRequest;
    return tracked;
}

// The request's answer begins empty, for the link and the decoder.
void answerBegins(Link &link)
{
    for (int i = 1; i <= 256; ++i)
        RxBuf[i] = 0;
    AnswerData.clear();
    Decoder::installed().requestBegins();
    AnswerRefusals::requestBegins();
    link.answerBegins();
}

// What an earlier request left on the line goes before this one is written: a late answer where
// it timed out, the input where it ended unclean, an answer under way otherwise.
void clearLine(Link &link, bool liveRequest, bool closingReset)
{
    SerialPortControl *port = link.Comm1;
    const TimedOutAt now{port->openings(), port->settings()};
    if (LastAnswer.lateAt == now && !MobyChip && !closingReset && port->isOpen()) {
        const QScopedValueRollback<bool> waiting(g_waiting, true); // the line is this request's already
        link.dropLateAnswer(scaledTimeout(kInterruptWaitMs));
    }
    LastAnswer.lateAt.reset();
    // After a whole answer with its prompt nothing should wait: the cheap check stays. A live
    // request that follows such an answer at once goes without it, as a system call is much of
    // what a request costs: bytes that came so soon after the prompt would as well have come just
    // after the request. An answer the adapter began after that prompt is waited out all the same.
    const bool cleanJustNow = !g_unclean && g_uncleanOpening == now.opening && g_answerEnded.isValid()
                              && g_answerEnded.nsecsElapsed() < kJustAnsweredNs && !link.strayAnswerUnderWay();
    if (g_unclean && g_uncleanOpening == now.opening)
        port->discardInput();
    else if (!liveRequest || !cleanJustNow || port->bufferedCount() > 0) {
        const QScopedValueRollback<bool> waiting(g_waiting, true); // an answer under way may be waited out
        link.clearInputBeforeRequest(scaledTimeout(kInterruptWaitMs));
    }
    link.dropPartialAnswer();
}

// What the answer holds beside its bytes: nothing yet.
void answerFieldsCleared()
{
    AnswerDamaged = false;
    AnswerDataLines = 0;
    AnswerBytes = -1;
    AnswerTransient = false;
    AnswerUnitsDisagree = false;
    AnswerCheckByteDrops = 0;
    AnswerRefusal = -1;
    AnswerChipWord.clear();
    AnswerStrayRefusal.reset();
    AnswerPending = false;
    AnswerHeaderlessLines = 0;
    AnswerLines = 0;
    AnswerPromptMissing = false;
}

// The request is the one under way, its time-out running: its number.
quint64 requestStarts(Link &link, const QString &request, int timeoutMs)
{
    LastCommand = request;
    if (request.startsWith(QLatin1String("ATSP"))) {
        LastProtocolCommand = request;
        NoCanFrameCheck = FrameCheck::Either; // until the chip names the protocol it takes
    }
    else if (!request.isEmpty() && !AnswerCheck::isChipCommand(request))
        g_lastServiceRequest = request;
    const quint64 number = ++RequestNumber;
    link.startRequestTimer(scaledTimeout(timeoutMs));
    TimeoutFlag = false;
    AckFlag = false;
    ReadyFlag = false; // a prompt that came after an earlier time-out belongs to no one
    RequestNoData = RequestBusInitFailed = false;
    return number;
}

// The wait for the request under way. A port closing underneath ends it; on a port closed from
// the start it runs to its time-out, as with a silent interface.
class RequestWait
{
public:
    RequestWait(SerialPortControl *port, quint64 number) : m_port(port), m_number(number), m_openAtStart(port->isOpen()) {}
    void restart(quint64 number) { m_number = number; }
    bool timedOut() const { return TimedOutRequest == m_number || (m_openAtStart && !m_port->isOpen()); }
    void until(const std::function<bool()> &done) const
    {
        const QScopedValueRollback<bool> waiting(g_waiting, true); // a closing reset may wait inside another
        EventPump::waitUntil([&] { return done() || timedOut(); });
    }

private:
    SerialPortControl *m_port;
    quint64 m_number;
    bool m_openAtStart;
};

// A framed mOByDic request: the start byte, its acknowledge, then the request's bytes. False when
// no acknowledge came.
bool writeFramed(Link &link, const QString &request, int timeoutMs, RequestWait &wait)
{
    SerialPortControl *port = link.Comm1;
    LastByteSent = 2;
    if (port->isOpen())
        port->output(QByteArray(1, '\x02'));
    wait.until([] { return AckFlag; });
    if (wait.timedOut() && !AckFlag) {
        TimeoutFlag = true;
        // No acknowledge is the adapter's silence as much as no answer.
        if (LiveRunActive && !ClosingReset)
            countSilence();
        return false;
    }
    // The request bytes get a time-out of their own: a tick that came with the acknowledge
    // belongs to the acknowledge wait.
    port->clearInput();
    wait.restart(++RequestNumber);
    link.startRequestTimer(scaledTimeout(timeoutMs));
    TimeoutFlag = false;
    // Two digits a byte; a lone last digit is a byte of its own.
    for (int i = 0; i < request.size(); i += 2) {
        const quint8 byte = HexToByte(request.mid(i, 2));
        SendBuf[i + 1] = byte;
        if (port->isOpen())
            port->output(QByteArray(1, char(byte)));
    }
    return true;
}

// The request goes out as the adapter takes it: false when a framed one got no acknowledge.
bool writeRequest(Link &link, bool framed, const QString &request, int timeoutMs, RequestWait &wait)
{
    SerialPortControl *port = link.Comm1;
    if (MobyChip && framed)
        return writeFramed(link, request, timeoutMs, wait);
    if (MobyChip) {
        LastByteSent = HexToByte(request.left(2));
        if (port->isOpen())
            port->output(QByteArray(1, char(LastByteSent)));
    } else if (port->isOpen()) {
        port->outputLine(request);
        link.requestWritten(request);
        if (!request.isEmpty())
            g_ownCommandsSent = false;
    }
    return true;
}

// The wait is over: what came is the request's answer, and its refusals are said. True when the
// chip may still run the request.
bool answerEnds(Link &link, const RequestWait &wait, const QString &tracked)
{
    SerialPortControl *port = link.Comm1;
    link.requestOver();
    // Numbered messages are joined once all have come: one missing or twice makes no answer.
    if (!Decoder::installed().requestEnded())
        AnswerDamaged = true;
    AnswerRefusals::requestEnded();
    // The refusal of a request started meanwhile may have set the flag: the outcome is this one's.
    TimeoutFlag = !ReadyFlag && wait.timedOut();
    // The unit announced its answer and gave none within the time the standard allows: the chip,
    // still listening, is stopped, and the answer is that refusal rather than a silent adapter. A
    // chip that gave no prompt to the stop may still send the late answer: the line is unclean.
    bool stillRunning = false;
    if (TimeoutFlag && AnswerRefusal == NegativeAnswers::kResponsePending && !MobyChip && port->isOpen()) {
        stillRunning = !link.interruptRunningRequest();
        TimeoutFlag = false;
    }
    if (AnswerRefusal >= 0)
        sayRefusal(tracked, tracked.left(2), quint8(AnswerRefusal));
    if (AnswerStrayRefusal)
        sayRefusal(tracked, ByteToHex(AnswerStrayRefusal->service), AnswerStrayRefusal->code);
    // A live value the chip's word took the place of ("STOPPED" to a request that reached it while
    // it was busy) is blank: said once a run.
    if (LiveRunActive && !ClosingReset && !AnswerChipWord.isEmpty() && AnswerData.isEmpty()
        && sayingOnce(tracked + QLatin1Char(' ') + AnswerChipWord))
        AddTraffic(tracked + QStringLiteral(" - the adapter said ") + AnswerChipWord + QStringLiteral(": the value is left blank"));
    if (TimeoutFlag && port->isOpen() == false)
        link.requestTimer->stop();
    ReadyFlag = false;
    return stillRunning;
}

// After the answer: the live run's wait learns of it, a silence counts, and the next request
// learns whether the line is clean.
void requestEnds(Link &link, const Tracked &tracked, bool stillRunning)
{
    SerialPortControl *port = link.Comm1;
    if (tracked.live) {
        // Where other units answered, the chip says no NO DATA for the chosen one it missed.
        const bool othersAlone = !TimeoutFlag && AnswerDataLines > 0 && AnswerData.isEmpty() && !AnswerDamaged
                                 && AnswerHeaderlessLines == 0;
        AnswerWait::liveRequestEnded(tracked.request, !AnswerData.isEmpty(), RequestNoData || othersAlone);
    }
    // An adapter gone silent under a live run is lost: the run ends as for a pulled one.
    if (LiveRunActive && !ClosingReset)
        countSilence();
    g_unclean = TimeoutFlag || AnswerDamaged || stillRunning || link.hasPartialAnswer();
    g_uncleanOpening = port->openings();
    g_answerEnded.start();
    if (TimeoutFlag && port->isOpen())
        LastAnswer.lateAt = TimedOutAt{port->openings(), port->settings()};
}

Answer sendOnce(bool framed, QString request, int timeoutMs)
{
    Link &link = Link::instance();
    // Only the port close's own reset goes without waiting: the flag stays set after the close,
    // and a later "ATZ" typed in the terminal waits for its answer like any request.
    const bool closingReset = !MobyChip && ClosingReset && ResetPending && request == QLatin1String("ATZ");
    // A framed mOByDic request longer than SendBuf holds is not cut short on the wire: it is
    // refused before anything is written, as if it had timed out.
    if (MobyChip && framed && request.size() > kMaxFramedDigits) {
        TimeoutFlag = true;
        return lastAnswer();
    }
    const Tracked tracked = trackRequest(request);
    const ReturnedRequest returned;
    answerBegins(link);
    clearLine(link, tracked.live, closingReset);
    answerFieldsCleared();
    RequestWait wait(link.Comm1, requestStarts(link, request, timeoutMs));
    if (!writeRequest(link, framed, request, timeoutMs, wait) || closingReset)
        return lastAnswer();
    wait.until([] { return ReadyFlag; });
    const bool stillRunning = answerEnds(link, wait, tracked.request);
    requestEnds(link, tracked, stillRunning);
    return lastAnswer();
}

// The chip said it reset itself: it is set up again before anything else is sent to it. The
// answer to the set-up's last request, when it ran; open: the port stayed open.
struct SetUp
{
    Answer last;
    bool open = false;
};
std::optional<SetUp> setUpAfterReset()
{
    Link &link = Link::instance();
    if (!ChipResetSeen || link.settingUpAgain() || g_waiting || ClosingReset)
        return std::nullopt;
    ChipResetSeen = false;
    // Only a chip set up on this opening of the port is set up again; a connect does its own.
    if (MobyChip || !link.Comm1->isOpen() || !HeadersOn || ChipResetOpening != link.Comm1->openings())
        return std::nullopt;
    link.setUpAgain();
    g_ownCommandsSent = true;
    return SetUp{lastAnswer(), link.Comm1->isOpen()};
}

// A chip still at the raised speed heard the probe at the boot speed as noise, which would spoil
// the next command: a command of no effect ends it, and its answer goes with the prompt. True
// when the prompt came: a late answer, if any, went with it.
bool clearChipInput()
{
    Link &link = Link::instance();
    const QScopedValueRollback<bool> waiting(g_waiting, true); // the line is the link's until the prompt
    link.Comm1->outputLine(u"ATI");
    link.requestWritten();
    const bool idle = link.dropLateAnswer(scaledTimeout(kInterruptWaitMs));
    g_ownCommandsSent = true;
    return idle;
}

// A time-out on a raised speed: a chip that reset itself went back to its boot speed, where its
// word was noise and the requests since are noise to it. The noise without a line end in the
// time-out tells it, or, where the word came before the request, a second silence in a row. A
// prompt to a probe at the boot speed says the chip talks there: it is set up again, and the
// answer to the set-up's last request comes back. Without one the chip is still at the raised
// speed: the time-out stays the caller's answer, and the probe, noise to the chip, is cleared
// from its input.
std::optional<Answer> backAtBootSpeed(Answer &caller)
{
    Link &link = Link::instance();
    SerialPortControl *port = link.Comm1;
    if (MobyChip || g_waiting || ClosingReset || link.settingUpAgain() || BaudSwitchPending || !HeadersOn
        || !port->isOpen() || !port->has().speed || ELM327Baud.isEmpty() || speedOf(port->settings()) == ELM327Baud)
        return std::nullopt;
    if (!caller.timedOut) {
        g_silencesInRow = 0;
        return std::nullopt;
    }
    const bool noise = link.hasPartialAnswer() || caller.damaged;
    if (!noise && ++g_silencesInRow < 2)
        return std::nullopt; // one silence: a chip or unit merely slow
    g_silencesInRow = 0;
    if (link.setUpAtBootSpeed()) {
        g_ownCommandsSent = true;
        return lastAnswer();
    }
    if (port->isOpen() && clearChipInput())
        caller.lateAt.reset();
    return std::nullopt;
}

// One line, one request: a second one started from an event handler while a request waits would
// abort the first on the chip. It is refused and reported as timed out to its caller; the waiting
// request keeps its own answer. The port close's reset is not refused (the ELM "ATZ" does not
// wait, the mOByDic's "08" waits for its answer): the waiting request then ends with the closed
// port.
bool refused()
{
    return g_waiting && !ClosingReset;
}

} // namespace

Answer SendCommand(bool framed, const QString &request)
{
    return SendCommand(framed, request, kRequestTimeoutMs);
}

Answer SendLiveRequest(const QString &request)
{
    const auto send = [&request] {
        RxString.clear();
        LastReplyLine.clear();
        return SendCommand(true, request);
    };
    Answer first = send(); // not const: it is moved out, not copied
    // A unit busy for the moment asks for the request again: it gets it once more, as in the discovery.
    if (first.refusal != NegativeAnswers::kBusyRepeat || first.timedOut || MobyChip || !Link::instance().Comm1->isOpen())
        return first;
    return send();
}

Answer SendCommand(bool framed, const QString &request, int timeoutMs)
{
    if (refused()) {
        TimeoutFlag = true;
        return lastAnswer();
    }
    // A reset between two requests: the chip is set up again first.
    setUpAfterReset();
    Answer answer = sendOnce(framed, request, timeoutMs);
    // A reset during the request: data lines before it are the answer, which the caller reads once
    // the chip is set up again; without them the answer is lost, and the request goes once more.
    // An identification is not asked again: the set-up's answers stand for it.
    const bool answered = ChipResetSeen && answer.dataLines > 0;
    const auto again = [&request] { return !AnswerCheck::asksIdentification(request); };
    if (const std::optional<SetUp> setUp = setUpAfterReset()) {
        if (!setUp->open)
            answer = setUp->last; // closed under the set-up
        else if (!answered)
            answer = again() ? sendOnce(framed, request, timeoutMs) : setUp->last;
    } else if (const std::optional<Answer> setUpThere = backAtBootSpeed(answer)) {
        answer = again() ? sendOnce(framed, request, timeoutMs) : *setUpThere;
    } else if (!answer.timedOut) {
        return answer; // no request of the link's own came after it: the view is this answer
    }
    // The caller's answer is the view of the last answer, whatever the link sent of its own after
    // it; and a late answer is waited for where the caller's request timed out.
    putBack(answer);
    return answer;
}

namespace {

// What the request's last answer was, for the results: a refusal, only lines that tell no unit in
// place of the chosen unit's answer, or nothing at all within its time-out.
void showWhatCameInstead(const QString &request, const Answer &answer)
{
    if (answer.refusal >= 0)
        Views::answers().answerRefused(request, answer.refusal);
    else if (answer.timedOut && Link::instance().Comm1->isOpen())
        Views::answers().answerTimedOut(request);
    else if (answer.headerlessLines > 0 && answer.data.isEmpty() && !answer.timedOut)
        Views::answers().answerWithoutHeader(request);
}

} // namespace

bool SendAskingAgain(const QString &request, const std::function<void()> &beforeAgain)
{
    const bool noDataBefore = NoDataReply;
    Answer first;
    {
        const QScopedValueRollback<bool> retry(TransientRetryAllowed, true);
        first = SendCommand(true, request);
    }
    // A damaged line may be the one unit that matters beside whole lines of others (or a first
    // frame beside its orphaned rest): asked again whatever else came. A unit that refused as
    // busy asked for the request again.
    const bool passing = ((first.transient || first.lineCount == 0) && first.dataLines == 0)
                         || first.refusal == NegativeAnswers::kBusyRepeat;
    if (MobyChip || first.timedOut || !(passing || first.damaged) || !Link::instance().Comm1->isOpen()) {
        showWhatCameInstead(request, first);
        return true;
    }
    NoDataReply = noDataBefore; // the word of the first try says nothing of the second
    ErrorFlag = false;
    if (beforeAgain)
        beforeAgain();
    const Answer second = SendCommand(true, request);
    // Damaged twice: what came of it is no answer, and it must not read as an empty one.
    if (second.timedOut || !second.damaged || !Link::instance().Comm1->isOpen()) {
        showWhatCameInstead(request, second);
        return true;
    }
    AddTraffic(request + QStringLiteral(" - ") + Lang[kUnreadableText]);
    if (second.strayRefusal)
        Views::answers().answerOfAnotherService(request, second.strayRefusal->service, second.strayRefusal->code);
    else
        Views::answers().answerUnreadable(request);
    return false;
}

bool ShowAllComData()
{
    return ShowAllComDataOn;
}
