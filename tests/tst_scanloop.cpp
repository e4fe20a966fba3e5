// The live-value windows' plain parts against a scripted host: which windows a scan polls and in
// which order, what a value, no value, a stop, a closed port or a window closed mid-request do,
// the statistics and their labels, the simulation ramp and the end of a simulated run, the
// stored keys, and the places of Arrange and Side.
#include "multiwindow/LiveWindows.h"
#include "multiwindow/PriorityFrame.h"
#include "multiwindow/ScanLoop.h"
#include "multiwindow/SimulationRamp.h"
#include "multiwindow/WindowArrangement.h"
#include "multiwindow/WindowStatistics.h"

#include <QtTest>
#include <functional>

namespace {

// Answers by request (a request without one gets no value); records what the loop does.
// onSend runs after each send, where the user's clicks or a pulled adapter would come.
struct ScriptedHost : ScanLoop::Host
{
    ScanLoop::Table *table = nullptr;
    bool *stop = nullptr;
    QHash<QString, QStringList> answers; // values in turn; the last one repeats
    QHash<int, double> maxima;
    bool open = true;
    bool simulated = false;
    std::array<bool, kLiveWindows + 1> shown{};
    std::array<bool, kLiveWindows + 1> digits{};
    std::function<void(int sends)> onSend;
    std::function<void(int pauses)> onPause;

    QStringList sent;
    QStringList events; // "append 2 1726", "digits 2 1726", "stale 2", "stopAll", ...
    QHash<int, StatisticsLabels> labels;
    int pauses = 0;

    void send(const QString &request) override
    {
        sent << request;
        if (onSend)
            onSend(int(sent.size()));
    }
    QString value(const QString &request, bool) override
    {
        QStringList &list = answers[request];
        return list.size() > 1 ? list.takeFirst() : list.value(0);
    }
    bool linkOpen() override { return open; }
    bool simulation() override { return simulated; }
    void pause(int) override
    {
        ++pauses;
        if (onPause)
            onPause(pauses);
    }
    void processEvents() override {}
    double pidMax(quint8 pid) override { return maxima.value(pid); }
    bool windowShown(int window) override { return shown[window]; }
    void setAutoMove(int window, bool on) override { events << QStringLiteral("move %1 %2").arg(window).arg(on); }
    void appendGraph(int window, double value) override { events << QStringLiteral("append %1 %2").arg(window).arg(value); }
    bool showsDigits(int window) override { return digits[window]; }
    void showDigits(int window, const QString &text) override { events << QStringLiteral("digits %1 %2").arg(window).arg(text); }
    void showLabels(int window, const StatisticsLabels &l) override
    {
        StatisticsLabels &mine = labels[window];
        for (auto [from, to] : {std::pair{&l.max, &mine.max}, {&l.min, &mine.min}, {&l.average, &mine.average},
                                {&l.live, &mine.live}})
            if (*from)
                *to = *from;
    }
    void showStale(int window, bool stale) override
    {
        if (stale)
            events << QStringLiteral("stale %1").arg(window);
    }
    void stopAll() override
    {
        events << QStringLiteral("stopAll");
        *stop = true;
    }
    void sumOutOfRange() override { events << QStringLiteral("sumOutOfRange"); }
    void simulationEnded() override
    {
        events << QStringLiteral("ended");
        stopAll();
    }

    QStringList only(const QString &prefix) const
    {
        QStringList found;
        for (const QString &e : events)
            if (e.startsWith(prefix))
                found << e;
        return found;
    }
};

// A table with the master and the given windows open: number -> PID, priority.
struct Fixture
{
    ScanLoop::Table table{};
    bool stop = false;
    ScriptedHost host;
    ScanLoop loop{host, table, stop};

    Fixture(std::initializer_list<std::tuple<int, const char *, int>> windows)
    {
        host.table = &table;
        host.stop = &stop;
        for (auto [k, pid, priority] : windows) {
            table[k].pid = QString::fromLatin1(pid);
            table[k].open = true;
            table[k].firstValue = true;
            table[k].priority = quint8(priority);
            table[k].unit = QStringLiteral("u");
            WindowStatistics::reset(table[k]);
            host.shown[k] = true;
            host.answers[QStringLiteral("01") + table[k].pid] = {QStringLiteral("%1").arg(k)};
        }
    }
    // Runs until the loop has sent n requests (the stop comes while the n-th waits).
    void runRequests(int n)
    {
        host.onSend = [this, n](int sends) {
            if (sends == n)
                stop = true;
        };
        loop.run();
    }
};

} // namespace

class tst_ScanLoop : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void due_data();
    void due();
    void scansPollByPriorityInWindowOrder();
    void valueGoesToGraphDigitsAndStatistics();
    void noValueLeavesTheWindowMarkedOld_data();
    void noValueLeavesTheWindowMarkedOld();
    void stopDuringARequestEndsAfterThatWindow();
    void closedPortEndsTheScanning();
    void windowClosedDuringItsRequestIsNotTouched();
    void windowOpenedDuringTheScanning();
    void windowReopenedForAnotherValueAsksForIt();
    void masterReseededAfterAResetMidScan();
    void sumOutOfRangeStops();

    void statisticsOfASeries();
    void statisticsWithNegativeValuesAndTies();
    void steadyValueTextsFollowTheUnitAndTheDecimalPoint();
    void generalAndTwoDecimalTexts();

    void rampSteps_data();
    void rampSteps();
    void simulatedScansShowTheRampScaled();
    void simulatedRunEndsAfter1000Scans();
    void simulatedMasterWithoutMaximum();

    void storedPriorities_data();
    void storedPriorities();
    void keysAndDefaults();
    void firstPlaces_data();
    void firstPlaces();
    void userOptionCaption_data();
    void userOptionCaption();

    void firstPlacesSideBySide_data();
    void firstPlacesSideBySide();
    void arrangeAroundTheMaster_data();
    void arrangeAroundTheMaster();
    void arrangeKeepsEveryWindowOnTheScreen();
    void sideMasterLeft();
};

void tst_ScanLoop::due_data()
{
    QTest::addColumn<int>("priority");
    QTest::addColumn<QList<int>>("scans"); // the scans 1 to 12 it takes part in
    QTest::newRow("1") << 1 << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    QTest::newRow("2") << 2 << QList<int>{1, 2, 4, 6, 8, 10, 12};
    QTest::newRow("3") << 3 << QList<int>{1, 3, 6, 9, 12};
    QTest::newRow("4") << 4 << QList<int>{1, 4, 8, 12};
    QTest::newRow("8") << 8 << QList<int>{1, 8};
    QTest::newRow("0 reads as 1") << 0 << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
}

void tst_ScanLoop::due()
{
    QFETCH(int, priority);
    QFETCH(QList<int>, scans);
    QList<int> found;
    for (int scan = 1; scan <= 12; ++scan)
        if (ScanLoop::due(quint64(scan), quint8(priority)))
            found << scan;
    QCOMPARE(found, scans);
}

void tst_ScanLoop::scansPollByPriorityInWindowOrder()
{
    // Window 4 is closed; window 6 is open with priority 3.
    Fixture f({{1, "0C", 1}, {2, "0D", 2}, {3, "05", 4}, {6, "11", 3}});
    // Scans 1 to 6: 1 all, 2 {1,2}, 3 {1,6}, 4 {1,2,3}, 5 {1}, 6 {1,2,6}; then scan 7 starts.
    const QStringList expected{"010C", "010D", "0105", "0111", "010C", "010D", "010C", "0111", "010C",
                               "010D", "0105", "010C", "010C", "010D", "0111", "010C"};
    f.runRequests(int(expected.size()));
    QCOMPARE(f.host.sent, expected);
    QCOMPARE(f.loop.scanCount(), quint64(7));
    // Auto-move on for the open windows, the master first.
    QCOMPARE(f.host.only("move"), (QStringList{"move 1 1", "move 2 1", "move 3 1", "move 6 1"}));
    QVERIFY(!f.loop.running());
}

void tst_ScanLoop::valueGoesToGraphDigitsAndStatistics()
{
    Fixture f({{1, "0C", 1}, {2, "0D", 1}});
    f.host.digits[2] = true; // window 2 shows its digits, the master its large graph
    f.host.answers["010C"] = {"1726", "1800"};
    f.host.answers["010D"] = {"50,5"};
    QLocale::setDefault(QLocale(QLocale::German));
    f.runRequests(4);
    QCOMPARE(f.host.events, (QStringList{"move 1 1", "move 2 1", "append 1 1726", "append 2 50.5", "digits 2 50,5",
                                         "append 1 1800", "append 2 50.5", "digits 2 50,5"}));
    const StatisticsLabels &master = f.host.labels[1];
    QCOMPARE(*master.max, QStringLiteral("1800 u"));
    QCOMPARE(*master.min, QStringLiteral("1726,00 u"));
    QCOMPARE(*master.average, QStringLiteral("1763,00 u"));
    QCOMPARE(*master.live, QStringLiteral("1800 u"));
    QCOMPARE(f.table[1].count, 3.0);
    QCOMPARE(*f.host.labels[2].live, QStringLiteral("50,5 u"));
}

void tst_ScanLoop::noValueLeavesTheWindowMarkedOld_data()
{
    QTest::addColumn<QString>("answer");
    QTest::newRow("time-out, NO DATA or an error word") << QString();
    QTest::newRow("a text that is no number") << QStringLiteral("abc");
}

void tst_ScanLoop::noValueLeavesTheWindowMarkedOld()
{
    QFETCH(QString, answer);
    Fixture f({{1, "0C", 1}});
    f.host.answers["010C"] = {"20", answer, "30"};
    f.runRequests(3);
    QCOMPARE(f.host.only("append"), (QStringList{"append 1 20", "append 1 30"}));
    QCOMPARE(f.host.only("stale"), QStringList{"stale 1"});
    // The values taken are 20 and 30: the missing one counts for nothing.
    QCOMPARE(f.table[1].count, 3.0);
    QCOMPARE(*f.host.labels[1].average, QStringLiteral("25.00 u"));
}

void tst_ScanLoop::stopDuringARequestEndsAfterThatWindow()
{
    Fixture f({{1, "0C", 1}, {2, "0D", 1}, {5, "05", 1}, {6, "11", 1}});
    f.runRequests(3); // Stop All while window 5 waits
    QCOMPARE(f.host.sent, (QStringList{"010C", "010D", "0105"}));
    QVERIFY(f.host.events.contains("append 5 5"));
    QCOMPARE(f.table[5].count, 2.0);
    QCOMPARE(f.table[6].count, 1.0);
    QCOMPARE(f.loop.scanCount(), quint64(1)); // the scan did not end
}

void tst_ScanLoop::closedPortEndsTheScanning()
{
    // Pulled while window 2's request waits: no value, Stop All, nothing more sent.
    Fixture f({{1, "0C", 1}, {2, "0D", 1}, {3, "05", 1}});
    f.host.onSend = [&](int sends) {
        if (sends == 2) {
            f.host.open = false;
            f.host.answers["010D"] = {QString()};
        }
    };
    f.loop.run();
    QCOMPARE(f.host.sent, (QStringList{"010C", "010D"}));
    QCOMPARE(f.host.only("stopAll"), QStringList{"stopAll"});
    QVERIFY(f.host.events.contains("stale 2"));

    // A port closed from the start sends nothing.
    Fixture closed({{1, "0C", 1}});
    closed.host.open = false;
    closed.loop.run();
    QVERIFY(closed.host.sent.isEmpty());
    QCOMPARE(closed.host.only("stopAll"), QStringList{"stopAll"});
}

void tst_ScanLoop::windowClosedDuringItsRequestIsNotTouched()
{
    Fixture f({{1, "0C", 1}, {2, "0D", 1}, {3, "05", 1}, {4, "11", 1}});
    f.host.onSend = [&](int sends) {
        if (sends == 2) { // window 2 closed by its X after Stop All, while its request waits
            f.table[2].open = false;
            f.host.shown[2] = false;
        }
        if (sends == 3) { // window 3 gone from the screen, its entry not yet cleared
            f.host.shown[3] = false;
        }
        if (sends == 6)
            f.stop = true;
    };
    f.loop.run();
    for (const QString &e : f.host.events.mid(4)) // after the auto-move of the four windows
        QVERIFY2(!e.contains(QLatin1String(" 2 ")) && !e.endsWith(QLatin1String(" 2")), qPrintable(e));
    QVERIFY(!f.host.events.contains("append 3 3"));
    QCOMPARE(f.table[2].count, 1.0);
    // The next scan passes both by.
    QCOMPARE(f.host.sent.mid(3), (QStringList{"0111", "010C", "0111"}));
}

void tst_ScanLoop::windowOpenedDuringTheScanning()
{
    // Window 3 opens with priority 4 during scan 2: the rule of scan 1 does not help it, so it is
    // polled first in scan 4.
    Fixture f({{1, "0C", 1}});
    f.host.onSend = [&](int sends) {
        if (sends == 2) {
            f.table[3] = LiveWindowEntry{"05", "desc", true, true, 4, "u"};
            WindowStatistics::reset(f.table[3]);
            f.host.shown[3] = true;
            f.host.answers["0105"] = {"83"};
        }
        if (sends == 5)
            f.stop = true;
    };
    f.loop.run();
    QCOMPARE(f.host.sent, (QStringList{"010C", "010C", "010C", "010C", "0105"}));
    // Its first value seeds its minimum and maximum.
    QCOMPARE(f.table[3].min, 83.0);
    QCOMPARE(*f.host.labels[3].max, QStringLiteral("83.00 u"));
}

void tst_ScanLoop::windowReopenedForAnotherValueAsksForIt()
{
    // Window 2 closed after its request and opened again for another PID before the next scan.
    Fixture f({{1, "0C", 1}, {2, "0D", 1}});
    f.host.onSend = [&](int sends) {
        if (sends == 2) {
            f.table[2] = LiveWindowEntry{"05", "desc", true, true, 1, "u"};
            WindowStatistics::reset(f.table[2]);
            f.host.answers["0105"] = {"83"};
        }
        if (sends == 6)
            f.stop = true;
    };
    f.loop.run();
    QCOMPARE(f.host.sent, (QStringList{"010C", "010D", "010C", "0105", "010C", "0105"}));
}

void tst_ScanLoop::masterReseededAfterAResetMidScan()
{
    // The master's statistics are reset after its block in scan 2 has run: every window is due
    // in the rest of that scan, and the master's next value is a first value again.
    Fixture f({{1, "0C", 1}, {2, "0D", 2}, {3, "05", 8}});
    f.host.answers["010C"] = {"10", "20", "15"};
    f.host.onSend = [&](int sends) {
        if (sends == 5) { // window 2's request of scan 2
            WindowStatistics::reset(f.table[1]);
            f.loop.restart();
        }
        if (sends == 7)
            f.stop = true;
    };
    f.loop.run();
    QCOMPARE(f.host.sent, (QStringList{"010C", "010D", "0105", "010C", "010D", "0105", "010C"}));
    QCOMPARE(f.table[1].max, 15.0);
    QCOMPARE(f.table[1].min, 15.0);
    QCOMPARE(f.table[1].count, 2.0);
}

void tst_ScanLoop::sumOutOfRangeStops()
{
    Fixture f({{1, "0C", 1}, {2, "0D", 1}});
    f.host.answers["010C"] = {"1e308"};
    f.loop.run(); // the second value makes the sum 2e308
    QCOMPARE(f.host.sent, (QStringList{"010C", "010D", "010C"}));
    QCOMPARE(f.host.events.mid(f.host.events.indexOf("stopAll")), (QStringList{"stopAll", "sumOutOfRange"}));
}

void tst_ScanLoop::statisticsOfASeries()
{
    LiveWindowEntry w;
    w.unit = QStringLiteral("°C");
    WindowStatistics::reset(w);
    const StatisticsLabels seeded = WindowStatistics::seed(w, "20", 20, false);
    QCOMPARE(*seeded.max, QStringLiteral("20.00 °C"));
    QCOMPARE(*seeded.min, QStringLiteral("20.00 °C"));
    QCOMPARE(*seeded.average, QStringLiteral("20.00 °C"));
    WindowStatistics::Taken t = WindowStatistics::take(w, "20", 20);
    QVERIFY(!t.labels.max && !t.labels.min);
    QCOMPARE(*t.labels.average, QStringLiteral("20.00 °C"));
    QCOMPARE(*t.labels.live, QStringLiteral("20 °C"));
    QCOMPARE(w.count, 2.0);
    QCOMPARE(w.sum, 20.0);
    t = WindowStatistics::take(w, "25", 25);
    QCOMPARE(*t.labels.max, QStringLiteral("25 °C"));
    QCOMPARE(*t.labels.average, QStringLiteral("22.50 °C"));
    QCOMPARE(w.count, 3.0);
    t = WindowStatistics::take(w, "15", 15);
    QCOMPARE(*t.labels.min, QStringLiteral("15 °C"));
    QCOMPARE(*t.labels.average, QStringLiteral("20.00 °C"));
    QCOMPARE(*t.labels.live, QStringLiteral("15 °C"));
    QCOMPARE(w.count, 4.0);
    QCOMPARE(WindowStatistics::resetText(w), QStringLiteral("---  °C"));

    // A reset starts afresh without touching the extremes; a simulated first value shows plain.
    WindowStatistics::reset(w);
    QVERIFY(WindowStatistics::awaitsFirstValue(w));
    QCOMPARE(w.max, 25.0);
    const StatisticsLabels simulated = WindowStatistics::seed(w, "165", 165, true);
    QCOMPARE(*simulated.max, QStringLiteral("165 °C"));
    QCOMPARE(*simulated.average, QStringLiteral("165 °C"));
    QCOMPARE(w.min, 165.0);
}

void tst_ScanLoop::statisticsWithNegativeValuesAndTies()
{
    LiveWindowEntry w;
    w.unit = QStringLiteral("%");
    WindowStatistics::reset(w);
    WindowStatistics::seed(w, "-3.1", -3.1, false);
    WindowStatistics::take(w, "-3.1", -3.1);
    QCOMPARE(w.max, -3.1);
    QCOMPARE(w.min, -3.1);
    // A value equal to an extreme rewrites neither label.
    WindowStatistics::Taken t = WindowStatistics::take(w, "-3.1", -3.1);
    QVERIFY(!t.labels.max && !t.labels.min);
    t = WindowStatistics::take(w, "-5", -5);
    QCOMPARE(*t.labels.min, QStringLiteral("-5 %"));
    QVERIFY(!t.labels.max);
    QCOMPARE(*t.labels.average, QStringLiteral("-3.73 %"));
    QVERIFY(!t.sumOverflow);
}

void tst_ScanLoop::steadyValueTextsFollowTheUnitAndTheDecimalPoint()
{
    LiveWindowEntry w;
    w.unit = QStringLiteral("°C");
    WindowStatistics::reset(w);
    WindowStatistics::seed(w, "20", 20, false);
    WindowStatistics::take(w, "20", 20);
    WindowStatistics::Taken t = WindowStatistics::take(w, "20", 20);
    QCOMPARE(*t.labels.average, QStringLiteral("20.00 °C"));
    QCOMPARE(*t.labels.live, QStringLiteral("20 °C"));
    // The window opened afresh for a value of another unit keeps its entry.
    w.unit = QStringLiteral("%");
    t = WindowStatistics::take(w, "20", 20);
    QCOMPARE(*t.labels.average, QStringLiteral("20.00 %"));
    QCOMPARE(*t.labels.live, QStringLiteral("20 %"));
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    t = WindowStatistics::take(w, "20", 20);
    QLocale::setDefault(before);
    QCOMPARE(*t.labels.average, QStringLiteral("20,00 %"));
    t = WindowStatistics::take(w, "20", 20);
    QCOMPARE(*t.labels.average, QStringLiteral("20.00 %"));
}

void tst_ScanLoop::generalAndTwoDecimalTexts()
{
    QCOMPARE(WindowStatistics::generalText(22.5), QStringLiteral("22.5"));
    QCOMPARE(WindowStatistics::generalText(16500), QStringLiteral("16500"));
    QCOMPARE(WindowStatistics::twoDecimals(0.125), QStringLiteral("0.12")); // halves to even
    QCOMPARE(WindowStatistics::twoDecimals(-0.001), QStringLiteral("0.00"));
    QLocale::setDefault(QLocale(QLocale::German));
    QCOMPARE(WindowStatistics::generalText(16500.5), QStringLiteral("16500,5"));
    QCOMPARE(WindowStatistics::twoDecimals(1234.5), QStringLiteral("1234,50"));
}

void tst_ScanLoop::rampSteps_data()
{
    QTest::addColumn<double>("max");
    QTest::addColumn<QList<int>>("first");   // the first five values
    QTest::addColumn<int>("last");           // the highest value of a sweep
    QTest::addColumn<int>("perSweep");
    QTest::newRow("100") << 100.0 << QList<int>{0, 1, 2, 3, 4} << 99 << 100;
    QTest::newRow("160") << 160.0 << QList<int>{0, 2, 4, 6, 8} << 158 << 80;
    QTest::newRow("215") << 215.0 << QList<int>{0, 2, 4, 6, 8} << 214 << 108;
    QTest::newRow("250: increments of 2") << 250.0 << QList<int>{0, 2, 4, 6, 8} << 248 << 125;
    QTest::newRow("255") << 255.0 << QList<int>{0, 3, 6, 9, 12} << 252 << 85;
    QTest::newRow("656") << 656.0 << QList<int>{0, 7, 14, 21, 28} << 651 << 94;
    QTest::newRow("16500") << 16500.0 << QList<int>{0, 165, 330, 495, 660} << 16335 << 100;
    QTest::newRow("50 stays at 0") << 50.0 << QList<int>{0, 0, 0, 0, 0} << 0 << 1;
    QTest::newRow("0 stays at 0") << 0.0 << QList<int>{0, 0, 0, 0, 0} << 0 << 1;
}

void tst_ScanLoop::rampSteps()
{
    QFETCH(double, max);
    QFETCH(QList<int>, first);
    QFETCH(int, last);
    QFETCH(int, perSweep);
    QList<int> values;
    qint32 ramp = 0;
    int highest = 0, sweep = 0;
    for (int i = 0; i < 400; ++i) {
        values << ramp;
        highest = qMax(highest, int(ramp));
        ramp = SimulationRamp::wrapped(SimulationRamp::stepped(ramp, max), max);
        if (ramp == 0 && sweep == 0)
            sweep = i + 1;
    }
    QCOMPARE(values.mid(0, 5), first);
    QCOMPARE(highest, last);
    QCOMPARE(sweep, perSweep);
}

void tst_ScanLoop::simulatedScansShowTheRampScaled()
{
    // The master on a PID with maximum 16500; window 2 with 255, window 3 closed, window 4 with
    // 5 and priority 8: every open window takes a value in every simulated scan.
    Fixture f({{1, "0C", 1}, {2, "0D", 1}, {4, "11", 8}});
    f.host.simulated = true;
    f.host.maxima = {{0x0C, 16500}, {0x0D, 255}, {0x11, 5}};
    f.host.onPause = [&](int pauses) {
        if (pauses == 4)
            f.stop = true;
    };
    f.loop.run();
    QVERIFY(f.host.sent.isEmpty());
    QCOMPARE(f.host.only("append 1"), (QStringList{"append 1 0", "append 1 165", "append 1 330", "append 1 495"}));
    QCOMPARE(f.host.only("append 2"), (QStringList{"append 2 0", "append 2 3", "append 2 5", "append 2 8"}));
    QCOMPARE(f.host.only("append 4"), (QStringList{"append 4 0", "append 4 0", "append 4 0", "append 4 0"}));
    QCOMPARE(f.loop.scanCount(), quint64(5));
    // Simulated first values show in plain number form.
    QCOMPARE(*f.host.labels[2].min, QStringLiteral("0 u"));

    // The ramp's halves go to the even neighbour: 10, 30, 50 on 100 give 0, 2, 2 on 5.
    QCOMPARE(SimulationRamp::scaled(10, 5, 100), 0);
    QCOMPARE(SimulationRamp::scaled(30, 5, 100), 2);
    QCOMPARE(SimulationRamp::scaled(50, 5, 100), 2);
}

void tst_ScanLoop::simulatedRunEndsAfter1000Scans()
{
    Fixture f({{1, "0D", 1}, {2, "0C", 1}});
    f.host.simulated = true;
    f.host.maxima = {{0x0D, 255}, {0x0C, 16500}};
    f.loop.run();
    QCOMPARE(f.host.pauses, 1000);
    QCOMPARE(f.host.only("ended"), QStringList{"ended"});
    QCOMPARE(f.host.events.last(), QStringLiteral("stopAll"));
    QCOMPARE(f.loop.scanCount(), quint64(1001));
    // Scan 1000 shows the ramp after 999 steps of 3 and its wraps at 255.
    QCOMPARE(f.host.only("append 1").size(), 1000);

    // A restart counts the 1000 scans again.
    f.stop = false;
    f.loop.restart();
    f.host.pauses = 0;
    f.loop.run();
    QCOMPARE(f.host.pauses, 1000);
}

void tst_ScanLoop::simulatedMasterWithoutMaximum()
{
    Fixture f({{1, "41", 1}, {2, "0D", 1}});
    f.host.simulated = true;
    f.host.maxima = {{0x0D, 255}};
    f.host.onPause = [&](int pauses) {
        if (pauses == 3)
            f.stop = true;
    };
    f.loop.run();
    QCOMPARE(f.host.only("append 2"), (QStringList{"append 2 0", "append 2 0", "append 2 0"}));
}

void tst_ScanLoop::storedPriorities_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("priority");
    QTest::newRow("4") << "4" << 4;
    QTest::newRow("32") << "32" << 32;
    QTest::newRow("with blanks") << " 3 " << 3;
    QTest::newRow("0") << "0" << 1;
    QTest::newRow("33") << "33" << 1;
    QTest::newRow("300") << "300" << 1;
    QTest::newRow("-2") << "-2" << 1;
    QTest::newRow("abc") << "abc" << 1;
    QTest::newRow("2.5") << "2.5" << 1;
    QTest::newRow("empty") << "" << 1;
}

void tst_ScanLoop::storedPriorities()
{
    QFETCH(QString, stored);
    QFETCH(int, priority);
    QCOMPARE(int(LiveWindowKeys::readPriority(stored)), priority);
}

void tst_ScanLoop::keysAndDefaults()
{
    QCOMPARE(LiveWindowKeys::positionX(16), QStringLiteral("RM16X"));
    QCOMPARE(LiveWindowKeys::positionY(1), QStringLiteral("RM1Y"));
    QCOMPARE(LiveWindowKeys::priority(3, "0C", true), QStringLiteral("Priority_RMWindow3_0C_True"));
    QLocale::setDefault(QLocale(QLocale::German));
    QCOMPARE(LiveWindowKeys::priority(3, "0C", false), QStringLiteral("Priority_RMWindow3_0C_False"));
    QCOMPARE(LiveWindowKeys::positionText(562.5), QStringLiteral("562.5"));
    QCOMPARE(LiveWindowKeys::positionText(-1440), QStringLiteral("-1440"));
    QCOMPARE(LiveWindowKeys::defaultTop(1, 11520), 0.0);
    QCOMPARE(LiveWindowKeys::defaultTop(16, 11520), 10800.0);
    QCOMPARE(LiveWindowKeys::defaultTop(2, 9000), 562.5);
}

void tst_ScanLoop::firstPlaces_data()
{
    QTest::addColumn<QRectF>("screen");
    QTest::addColumn<QList<QRectF>>("windows"); // oldest first, the master first of all
    QTest::addColumn<QList<QRectF>>("keepFree");
    QTest::addColumn<QPointF>("place");
    const QSizeF cell(4320, 3585);
    const auto at = [&cell](double x, double y) { return QRectF(QPointF(x, y), cell); };
    const QRectF wide(0, 0, 28800, 16200), twoByTwo(0, 0, 8640, 7170);
    const QList<QRectF> none;
    QTest::newRow("beside the master") << wide << QList<QRectF>{at(0, 0)} << none << QPointF(4320, 0);
    QTest::newRow("in the gap a closed window left")
        << wide << QList<QRectF>{at(0, 0), at(8640, 0), at(12960, 0)} << none << QPointF(4320, 0);
    QTest::newRow("off a window moved by hand")
        << QRectF(0, 0, 12960, 7170) << QList<QRectF>{at(0, 0), at(5000, 0)} << none << QPointF(0, 3585);
    QTest::newRow("off the live-data window's grids")
        << wide << QList<QRectF>{at(0, 0)} << QList<QRectF>{QRectF(4420, 100, 8000, 3000)} << QPointF(12960, 0);
    // No room left: on the oldest window besides the master that nothing lies on yet.
    const QList<QRectF> full{at(0, 0), at(4320, 0), at(0, 3585), at(4320, 3585)};
    QTest::newRow("full: on the oldest") << twoByTwo << full << none << QPointF(4320, 0);
    QTest::newRow("full, one on the oldest: on the next")
        << twoByTwo << full + QList<QRectF>{at(4320, 0)} << none << QPointF(0, 3585);
    QTest::newRow("full, one on each: on the one on the oldest")
        << twoByTwo << full + QList<QRectF>{at(4320, 0), at(0, 3585), at(4320, 3585)} << none << QPointF(4320, 0);
    QTest::newRow("full, the oldest partly off the screen: on it, wholly on the screen")
        << QRectF(0, 0, 8640, 3585) << QList<QRectF>{at(0, 0), at(6000, 0)} << none << QPointF(4320, 0);
    // Not two widths and no row below: where it covers least of the master.
    QTest::newRow("only the master, no room") << QRectF(0, 0, 6000, 3585) << QList<QRectF>{at(0, 0)} << none
                                              << QPointF(1680, 0);
    QTest::newRow("narrower than the window") << QRectF(0, 0, 3000, 2000) << QList<QRectF>{at(0, 0)} << none
                                              << QPointF(0, 0);
}

void tst_ScanLoop::firstPlaces()
{
    QFETCH(QRectF, screen);
    QFETCH(QList<QRectF>, windows);
    QFETCH(QList<QRectF>, keepFree);
    QFETCH(QPointF, place);
    QCOMPARE(WindowArrangement::firstPlace(QSizeF(4320, 3585), screen, windows, kLiveWindows - int(windows.size()),
                                           keepFree),
             place);
}

void tst_ScanLoop::userOptionCaption_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("caption");
    QTest::newRow("1") << 1 << "User      (Every scan)";
    QTest::newRow("2") << 2 << "User      (Every 2'nd scan)";
    QTest::newRow("3") << 3 << "User      (Every 3'rd scan)";
    QTest::newRow("4") << 4 << "User      (Every 4'th scan)";
    QTest::newRow("21") << 21 << "User      (Every 21'th scan)";
    QTest::newRow("22") << 22 << "User      (Every 22'th scan)";
    QTest::newRow("32") << 32 << "User      (Every 32'th scan)";
}

void tst_ScanLoop::userOptionCaption()
{
    QFETCH(int, n);
    QFETCH(QString, caption);
    QCOMPARE(PriorityFrame::userCaption(n), caption);
}

// The desk: 1280 x 1024 pixels, the live-data window's tabs and PID grids at the left, the
// master beside them at 775 pixels (11625 twips).
const QRectF kDesk(0, 0, 19200, 15360);
const QList<QRectF> kGridsAndTabs{QRectF(2325, 1500, 9300, 330), QRectF(2925, 3060, 8700, 4575)};

void tst_ScanLoop::firstPlacesSideBySide_data()
{
    QTest::addColumn<QRectF>("master");
    QTest::addColumn<QRectF>("screen");
    QTest::addColumn<QList<QRectF>>("keepFree");
    QTest::addColumn<int>("offGrids"); // windows from 2 on that show whole off the grids
    QTest::addColumn<int>("shown");    // and those that show whole, over the grids or not
    QTest::newRow("1280 x 1024, beside the grids")
        << QRectF(11625, 0, 4320, 3585) << kDesk << kGridsAndTabs << 9 << 14;
    QTest::newRow("1280 x 1024, no live-data window")
        << QRectF(0, 0, 4320, 3585) << kDesk << QList<QRectF>{} << 15 << 15;
    QTest::newRow("1600 x 1000, beside the grids")
        << QRectF(11625, 0, 4320, 3585) << QRectF(0, 0, 24000, 15000) << kGridsAndTabs << 12 << 15;
}

// The windows opened one after another each take the first place beside those open before them:
// off the grids while the screen has room there, then over them, then each on an older window;
// never on the master and always on the screen.
void tst_ScanLoop::firstPlacesSideBySide()
{
    QFETCH(QRectF, master);
    QFETCH(QRectF, screen);
    QFETCH(QList<QRectF>, keepFree);
    QFETCH(int, offGrids);
    QFETCH(int, shown);
    QList<QRectF> windows{master};
    for (int k = 2; k <= kLiveWindows; ++k)
        windows << QRectF(WindowArrangement::firstPlace(QSizeF(4320, 3585), screen, windows,
                                                        kLiveWindows - int(windows.size()), keepFree),
                          QSizeF(4320, 3585));
    const auto overlap = [](const QRectF &a, const QRectF &b) { return a.adjusted(1, 1, -1, -1).intersects(b); };
    const auto coversAny = [&](int i, const QList<QRectF> &rects) {
        return std::any_of(rects.cbegin(), rects.cend(), [&](const QRectF &r) { return overlap(windows[i], r); });
    };
    int firstOverGrids = kLiveWindows, firstOnAnother = kLiveWindows;
    for (int i = 1; i < windows.size(); ++i) {
        const QString k = QString::number(i + 1);
        QVERIFY2(screen.contains(windows[i]), qPrintable(k + " leaves the screen"));
        QVERIFY2(!overlap(windows[i], master), qPrintable(k + " lies on the master"));
        if (coversAny(i, keepFree))
            firstOverGrids = qMin(firstOverGrids, i);
        if (coversAny(i, windows.mid(1, i - 1))) {
            firstOnAnother = qMin(firstOnAnother, i);
            QVERIFY2(windows.mid(1, i - 1).contains(windows[i]), qPrintable(k + " lies across another"));
        }
        QVERIFY2(i < firstOnAnother || coversAny(i, windows.mid(1, i - 1)), qPrintable(k + " shows though one before did not"));
    }
    QCOMPARE(firstOverGrids - 1, offGrids);
    QCOMPARE(firstOnAnother - 1, shown);
}

void tst_ScanLoop::arrangeAroundTheMaster_data()
{
    QTest::addColumn<double>("masterLeft");
    QTest::addColumn<int>("windows");
    QTest::addColumn<double>("masterTo");
    QTest::addColumn<QList<QPointF>>("cells"); // column, row from where the master goes
    // Screen 19200 x 12000, master 4400 x 2400 at a top of 300: rows 0 to 3 fit.
    QTest::newRow("n = 4") << 0.0 << 6 << 0.0 << QList<QPointF>{{1, 0}, {2, 0}, {3, 0}, {0, 1}, {1, 1}, {2, 1}};
    QTest::newRow("n = 3") << 4400.0 << 5 << 4400.0 << QList<QPointF>{{1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}};
    QTest::newRow("n = 2") << 8800.0 << 3 << 8800.0 << QList<QPointF>{{1, 0}, {0, 1}, {1, 1}};
    // Below the master, no room for all: it goes to the screen's left edge, where its rows hold them.
    QTest::newRow("n = 1: to the left edge")
        << 13200.0 << 5 << 0.0 << QList<QPointF>{{1, 0}, {2, 0}, {3, 0}, {0, 1}, {1, 1}};
    QTest::newRow("n = 3, the rows full: to the left edge")
        << 4400.0 << 13 << 0.0
        << QList<QPointF>{{1, 0}, {2, 0}, {3, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 1}, {0, 2}, {1, 2}, {2, 2},
                          {3, 2}, {0, 3}, {1, 3}};
    // The master off the right edge comes back onto the screen.
    QTest::newRow("beyond the edge") << 20000.0 << 2 << 14800.0 << QList<QPointF>{{0, 1}, {0, 2}};
}

void tst_ScanLoop::arrangeAroundTheMaster()
{
    QFETCH(double, masterLeft);
    QFETCH(int, windows);
    QFETCH(double, masterTo);
    QFETCH(QList<QPointF>, cells);
    // A short master: rows are spaced by its height, whatever the windows' own heights.
    const QRectF master(masterLeft, 300, 4400, 2400);
    QList<QPointF> expected;
    for (const QPointF &cell : cells)
        expected << QPointF(masterTo + cell.x() * 4400, 300 + cell.y() * 2400);
    const WindowArrangement::Arrangement places =
        WindowArrangement::arrange(master, QRectF(0, 0, 19200, 12000), QList<double>(windows, 2400), 300);
    QCOMPARE(places.master, QPointF(masterTo, 300));
    QCOMPARE(places.windows, expected);
}

// However many windows and wherever the master stands, Arrange leaves every window wholly on the
// screen and off the master, those the screen has cells for off one another too, the next round a
// title bar further.
void tst_ScanLoop::arrangeKeepsEveryWindowOnTheScreen()
{
    const QRectF screen = kDesk;
    // Wherever the master's left edge is, with its top at 1200 its grid holds three rows: for
    // fifteen windows it goes to the screen's top, where four rows of four columns hold them.
    for (double left : {0.0, 5000.0, 11625.0, 14880.0, 18000.0}) {
        const QList<double> heights = [] {
            QList<double> h(kLiveWindows - 1, 3585);
            h.last() = 2400;
            return h;
        }();
        const WindowArrangement::Arrangement places =
            WindowArrangement::arrange(QRectF(left, 1200, 4320, 3585), screen, heights, 300);
        const QRectF master(places.master, QSizeF(4320, 3585));
        QVERIFY(screen.contains(master));
        QCOMPARE(places.windows.size(), heights.size());
        for (int i = 0; i < places.windows.size(); ++i) {
            const QRectF window(places.windows[i], QSizeF(4320, heights[i]));
            const QString where = QStringLiteral("master at %1, window %2").arg(left).arg(i + 2);
            QVERIFY2(screen.contains(window), qPrintable(where + " leaves the screen"));
            QVERIFY2(!window.adjusted(1, 1, -1, -1).intersects(master), qPrintable(where + " lies on the master"));
            for (int j = 0; j < i; ++j)
                QVERIFY2(!window.adjusted(1, 1, -1, -1).intersects(QRectF(places.windows[j], QSizeF(4320, heights[j]))),
                         qPrintable(where + " covers another"));
        }
    }
    // A screen with room for two: the third window one title bar from the first.
    const QRectF small(0, 0, 12960, 3585);
    const WindowArrangement::Arrangement places =
        WindowArrangement::arrange(QRectF(0, 0, 4320, 3585), small, {3585, 3585, 3585}, 300);
    QCOMPARE(places.master, QPointF(0, 0));
    QCOMPARE(places.windows, (QList<QPointF>{{4320, 0}, {8640, 0}, {4320 + 300, 0}}));
}

void tst_ScanLoop::sideMasterLeft()
{
    QCOMPARE(WindowArrangement::masterLeftAtSide(19200, 4400), 800.0);
    QCOMPARE(WindowArrangement::masterLeftAtSide(12000, 4335), 1665.0);
}

QTEST_MAIN(tst_ScanLoop)
#include "tst_scanloop.moc"
