// Every wait of the link keeps its bound whatever the adapter does on its line, on a serial device
// and on a Wi-Fi adapter: one that falls silent during a run is lost, bytes of its own before its
// first answer shift no answer, a drip of a byte a second holds neither --seconds nor the close,
// and a flood without line ends holds no request past its time-out, no run past its seconds and no
// stop signal past a second. kelvaro-cli in-process on the core, against the simulator.
#include "Cli.h"
#include "link/Link.h"
#include "link/LinkState.h"
#include "link/SendCommand.h"
#include "obd/ObdState.h"
#include "platform/ComPortTable.h"
#include "platform/SerialPortControl.h"
#include "platform/Settings.h"
#include "sim/Presets.h"
#include "sim/Simulator.h"
#include "support/CliAdapter.h"
#include "support/CoreTestEnvironment.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <QtTest>
#include <atomic>
#include <csignal>
#include <functional>
#include <memory>
#include <thread>

namespace {

void addLines()
{
    QTest::addColumn<AdapterLine>("line");
    QTest::newRow("serial") << AdapterLine::Serial;
    QTest::newRow("Wi-Fi") << AdapterLine::WiFi;
}

// What a bridge's firmware sends as its serial side wakes: noise, a prompt, an "OK" and a prompt.
const QByteArray kStray("\xFF\x00\r\r> OK\r\r>", 11);

} // namespace

Q_DECLARE_METATYPE(AdapterLine)

class tst_AdapterBounds : public QObject
{
    Q_OBJECT
private slots:
    void silentAdapterEndsTheRun_data();
    void silentAdapterEndsTheRun();
    void tenSecondsOfSilenceEndTheRun();
    void responsePendingInARunWaitsItsOwnBound();
    void answersStayWithTheirCommands_data();
    void answersStayWithTheirCommands();
    void lostPortWhileAPromptSettlesLeavesNoEndlessWait();
    void dripHoldsTheSecondsAndTheClose_data() { addLines(); }
    void dripHoldsTheSecondsAndTheClose();
    void floodHoldsEveryBound_data();
    void floodHoldsEveryBound();
    void floodFromTheStartEndsTheConnect_data() { addLines(); }
    void floodFromTheStartEndsTheConnect();
};

void tst_AdapterBounds::silentAdapterEndsTheRun_data()
{
    QTest::addColumn<AdapterLine>("line");
    QTest::addColumn<bool>("moby");
    QTest::newRow("serial") << AdapterLine::Serial << false;
    QTest::newRow("Wi-Fi") << AdapterLine::WiFi << false;
    // Its silence begins at the start byte, which no acknowledge answers.
    QTest::newRow("mOByDic") << AdapterLine::Serial << true;
}

// Three requests in a row that get nothing at all, not a byte (on the serial port the third is
// the probe for a chip gone back to its boot speed): the adapter is named as lost, the rows before
// are kept whole, and no fourth request waits for it.
void tst_AdapterBounds::silentAdapterEndsTheRun()
{
    QFETCH(AdapterLine, line);
    QFETCH(bool, moby);
    CoreTestEnvironment env;
    const std::unique_ptr<SimulatedAdapter> made =
        moby ? std::make_unique<SimulatedAdapter>(sim::presets::moby2800(), sim::presets::can11())
             : std::make_unique<SimulatedAdapter>(sim::presets::elm327v21(), sim::presets::can11(), line);
    SimulatedAdapter &adapter = *made;
    QVERIFY(adapter.started);
    qsizetype silentFrom = -1; // the line, or on the mOByDic the chunk, the silence begins at
    const auto fallSilent = [&] {
        silentFrom = (moby ? adapter.simulator->received().size() : adapter.simulator->receivedLines().size()) - 1;
        adapter.quirks([](sim::LineQuirks &q) { q.silentAfter = 0; });
    };
    if (moby) {
        // The third live request's start byte is the first the adapter does not hear.
        QObject::connect(adapter.simulator.get(), &sim::Simulator::traffic, adapter.simulator.get(),
                         [&](const QByteArray &bytes, bool fromProgram, qint32) {
                             if (fromProgram && silentFrom < 0 && bytes.startsWith('\x02')
                                 && adapter.simulator->moby()->requests().count("010C") == 2)
                                 fallSilent();
                         });
    } else {
        adapter.whenSent("010C", 3, fallSilent);
    }
    const QString csv = env.file("live.csv");
    const CliRun run = runCli({"live", "010C", "--count", "50", "--csv", csv});
    QVERIFY2(run.status == 2, qPrintable(QString::number(run.status) + ": " + run.err));
    QVERIFY2(lines(run.err).contains("kelvaro-cli: " + adapter.named
                                     + " stopped answering: nothing came to 3 requests in a row, or for 10 s"),
             qPrintable(run.err));
    if (moby) {
        QByteArray unheard;
        for (const sim::Simulator::Chunk &chunk : adapter.simulator->received().mid(silentFrom))
            unheard += chunk.bytes;
        QCOMPARE(unheard, QByteArray("\x02\x02\x02")); // three start bytes, no request bytes after them
    } else {
        QStringList unanswered = adapter.simulator->receivedLines().mid(silentFrom);
        unanswered.removeAll("ATZ"); // the close's reset, which waits for nothing
        QCOMPARE(unanswered.size(), 3);
    }
    // The two rows answered, then a blank one for each request that timed out before the third.
    QFile file(csv);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString written = QString::fromUtf8(file.readAll());
    QVERIFY(written.endsWith('\n'));
    const QStringList rows = lines(written).mid(1);
    QVERIFY2(rows.size() >= 2 && rows.size() <= 4, qPrintable(written));
    QVERIFY2(rows[0].endsWith(",1726") && rows[1].endsWith(",1726"), qPrintable(written));
    for (const QString &row : rows.mid(2))
        QVERIFY2(row.endsWith(','), qPrintable(row));
    QCOMPARE(lines(run.out).size(), rows.size() + 1);
    QVERIFY(!Link::instance().Comm1->isOpen());
}

// At the program's own time-outs the silence's bound comes first: the one request that waits is
// cut at 10 s, not at its 12 s, and the run ends there.
void tst_AdapterBounds::tenSecondsOfSilenceEndTheRun()
{
    CoreTestEnvironment env;
    SimulatedAdapter adapter(sim::presets::elm327v21());
    QVERIFY(adapter.started);
    QElapsedTimer silent;
    adapter.whenSent("010C", 2, [&] {
        silent.start();
        adapter.quirks([](sim::LineQuirks &q) { q.silentAfter = 0; });
    });
    TimeoutScale = 1.0;
    const CliRun run = runCli({"live", "010C", "--count", "20"});
    const qint64 ms = silent.elapsed();
    QCOMPARE(run.status, 2);
    QVERIFY2(run.err.contains(adapter.named + " stopped answering"), qPrintable(run.err));
    QCOMPARE(adapter.sent("010C"), 2);
    QVERIFY2(ms >= kSilenceEndingARunMs - 100 && ms < kSilenceEndingARunMs + 2500, qPrintable(QString::number(ms)));
}

// At the program's own time-outs a live request waits at first only to the silence's bound; a
// unit's "response pending" then sets the request's bound, which the silence's rest does not lengthen.
void tst_AdapterBounds::responsePendingInARunWaitsItsOwnBound()
{
    CoreTestEnvironment env;
    sim::Car car = sim::presets::can11();
    car.ecus[0].pendingFirst.insert(QStringLiteral("010C"), sim::kPendingForever);
    SimulatedAdapter adapter(sim::presets::elm327v21(), car);
    QVERIFY(adapter.started);
    QElapsedTimer waiting;
    adapter.whenSent("010C", 1, [&] { waiting.start(); });
    TimeoutScale = 1.0;
    const CliRun run = runCli({"live", "010C", "--count", "1"});
    const qint64 ms = waiting.elapsed();
    QCOMPARE(run.status, 2);
    QVERIFY2(run.err.contains("010C: refused by the unit (7F 01 78)"), qPrintable(run.err));
    QVERIFY2(ms < kSilenceEndingARunMs + 1500, qPrintable(QString::number(ms)));
}

void tst_AdapterBounds::answersStayWithTheirCommands_data()
{
    QTest::addColumn<AdapterLine>("line");
    QTest::addColumn<bool>("stray");
    QTest::addColumn<bool>("echoOff");
    QTest::addColumn<int>("resetMs");      // the warm start's answer comes this late
    QTest::addColumn<bool>("neverEchoes"); // a clone that never echoes, whatever its reset says
    QTest::newRow("serial, stray bytes") << AdapterLine::Serial << true << false << 0 << false;
    QTest::newRow("Wi-Fi, stray bytes") << AdapterLine::WiFi << true << false << 0 << false;
    // A chip an earlier program left without its echo, with and without the stray bytes: a prompt
    // without an echo is its answer still.
    QTest::newRow("serial, echo off") << AdapterLine::Serial << false << true << 0 << false;
    QTest::newRow("serial, echo off and stray bytes") << AdapterLine::Serial << true << true << 0 << false;
    // ... but the stray "OK" is no answer to a reset slower than the wait for an echo.
    QTest::newRow("serial, echo off, stray bytes, slow reset") << AdapterLine::Serial << true << true << 600 << false;
    QTest::newRow("Wi-Fi, echo off, stray bytes, slow reset") << AdapterLine::WiFi << true << true << 600 << false;
    // The reset says the echo is on, and none comes: each answer is still the one without it.
    QTest::newRow("serial, a clone that never echoes") << AdapterLine::Serial << false << false << 0 << true;
}

// Stray bytes as the adapter wakes, a prompt among them, are no answer to the first command: each
// set-up command gets its own answer, once, and the car is read.
void tst_AdapterBounds::answersStayWithTheirCommands()
{
    QFETCH(AdapterLine, line);
    QFETCH(bool, stray);
    QFETCH(bool, echoOff);
    QFETCH(int, resetMs);
    QFETCH(bool, neverEchoes);
    CoreTestEnvironment env;
    sim::ChipConfig chip = sim::presets::elm327v21();
    chip.resetDelayMs = resetMs;
    chip.neverEchoes = neverEchoes;
    SimulatedAdapter adapter(chip, sim::presets::can11(), line);
    QVERIFY(adapter.started);
    if (resetMs > 0)
        TimeoutScale = 0.5; // the warm start's probe waits 1.25 s for it
    // No command goes out before the reset has answered.
    bool identified = false, sentEarly = false;
    QObject::connect(adapter.simulator.get(), &sim::Simulator::traffic, adapter.simulator.get(),
                     [&](const QByteArray &bytes, bool fromProgram, qint32) {
                         if (!fromProgram && bytes.contains("ELM327 v2.1"))
                             identified = true;
                         else if (fromProgram && bytes.contains("STI\r") && !identified)
                             sentEarly = true;
                     });
    if (stray)
        adapter.quirks([](sim::LineQuirks &q) { q.strayAtFirstCommand = kStray; });
    if (echoOff) {
        adapter.simulator->chip().receive("ATE0\r", adapter.simulator->chip().baud());
        QVERIFY(!adapter.simulator->chip().echo());
    }
    const CliRun run = runCli({"info"});
    QVERIFY2(run.status == 0, qPrintable(QString::number(run.status) + ": " + run.err));
    QVERIFY2(lines(run.out).contains("Chip: ELM327v2.1"), qPrintable(run.out));
    QVERIFY2(run.out.contains("\nVIN: " + sim::presets::kVin + "\n"), qPrintable(run.out));
    const QStringList sent = adapter.simulator->receivedLines();
    QCOMPARE(sent.mid(0, 3), (QStringList{"ATWS", "STI", "ATE0"}));
    QCOMPARE(sent.count("ATH1"), 1);
    QVERIFY(!sentEarly);
}

// The line hangs up while a prompt without the echo waits to settle: a request after it, on the
// closed port, still ends at its own time-out.
void tst_AdapterBounds::lostPortWhileAPromptSettlesLeavesNoEndlessWait()
{
    CoreTestEnvironment env;
    SimulatedAdapter adapter(sim::presets::elm327v21());
    QVERIFY(adapter.started);
    adapter.simulator->chip().receive("ATE0\r", adapter.simulator->chip().baud());
    bool hungUp = false;
    QObject::connect(adapter.simulator.get(), &sim::Simulator::traffic, adapter.simulator.get(),
                     [&](const QByteArray &bytes, bool fromProgram, qint32) {
                         if (!fromProgram && !hungUp && bytes.contains("ELM327 v2.1")) {
                             hungUp = true;
                             QTimer::singleShot(50, adapter.simulator.get(), [&] { adapter.simulator->hangUp(); });
                         }
                     });
    const CliRun run = runCli({"info"});
    QVERIFY2(hungUp && run.status != 0, qPrintable(QString::number(run.status) + ": " + run.err));
    QVERIFY(!Link::instance().Comm1->isOpen());
    // Should the wait have no bound of its own, this one ends it.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, &watchdog, [] { TimedOutRequest = RequestNumber; });
    watchdog.start(5000);
    QElapsedTimer waited;
    waited.start();
    SendCommand(true, QStringLiteral("ATI"));
    QVERIFY(TimeoutFlag);
    QVERIFY2(watchdog.isActive(), qPrintable(QString::number(waited.elapsed())));
}

// A byte a second from the second request on: the run ends at its time, the close within its own
// bound (the blank that stops the request, the reset, the port's drain).
void tst_AdapterBounds::dripHoldsTheSecondsAndTheClose()
{
    QFETCH(AdapterLine, line);
    CoreTestEnvironment env;
    SimulatedAdapter adapter(sim::presets::elm327v21(), sim::presets::can11(), line);
    QVERIFY(adapter.started);
    QElapsedTimer running;
    adapter.whenSent("010C", 1, [&] { running.start(); });
    adapter.whenSent("010C", 2, [&] { adapter.quirks([](sim::LineQuirks &q) { q.dripMs = 1000; }); });
    const CliRun run = runCli({"live", "010C", "--seconds", "3"});
    const qint64 ms = running.elapsed();
    QVERIFY2(run.status == 0, qPrintable(run.err));
    QVERIFY2(lines(run.out).size() >= 2, qPrintable(run.out));
    QVERIFY2(ms < 3000 + 1500, qPrintable(QString::number(ms)));
    QVERIFY(!Link::instance().Comm1->isOpen());
}

void tst_AdapterBounds::floodHoldsEveryBound_data()
{
    QTest::addColumn<AdapterLine>("line");
    QTest::addColumn<QStringList>("ending"); // the run's own bound; empty: a stop signal
    QTest::addColumn<int>("withinMs");       // from the flood's start; for a signal, from the signal
    // Three rows: one answered, two requests flooded, each ended by its time-out (600 ms here). The
    // bounds leave room for a busy machine: the flood itself takes a core. At the real time-outs a
    // stop signal ends the run after the close's second of waiting for a prompt, where the flooded
    // request would wait 12 s: the bound leaves room for a loaded machine and still tells a stop
    // that waited for the request.
    QTest::newRow("Wi-Fi, request time-outs") << AdapterLine::WiFi << QStringList{"--count", "3"} << 4000;
    QTest::newRow("Wi-Fi, --seconds") << AdapterLine::WiFi << QStringList{"--seconds", "2"} << 4000;
    QTest::newRow("Wi-Fi, Ctrl+C") << AdapterLine::WiFi << QStringList{} << 5000;
    QTest::newRow("serial, request time-outs") << AdapterLine::Serial << QStringList{"--count", "3"} << 4000;
    QTest::newRow("serial, Ctrl+C") << AdapterLine::Serial << QStringList{} << 5000;
}

// "41 0C 1A F8 " without end from the second request on, faster than the program reads: every
// wait keeps its bound, and the endless line is noise, no value.
void tst_AdapterBounds::floodHoldsEveryBound()
{
    QFETCH(AdapterLine, line);
    QFETCH(QStringList, ending);
    QFETCH(int, withinMs);
    CoreTestEnvironment env;
    SimulatedAdapter adapter(sim::presets::elm327v21(), sim::presets::can11(), line);
    QVERIFY(adapter.started);
    QElapsedTimer flooding;
    std::thread stopper;
    std::atomic<qint64> signalledAt = 0;
    adapter.whenSent("010C", 2, [&] {
        flooding.start();
        adapter.quirks([](sim::LineQuirks &q) { q.floodAfter = 0; });
        // Ctrl+C from outside the event loop, as a terminal sends it, a second into the flood.
        if (ending.isEmpty())
            stopper = std::thread([&] {
                std::this_thread::sleep_for(std::chrono::seconds(1));
                signalledAt = flooding.elapsed();
                ::kill(::getpid(), SIGINT);
            });
    });
    if (ending.isEmpty())
        TimeoutScale = 1.0;
    const CliRun run = runCli(QStringList{"live", "010C"} + ending);
    const qint64 ms = flooding.elapsed();
    if (stopper.joinable())
        stopper.join();
    QVERIFY2(run.status == 0, qPrintable(QString::number(run.status) + ": " + run.err));
    QVERIFY2(ms - signalledAt < withinMs, qPrintable(QString::number(ms - signalledAt)));
    const QStringList rows = lines(run.out).mid(1);
    QVERIFY2(!rows.isEmpty() && rows.first().trimmed().endsWith("1726"), qPrintable(run.out));
    for (const QString &row : rows.mid(1))
        QVERIFY2(!row.contains("1726"), qPrintable(row)); // nothing of the flood reads as a value
    if (!ending.isEmpty() && ending.first() == "--count")
        QCOMPARE(rows.size(), 3);
    QVERIFY(!Link::instance().Comm1->isOpen());
}

// The flood from the first byte on, before it is known whether the chip echoes: the connect ends
// within its bounds, the adapter named as one that answers as no chip does.
void tst_AdapterBounds::floodFromTheStartEndsTheConnect()
{
    QFETCH(AdapterLine, line);
    CoreTestEnvironment env;
    SimulatedAdapter adapter(sim::presets::elm327v21(), sim::presets::can11(), line);
    QVERIFY(adapter.started);
    adapter.quirks([](sim::LineQuirks &q) { q.floodAfter = 0; });
    const CliRun run = runCli({"info"});
    QVERIFY2(run.status == 2 && run.err.contains("names no chip"), qPrintable(QString::number(run.status) + ": " + run.err));
    QVERIFY2(run.ms < 20000, qPrintable(QString::number(run.ms)));
    QVERIFY(!Link::instance().Comm1->isOpen());
}

QTEST_MAIN(tst_AdapterBounds)
#include "tst_adapterbounds.moc"
