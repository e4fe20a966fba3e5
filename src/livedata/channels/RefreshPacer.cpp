#include "livedata/channels/RefreshPacer.h"

RefreshPacer::RefreshPacer(std::function<void()> write, int intervalMs)
    : m_write(std::move(write)), m_intervalMs(intervalMs)
{
    m_timer.setSingleShot(true);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { flush(); });
}

void RefreshPacer::changed()
{
    m_pending = true;
    if (!m_lastWrite.isValid() || m_lastWrite.elapsed() >= m_intervalMs) {
        write();
        return;
    }
    // The timer runs in the event loop, so a change made just before a long wait for an answer
    // is on screen within the interval.
    if (!m_timer.isActive())
        m_timer.start(int(qMax<qint64>(1, m_intervalMs - m_lastWrite.elapsed())));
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
