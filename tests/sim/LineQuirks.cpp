// The line's quirks: a drip, stray bytes before the first answer, an adapter gone silent, one
// that floods the line, one that sends an answer twice, one that doubles its prompts and one that
// sends a prompt ahead of its answer.
#include "sim/Simulator.h"

#include <cerrno>
#include <utility>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace sim {

namespace {

// How long after its greeting a bridge hands the first command to its chip.
constexpr int kStrayLeadMs = 50;

// What the flood writes at a time: the text over and over.
QByteArray floodChunk(const QByteArray &text)
{
    QByteArray chunk;
    const QByteArray piece = text.isEmpty() ? QByteArrayLiteral("41 0C 1A F8 ") : text;
    while (chunk.size() < 64 * 1024)
        chunk += piece;
    return chunk;
}

// Writes chunk to fd until it fails or stop is set; the descriptor is the thread's own copy.
void flood(int fd, QByteArray chunk, bool socket, const std::atomic_bool &stop)
{
    qsizetype at = 0;
    while (!stop) {
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, 50) <= 0)
            continue;
        if (p.revents & (POLLERR | POLLHUP | POLLNVAL))
            break;
        const char *from = chunk.constData() + at;
        const size_t size = size_t(chunk.size() - at);
        const ssize_t n = socket ? ::send(fd, from, size, MSG_DONTWAIT | MSG_NOSIGNAL) : ::write(fd, from, size);
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            break; // the program closed its end
        if (n > 0)
            at = (at + n) % chunk.size();
    }
    ::close(fd);
}

} // namespace

void Simulator::setLineQuirks(const LineQuirks &quirks)
{
    stopFlood();
    m_lineQuirks = quirks;
    m_commandsHeard = 0;
    m_strayDue = !quirks.strayAtFirstCommand.isEmpty();
    m_againAnswer.clear();
    // What waits behind a copy of a prompt still goes out, without the copy.
    for (const Chunk &held : std::as_const(m_behindLatePrompt))
        writeToLine(held.bytes, held.baud);
    m_latePromptHeld = false;
    ++m_latePrompts;
    m_behindLatePrompt.clear();
    m_earlyPromptDone = false;
    m_silent = false;
    m_dripping.clear();
    m_drip.stop();
}

bool Simulator::lineHears(const QByteArray &bytes, qint32 baud)
{
    if (m_silent || m_flooding)
        return false;
    const int commands = m_moby ? int(bytes.size()) : int(bytes.count('\r'));
    const int silentAfter = m_lineQuirks.silentAfter, floodAfter = m_lineQuirks.floodAfter;
    const int limit = silentAfter >= 0 && floodAfter >= 0 ? qMin(silentAfter, floodAfter) : qMax(silentAfter, floodAfter);
    // The command that would be one too many is not heard: from it on the adapter is gone.
    if (limit >= 0 && m_commandsHeard + commands > limit) {
        m_dripping.clear();
        m_drip.stop();
        if (limit == floodAfter)
            startFlood();
        else
            m_silent = true;
        return false;
    }
    m_commandsHeard += commands;
    if (m_strayDue && commands > 0) {
        // The greeting goes out first; the bridge hands the command to its chip a moment later,
        // so that the greeting's prompt reaches the program well before the command's answer.
        m_strayDue = false;
        writeToLine(m_lineQuirks.strayAtFirstCommand, chipBaud());
        QTimer::singleShot(kStrayLeadMs, this, [this, bytes, baud] { chipHears(bytes, baud); });
        return false;
    }
    return true;
}

bool Simulator::lineTakes(const QByteArray &bytes, qint32 baud)
{
    if (m_silent || m_flooding)
        return false;
    if (m_lineQuirks.againAfter >= 0 && m_commandsHeard == m_lineQuirks.againAfter + 1)
        takeAgain(bytes, baud);
    if (!promptsPass(bytes, baud))
        return false;
    if (m_lineQuirks.dripMs <= 0)
        return true;
    m_dripping += bytes;
    m_dripBaud = baud;
    if (!m_drip.isActive())
        m_drip.start(m_lineQuirks.dripMs);
    return false;
}

void Simulator::takeAgain(const QByteArray &bytes, qint32 baud)
{
    m_againAnswer += bytes;
    if (!bytes.contains('>'))
        return;
    const QByteArray copy = m_lineQuirks.again.isEmpty() ? m_againAnswer : m_lineQuirks.again;
    m_lineQuirks.againAfter = -1; // once
    m_againAnswer.clear();
    QTimer::singleShot(m_lineQuirks.againMs, this, [this, copy, baud] {
        if (!m_silent && !m_flooding)
            writeToLine(copy, baud);
    });
}

bool Simulator::promptsPass(const QByteArray &bytes, qint32 baud)
{
    if (m_latePromptHeld) {
        m_behindLatePrompt.append({bytes, baud});
        return false;
    }
    const LineQuirks &q = m_lineQuirks;
    if (q.earlyPromptAfter >= 0 && !m_earlyPromptDone && m_commandsHeard == q.earlyPromptAfter + 1 && bytes.endsWith('>')) {
        m_earlyPromptDone = true;
        writeToLine(QByteArrayLiteral(">") + bytes.chopped(1), baud);
        return false;
    }
    if (q.promptTwiceAfter >= 0 && m_commandsHeard > q.promptTwiceAfter && bytes.contains('>')) {
        writeToLine(bytes, baud);
        m_latePromptHeld = true;
        QTimer::singleShot(q.promptTwiceMs, this, [this, baud, round = m_latePrompts] {
            if (round == m_latePrompts)
                latePromptDue(baud);
        });
        return false;
    }
    return true;
}

void Simulator::latePromptDue(qint32 baud)
{
    m_latePromptHeld = false;
    if (m_silent || m_flooding)
        return;
    writeToLine(m_lineQuirks.promptTwice, baud);
    const QList<Chunk> behind = std::exchange(m_behindLatePrompt, {});
    for (const Chunk &held : behind)
        if (promptsPass(held.bytes, held.baud))
            writeToLine(held.bytes, held.baud);
}

void Simulator::dripNext()
{
    if (m_dripping.isEmpty()) {
        m_drip.stop();
        return;
    }
    const QByteArray one = m_dripping.left(1);
    m_dripping.remove(0, 1);
    writeToLine(one, m_dripBaud);
}

void Simulator::startFlood()
{
    m_flooding = true;
    const QByteArray chunk = floodChunk(m_lineQuirks.floodText);
    int fd = -1;
    bool socket = false;
    if (m_tcp) {
        fd = int(m_tcp->clientDescriptor());
        socket = true;
    } else if (!m_memory) {
        fd = m_pty.masterDescriptor();
    }
    if (fd >= 0) {
        m_floodStop = false;
        m_flood = std::thread(flood, ::dup(fd), chunk, socket, std::cref(m_floodStop));
        return;
    }
    if (!m_memory)
        return;
    // The in-process line keeps what it is given: it is topped up whenever the program took it.
    connect(&m_memoryFlood, &QTimer::timeout, this, [this, chunk] {
        while (m_memory && m_memory->waiting() < 16 * chunk.size())
            m_memory->write(chunk);
    });
    m_memoryFlood.start(0);
}

void Simulator::stopFlood()
{
    m_memoryFlood.stop();
    m_memoryFlood.disconnect();
    if (m_flood.joinable()) {
        m_floodStop = true;
        m_flood.join();
    }
    m_flooding = false;
}

} // namespace sim
