// What the adapter sends after the prompt that ended a request belongs to no request: a bridge
// that hands on an answer twice, an answer nobody asked for, the chip's answer to the rest of a
// request its STOPPED cut off. Read as the next request's answer it would shift every later answer
// one request behind; it is dropped instead, and an answer still under way after the prompt is
// waited out before the next request goes, as is the chip's answer to a cut line. What comes after
// the next request is written and answers another PID, with its prompt, is dropped as well once
// the request's own answer follows, as is a prompt alone (a bridge's late copy of the last one);
// a clone whose only answer names another PID is not waited for beyond the chip's answer wait and
// a second. Lines after a prompt that came ahead of them end their request at their own prompt,
// or once they fall quiet. Only the chip's word that it reset itself is read after a prompt: it
// concerns the chip, not a request.
#include "common/General.h"
#include "link/AnswerCheck.h"
#include "link/AnswerRefusals.h"
#include "link/AnswerWait.h"
#include "link/ElmAnswers.h"
#include "link/ElmDataLines.h"
#include "link/Link.h"
#include "link/LinkState.h"
#include "platform/SerialPortControl.h"

#include <QScopedValueRollback>
#include <QTimer>
#include <utility>

namespace {

// Line ends, blanks and NULs after a prompt are the chip's way of writing, not bytes of an answer.
bool isFill(char c)
{
    return c == ' ' || c == '\r' || c == '\n' || c == '\0';
}

// The chip answers the rest of a line its STOPPED cut off at once, behind a bridge within tens of
// milliseconds; a line cut at its end leaves nothing to answer, which this long a quiet tells.
constexpr int kCutLineQuietMs = 200;
// After a line of an answer whose prompt came ahead of it: the chip's answer wait for the next
// unit, and this long besides for a bridge's packets.
constexpr int kLinesQuietMs = 300;

} // namespace

bool Link::afterPrompt() const
{
    return m_afterPrompt && m_afterPromptOpening == Comm1->openings();
}

void Link::promptEndedRequest()
{
    m_afterPrompt = true;
    m_afterPromptOpening = Comm1->openings();
    m_strayOpen = m_strayWasReset = false;
    m_cutLineDue = m_stoppedRequest == RequestNumber;
    m_strayLines.clear();
}

void Link::requestGoesOut()
{
    m_afterPrompt = false;
    m_strayOpen = m_strayWasReset = m_cutLineDue = false;
    m_strayLines.clear();
    m_foreignLines.clear();
    m_ownAnswerAwaited = m_quietEnds = 0;
}

void Link::dropStrayBytes(QByteArrayView bytes)
{
    for (char c : bytes) {
        switch (m_strayLines.add(c)) {
        case ElmLineAssembler::Result::Line: {
            const QString line = m_strayLines.takeLine();
            if (ElmAnswers::chipSuffix(line) || AnswerCheck::isSelfResetWord(line)) {
                m_strayWasReset = true;
                processLine(line);
                if (!Comm1->isOpen())
                    return;
            } else {
                strayBytesCame();
            }
            break;
        }
        case ElmLineAssembler::Result::Prompt:
            if (!m_strayWasReset)
                strayBytesCame();
            m_strayWasReset = m_cutLineDue = false;
            break;
        case ElmLineAssembler::Result::Dropped:
            strayBytesCame();
            break;
        case ElmLineAssembler::Result::Nothing:
            break;
        }
        if (isFill(c))
            continue;
        m_strayOpen = c != '>';
        // An answer under way is the chip's work: a close or the next request waits for its prompt.
        m_chipBusy = m_strayOpen;
    }
}

void Link::afterPromptComms()
{
    // What has come, not what keeps coming: the rest comes with its own receive event.
    QByteArray stray;
    char one = ' ';
    while (Comm1->hasBuffered() && Comm1->inputChar(one))
        stray += one;
    dropStrayBytes(stray);
}

void Link::clearInputBeforeRequest(int ms)
{
    if (!afterPrompt()) {
        Comm1->clearInput();
        return;
    }
    // Looked at as they go, so that an answer they begin is waited out to its prompt.
    dropStrayBytes(Comm1->input());
    if (m_strayOpen) {
        dropLateAnswer(ms);
    } else if (m_cutLineDue) {
        // A request written into it would be cut off in turn, and so on for every request after.
        m_chipBusy = true;
        dropLateAnswer(qMax(ms, 2 * kCutLineQuietMs), kCutLineQuietMs);
    }
    m_strayOpen = m_cutLineDue = false;
}

void Link::strayBytesCame()
{
    if (m_straySaidOpening == Comm1->openings())
        return;
    m_straySaidOpening = Comm1->openings();
    AddTraffic(kStrayBytesNotice);
}

bool Link::asksLiveValue() const
{
    return DecodeData && !ECUSearch && LastCommand.size() == 4 && LastCommand.startsWith(QLatin1String("01"));
}

bool Link::answersAnotherRequest(ElmDataLines::LineHeader &header) const
{
    // A live value's request: its answer is "41" and the PID it named.
    const QString &line = header.line();
    if (!asksLiveValue() || line.isEmpty() || !line.front().isDigit())
        return false;
    QStringView data(line);
    if (HeadersOn && !ChipShowsNoHeaders) {
        if (header.headerless())
            return false; // it tells no unit, which is said of it
        const std::optional<ElmDataLines::Fields> &split = header.fields();
        if (!split)
            return false;
        // Only a CAN single frame begins its data with the service byte.
        if (ProtocolClass != QLatin1String("NOCAN") && !(split->pci.size() == 2 && split->pci.front() == QLatin1Char('0')))
            return false;
        data = split->data;
    }
    if (data.size() < 4 || data[0] != u'4' || data[1] != u'1' || AnswerCheck::damaged(data))
        return false;
    // The PID's two digits, whatever their case; at(), as a writable access would copy the command.
    return data[2].toUpper() != LastCommand.at(2).toUpper() || data[3].toUpper() != LastCommand.at(3).toUpper();
}

void Link::strayAnswerLine(const QString &line)
{
    // Before the request's own lines they may yet be all the adapter answers; after them they are
    // an answer twice.
    if (LastAnswer.lines.isEmpty()) {
        m_foreignLines << line;
        return;
    }
    strayBytesCame();
}

void Link::awaitOwnAnswer()
{
    // A chip that said it searches runs the request: its result comes in the search's time.
    if (m_ownAnswerAwaited == RequestNumber || m_searchingRequest == RequestNumber)
        return; // a second such prompt adds no time
    m_ownAnswerAwaited = RequestNumber;
    m_ownAnswerDeadline = QDeadlineTimer(requestTimer->remainingTime());
    // The chip gives its own answer, if only NO DATA, within its answer wait after the request.
    const int ms = scaledTimeout(AnswerWait::steps() * 4 + kInterruptWaitMs);
    if (requestTimer->remainingTime() > ms)
        requestTimer->start(ms);
}

void Link::foreignLinesWereStray()
{
    if (m_takingForeign || m_foreignLines.isEmpty())
        return;
    m_foreignLines.clear();
    strayBytesCame();
}

void Link::ownLineCame()
{
    m_ownLineRequest = RequestNumber;
    if (m_takingForeign)
        return;
    if (m_ownAnswerAwaited == RequestNumber) {
        m_ownAnswerAwaited = 0;
        m_quietEnds = RequestNumber;
    }
    // The prompt that came ahead may have been this answer's own: once the lines fall quiet they
    // are the answer, within the request's own time. A unit's "response pending" keeps the wait
    // the standard gives it.
    if (m_quietEnds == RequestNumber && requestTimer->isActive() && !AnswerRefusals::pendingUnanswered())
        quietFrom(AnswerWait::steps() * 4 + kLinesQuietMs);
}

void Link::quietFrom(int ms)
{
    requestTimer->start(int(qBound(qint64(1), m_ownAnswerDeadline.remainingTime(), qint64(ms))));
}

bool Link::linesFellQuiet()
{
    if (m_quietEnds != RequestNumber || !Comm1->isOpen())
        return false;
    // Bytes that came meanwhile are read first, within the request's time.
    if (Comm1->hasBuffered() && !m_ownAnswerDeadline.hasExpired()) {
        quietFrom(kLinesQuietMs);
        return true;
    }
    promptCame();
    return true;
}

void Link::otherAnswerStands()
{
    m_ownAnswerAwaited = 0;
    const QStringList lines = std::exchange(m_foreignLines, QStringList());
    const QScopedValueRollback<bool> taking(m_takingForeign, true);
    for (const QString &line : lines) {
        processLine(line);
        if (!Comm1->isOpen())
            return;
    }
    promptCame();
}
