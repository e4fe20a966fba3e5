#include "platform/EventPump.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <optional>

namespace EventPump {

void doEvents()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    const QDeadlineTimer deadline = timeoutMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever)
                                                  : QDeadlineTimer(timeoutMs, Qt::PreciseTimer);
    // A timer wakes the blocked loop when the deadline passes without any other event; it is
    // armed again for what is left on every pass, so an early tick cannot leave the loop asleep.
    // A wait without a deadline, such as every request's, needs none.
    std::optional<QTimer> wake;
    if (timeoutMs >= 0) {
        wake.emplace();
        wake->setSingleShot(true);
        wake->setTimerType(Qt::PreciseTimer);
    }
    while (!done()) {
        if (deadline.hasExpired())
            return done();
        if (wake)
            wake->start(int(qMax<qint64>(1, deadline.remainingTime())));
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

} // namespace EventPump

void Delay(int n)
{
    if (n < 0)
        return;
    EventPump::waitUntil([] { return false; }, n + 1);
}
