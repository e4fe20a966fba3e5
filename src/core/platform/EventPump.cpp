#include "platform/EventPump.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QList>
#include <QScopedValueRollback>
#include <QTimer>
#include <optional>

namespace EventPump {

namespace {

struct Hook
{
    int id;
    std::function<void()> run; // empty once removed during a pass
};

QList<Hook> &hooks()
{
    static QList<Hook> list;
    return list;
}

int g_nextHook = 1;
int g_hookPasses = 0; // passes over the hooks under way
qint64 g_waitStartNs = -1; // of the innermost wait, on clock()
qint64 g_lastWaitStartNs = -1; // of the last wait begun

const QElapsedTimer &clock()
{
    static const QElapsedTimer started = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return started;
}

} // namespace

qint64 waitElapsedNs()
{
    return g_waitStartNs < 0 ? -1 : clock().nsecsElapsed() - g_waitStartNs;
}

qint64 sinceWaitStartNs()
{
    return g_lastWaitStartNs < 0 ? -1 : clock().nsecsElapsed() - g_lastWaitStartNs;
}

int addWaitStartHook(std::function<void()> f)
{
    hooks().append({g_nextHook, std::move(f)});
    return g_nextHook++;
}

void removeWaitStartHook(int id)
{
    if (g_hookPasses == 0) {
        hooks().removeIf([id](const Hook &h) { return h.id == id; });
        return;
    }
    // A pass walks the list by position: it is emptied where it stands, taken out after the pass.
    for (Hook &h : hooks())
        if (h.id == id)
            h.run = nullptr;
}

namespace {

void runWaitStartHooks()
{
    ++g_hookPasses;
    for (qsizetype i = 0; i < hooks().size(); ++i) {
        // A copy: the hook may add to the list, which may move its entries.
        if (const std::function<void()> run = hooks().at(i).run)
            run();
    }
    if (--g_hookPasses == 0)
        hooks().removeIf([](const Hook &h) { return !h.run; });
}

} // namespace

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
    g_lastWaitStartNs = clock().nsecsElapsed();
    const QScopedValueRollback<qint64> started(g_waitStartNs, g_lastWaitStartNs);
    if (!done())
        runWaitStartHooks();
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
