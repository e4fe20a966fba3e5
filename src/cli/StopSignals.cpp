#include "StopSignals.h"

#include <QSocketNotifier>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace Cli {

namespace {

int g_pipe[2] = {-1, -1};
volatile sig_atomic_t g_signals = 0; // the stop signals that came while the handlers are installed

// Only what is safe in a handler: one write, errno kept. A second signal ends the program at once,
// also when it comes before the event loop took the first from the pipe: the signal's own default
// action, as if it had never been caught.
void handler(int number)
{
    const sig_atomic_t earlier = g_signals;
    g_signals = earlier + 1;
    if (earlier > 0) {
        struct sigaction action {};
        action.sa_handler = SIG_DFL;
        sigemptyset(&action.sa_mask);
        sigaction(number, &action, nullptr);
        ::raise(number); // delivered once this handler returns, the signal being blocked in it
        return;
    }
    const int saved = errno;
    const char byte = char(number);
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

} // namespace

StopSignals::StopSignals(std::function<void()> stop) : m_stop(std::move(stop))
{
    if (g_pipe[0] < 0 && ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return; // without the pipe the signals keep their earlier handling
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &StopSignals::readPipe);
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    g_signals = 0;
    sigaction(SIGINT, &action, &m_previousInt);
    sigaction(SIGTERM, &action, &m_previousTerm);
    sigaction(SIGHUP, &action, &m_previousHup);
    m_installed = true;
}

StopSignals::~StopSignals()
{
    restore();
    if (m_notifier)
        readPipe(); // a signal of this run that no wait saw is not left for the next one
}

void StopSignals::restore()
{
    if (!m_installed)
        return;
    sigaction(SIGINT, &m_previousInt, nullptr);
    sigaction(SIGTERM, &m_previousTerm, nullptr);
    sigaction(SIGHUP, &m_previousHup, nullptr);
    m_installed = false;
}

void StopSignals::readPipe()
{
    char byte = 0;
    bool came = false;
    while (::read(g_pipe[0], &byte, 1) == 1) {
        if (!m_received)
            m_received = byte;
        came = true;
    }
    // The handlers stay: the next signal is the second, which ends the program, whatever the
    // earlier handling was (a script's background job inherits Ctrl+C ignored).
    if (!came || !m_installed)
        return;
    if (m_stop)
        m_stop();
}

} // namespace Cli
