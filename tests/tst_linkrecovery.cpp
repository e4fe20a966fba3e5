// Adapters and cars that behave as real ones do, end to end through the windows: slow searches,
// bus inits that fail once, picky speed switches, the other boot speed, slow units, bus errors
// during live data and Start All, and closes that stop what the chip still runs and end quickly.
#include "common/General.h"
#include "displays/LedReadout.h"
#include "frame/frmControl.h"
#include "frame/frmMDI.h"
#include "link/AnswerCheck.h"
#include "link/AnswerWait.h"
#include "link/Link.h"
#include "link/LinkState.h"
#include "link/NegativeAnswers.h"
#include "link/SendCommand.h"
#include "livedata/channels/Recording.h"
#include "livedata/frmRealtime.h"
#include "multiwindow/LiveWindows.h"
#include "multiwindow/frmRealtimeMin.h"
#include "obd/Connect.h"
#include "obd/PidCatalogue.h"
#include "platform/FileDialog.h"
#include "platform/frmInfo.h"
#include "platform/SerialLineEvents.h"
#include "platform/SerialPortControl.h"
#include "platform/Settings.h"
#include "sim/Presets.h"
#include "support/HintAnswers.h"
#include "support/LineOrder.h"
#include "support/MemoryTransport.h"
#include "support/SimulatedLink.h"
#include "tools/frmUtil.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>
#include <QtTest>
#include <functional>

using namespace sim;

namespace {

frmControl &panel() { return frmControl::instance(); }
frmRealtime &rt() { return frmRealtime::instance(); }

Fault times(Fault::Kind kind, int n)
{
    Fault f(kind);
    f.times = n;
    return f;
}

using Setup = std::function<void(Simulator &)>;

} // namespace

Q_DECLARE_METATYPE(Setup)

class tst_LinkRecovery : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void connects_data();
    void connects();
    void slowSearchAtRealTimeOuts();
    void protocolGivenByTheUser();
    void silentInterfaceIsToldInABox();
    void busErrorsDuringLiveData_data();
    void busErrorsDuringLiveData();
    void busErrorsDuringStartAll();
    void busErrorsInARow_data();
    void busErrorsInARow();
    void refusalsAreSaidOnceInEachRun();
    void timeOutAfterAPendingAnswerIsSaid_data();
    void timeOutAfterAPendingAnswerIsSaid();
    void unitTurningSlowGetsALongerWait_data();
    void unitTurningSlowGetsALongerWait();
    void repeatAfterAResetBetweenRequests();
    void searchBeyondItsLongestIsAnUnansweredOne();
    void searchBeyondItsLongestAtARaisedSpeed();
    void closeStopsASearchBeforeTheReset();
    void closeAfterALatePromptStopsNothing();
    void requestAfterAStoppedOneWaitsForNothing();
    void closeAfterALiveRunIsQuick();
    void strayLineBetweenLiveRequests();

private:
    void start(const ChipConfig &chip, const Car &car, double timeoutScale = 0.05);
    // Runs action once, from the event loop, when the program has sent n more lines.
    void afterLines(int n, std::function<void()> action);

    SimulatedLink link{SimulatedLink::Line::Memory};
    QMetaObject::Connection m_watch;
};

void tst_LinkRecovery::start(const ChipConfig &chip, const Car &car, double timeoutScale)
{
    QVERIFY2(link.start(chip, car, 1, timeoutScale), qPrintable(link.errorText()));
    frmUtil::instance().chkShowReply->setChecked(false);
}

void tst_LinkRecovery::cleanup()
{
    QObject::disconnect(m_watch);
    link.stop();
}

void tst_LinkRecovery::afterLines(int n, std::function<void()> action)
{
    QObject::disconnect(m_watch);
    const qsizetype target = link.simulator().receivedLines().size() + n;
    m_watch = QObject::connect(&link.simulator(), &Simulator::traffic, &link.simulator(),
                               [this, target, action](const QByteArray &, bool fromProgram, qint32) {
                                   if (!fromProgram || link.simulator().receivedLines().size() < target)
                                       return;
                                   QObject::disconnect(m_watch);
                                   QTimer::singleShot(0, action);
                               });
}

void tst_LinkRecovery::connects_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QString>("storedSpeed");
    QTest::addColumn<QStringList>("wireHas"); // in this order
    QTest::addColumn<QString>("speed");       // the port's speed at the end
    auto chip = [](std::function<void(ChipConfig &)> change) {
        return Setup([change](Simulator &s) { change(s.chip().config()); });
    };
    auto onRequest = [](const char *request, Fault fault) {
        return Setup([request, fault](Simulator &s) { s.chip().setFault(QString::fromLatin1(request), fault); });
    };
    Fault stoppedInit(Fault::Raw);
    stoppedInit.raw = "SEARCHING...\rBUS INIT: ...STOPPED\r\r>";
    stoppedInit.times = 1;

    // A search of 9 s at the real time-outs (the scale is 1/20).
    QTest::newRow("search of 9 s") << chip([](ChipConfig &c) { c.searchDelayMs = 450; }) << "38400"
                                   << QStringList{"0100", "ATDP"} << "500000";
    QTest::newRow("bus init fails once") << onRequest("0100", times(Fault::BusInitError, 1)) << "38400"
                                         << QStringList{"0100", "ATPC", "0100", "0902"} << "500000";
    QTest::newRow("bus init stopped once") << onRequest("0100", stoppedInit) << "38400"
                                           << QStringList{"0100", "ATPC", "0100", "0902"} << "500000";
    QTest::newRow("unable to connect once") << onRequest("0100", times(Fault::UnableToConnect, 1)) << "38400"
                                            << QStringList{"0100", "ATPC", "0100", "0902"} << "500000";
    QTest::newRow("speed kept on a lone CR only") << chip([](ChipConfig &c) { c.brdNeedsLoneCr = true; }) << "38400"
                                                  << QStringList{"AT BRD 47", "", "AT BRD 08", "", "ATH1"} << "500000";
    // The identification came at the new speed and the lone CR went, but no "OK" followed.
    QTest::newRow("new speed not confirmed") << chip([](ChipConfig &c) { c.brdUnconfirmed = QStringLiteral("?"); })
                                             << "38400" << QStringList{"AT BRD 47", "", "ATH1", "0100"} << "38400";
    const Setup bootsAt9600 = [](Simulator &s) {
        s.chip().config().bootBaud = 9600;
        s.chip().setPowered(false);
        s.chip().setPowered(true); // its announcement is dropped as the port opens
    };
    QTest::newRow("chip at 9600, 38400 stored") << bootsAt9600 << "38400"
                                                << QStringList{"ATWS", "ATWS", "STI", "0902"} << "9600";
    QTest::newRow("chip at 38400, 9600 stored") << Setup([](Simulator &) {}) << "9600"
                                                << QStringList{"ATWS", "ATWS", "STI", "AT BRD 47"} << "500000";
    QTest::newRow("unit answering after 300 ms") << Setup([](Simulator &s) { s.car().unitLatencyMs = 300; }) << "38400"
                                                 << QStringList{"0100", "ATSTFF", "0100", "0902"} << "500000";
}

void tst_LinkRecovery::connects()
{
    QFETCH(Setup, setup);
    QFETCH(QString, storedSpeed);
    QFETCH(QStringList, wireHas);
    QFETCH(QString, speed);
    start(presets::elm327v21(), presets::can11());
    setup(link.simulator());
    frmUtil::instance().OptionBaud[storedSpeed == QLatin1String("9600") ? 3 : 4]->setChecked(true);
    panel().cmdConnect_Click();

    QCOMPARE(panel().cmdConnect->text(), Lang[10]);
    QVERIFY(link.env().messages.isEmpty());
    const QStringList wire = link.simulator().receivedLines();
    QVERIFY2(inOrder(wire, wireHas), qPrintable(wire.join(QLatin1Char(' '))));
    QCOMPARE(speedOf(Link::instance().Comm1->settings()), speed);
    QCOMPARE(speedOf(SerialSettings), speed);
    QCOMPARE(wire.count(QStringLiteral("AT BRD 08")), speed == QLatin1String("500000") ? 1 : 0);
    QVERIFY(hasTraffic(QStringLiteral("Found: &H7E8-ECM")));
}

void tst_LinkRecovery::slowSearchAtRealTimeOuts()
{
    ChipConfig chip = presets::elm327v21();
    chip.searchDelayMs = 9000;
    start(chip, presets::can11(), 1.0);
    QElapsedTimer clock;
    clock.start();
    panel().cmdConnect_Click();
    QCOMPARE(panel().cmdConnect->text(), Lang[10]);
    QVERIFY(link.env().messages.isEmpty());
    QVERIFY(!hasTraffic(QStringLiteral("Connection Timeout !")));
    QVERIFY2(clock.elapsed() < 30000, qPrintable(QString::number(clock.elapsed())));
}

void tst_LinkRecovery::protocolGivenByTheUser()
{
    start(presets::elm327v21(), presets::can11());
    ConnectOptions options;
    options.protocol = Can11_500;
    Connect(options);
    QCOMPARE(panel().cmdConnect->text(), Lang[10]);
    const QStringList wire = link.simulator().receivedLines();
    QVERIFY2(inOrder(wire, {"ATH1", "ATSP6", "0100", "0902"}), qPrintable(wire.join(QLatin1Char(' '))));
    QVERIFY(!wire.contains(QStringLiteral("ATSP0")));
    QCOMPARE(link.simulator().chip().protocol(), int(Can11_500));
    QVERIFY(!link.simulator().chip().automatic());
}

void tst_LinkRecovery::silentInterfaceIsToldInABox()
{
    start(presets::elm327v21(), presets::can11(), 0.2);
    link.simulator().chip().setPowered(false);
    QElapsedTimer clock;
    clock.start();
    panel().cmdConnect_Click();
    const qint64 ms = clock.elapsed();
    // The stored boot speed, the other one, then the raised speeds: a short probe each.
    QStringList speeds;
    for (const Simulator::Line &line : link.simulator().lines())
        if (line.text == QLatin1String("ATWS"))
            speeds << QString::number(line.baud);
    QCOMPARE(speeds, (QStringList{"38400", "9600", "56000", "57600", "115200", "128000", "230400", "256000", "500000"}));
    QVERIFY2(ms < 9 * scaledTimeout(kSpeedProbeMs) + 3000, qPrintable(QString::number(ms)));
    QCOMPARE(link.env().messages.size(), 1);
    QCOMPARE(link.env().messages[0].text, Lang[885] + QStringLiteral("1\n") + Lang[886]);
    QVERIFY(!Link::instance().Comm1->isOpen());
    QCOMPARE(panel().cmdConnect->text(), Lang[1]);
    QCOMPARE(ELM327Baud, QStringLiteral("38400")); // the choice stays as it was
}

void tst_LinkRecovery::busErrorsDuringLiveData_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("named"); // in the box; empty: the run goes on
    QTest::addColumn<QByteArray>("word"); // as the chip sends it
    QTest::newRow("BUS BUSY once") << int(Fault::BusBusy) << 1 << QString() << QByteArray("BUS BUSY");
    QTest::newRow("FB ERROR once") << int(Fault::FbError) << 1 << QString() << QByteArray("FB ERROR");
    QTest::newRow("BUS ERROR four times") << int(Fault::BusError) << 4 << QString() << QByteArray("BUS ERROR");
    QTest::newRow("DATA ERROR once") << int(Fault::DataError) << 1 << QString() << QByteArray("DATA ERROR");
    QTest::newRow("BUS BUSY five times") << int(Fault::BusBusy) << 5 << Lang[221] << QByteArray("BUS BUSY");
    QTest::newRow("FB ERROR five times") << int(Fault::FbError) << 5 << QStringLiteral("FB ERROR") << QByteArray("FB ERROR");
}

void tst_LinkRecovery::busErrorsDuringLiveData()
{
    QFETCH(int, kind);
    QFETCH(int, count);
    QFETCH(QString, named);
    QFETCH(QByteArray, word);
    start(presets::elm327v21(), presets::liveCan11());
    panel().cmdConnect_Click();
    QCOMPARE(panel().cmdConnect->text(), Lang[10]);
    pickChannel(1, QStringLiteral("0D"));
    pickChannel(2, QStringLiteral("0C"));
    pickChannel(3, QStringLiteral("05"));
    pickChannel(4, QStringLiteral("10"));
    rt().Check1->setChecked(true); // recording
    rt().HScroll6->setValue(100);
    // Each request of the second cycle on meets the error, count of them in a row.
    afterLines(4, [this, kind, count] { link.simulator().chip().setServiceFault(times(Fault::Kind(kind), count)); });
    QTimer stop;
    QObject::connect(&stop, &QTimer::timeout, this, [&] {
        if (link.simulator().receivedLines().count(QStringLiteral("0110")) >= 4)
            rt().cmdStop->click();
    });
    stop.start(5);
    FileDialog::setInterceptor([](const FileDialog::Request &) { return FileDialog::Result{}; });
    // The close that ends the run, timed at the real waits from the last error word on.
    if (!named.isEmpty())
        TimeoutScale = 1.0;
    QElapsedTimer sinceLastWord;
    QObject::connect(&link.simulator(), &Simulator::traffic, this, [&](const QByteArray &, bool fromProgram, qint32) {
        if (!fromProgram && link.simulator().transmitted().count(word) == count && !sinceLastWord.isValid())
            sinceLastWord.start();
    });
    rt().cmdStart_Click();
    QCOMPARE(link.simulator().transmitted().count(word), count);

    if (named.isEmpty()) {
        // The values that met the error are blank, the run and the link go on; only the offer to
        // save the recording.
        QVERIFY(Link::instance().Comm1->isOpen());
        QVERIFY(Rec.sampleCount >= 3);
        for (int channel = 1; channel <= 4; ++channel) {
            QVERIFY(Rec.channel(channel).value[1]);
            QCOMPARE(bool(Rec.channel(channel).value[2]), channel > count);
            QVERIFY(Rec.channel(channel).value[3]);
        }
        for (const MessageBox::Request &m : link.env().messages)
            QVERIFY2(m.title != Lang[254], qPrintable(m.text));
        QVERIFY(link.simulator().receivedLines().count(QStringLiteral("0110")) >= 4);
        QCOMPARE(panel().cmdConnect->text(), Lang[10]);
        return;
    }
    // The error word was the chip's last answer: the reset goes without stopping anything first,
    // and the close takes its bar's pause of at most a second alone.
    QVERIFY2(sinceLastWord.elapsed() < kClosePauseLimitMs + 500, qPrintable(QString::number(sinceLastWord.elapsed())));
    QTRY_COMPARE(link.simulator().receivedLines().value(link.simulator().receivedLines().size() - 1), QStringLiteral("ATZ"));
    // Why the run ended comes first.
    QVERIFY(!Link::instance().Comm1->isOpen());
    QVERIFY(!link.env().messages.isEmpty());
    QCOMPARE(link.env().messages[0].text, Lang[889] + QStringLiteral(" ") + named);
    QCOMPARE(link.env().messages[0].title, Lang[254]);
    QVERIFY(Rec.sampleCount >= 1); // the samples before the errors are kept
    QVERIFY(Rec.channel(1).value[1]);
    QTRY_COMPARE(panel().cmdConnect->text(), Lang[1]);
}

void tst_LinkRecovery::busErrorsDuringStartAll()
{
    start(presets::elm327v21(), presets::liveCan11());
    panel().cmdConnect_Click();
    QCOMPARE(panel().cmdConnect->text(), Lang[10]);
    HintAnswers hints;
    for (quint8 pid : {0x0C, 0x0D}) {
        const PidCatalogue::GridCell cell = *PidCatalogue::cellOf(pid);
        rt().fgdSupPID_Click(cell.grid, cell.row);
    }
    QCOMPARE(LiveWinOpenCount, 2);
    frmRealtimeMin &master = frmRealtimeMin::instance();
    // One error, answers, then five in a row.
    link.simulator().chip().setServiceFault(times(Fault::BusError, 1));
    afterLines(6, [this] { link.simulator().chip().setServiceFault(times(Fault::BusError, 5)); });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, this, [&master] { master.Command6_Click(); });
    watchdog.start(20000);
    master.Command5->click();
    QVERIFY(watchdog.isActive());
    QVERIFY(!Link::instance().Comm1->isOpen());
    QCOMPARE(link.env().messages.size(), 1);
    QCOMPARE(link.env().messages[0].text, Lang[889] + QStringLiteral(" ") + Lang[223]);
}

void tst_LinkRecovery::busErrorsInARow_data()
{
    // The answers to the requests of each run, one after the other.
    QTest::addColumn<QList<QList<int>>>("runs");
    QTest::addColumn<bool>("ended");
    const int error = Fault::BusError, data = Fault::None, noData = Fault::NoData;
    QTest::newRow("five in a row") << QList<QList<int>>{{error, error, error, error, error}} << true;
    QTest::newRow("a data line between") << QList<QList<int>>{{error, error, error, error, data, error, error, error, error}}
                                         << false;
    QTest::newRow("NO DATA between") << QList<QList<int>>{{error, error, error, error, noData, error, error, error, error}}
                                     << false;
    QTest::newRow("four at the end of an earlier run")
        << QList<QList<int>>{{data, error, error, error, error}, {error, data}} << false;
}

// Only bus errors with no answer from the bus between them, in one run, end it.
void tst_LinkRecovery::busErrorsInARow()
{
    QFETCH(QList<QList<int>>, runs);
    QFETCH(bool, ended);
    start(presets::elm327v21(), presets::liveCan11());
    panel().cmdConnect_Click();
    QCOMPARE(panel().cmdConnect->text(), Lang[10]);
    for (const QList<int> &answers : runs) {
        const LiveRunScope run;
        for (int answer : answers) {
            link.simulator().chip().setFault(QStringLiteral("010D"), times(Fault::Kind(answer), 1));
            SendCommand(true, QStringLiteral("010D"));
        }
    }
    QCOMPARE(!Link::instance().Comm1->isOpen(), ended);
}

// A refusal that comes every cycle is said once in a run, and once again in the next run.
void tst_LinkRecovery::refusalsAreSaidOnceInEachRun()
{
    Car car = presets::liveCan11();
    car.ecus[0].answers[QStringLiteral("010D")] = {hex("7F 01 12")};
    start(presets::elm327v21(), car);
    panel().cmdConnect_Click();
    QCOMPARE(panel().cmdConnect->text(), Lang[10]);
    const QString said = QStringLiteral("010D - ") + NegativeAnswers::refusalText(QStringLiteral("010D"), 0x12);
    for (int run = 1; run <= 2; ++run) {
        const LiveRunScope live;
        for (int cycle = 0; cycle < 3; ++cycle)
            SendCommand(true, QStringLiteral("010D"));
        QCOMPARE(traffic().count(said), run);
    }
}

void tst_LinkRecovery::timeOutAfterAPendingAnswerIsSaid_data()
{
    QTest::addColumn<QByteArray>("raw"); // the chip's lines, without its prompt
    QTest::addColumn<bool>("said");
    // "Response pending" is the unit's last word: its refusal is said, no time-out.
    QTest::newRow("pending alone") << QByteArray("7E8 03 7F 01 78\r") << false;
    QTest::newRow("the answer after it") << QByteArray("7E8 03 7F 01 78\r7E8 03 41 0D 32\r") << true;
}

// A unit that said "response pending" and then answered has had its word: no prompt after that is
// a time-out as any other, said as the prompt that did not come after the answer.
void tst_LinkRecovery::timeOutAfterAPendingAnswerIsSaid()
{
    QFETCH(QByteArray, raw);
    QFETCH(bool, said);
    start(presets::elm327v21(), presets::liveCan11());
    panel().cmdConnect_Click();
    QCOMPARE(panel().cmdConnect->text(), Lang[10]);
    Fault fault(Fault::Raw);
    fault.raw = raw;
    fault.times = 1;
    link.simulator().chip().setFault(QStringLiteral("010D"), fault);
    const qsizetype before = traffic().size();
    SendCommand(true, QStringLiteral("010D"));
    QCOMPARE(traffic().mid(before).contains(kPromptMissingNotice), said);
    QVERIFY(!traffic().mid(before).contains(QStringLiteral("Connection Timeout !")));
}

void tst_LinkRecovery::unitTurningSlowGetsALongerWait_data()
{
    QTest::addColumn<bool>("fast");    // fast mode: the request repeated by a lone carriage return
    QTest::addColumn<bool>("resets");  // the chip resets itself once the wait is longer
    QTest::addColumn<bool>("besideAnother"); // a gearbox answers at once, before the chip's wait ends
    QTest::newRow("every request in full") << false << false << false;
    QTest::newRow("fast mode") << true << false << false;
    QTest::newRow("chip resetting itself") << false << true << false;
    QTest::newRow("fast mode, chip resetting itself") << true << true << false;
    // The chip says no NO DATA: the gearbox answered, the chosen engine did not.
    QTest::newRow("beside a quicker unit") << false << false << true;
    QTest::newRow("fast mode, beside a quicker unit") << true << false << true;
}

void tst_LinkRecovery::unitTurningSlowGetsALongerWait()
{
    QFETCH(bool, fast);
    QFETCH(bool, resets);
    QFETCH(bool, besideAnother);
    // A chip that keeps its speed: a reset brings back its default wait, not another speed.
    start(presets::elm327Clone(), besideAnother ? presets::severalUnits(Can11_500) : presets::liveCan11());
    panel().cmdConnect_Click();
    QCOMPARE(panel().cmdConnect->text(), Lang[10]);
    QCOMPARE(AnswerWait::steps(), AnswerWait::kDefaultSteps);
    pickChannel(1, QStringLiteral("0D"));
    rt().chkFastMode->setChecked(fast);
    // The unit answers, then takes 300 ms: the wait doubles to 400 ms and its values come again,
    // after a reset too (the chip gets the longer wait again).
    afterLines(3, [this] { link.simulator().car().ecus[0].latencyMs = 300; });
    if (resets)
        whenSent(link.simulator(), QStringLiteral("ATST64"),
                 [this] { link.simulator().chip().setServiceFault(times(Fault::SelfReset, 1)); });
    const qsizetype raises = resets ? 2 : 1;
    int valuesAfterRaise = 0;
    QString shown; // the value before the last one
    QObject::connect(&link.simulator(), &Simulator::traffic, this, [&](const QByteArray &bytes, bool fromProgram, qint32) {
        if (!fromProgram && bytes.contains("7E8")
            && link.simulator().receivedLines().count(QStringLiteral("ATST64")) == raises && ++valuesAfterRaise == 3) {
            shown = rt().display(1)->shown();
            QTimer::singleShot(0, [] { rt().cmdStop->click(); });
        }
    });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, this, [] { rt().cmdStop->click(); });
    watchdog.start(20000);
    rt().cmdStart_Click();
    QVERIFY(watchdog.isActive());
    const QStringList wire = link.simulator().receivedLines();
    QCOMPARE(wire.count(QStringLiteral("ATST64")), raises);
    QVERIFY(!wire.contains(QStringLiteral("ATSTFF")) && !wire.contains(QStringLiteral("ATSTC8")));
    // What follows the longer wait is the request in full: a lone CR would repeat the "AT ST".
    for (qsizetype at = wire.indexOf(QStringLiteral("ATST64")); at >= 0; at = wire.indexOf(QStringLiteral("ATST64"), at + 1))
        QCOMPARE(wire.value(at + 1), QStringLiteral("010D"));
    QCOMPARE(wire.contains(QString()), fast);
    QCOMPARE(AnswerWait::steps(), 0x64);
    QVERIFY(Link::instance().Comm1->isOpen());
    if (besideAnother) // the engine's 50 km/h, not the gearbox's 51
        QCOMPARE(shown, QStringLiteral("XXXX50"));
}

// Fast mode's lone carriage return after a chip that reset itself between two requests: the chip's
// last command is one of its set-up now, so the request goes in full.
void tst_LinkRecovery::repeatAfterAResetBetweenRequests()
{
    start(presets::elm327Clone(), presets::liveCan11());
    panel().cmdConnect_Click();
    QCOMPARE(panel().cmdConnect->text(), Lang[10]);
    const LiveRunScope run;
    SendCommand(true, QStringLiteral("010D"));
    QVERIFY(!AnswerData.isEmpty());
    link.simulator().chip().setPowered(false);
    link.simulator().chip().setPowered(true); // announces itself
    QTRY_VERIFY(ChipResetSeen);
    link.simulator().clearRecord();
    SendCommand(true, QString());
    const QStringList wire = link.simulator().receivedLines();
    QVERIFY2(inOrder(wire, {"ATE0", "ATH1", "010D"}) && !wire.contains(QString()), qPrintable(wire.join(QLatin1Char(' '))));
    QVERIFY(!AnswerData.isEmpty());
}

// A search that runs beyond the chip's longest is stopped, and then ends as a car's bus that does
// not answer: the box says what to check, hint 14 and the protocol dialog follow.
void tst_LinkRecovery::searchBeyondItsLongestIsAnUnansweredOne()
{
    ChipConfig chip = presets::elm327v21();
    chip.searchDelayMs = scaledTimeout(kSearchingTimeoutMs) + 2000;
    start(chip, presets::can11());
    HintAnswers hints;
    QElapsedTimer clock;
    clock.start();
    panel().cmdConnect_Click();
    QVERIFY2(clock.elapsed() < scaledTimeout(kSearchingTimeoutMs) + 3000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(link.env().messages.size(), 1);
    QCOMPARE(link.env().messages[0].text, Lang[887] + QStringLiteral("\n") + Lang[888]);
    QCOMPARE(hints.hints, QList<int>{14});
    QVERIFY(hasTraffic(QStringLiteral(">>> User canceld ! <<<"))); // the protocol dialog, closed
    QVERIFY(link.simulator().transmitted().contains("STOPPED"));    // the search, before the dialog
    QVERIFY(!Link::instance().Comm1->isOpen());
    QCOMPARE(panel().cmdConnect->text(), Lang[1]);
}

// At a raised speed the search's time-out, a second silence in a row, first looks for a chip that
// reset itself back to its boot speed: that probe finds none, and the search's outcome stands.
void tst_LinkRecovery::searchBeyondItsLongestAtARaisedSpeed()
{
    start(presets::elm327v21(), presets::can11());
    panel().cmdConnect_Click();
    QCOMPARE(panel().cmdConnect->text(), Lang[10]);
    QCOMPARE(link.simulator().chip().baud(), 500000);
    SendCommand(true, QStringLiteral("ATSP0")); // the next request searches again
    link.simulator().chip().setFault(QStringLiteral("ATRV"), times(Fault::Silence, 1));
    SendCommand(true, QStringLiteral("ATRV"));
    QVERIFY(TimeoutFlag);
    link.simulator().chip().config().searchDelayMs = scaledTimeout(kSearchingTimeoutMs) + 2000;
    link.simulator().clearRecord();
    HintAnswers hints;
    panel().cmdConnect_Click(); // the refresh
    QVERIFY(inOrder(link.simulator().receivedLines(), {"0100", "ATE0"})); // the probe at the boot speed
    QCOMPARE(link.env().messages.size(), 1);
    QCOMPARE(link.env().messages[0].text, Lang[887] + QStringLiteral("\n") + Lang[888]);
    QCOMPARE(hints.hints, QList<int>{14});
    QVERIFY(hasTraffic(QStringLiteral(">>> User canceld ! <<<")));
}

void tst_LinkRecovery::closeStopsASearchBeforeTheReset()
{
    // The chip climbed to 500000; a search still running when the request gives up must be
    // stopped, or the reset only stops it and the chip keeps the raised speed.
    start(presets::elm327v21(), presets::can11());
    panel().cmdConnect_Click();
    QCOMPARE(panel().cmdConnect->text(), Lang[10]);
    QCOMPARE(link.simulator().chip().baud(), 500000);
    link.simulator().chip().config().searchDelayMs = 5000; // beyond the scaled 1.5 s
    SendCommand(true, QStringLiteral("ATSP0")); // the next request searches again
    link.simulator().clearRecord();
    SendCommand(true, QStringLiteral("0100"));
    QVERIFY(TimeoutFlag);
    QElapsedTimer clock;
    clock.start();
    panel().cmdClosePort->click();
    QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
    QTRY_COMPARE(link.simulator().chip().baud(), 38400);
    const QStringList wire = link.simulator().receivedLines();
    QCOMPARE(wire.last(), QStringLiteral(" ATZ"));

    // So the next connect finds the chip at once.
    link.simulator().chip().config().searchDelayMs = 0;
    link.simulator().clearRecord();
    panel().cmdConnect_Click();
    QCOMPARE(link.simulator().lines().value(0).text, QStringLiteral("ATWS"));
    QCOMPARE(link.simulator().lines().value(1).text, QStringLiteral("STI"));
    QCOMPARE(panel().cmdConnect->text(), Lang[10]);
}

// The late prompt of a request that timed out ends what the chip ran: a close right after it has
// nothing to stop and sends its reset alone.
void tst_LinkRecovery::closeAfterALatePromptStopsNothing()
{
    start(presets::elm327v21(), presets::can11(), 0.2);
    panel().cmdConnect_Click();
    QCOMPARE(panel().cmdConnect->text(), Lang[10]);
    Fault late(Fault::Raw);
    late.raw = ">";
    late.delayMs = scaledTimeout(kRequestTimeoutMs) + 100;
    late.times = 1;
    link.simulator().chip().setFault(QStringLiteral("0100"), late);
    SendCommand(true, QStringLiteral("0100"));
    QVERIFY(TimeoutFlag);
    // The close comes while the next request drops what is late, as soon as the prompt is in.
    bool promptSent = false;
    QObject::connect(&link.simulator(), &Simulator::traffic, this, [&](const QByteArray &bytes, bool fromProgram, qint32) {
        promptSent = promptSent || (!fromProgram && bytes.contains('>'));
    });
    qint64 closeMs = -1;
    const QMetaObject::Connection watch =
        QObject::connect(Link::instance().Comm1, &SerialPortControl::onComm, this, [&](int event) {
            if (event != SerialLine::Receive || !promptSent || closeMs >= 0)
                return;
            link.simulator().clearRecord();
            QElapsedTimer clock;
            clock.start();
            Link::instance().ClosePort();
            closeMs = clock.elapsed();
        });
    SendCommand(true, QStringLiteral("ATRV"));
    QObject::disconnect(watch);
    QVERIFY(closeMs >= 0);
    QVERIFY2(closeMs < scaledTimeout(kInterruptWaitMs), qPrintable(QString::number(closeMs)));
    QTRY_COMPARE(link.simulator().receivedLines(), QStringList{QStringLiteral("ATZ")});
}

// The unit search stops a search beyond its longest and takes its prompt: the request after it
// (the protocol the user then picks) has no late answer to wait for.
void tst_LinkRecovery::requestAfterAStoppedOneWaitsForNothing()
{
    start(presets::elm327v21(), presets::can11(), 0.2);
    panel().cmdConnect_Click();
    QCOMPARE(panel().cmdConnect->text(), Lang[10]);
    Fault slow;
    slow.delayMs = scaledTimeout(kRequestTimeoutMs) + 2000;
    slow.times = 1;
    link.simulator().chip().setFault(QStringLiteral("0100"), slow);
    SendCommand(true, QStringLiteral("0100"));
    QVERIFY(TimeoutFlag);
    Link::instance().interruptRunningRequest();
    QVERIFY(link.simulator().transmitted().endsWith("STOPPED\r\r>"));
    TimeoutScale = 1.0; // a wait for a late prompt would take its whole second
    QElapsedTimer clock;
    clock.start();
    SendCommand(true, QStringLiteral("ATSP6"));
    QVERIFY(!TimeoutFlag);
    QVERIFY2(clock.elapsed() < scaledTimeout(kInterruptWaitMs) / 2, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(link.simulator().chip().protocol(), int(Can11_500));
}

void tst_LinkRecovery::closeAfterALiveRunIsQuick()
{
    // At 9600 the live requests go out faster than the set speed could carry them: a close that
    // counted their time on the line would wait for all of it.
    ChipConfig chip = presets::elm327v21();
    chip.bootBaud = 9600;
    start(chip, presets::liveCan11());
    frmUtil::instance().OptionBaud[3]->setChecked(true);
    panel().cmdConnect_Click();
    QCOMPARE(panel().cmdConnect->text(), Lang[10]);
    QCOMPARE(Link::instance().Comm1->baudRate(), 9600);
    pickChannel(1, QStringLiteral("0C"));
    rt().chkFastMode->setChecked(false);
    QTimer::singleShot(3000, [] { rt().cmdStop->click(); });
    rt().cmdStart_Click();
    const qsizetype requests = link.simulator().receivedLines().count(QStringLiteral("010C"));
    QVERIFY2(requests > 50, qPrintable(QString::number(requests)));
    QElapsedTimer clock;
    clock.start();
    panel().cmdClosePort->click();
    QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(!Link::instance().Comm1->isOpen());
}

QTEST_MAIN(tst_LinkRecovery)
#include "tst_linkrecovery.moc"

// A live request that follows its answer at once goes out without clearing the line, as a live
// run's requests do; one after a pause drops what came meanwhile, so that a stray line, even one
// that reads as a unit's answer, is no part of its answer.
void tst_LinkRecovery::strayLineBetweenLiveRequests()
{
    start(presets::elm327v21(), presets::can11());
    panel().cmdConnect_Click();
    QCOMPARE(panel().cmdConnect->text(), Lang[10]);
    const LiveRunScope live;
    SendLiveRequest(QStringLiteral("010C"));
    const qint64 clearsBefore = MemoryTransport::inputClears();
    constexpr int kRequests = 50;
    for (int i = 0; i < kRequests; ++i)
        QVERIFY(!SendLiveRequest(QStringLiteral("010C")).timedOut);
    // A request now and then may find its answer's end a while ago on a busy machine.
    QVERIFY2(MemoryTransport::inputClears() - clearsBefore < kRequests / 5,
             qPrintable(QString::number(MemoryTransport::inputClears() - clearsBefore)));

    link.simulator().inject("7E8 03 41 0D 99\r");
    QTest::qSleep(20); // no event runs: the line waits unread
    const Answer answer = SendLiveRequest(QStringLiteral("010C"));
    QVERIFY(!answer.timedOut);
    QCOMPARE(answer.dataLines, 1);
    QCOMPARE(answer.unitLines, (QList<Answer::UnitLine>{{QStringLiteral("7E8"), QStringLiteral("410C1AF8")}}));
}
