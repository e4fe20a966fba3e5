#include "livedata/channels/RefreshPacer.h"

#include "platform/EventPump.h"

namespace {

// Within this much of its start a wait has only just sent its request: a write then holds up only
// an answer that comes at once, which finds the loop busy whenever the write falls.
constexpr qint64 kYoungWaitNs = 200'000;

} // namespace

RefreshPacer::RefreshPacer(std::function<void()> write, int intervalMs, Pace pace)
    : m_write(std::move(write)), m_intervalMs(intervalMs), m_pace(pace)
{
    m_timer.setSingleShot(true);
    if (m_pace == Pace::Plain) {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { flush(); });
        return;
    }
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        if (m_pending)
            writeOrWait(true);
    });
    m_waitHook = EventPump::addWaitStartHook([this] {
        if (m_pending && due())
            this->write();
    });
}

RefreshPacer::~RefreshPacer()
{
    if (m_waitHook)
        EventPump::removeWaitStartHook(m_waitHook);
}

void RefreshPacer::changed()
{
    m_pending = true;
    if (due()) {
        if (m_pace == Pace::Plain)
            write();
        else
            writeOrWait(false);
        return;
    }
    // The timer runs in the event loop, so a change made just before a long wait for an answer
    // is on screen within the interval.
    if (!m_timer.isActive())
        armFor(qMax<qint64>(1, m_intervalMs - m_lastWrite.elapsed()));
}

void RefreshPacer::armFor(qint64 ms)
{
    // While requests follow each other, the start of a wait comes before the interval is up
    // again: the timer is only there for an answer that is slow to come, and a wake-up of the
    // loop in the middle of a wait costs more than it shows.
    const qint64 sinceWait = EventPump::sinceWaitStartNs();
    if (m_pace == Pace::AroundAnswers && sinceWait >= 0 && sinceWait < qint64(m_intervalMs) * 1000000)
        ms += m_intervalMs;
    m_timer.start(int(ms));
}

// A write that is due, where an answer cannot be kept waiting by it.
void RefreshPacer::writeOrWait(bool fromLoop)
{
    const qint64 waitedNs = EventPump::waitElapsedNs();
    if (waitedNs < 0) {
        if (fromLoop) {
            write();
            return;
        }
        // Between an answer and the next request, or in an event handler: the loop's next pass,
        // which is the next request's wait when a run goes on.
        if (!m_timer.isActive() || m_timer.remainingTime() > 0)
            m_timer.start(0);
        return;
    }
    const qint64 intervalNs = qint64(m_intervalMs) * 1000000;
    if (waitedNs < kYoungWaitNs || waitedNs >= intervalNs) {
        write();
        return;
    }
    // The next request's wait comes first unless this answer is slow.
    m_timer.start(int(qMax<qint64>(1, (intervalNs - waitedNs + 999999) / 1000000)));
}

void RefreshPacer::flush()
{
    if (m_pending)
        write();
}

void RefreshPacer::write()
{
    m_timer.stop();
    m_pending = false;
    m_lastWrite.start();
    m_write();
}
