// Ctrl+C, SIGTERM and SIGHUP (the terminal closed) while kelvaro-cli talks to the car. The
// handler only writes the signal's number into a pipe; the event loop, in which every wait of the
// link blocks, reads it there and calls the run's stop. A second signal ends the program at once
// by its default action.
#pragma once

#include <QObject>
#include <functional>
#include <signal.h>

class QSocketNotifier;

namespace Cli {

class StopSignals : public QObject
{
public:
    explicit StopSignals(std::function<void()> stop);
    ~StopSignals() override;
    StopSignals(const StopSignals &) = delete;
    StopSignals &operator=(const StopSignals &) = delete;

    // The signal that came (SIGINT, SIGTERM or SIGHUP), 0 while none did.
    int received() const { return m_received; }

private:
    void restore();
    void readPipe();

    std::function<void()> m_stop;
    QSocketNotifier *m_notifier = nullptr;
    struct sigaction m_previousInt {};
    struct sigaction m_previousTerm {};
    struct sigaction m_previousHup {};
    bool m_installed = false;
    int m_received = 0;
};

} // namespace Cli
