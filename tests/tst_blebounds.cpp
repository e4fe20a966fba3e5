// The bounds of a run over a Bluetooth LE adapter, end to end through Qt's Bluetooth stack against
// the BlueZ stand-in on a private system bus: an adapter whose notifications stop is lost and
// named, one that loses an answer or two is not, bytes it sends of its own as its notifications
// start or an answer it sends twice shift no answer, and one that drips a byte a second holds
// neither --seconds nor the close.
#include "Cli.h"
#include "bluez/PrivateBluez.h"
#include "link/Link.h"
#include "link/LinkState.h"
#include "platform/SerialPortControl.h"
#include "platform/transport/BleTransport.h"
#include "support/CliRun.h"
#include "support/CoreTestEnvironment.h"

#include <QtTest>

namespace {

const QString kAdapter = QStringLiteral("AA:BB:CC:11:22:33");

CliRun runOverBle(const QStringList &arguments)
{
    return runCli(arguments + QStringList{"--port", "ble:" + kAdapter});
}

} // namespace

class tst_BleBounds : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void onlyThreeSilentRequestsLoseTheAdapter_data();
    void onlyThreeSilentRequestsLoseTheAdapter();
    void strayBytesAsTheNotificationsStart();
    void answerNotifiedTwiceShiftsNoValue();
    void answerTwiceToOnePidCostsOneValueAtMost();
    void latePromptsEndNoRequest();
    void dripHoldsTheSecondsAndTheClose();

private:
    bool bluez(const QStringList &options);

    PrivateBluez m_bluez;
    std::unique_ptr<CoreTestEnvironment> m_env;
};

void tst_BleBounds::initTestCase()
{
    QVERIFY2(m_bluez.startBus(), qPrintable(m_bluez.errorText()));
}

void tst_BleBounds::init()
{
    m_env = std::make_unique<CoreTestEnvironment>();
}

void tst_BleBounds::cleanup()
{
    TimeoutScale = 1.0;
    m_bluez.stop();
    m_env.reset();
}

bool tst_BleBounds::bluez(const QStringList &options)
{
    if (m_bluez.start(options))
        return true;
    qWarning() << m_bluez.errorText();
    return false;
}

void tst_BleBounds::onlyThreeSilentRequestsLoseTheAdapter_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<double>("scale");
    QTest::addColumn<bool>("lost");
    QTest::addColumn<int>("withinMs");
    // Time-outs shortened: three requests in a row without a byte.
    QTest::newRow("notifications stop") << QStringList{"--mute-after", "40"} << 0.05 << true << 8000;
    // At the program's own time-outs one answer lost waits its 12 s, and the run goes on.
    QTest::newRow("one answer lost") << QStringList{"--mute-after", "30", "--mute-for", "1"} << 1.0 << false << 20000;
    QTest::newRow("two answers lost in a row") << QStringList{"--mute-after", "30", "--mute-for", "2"} << 0.05 << false
                                               << 8000;
}

void tst_BleBounds::onlyThreeSilentRequestsLoseTheAdapter()
{
    QFETCH(QStringList, options);
    QFETCH(double, scale);
    QFETCH(bool, lost);
    QFETCH(int, withinMs);
    QVERIFY(bluez(options));
    TimeoutScale = scale;
    // Ended by the count once the adapter answers again.
    const CliRun run = runOverBle({"live", "010C", "--count", lost ? "200" : "20"});
    QVERIFY2(run.status == (lost ? 2 : 0), qPrintable(QString::number(run.status) + ": " + run.err));
    QCOMPARE(lines(run.err).contains("kelvaro-cli: the Bluetooth adapter " + kAdapter
                                     + " stopped answering: nothing came to 3 requests in a row"),
             lost);
    QVERIFY2(run.err.contains("010C: no answer within " + QString::number(12 * scale) + " s"), qPrintable(run.err));
    const QStringList rows = lines(run.out).mid(1);
    QVERIFY2(!rows.isEmpty() && rows.first().trimmed().endsWith("1726"), qPrintable(run.out)); // rows came before
    if (!lost) {
        QCOMPARE(rows.size(), 20);
        QVERIFY2(rows.last().trimmed().endsWith("1726"), qPrintable(run.out));
    }
    QVERIFY2(run.ms < withinMs, qPrintable(QString::number(run.ms)));
    QVERIFY(!Link::instance().Comm1->isOpen());
}

void tst_BleBounds::strayBytesAsTheNotificationsStart()
{
    QVERIFY(bluez({"--stray", "ff000d0d3e204f4b0d0d3e"}));
    const CliRun run = runOverBle({"info"});
    QVERIFY2(run.status == 0, qPrintable(QString::number(run.status) + ": " + run.err));
    QVERIFY2(lines(run.out).contains("Chip: ELM327v2.1"), qPrintable(run.out));
    QVERIFY2(run.out.contains("\nSupported PIDs: 01 "), qPrintable(run.out));
}

// The stand-in notifies one answer twice, in its pieces: the copy follows the prompt, partly after
// the next request has gone out. Every value is its own request's, at once.
void tst_BleBounds::answerNotifiedTwiceShiftsNoValue()
{
    QVERIFY(bluez({"--twice-after", "30"}));
    TimeoutScale = 1.0;
    const CliRun run = runOverBle({"live", "010C", "010D", "0105", "--count", "8", "--csv", "-"});
    QVERIFY2(run.status == 0, qPrintable(QString::number(run.status) + ": " + run.err));
    const QStringList values = rowValues(run.out);
    QCOMPARE(values, QStringList(8, "1726,50,83"));
    QVERIFY2(run.ms < 10000, qPrintable(QString::number(run.ms)));
}

// The same with a single PID, the third request's answer twice, while the car takes 30 ms for an
// answer: the request after the one that takes the copy reaches the chip while it still answers,
// and the chip's "?" to the rest of it comes a few milliseconds after its STOPPED, as on a loaded
// machine. That request's value alone is blank, and said.
void tst_BleBounds::answerTwiceToOnePidCostsOneValueAtMost()
{
    QVERIFY(bluez({"--twice-after", "22", "--answer-delay", "30", "--question-delay", "5"}));
    TimeoutScale = 1.0;
    const CliRun run = runOverBle({"live", "010C", "--count", "12", "--csv", "-"});
    const QStringList values = rowValues(run.out);
    QCOMPARE(values.size(), 12);
    const qsizetype blank = values.count(QString());
    QVERIFY2(blank <= 1 && values.count("1726") == 12 - blank, qPrintable(run.out));
    QCOMPARE(run.err, blank ? "kelvaro-cli: 010C: the adapter said STOPPED; the value is left blank\n" : QString());
    QVERIFY2(run.ms < 10000, qPrintable(QString::number(run.ms)));
}

// Every prompt is notified twice, the copy 20 ms late, ahead of the next answer: the connect
// finds the car and its VIN, and every value is its own request's.
void tst_BleBounds::latePromptsEndNoRequest()
{
    QVERIFY(bluez({"--prompt-twice-after", "0", "--prompt-twice-ms", "20", "--answer-delay", "30"}));
    TimeoutScale = 1.0;
    const CliRun info = runOverBle({"info"});
    QVERIFY2(info.status == 0, qPrintable(QString::number(info.status) + ": " + info.err));
    QVERIFY2(info.out.contains("VIN: 1D4GP00R55B123456"), qPrintable(info.out));
    const CliRun run = runOverBle({"live", "010C", "010D", "0105", "--count", "6", "--csv", "-"});
    QVERIFY2(run.status == 0, qPrintable(QString::number(run.status) + ": " + run.err));
    const QStringList values = rowValues(run.out);
    QCOMPARE(values, QStringList(6, "1726,50,83"));
    QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
}

// A byte a second once the run has begun, at the program's own time-outs: the run ends at its
// time, and the close (the wait for the answer cut off, the reset, the disconnect) does not keep
// the program waiting. The connect and set-up on the stand-in take well under a second.
void tst_BleBounds::dripHoldsTheSecondsAndTheClose()
{
    QVERIFY(bluez({"--drip-after", "40"}));
    const CliRun run = runOverBle({"live", "010C", "--seconds", "5"});
    QVERIFY2(run.status == 0, qPrintable(QString::number(run.status) + ": " + run.err));
    QVERIFY2(lines(run.out).size() >= 2, qPrintable(run.out));
    QVERIFY2(run.ms < 5000 + 3000, qPrintable(QString::number(run.ms)));
    QVERIFY(!Link::instance().Comm1->isOpen());
}

QTEST_MAIN(tst_BleBounds)
#include "tst_blebounds.moc"
