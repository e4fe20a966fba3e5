// Each answer to its own request while the chip echoes what it hears: some adapters send bytes of
// their own as the line wakes (bridge firmware greeting its notifications with "\xFF\x00\r\r>
// OK\r\r>"), which would otherwise end the first request with their prompt and leave every later
// answer one request behind. The chip's echo of the request says where its answer begins; before
// the echo is known to come, a prompt without it ends the request only once nothing more followed.
#include "common/General.h"
#include "link/Link.h"
#include "link/LinkState.h"
#include "platform/SerialPortControl.h"

#include <QTimer>
#include <utility>

namespace {

// How long a prompt without the request's echo waits for the echo, or for more of the answer,
// while it is not known whether the chip echoes: the echo follows the write at once.
constexpr int kEchoSettleMs = 300;

} // namespace

void Link::awaitEchoOf(QStringView request)
{
    m_awaitEcho = !request.isEmpty() && !ClosingReset;
    if (!m_awaitEcho)
        return;
    m_echoLine = request.toString().remove(QLatin1Char(' '));
    m_heldRaw.clear();
    m_tentativeRaw.clear();
    m_promptHeld = false;
    if (!m_echoSettle) {
        m_echoSettle = new QTimer(this);
        m_echoSettle->setSingleShot(true);
        connect(m_echoSettle, &QTimer::timeout, this, &Link::echoSettled);
    }
    m_echoSettle->stop();
}

void Link::echoGatedComms()
{
    char one = ' ';
    while (m_awaitEcho && Comm1->hasBuffered() && Comm1->inputChar(one)) {
        const bool unknown = m_echo == Echo::Unknown;
        if (unknown) {
            m_heldRaw += one;
            if (m_promptHeld)
                m_echoSettle->start(kEchoSettleMs); // the quiet is counted from the last byte
        }
        switch (m_lines.add(one)) {
        case ElmLineAssembler::Result::Line: {
            const QString line = m_lines.takeLine();
            if (line.compare(m_echoLine, Qt::CaseInsensitive) != 0)
                break; // before the echo: not the request's answer
            // Everything before it was the adapter's own: the answer starts here.
            m_awaitEcho = false;
            m_echo = Echo::On;
            m_heldRaw.clear();
            m_tentativeRaw.clear();
            m_promptHeld = false;
            m_echoSettle->stop();
            processLine(line);
            break;
        }
        case ElmLineAssembler::Result::Prompt:
            if (!unknown) {
                m_lines.clear(); // the chip echoes: a prompt before the echo is stray
                break;
            }
            // A chip that does not echo answers this way too: what came up to this prompt is the
            // answer unless the echo, or another prompt, follows.
            m_heldRaw.chop(1);
            m_tentativeRaw = std::exchange(m_heldRaw, QByteArray());
            m_promptHeld = true;
            m_lines.clear();
            m_echoSettle->start(kEchoSettleMs);
            break;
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
    m_promptHeld = false;
    m_echo = Echo::Off;
    const QByteArray answer = std::exchange(m_tentativeRaw, QByteArray());
    const QByteArray after = std::exchange(m_heldRaw, QByteArray());
    m_lines.clear();
    for (char c : answer) {
        if (m_lines.add(c) == ElmLineAssembler::Result::Line) {
            processLine(m_lines.takeLine());
            if (!Comm1->isOpen())
                return;
        }
    }
    promptCame();
    // What followed the prompt begins whatever comes next.
    for (char c : after)
        if (m_lines.add(c) == ElmLineAssembler::Result::Line)
            processLine(m_lines.takeLine());
}
