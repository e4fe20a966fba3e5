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

QTEST_GUILESS_MAIN(tst_EventPump)
#include "tst_eventpump.moc"
