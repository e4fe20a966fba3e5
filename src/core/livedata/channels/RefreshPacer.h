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

    enum class Pace {
        // When due, wherever that falls.
        Plain,
        // Never between an answer and the next request, nor late in a request's wait where the
        // answer may come at any moment: a write that falls due there comes at the start of the
        // next wait (right after the next request went out), or once the wait is an interval
        // old. Outside waits it comes from the event loop, not from changed() itself.
        AroundAnswers,
    };

    // write shows whatever is pending; it runs from changed(), flush(), the pacer's timer or, for
    // AroundAnswers, the start of a wait.
    explicit RefreshPacer(std::function<void()> write, int intervalMs = kIntervalMs, Pace pace = Pace::Plain);
    ~RefreshPacer();
    RefreshPacer(const RefreshPacer &) = delete;
    RefreshPacer &operator=(const RefreshPacer &) = delete;

    void changed();
    // Writes at once what is pending, as at the end of a run.
    void flush();
    bool pending() const { return m_pending; }

private:
    bool due() const { return !m_lastWrite.isValid() || m_lastWrite.elapsed() >= m_intervalMs; }
    // fromLoop: the pacer's own timer, in the event loop, asks.
    void writeOrWait(bool fromLoop);
    void armFor(qint64 ms);
    void write();

    std::function<void()> m_write;
    int m_intervalMs;
    Pace m_pace;
    int m_waitHook = 0;
    QElapsedTimer m_lastWrite;
    QTimer m_timer;
    bool m_pending = false;
};
