// Waits that block in the event loop: they end on the condition or on the deadline.
#include "platform/EventPump.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QtTest>

class tst_EventPump : public QObject
{
    Q_OBJECT
private slots:
    void endsWhenAHandlerSetsTheFlag();
    void endsAtTheDeadline();
    void runsItsHooksAsEachWaitStarts();
};

void tst_EventPump::endsWhenAHandlerSetsTheFlag()
{
    bool ready = false;
    QTimer::singleShot(50, [&] { ready = true; });
    QElapsedTimer clock;
    clock.start();
    QVERIFY(EventPump::waitUntil([&] { return ready; }, 5000));
    QVERIFY(clock.elapsed() < 2000);
}

void tst_EventPump::endsAtTheDeadline()
{
    for (int round = 0; round < 20; ++round) {
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!EventPump::waitUntil([] { return false; }, 30));
        QVERIFY(clock.elapsed() >= 29);
        QVERIFY(clock.elapsed() < 1000);
    }
}

void tst_EventPump::runsItsHooksAsEachWaitStarts()
{
    QStringList seen;
    QCOMPARE(EventPump::waitElapsedNs(), -1);
    const int hook = EventPump::addWaitStartHook([&] {
        seen << QStringLiteral("hook");
        QVERIFY(EventPump::waitElapsedNs() >= 0);
    });
    // Before any handler of the wait; a wait that has nothing to wait for runs none.
    bool ready = false;
    QTimer::singleShot(0, [&] {
        seen << QStringLiteral("handler");
        ready = true;
    });
    EventPump::waitUntil([&] { return ready; });
    EventPump::waitUntil([] { return true; });
    QCOMPARE(seen, (QStringList{QStringLiteral("hook"), QStringLiteral("handler")}));
    // A wait inside a handler of another starts anew; the outer one's age comes back after it.
    seen.clear();
    qint64 innerAge = -1, outerAge = -1;
    ready = false;
    QTimer::singleShot(20, [&] {
        QTimer::singleShot(0, [&] { innerAge = EventPump::waitElapsedNs(); });
        Delay(5);
        outerAge = EventPump::waitElapsedNs();
        ready = true;
    });
    EventPump::waitUntil([&] { return ready; });
    QCOMPARE(seen, (QStringList{QStringLiteral("hook"), QStringLiteral("hook")}));
    QVERIFY(innerAge >= 0 && innerAge < outerAge);
    QVERIFY(outerAge >= 19'000'000);
    QCOMPARE(EventPump::waitElapsedNs(), -1);
    QVERIFY(EventPump::sinceWaitStartNs() >= 0);
    // Removed, it runs no more; a hook that removes itself and a later one in its pass runs
    // once and keeps the later one from running at all.
    EventPump::removeWaitStartHook(hook);
    seen.clear();
    int later = 0;
    int first = 0;
    first = EventPump::addWaitStartHook([&] {
        seen << QStringLiteral("first");
        EventPump::removeWaitStartHook(first);
        EventPump::removeWaitStartHook(later);
    });
    later = EventPump::addWaitStartHook([&] { seen << QStringLiteral("later"); });
    Delay(0);
    Delay(0);
    QCOMPARE(seen, QStringList{QStringLiteral("first")});
}

QTEST_GUILESS_MAIN(tst_EventPump)
#include "tst_eventpump.moc"
