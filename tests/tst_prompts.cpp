// The exchange with the chip when the line between it and the program shifts its prompts, at the
// program's own time-outs, on a serial device and on a Wi-Fi adapter: a prompt whose copy comes
// late ends no request written after it, a prompt ahead of its answer leaves the answer the
// request's, and an answer sent twice costs at most the one value the chip's STOPPED falls on.
// kelvaro-cli in-process on the core, against the simulator.
#include "Cli.h"
#include "link/LinkState.h"
#include "sim/Presets.h"
#include "sim/Simulator.h"
#include "support/CliAdapter.h"
#include "support/CoreTestEnvironment.h"

#include <QtTest>

namespace {

// A car takes a while for its answer: a request written meanwhile stops the chip.
constexpr int kCarAnswerMs = 30;

} // namespace

Q_DECLARE_METATYPE(AdapterLine)

class tst_Prompts : public QObject
{
    Q_OBJECT
private slots:
    void latePromptEndsNoRequest_data();
    void latePromptEndsNoRequest();
    void answerTwiceCostsOneValueAtMost_data();
    void answerTwiceCostsOneValueAtMost();
    void promptAheadOfItsAnswerLeavesTheAnswer();
    void answerWithoutItsPromptIsSaidSo();
};

void tst_Prompts::latePromptEndsNoRequest_data()
{
    QTest::addColumn<AdapterLine>("line");
    QTest::addColumn<QByteArray>("copy");
    QTest::addColumn<int>("copyMs");
    QTest::newRow("serial, > 5 ms late") << AdapterLine::Serial << QByteArray(">") << 5;
    QTest::newRow("serial, > 50 ms late") << AdapterLine::Serial << QByteArray(">") << 50;
    QTest::newRow("serial, \\r> 20 ms late") << AdapterLine::Serial << QByteArray("\r>") << 20;
    QTest::newRow("Wi-Fi, > 20 ms late") << AdapterLine::WiFi << QByteArray(">") << 20;
}

// Every prompt from the first command on comes twice, the copy late: the connect finds the car,
// its unit and its VIN, and every live value is its own request's, without a wait.
void tst_Prompts::latePromptEndsNoRequest()
{
    QFETCH(AdapterLine, line);
    QFETCH(QByteArray, copy);
    QFETCH(int, copyMs);
    CoreTestEnvironment env;
    sim::ChipConfig chip = sim::presets::elm327v21();
    chip.answerDelayMs = kCarAnswerMs;
    SimulatedAdapter adapter(chip, sim::presets::can11(), line);
    QVERIFY(adapter.started);
    TimeoutScale = 1.0;
    adapter.quirks([&](sim::LineQuirks &q) {
        q.promptTwiceAfter = 0;
        q.promptTwice = copy;
        q.promptTwiceMs = copyMs;
    });
    const CliRun info = runCli({"info"});
    QVERIFY2(info.status == 0, qPrintable(QString::number(info.status) + ": " + info.err + info.out));
    QVERIFY2(info.out.contains("VIN: " + sim::presets::kVin), qPrintable(info.out));
    QVERIFY2(info.out.contains("7E8"), qPrintable(info.out));
    const CliRun live = runCli({"live", "010C", "010D", "0105", "--count", "10", "--csv", "-"});
    QVERIFY2(live.status == 0, qPrintable(QString::number(live.status) + ": " + live.err));
    QCOMPARE(rowValues(live.out), QStringList(10, "1726,50,83"));
    QVERIFY2(live.err.isEmpty(), qPrintable(live.err));
    QVERIFY2(live.ms < 10000, qPrintable(QString::number(live.ms))); // no request waits out its 12 s
}

void tst_Prompts::answerTwiceCostsOneValueAtMost_data()
{
    QTest::addColumn<AdapterLine>("line");
    QTest::addColumn<int>("againMs");    // from the answer's prompt to its copy
    QTest::addColumn<int>("questionMs"); // the chip's time for its "?" to the rest of a cut line
    // The copy comes before the chip's answer to the next request: that request takes it, and
    // the one after is written while the chip still answers. The chip's "?" to the rest of that
    // one comes after its STOPPED, as it does on a loaded machine, behind a bridge or at the
    // line's pace.
    QTest::newRow("serial") << AdapterLine::Serial << 10 << 5;
    QTest::newRow("Wi-Fi") << AdapterLine::WiFi << 10 << 5;
    QTest::newRow("serial, the copy at once") << AdapterLine::Serial << 0 << 5;
}

// One answer of a single-PID run comes twice: the request the chip's STOPPED falls on loses its
// value, said, and every other row holds its value.
void tst_Prompts::answerTwiceCostsOneValueAtMost()
{
    QFETCH(AdapterLine, line);
    QFETCH(int, againMs);
    QFETCH(int, questionMs);
    CoreTestEnvironment env;
    sim::ChipConfig chip = sim::presets::elm327v21();
    chip.answerDelayMs = kCarAnswerMs;
    chip.questionDelayMs = questionMs;
    SimulatedAdapter adapter(chip, sim::presets::can11(), line);
    QVERIFY(adapter.started);
    TimeoutScale = 1.0;
    adapter.whenSent("010C", 2, [&] {
        adapter.quirks([&](sim::LineQuirks &q) {
            q.againAfter = 0;
            q.againMs = againMs;
        });
    });
    const CliRun live = runCli({"live", "010C", "--count", "12", "--csv", "-"});
    const QStringList values = rowValues(live.out);
    QCOMPARE(values.size(), 12);
    const qsizetype blank = values.count(QString());
    QVERIFY2(blank <= 1 && values.count("1726") == 12 - blank, qPrintable(live.out));
    QCOMPARE(live.err, blank ? "kelvaro-cli: 010C: the adapter said STOPPED; the value is left blank\n" : QString());
    QVERIFY2(live.ms < 6000, qPrintable(QString::number(live.ms)));
}

// The prompt of one answer comes ahead of its line, and none after it: the line is the answer,
// read at once rather than after the request's time-out.
void tst_Prompts::promptAheadOfItsAnswerLeavesTheAnswer()
{
    CoreTestEnvironment env;
    SimulatedAdapter adapter(sim::presets::elm327v21(), sim::presets::can11());
    QVERIFY(adapter.started);
    TimeoutScale = 1.0;
    adapter.whenSent("010C", 2, [&] { adapter.quirks([](sim::LineQuirks &q) { q.earlyPromptAfter = 0; }); });
    const CliRun live = runCli({"live", "010C", "010D", "--count", "4", "--csv", "-"});
    QVERIFY2(live.status == 0, qPrintable(QString::number(live.status) + ": " + live.err));
    QCOMPARE(rowValues(live.out), QStringList(4, "1726,50"));
    QVERIFY2(live.err.isEmpty(), qPrintable(live.err));
    QVERIFY2(live.ms < 5000, qPrintable(QString::number(live.ms)));
}

// The answer's line comes and its prompt never: the request ends at its time-out, and the blank
// is said as the prompt missing, not as nothing answering.
void tst_Prompts::answerWithoutItsPromptIsSaidSo()
{
    CoreTestEnvironment env;
    SimulatedAdapter adapter(sim::presets::elm327v21(), sim::presets::can11());
    QVERIFY(adapter.started);
    sim::Fault noPrompt(sim::Fault::Raw);
    noPrompt.raw = "7E8 04 41 0C 1A F8 \r\r";
    noPrompt.times = 1;
    adapter.simulator->chip().setFault("010C", noPrompt);
    const CliRun live = runCli({"live", "010C", "010D", "--count", "3", "--csv", "-"});
    QVERIFY2(live.status == 0, qPrintable(QString::number(live.status) + ": " + live.err));
    QCOMPARE(rowValues(live.out), (QStringList{",50", "1726,50", "1726,50"}));
    QCOMPARE(live.err, QStringLiteral("kelvaro-cli: 010C: the answer came, the adapter's prompt did not within 0.6 s; "
                                      "the value is left blank\n"));

    // A result missing says the same of the codes.
    sim::Fault pendingWithoutPrompt(sim::Fault::Raw);
    pendingWithoutPrompt.raw = "7E8 02 47 00 \r\r";
    pendingWithoutPrompt.times = 1;
    adapter.simulator->chip().setFault("07", pendingWithoutPrompt);
    const CliRun codes = runCli({"codes"});
    QVERIFY2(codes.err.contains("the pending codes of 7E8 could not be read: the answer came, the adapter's prompt "
                                "did not within 0.6 s"),
             qPrintable(codes.err));
}

QTEST_MAIN(tst_Prompts)
#include "tst_prompts.moc"
