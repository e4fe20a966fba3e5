/*
 * Plays the far end of a serial line on a pseudo-terminal. After open(), bytes go to the slave
 * through deliver(), while requests coming back are either thrown away by drain() or collected and
 * answered by a socket notifier. Both of these read the same master, so bytes taken by one never
 * reach the other.
 */
#include "support/FuzzPty.h"

#include <QDeadlineTimer>
#include <QSocketNotifier>
#include <cerrno>
#include <fcntl.h>
#include <pty.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace fuzz {

Pty::Pty() = default;

Pty::~Pty()
{
    // The notifier watches m_master, so it goes before that descriptor is closed.
    m_requests.reset();
    if (m_master >= 0)
        ::close(m_master);
    if (m_slave >= 0)
        ::close(m_slave);
}

bool Pty::open()
{
    char name[128] = {};
    if (::openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0)
        return false;
    // Raw mode keeps the terminal from echoing bytes or translating carriage returns. The
    // non-blocking master lets the read loops end once nothing is waiting.
    termios raw{};
    ::tcgetattr(m_slave, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(m_slave, TCSANOW, &raw);
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    m_slavePath = QString::fromLocal8Bit(name);
    return true;
}

int Pty::waitingOnSlave() const
{
    int waiting = 0;
    return ::ioctl(m_slave, FIONREAD, &waiting) == 0 ? waiting : 0;
}

bool Pty::deliver(const QByteArray &bytes)
{
    // The kernel hands master writes to the slave from a work queue: wait until they are there.
    const int expected = waitingOnSlave() + int(bytes.size());
    // One limit of two seconds covers both the writing and the waiting below.
    const QDeadlineTimer deadline(2000);
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(m_master, bytes.constData() + written, size_t(bytes.size() - written));
        if (n > 0)
            written += n;
        else if (n < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        else if (deadline.hasExpired())
            return false;
        else
            ::sched_yield();
    }
    // With 3 bytes unread and 10 delivered, this waits for 13. Nothing may read the slave
    // meanwhile, or the count falls short.
    while (waitingOnSlave() < expected) {
        if (deadline.hasExpired())
            return false;
        ::sched_yield();
    }
    return true;
}

void Pty::answerRequests(Answer answer)
{
    m_answer = std::move(answer);
    m_requestLine.clear();
    if (!m_answer) {
        m_requests.reset();
        return;
    }
    // Needs an open master. An existing notifier is kept, since its handler looks up m_answer on
    // each call.
    if (!m_requests) {
        m_requests = std::make_unique<QSocketNotifier>(m_master, QSocketNotifier::Read);
        QObject::connect(m_requests.get(), &QSocketNotifier::activated, [this] {
            char buffer[4096];
            ssize_t n;
            while (m_answer && (n = ::read(m_master, buffer, sizeof buffer)) > 0) {
                m_requestLine.append(buffer, qsizetype(n));
                qsizetype end;
                // One read may hold several requests or part of one: from "ATZ\rAT", "ATZ" is
                // answered and "AT" waits for its carriage return.
                while (m_answer && (end = m_requestLine.indexOf('\r')) >= 0) {
                    const QByteArray request = m_requestLine.left(end);
                    m_requestLine.remove(0, end + 1);
                    deliver(m_answer(request));
                }
            }
        });
    }
    m_requests->setEnabled(true);
}

void Pty::drain()
{
    char buffer[4096];
    while (::read(m_master, buffer, sizeof buffer) > 0) {
    }
}

} // namespace fuzz
