// Each answer to its own request while the chip echoes what it hears: some adapters send bytes of
// their own as the line wakes (bridge firmware greeting its notifications with "\xFF\x00\r\r>
// OK\r\r>"), which would otherwise end the first request with their prompt and leave every later
// answer one request behind. The chip's echo of the request says where its answer begins; a prompt
// without it ends the request only once nothing more followed (a chip that does not echo, or a
// clone whose echo stays off whatever its reset said).
#include "common/General.h"
#include "link/ElmAnswers.h"
#include "link/Link.h"
#include "link/LinkState.h"
#include "platform/SerialPortControl.h"

#include <QTimer>
#include <utility>

namespace {

// How long a prompt without the request's echo waits for the echo, or for more of the answer:
// the echo follows the write at once.
constexpr int kEchoSettleMs = 300;
// Bytes that keep coming after a held prompt postpone its settle no further than this from the
// first prompt held: a trickle must not hold the answer up to the request's time-out.
constexpr int kEchoSettleLimitMs = 1000;
// What is held before the echo, longer than any answer to a set-up command: past it the bytes are
// a flood of noise, none of them kept.
constexpr qsizetype kMaxHeldBytes = 4 * ElmLineAssembler::kMaxLine;

bool isReset(QStringView request)
{
    return request == u"ATZ" || request == u"ATWS";
}

} // namespace

void Link::awaitEchoOf(QStringView request)
{
    m_awaitEcho = !request.isEmpty() && !ClosingReset;
    if (!m_awaitEcho)
        return;
    m_echoLine = request.toString();
    m_awaitReset = isReset(request);
    if (!m_echoSettle) {
        m_echoSettle = new QTimer(this);
        m_echoSettle->setSingleShot(true);
        connect(m_echoSettle, &QTimer::timeout, this, &Link::echoSettled);
    }
    forgetHeldAnswer();
}

void Link::forgetHeldAnswer()
{
    m_heldRaw.clear();
    m_tentativeRaw.clear();
    m_promptHeld = false;
    m_identifiedSincePrompt = false;
    m_settleArmed = false;
    if (m_echoSettle)
        m_echoSettle->stop();
}

void Link::settleLater()
{
    const qint64 left = kEchoSettleLimitMs - m_firstPromptHeld.elapsed();
    m_echoSettle->start(int(qBound(qint64(0), left, qint64(kEchoSettleMs))));
}

void Link::echoGatedComms()
{
    char one = ' ';
    while (m_awaitEcho && Comm1->hasBuffered() && Comm1->inputChar(one)) {
        m_heldRaw += one;
        if (m_heldRaw.size() > kMaxHeldBytes)
            forgetHeldAnswer(); // the line's assembler drops an over-long line itself
        else if (m_settleArmed)
            settleLater(); // the quiet is counted from the last byte
        switch (m_lines.add(one)) {
        case ElmLineAssembler::Result::Line: {
            const QString line = m_lines.takeLine();
            if (!ElmAnswers::isRequestEcho(line, m_echoLine)) {
                // Before the echo: not the request's answer, unless no echo follows.
                if (m_awaitReset && ElmAnswers::isIdentification(line))
                    m_identifiedSincePrompt = true;
                break;
            }
            // Everything before it was the adapter's own: the answer starts here.
            m_awaitEcho = false;
            m_echo = Echo::On;
            forgetHeldAnswer();
            processLine(line);
            break;
        }
        case ElmLineAssembler::Result::Prompt:
            m_lines.clear();
            // A reset's answer held already stays the answer: a prompt without an identification
            // after it is stray, and its bytes are what follows.
            if (m_awaitReset && m_settleArmed && !m_identifiedSincePrompt)
                break;
            // A chip that does not echo answers this way too: what came up to this prompt is the
            // answer unless the echo, or another prompt, follows.
            m_heldRaw.chop(1);
            m_tentativeRaw = std::exchange(m_heldRaw, QByteArray());
            if (!m_promptHeld)
                m_firstPromptHeld.start();
            m_promptHeld = true;
            m_settleArmed = !m_awaitReset || m_identifiedSincePrompt;
            m_identifiedSincePrompt = false;
            // A reset's stray prompt is its answer only when the request's time runs out.
            if (m_settleArmed)
                settleLater();
            else
                m_echoSettle->stop();
            break;
        case ElmLineAssembler::Result::Dropped:
        case ElmLineAssembler::Result::Nothing:
            break;
        }
    }
    // The rest, after the echo, is the answer as usual.
    if (!m_awaitEcho && Comm1->isOpen() && Comm1->hasBuffered())
        ELM_Comms();
}

void Link::echoSettled()
{
    if (!m_awaitEcho || !m_promptHeld || !Comm1->isOpen())
        return;
    // No echo came: the chip does not echo, and the last prompt's answer is the request's.
    m_awaitEcho = false;
    m_echo = Echo::Off;
    const QByteArray answer = std::exchange(m_tentativeRaw, QByteArray());
    const QByteArray after = std::exchange(m_heldRaw, QByteArray());
    forgetHeldAnswer();
    m_lines.clear();
    for (char c : answer) {
        switch (m_lines.add(c)) {
        case ElmLineAssembler::Result::Line:
            processLine(m_lines.takeLine());
            if (!Comm1->isOpen())
                return;
            break;
        case ElmLineAssembler::Result::Dropped:
            overlongLineDropped();
            break;
        case ElmLineAssembler::Result::Prompt:
        case ElmLineAssembler::Result::Nothing:
            break;
        }
    }
    promptCame();
    // What followed the prompt belongs to no request; after lines that answer another PID, or
    // none, the request's answer goes on.
    for (qsizetype i = 0; i < after.size(); ++i) {
        if (afterPrompt()) {
            dropStrayBytes(QByteArrayView(after).sliced(i));
            return;
        }
        if (!assembled(m_lines.add(after[i])))
            return;
    }
}
