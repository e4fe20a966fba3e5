// Paces a display that changes with every cycle of a run: a change is written at once when the
// last write is an interval ago, otherwise once when the interval is up, with the newest figures.
// A screen shows some sixty pictures a second; writing a label thousands of times a second would
// cost the run its speed and show nothing more.
#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <functional>

class RefreshPacer
{
public:
    static constexpr int kIntervalMs = 20;

    // write shows whatever is pending; it runs from changed(), flush() or the pacer's timer.
    explicit RefreshPacer(std::function<void()> write, int intervalMs = kIntervalMs);

    void changed();
    // Writes at once what is pending, as at the end of a run.
    void flush();
    bool pending() const { return m_pending; }

private:
    void write();

    std::function<void()> m_write;
    int m_intervalMs;
    QElapsedTimer m_lastWrite;
    QTimer m_timer;
    bool m_pending = false;
};
