// Every wait of the link keeps its bound whatever the adapter does on its line, on a serial device
// and on a Wi-Fi adapter: one that falls silent during a run is lost, bytes of its own before its
// first answer shift no answer, a drip of a byte a second holds neither --seconds nor the close,
// and a flood without line ends holds no request past its time-out, no run past its seconds and no
// stop signal past a second. kelvaro-cli in-process on the core, against the simulator.
#include "Cli.h"
#include "link/AnswerWait.h"
#include "link/ElmLineAssembler.h"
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
    void lostAnswersCostTheirOwnTimeOuts_data();
    void lostAnswersCostTheirOwnTimeOuts();
    void responsePendingInARunWaitsItsOwnBound();
    void answersStayWithTheirCommands_data();
    void answersStayWithTheirCommands();
    void overlongLineBeforeThePromptEndsTheRequest_data();
    void overlongLineBeforeThePromptEndsTheRequest();
    void bytesAfterThePromptBelongToNoRequest_data();
    void bytesAfterThePromptBelongToNoRequest();
    void answerToAnotherPidAloneEndsItsRequest_data() { addLines(); }
    void answerToAnotherPidAloneEndsItsRequest();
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

// Three requests in a row that get nothing at all, not a byte (on the serial port the probe for a
// chip gone back to its boot speed, and the command that clears the probe from a chip still at the
// raised speed, come between them uncounted): each waits its own time-out, the adapter is named as
// lost, the rows before are kept whole, and no fourth request waits for it.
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
    QElapsedTimer silent;
    const auto fallSilent = [&] {
        silent.start();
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
    const qint64 ms = silent.elapsed();
    QVERIFY2(run.status == 2, qPrintable(QString::number(run.status) + ": " + run.err));
    // Three time-outs, and on the serial line the probe's and its clearing's short waits: the
    // bound a mute adapter ends within.
    const qint64 timeOuts = 3 * scaledTimeout(kRequestTimeoutMs);
    QVERIFY2(ms >= timeOuts && ms < timeOuts + 5000, qPrintable(QString::number(ms)));
    QVERIFY2(lines(run.err).contains("kelvaro-cli: " + adapter.named
                                     + " stopped answering: nothing came to 3 requests in a row"),
             qPrintable(run.err));
    if (moby) {
        QByteArray unheard;
        for (const sim::Simulator::Chunk &chunk : adapter.simulator->received().mid(silentFrom))
            unheard += chunk.bytes;
        QCOMPARE(unheard, QByteArray("\x02\x02\x02")); // three start bytes, no request bytes after them
    } else {
        QStringList unanswered = adapter.simulator->receivedLines().mid(silentFrom);
        unanswered.removeAll("ATZ"); // the close's reset, which waits for nothing
        const QStringList expected = line == AdapterLine::Serial ? QStringList{"010C", "010C", "ATE0", "ATI", "010C"}
                                                                 : QStringList(3, "010C");
        QCOMPARE(unanswered, expected);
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

void tst_AdapterBounds::lostAnswersCostTheirOwnTimeOuts_data()
{
    QTest::addColumn<AdapterLine>("line");
    QTest::addColumn<double>("scale");
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<QString>("lost"); // the request whose answers the adapter loses
    QTest::addColumn<int>("after");    // its answers before the first it loses
    QTest::addColumn<int>("times");    // answers lost in a row; -1: every one
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("rows"); // the values of each row, comma-separated; empty: the run ends
    QTest::addColumn<int>("status");
    const QStringList rpm{"010C"}, rpmAndSpeed{"010C", "010D"};
    // At the program's own time-outs the request waits its 12 s, and the run goes on.
    QTest::newRow("serial, one lost") << AdapterLine::Serial << 1.0 << rpm << "010C" << 1 << 1 << 3
                                      << QStringList{"1726", "", "1726"} << 0;
    QTest::newRow("Wi-Fi, one lost") << AdapterLine::WiFi << 1.0 << rpm << "010C" << 1 << 1 << 3
                                     << QStringList{"1726", "", "1726"} << 0;
    // A value that never came is missing from the run.
    QTest::newRow("serial, a mute PID beside one that answers")
        << AdapterLine::Serial << 1.0 << rpmAndSpeed << "010D" << 0 << -1 << 1 << QStringList{"1726,"} << 2;
    // Time-outs shortened: the count's edge. On the serial line the raised speed's probe comes
    // after the second: the chip, merely slow, is not lost for it.
    QTest::newRow("serial, two lost in a row") << AdapterLine::Serial << 0.05 << rpm << "010C" << 1 << 2 << 4
                                               << QStringList{"1726", "", "", "1726"} << 0;
    QTest::newRow("Wi-Fi, two lost in a row") << AdapterLine::WiFi << 0.05 << rpm << "010C" << 1 << 2 << 4
                                              << QStringList{"1726", "", "", "1726"} << 0;
    QTest::newRow("Wi-Fi, three lost in a row") << AdapterLine::WiFi << 0.05 << rpm << "010C" << 1 << 3 << 5
                                                << QStringList{} << 2;
    QTest::newRow("Wi-Fi, a mute PID in every cycle")
        << AdapterLine::WiFi << 0.05 << rpmAndSpeed << "010D" << 0 << -1 << 5 << QStringList(5, "1726,") << 2;
}

// An answer the adapter loses costs its value for that cycle and its own time-out, which standard
// error says once until the request answers again; only three requests in a row that get nothing
// at all lose the adapter, and a value that never came is missing from the run.
void tst_AdapterBounds::lostAnswersCostTheirOwnTimeOuts()
{
    QFETCH(AdapterLine, line);
    QFETCH(double, scale);
    QFETCH(QStringList, requests);
    QFETCH(QString, lost);
    QFETCH(int, after);
    QFETCH(int, times);
    QFETCH(int, count);
    QFETCH(QStringList, rows);
    QFETCH(int, status);
    CoreTestEnvironment env;
    SimulatedAdapter adapter(sim::presets::elm327v21(), sim::presets::can11(), line);
    QVERIFY(adapter.started);
    sim::Fault silence(sim::Fault::Silence);
    silence.after = after;
    silence.times = times;
    adapter.simulator->chip().setFault(lost, silence);
    TimeoutScale = scale;
    const CliRun run = runCli(QStringList{"live"} + requests + QStringList{"--count", QString::number(count), "--csv", "-"});
    const QString timeOut = "kelvaro-cli: " + lost + ": no answer within " + QString::number(12 * scale)
                            + " s; the value is left blank";
    QVERIFY2(lines(run.err).contains(timeOut), qPrintable(run.err));
    QVERIFY2(run.status == status, qPrintable(QString::number(run.status) + ": " + run.err));
    if (rows.isEmpty()) {
        QVERIFY2(lines(run.err).contains("kelvaro-cli: " + adapter.named
                                         + " stopped answering: nothing came to 3 requests in a row"),
                 qPrintable(run.err));
        QCOMPARE(adapter.sent(lost), after + 3);
        return;
    }
    QCOMPARE(rowValues(run.out), rows);
    QVERIFY2(!run.err.contains("stopped answering"), qPrintable(run.err));
    // Said once for each run of time-outs, not once a cycle.
    QCOMPARE(lines(run.err).count(timeOut), 1);
    QVERIFY(!Link::instance().Comm1->isOpen());
}

// At the program's own time-outs a unit that keeps saying "response pending" holds its request no
// longer than the request's own bound.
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
    QVERIFY2(ms < kRequestTimeoutMs + 1500, qPrintable(QString::number(ms)));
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

void tst_AdapterBounds::overlongLineBeforeThePromptEndsTheRequest_data()
{
    QTest::addColumn<AdapterLine>("line");
    QTest::addColumn<QByteArray>("end"); // after the line
    const QByteArray prompt(">"), lineEnd("\r>");
    QTest::newRow("serial, its line end, then the prompt") << AdapterLine::Serial << lineEnd;
    QTest::newRow("serial, the prompt at once") << AdapterLine::Serial << prompt;
    QTest::newRow("Wi-Fi, its line end, then the prompt") << AdapterLine::WiFi << lineEnd;
}

// At the program's own time-outs an answer whose line is longer than any answer's has (it is
// dropped) ends at its prompt, not at its time-out; its value is blank, said as a damaged answer.
void tst_AdapterBounds::overlongLineBeforeThePromptEndsTheRequest()
{
    QFETCH(AdapterLine, line);
    QFETCH(QByteArray, end);
    CoreTestEnvironment env;
    SimulatedAdapter adapter(sim::presets::elm327v21(), sim::presets::can11(), line);
    QVERIFY(adapter.started);
    sim::Fault overlong(sim::Fault::Raw);
    overlong.raw = "7E8 06 41 0C " + QByteArray(ElmLineAssembler::kMaxLine, 'F') + end;
    overlong.times = 1;
    adapter.simulator->chip().setFault("010C", overlong);
    TimeoutScale = 1.0;
    QElapsedTimer running;
    adapter.whenSent("010C", 1, [&] { running.start(); });
    const CliRun run = runCli({"live", "010C", "010D", "--count", "2", "--csv", "-"});
    const qint64 ms = running.elapsed();
    QVERIFY2(run.status == 0, qPrintable(QString::number(run.status) + ": " + run.err));
    QCOMPARE(lines(run.out).mid(1).size(), 2);
    QVERIFY2(lines(run.out)[1].endsWith(",,50") && lines(run.out)[2].endsWith(",1726,50"), qPrintable(run.out));
    QCOMPARE(lines(run.err), QStringList{"kelvaro-cli: 010C: the answer came damaged; the value is left blank"});
    QVERIFY2(ms < 6000, qPrintable(QString::number(ms))); // not the 12 s time-out
}

void tst_AdapterBounds::bytesAfterThePromptBelongToNoRequest_data()
{
    QTest::addColumn<AdapterLine>("line");
    QTest::addColumn<QByteArray>("again"); // after the first answer's prompt; empty: that answer again
    QTest::addColumn<int>("againMs");
    QTest::addColumn<int>("answerMs"); // the chip's time for each answer
    // Another unit's answer to a PID nobody asked for: read as an answer it would be that PID's.
    const QByteArray unasked("7E9 03 41 11 33 \r\r>");
    QTest::newRow("serial, an answer twice") << AdapterLine::Serial << QByteArray() << 0 << 0;
    QTest::newRow("serial, an answer nobody asked for") << AdapterLine::Serial << unasked << 0 << 0;
    // The bytes come while the next request waits for its answer.
    QTest::newRow("serial, an answer twice, the second late") << AdapterLine::Serial << QByteArray() << 15 << 40;
    QTest::newRow("serial, an answer nobody asked for, late") << AdapterLine::Serial << unasked << 15 << 40;
    QTest::newRow("Wi-Fi, an answer twice, the second late") << AdapterLine::WiFi << QByteArray() << 15 << 40;
    // A prompt twice: the second, late, ends no request that still waits for its answer.
    QTest::newRow("serial, a prompt twice") << AdapterLine::Serial << QByteArray(">") << 0 << 0;
    QTest::newRow("serial, a prompt twice, the second late") << AdapterLine::Serial << QByteArray(">") << 15 << 40;
    QTest::newRow("Wi-Fi, a prompt twice, the second late") << AdapterLine::WiFi << QByteArray(">") << 15 << 40;
    // The next request's own answer comes long after the second, within the chip's answer wait.
    QTest::newRow("serial, an answer twice, the next answer slow") << AdapterLine::Serial << QByteArray() << 15 << 800;
}

// At the program's own time-outs the adapter sends more after the first cycle's first answer and
// its prompt: every value is its own request's, and no request waits out its time-out.
void tst_AdapterBounds::bytesAfterThePromptBelongToNoRequest()
{
    QFETCH(AdapterLine, line);
    QFETCH(QByteArray, again);
    QFETCH(int, againMs);
    QFETCH(int, answerMs);
    CoreTestEnvironment env;
    SimulatedAdapter adapter(sim::presets::elm327v21(), sim::presets::can11(), line);
    QVERIFY(adapter.started);
    TimeoutScale = 1.0;
    QElapsedTimer running;
    adapter.whenSent("010C", 1, [&] {
        running.start();
        adapter.simulator->chip().config().answerDelayMs = answerMs;
        adapter.quirks([&](sim::LineQuirks &q) {
            q.againAfter = 0;
            q.again = again;
            q.againMs = againMs;
        });
    });
    const CliRun run = runCli({"live", "010C", "010D", "0105", "--count", "4", "--csv", "-"});
    const qint64 ms = running.elapsed();
    QVERIFY2(run.status == 0, qPrintable(QString::number(run.status) + ": " + run.err));
    QCOMPARE(rowValues(run.out), QStringList(4, "1726,50,83"));
    QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
    QVERIFY2(ms < 12 * answerMs + 6000, qPrintable(QString::number(ms))); // no request waits out its 12 s
}

// At the program's own time-outs a clone answers every 010D with an answer to 010C: no answer of
// its own follows within the chip's answer wait and a second, and the request ends there, not at
// its 12 s time-out. The value is blank and said once, and the run misses it.
void tst_AdapterBounds::answerToAnotherPidAloneEndsItsRequest()
{
    QFETCH(AdapterLine, line);
    CoreTestEnvironment env;
    SimulatedAdapter adapter(sim::presets::elm327v21(), sim::presets::can11(), line);
    QVERIFY(adapter.started);
    sim::Fault other(sim::Fault::Raw);
    other.raw = "7E8 04 41 0C 1A F8 \r\r>";
    adapter.simulator->chip().setFault("010D", other);
    TimeoutScale = 1.0;
    const CliRun run = runCli({"live", "010C", "010D", "0105", "--count", "3", "--csv", "-"});
    QVERIFY2(run.status == 2, qPrintable(QString::number(run.status) + ": " + run.err));
    QCOMPARE(rowValues(run.out), QStringList(3, "1726,,83"));
    QCOMPARE(lines(run.err), QStringList{"kelvaro-cli: 010D: the answer named PID 0C, not 0D; the value is left blank"});
    const int bound = AnswerWait::kDefaultSteps * 4 + kInterruptWaitMs;
    QVERIFY2(run.ms < 3 * (bound + 1500), qPrintable(QString::number(run.ms)));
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
