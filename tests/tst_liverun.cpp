// The live-data run through the real window against the simulated car: what goes on the wire in
// each mode, what the displays and the recording hold, and how a run ends, by Stop, by the record
// length or by a pulled adapter; with the switches that shape a run, the window's reset and the
// calculator that a start closes.
#include "common/General.h"
#include "displays/LedReadout.h"
#include "displays/StripGraph.h"
#include "frame/frmControl.h"
#include "frame/frmMDI.h"
#include "link/Link.h"
#include "link/LinkState.h"
#include "livedata/channels/LiveChannel.h"
#include "livedata/channels/Recording.h"
#include "livedata/frmRealtime.h"
#include "livedata/statistics/PIDMinMax.h"
#include "platform/FileDialog.h"
#include "platform/SerialPortControl.h"
#include "platform/Settings.h"
#include "sim/Presets.h"
#include "support/SimulatedLink.h"
#include "tools/calculator/frmCalculator.h"
#include "tools/frmUtil.h"
#include "tools/simulation/frmDemo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

using namespace sim;

namespace {

frmRealtime &rt() { return frmRealtime::instance(); }
frmControl &panel() { return frmControl::instance(); }

constexpr auto &pick = pickChannel;

void pickFour()
{
    pick(1, QStringLiteral("0D"));
    pick(2, QStringLiteral("0C"));
    pick(3, QStringLiteral("05"));
    pick(4, QStringLiteral("10"));
}

} // namespace

class tst_LiveRun : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();

    void fourChannelsInTurnUntilStop();
    void stopOnASilentRequestEndsWithIt();
    void fastModeRepeatsWithTheBareReturn();
    void fastModeOnAMobyDicSendsTheFullRequest();
    void interfaceVoltage();
    void noDataAndTimeOutGiveNoValue_data();
    void noDataAndTimeOutGiveNoValue();
    void busyUnitAskedAgainAndAStrayRefusalSaid();
    void refusedChannelSaysWhyOverItsDisplay();
    void recordLengthEndsALoggingRun();
    void lostAdapterEndsTheRunAndKeepsTheSamples_data();
    void lostAdapterEndsTheRunAndKeepsTheSamples();
    void adapterSilentFromTheStartOffersNothingToSave();
    void refusedStarts();
    void simulationShowsTheToolsInputs();
    void simulationToolClosesOnlyAfterStop();
    void simulationEndedUnderARunEndsIt();
    void gaugeModeLocksTheChannels();
    void switchesKeepFastModeAndLoggingApart();
    void recordLengthCaption();
    void unitChangeResetsTheWindow();
    void startClosesTheCalculatorKeepingItsPlace();

private:
    void start(const ChipConfig &chip = presets::elm327v21(), const Car &car = presets::liveCan11());
    void startMoby();
    // Runs action once the program has sent n more lines, after the line's handling.
    void afterLines(int n, std::function<void()> action);
    // A run from Start to its end; how often it offered to save what it recorded (each declined).
    static int runCountingSaveOffers();
    QStringList sentSinceStart() const;

    SimulatedLink link;
    QMetaObject::Connection m_watch;
    qsizetype m_mark = 0;
};

void tst_LiveRun::start(const ChipConfig &chip, const Car &car)
{
    QVERIFY2(link.start(chip, car, 1, 0.05), qPrintable(link.errorText()));
    frmUtil::instance().chkShowReply->setChecked(false);
    panel().cmdConnect_Click();
    QCOMPARE(panel().cmdConnect->text(), Lang[10]);
    link.env().messages.clear();
    m_mark = link.simulator().receivedLines().size();
}

void tst_LiveRun::startMoby()
{
    QVERIFY2(link.start(presets::moby2800(), presets::liveCan11()), qPrintable(link.errorText()));
    frmUtil::instance().chkShowReply->setChecked(false);
    panel().cmdConnect_Click();
    QCOMPARE(panel().cmdConnect->text(), Lang[10]);
    link.env().messages.clear();
}

void tst_LiveRun::cleanup()
{
    QObject::disconnect(m_watch);
    link.stop();
    SimulationMode = false;
}

void tst_LiveRun::afterLines(int n, std::function<void()> action)
{
    QObject::disconnect(m_watch);
    const qsizetype target = m_mark + n;
    m_watch = QObject::connect(&link.simulator(), &Simulator::traffic, &link.simulator(),
                               [this, target, action](const QByteArray &, bool fromProgram, qint32) {
                                   if (!fromProgram || link.simulator().receivedLines().size() < target)
                                       return;
                                   QObject::disconnect(m_watch);
                                   QTimer::singleShot(0, action);
                               });
}

int tst_LiveRun::runCountingSaveOffers()
{
    int offers = 0;
    FileDialog::setInterceptor([&](const FileDialog::Request &) {
        ++offers;
        return FileDialog::Result{};
    });
    rt().cmdStart_Click();
    FileDialog::setInterceptor([](const FileDialog::Request &) { return FileDialog::Result{}; });
    return offers;
}

QStringList tst_LiveRun::sentSinceStart() const
{
    return link.simulator().receivedLines().mid(m_mark);
}

void tst_LiveRun::fourChannelsInTurnUntilStop()
{
    start();
    pickFour();
    QStringList during;
    bool hintShown = true;
    // Stop while channel 2 of the second cycle waits: its answer is the run's last.
    afterLines(6, [&] {
        for (int n = 1; n <= 4; ++n)
            during << rt().display(n)->shown();
        rt().tabRealTime->setCurrentIndex(4);
        hintShown = !rt().Label26->isHidden();
        QVERIFY(!panel().cmdConnect->isEnabled() && !rt().cmdStart->isEnabled() && !rt().cboGen1->isEnabled());
        rt().cmdStop->click();
    });
    rt().cmdStart_Click();
    QCOMPARE(sentSinceStart(), (QStringList{"010D", "010C", "0105", "0110", "010D", "010C"}));
    QCOMPARE(rt().lblCount->text(), QStringLiteral("2"));
    QVERIFY(hasTraffic(Lang[472]));
    for (const QString &shown : during) // each channel shows a value of its own
        QVERIFY2(shown != QStringLiteral("XXXXXX") && shown != QStringLiteral("XXXXX0"), qPrintable(shown));
    QVERIFY(!hintShown);
    // Idle again: the displays at "0", the controls back.
    for (int n = 1; n <= 4; ++n)
        QCOMPARE(rt().display(n)->shown(), QStringLiteral("XXXXX0"));
    QVERIFY(rt().cmdStart->isEnabled() && !rt().cmdStop->isEnabled());
    QVERIFY(rt().cboGen4->isEnabled() && panel().cmdConnect->isEnabled() && panel().cmdDTC->isEnabled());
    QVERIFY(rt().tabRealTime->isTabEnabled(0) && rt().tabRealTime->isTabEnabled(5));
    rt().tabRealTime->setCurrentIndex(3);
    rt().tabRealTime->setCurrentIndex(4);
    QVERIFY(!rt().Label26->isHidden());
}

// Stop falls on a request the car leaves unanswered: the run ends with that request's time-out
// and asks nothing more; the cycle's sample keeps what came before the click.
void tst_LiveRun::stopOnASilentRequestEndsWithIt()
{
    start();
    pickFour();
    link.simulator().chip().setFault(QStringLiteral("0105"), Fault(Fault::Silence));
    rt().Check1->setChecked(true);
    afterLines(3, [] { rt().cmdStop->click(); });
    const int offers = runCountingSaveOffers();
    QCOMPARE(sentSinceStart(), (QStringList{"010D", "010C", "0105"}));
    QVERIFY(hasTraffic(QStringLiteral("Connection Timeout !"))); // the request under way was waited out
    QCOMPARE(Rec.sampleCount, 1);
    QVERIFY(Rec.channel(1).value[1] && Rec.channel(2).value[1]);
    QVERIFY(!Rec.channel(3).value[1] && !Rec.channel(4).value[1]);
    QCOMPARE(offers, 1);
    QVERIFY(rt().cmdStart->isEnabled() && !rt().cmdStop->isEnabled());
    QVERIFY(Link::instance().Comm1->isOpen());
}

void tst_LiveRun::fastModeRepeatsWithTheBareReturn()
{
    start();
    pick(1, QStringLiteral("0C"));
    rt().optGraphic->setChecked(true); // the graphic view, in fast mode
    QVERIFY(rt().chkFastMode->isChecked());
    bool chartRunning = false;
    afterLines(3, [&] {
        chartRunning = rt().SuperGraph1->autoMove();
        rt().cmdStop_Click();
    });
    rt().cmdStart_Click();
    QCOMPARE(sentSinceStart(), (QStringList{"010C", "", ""}));
    QVERIFY(rt().Label20->text().startsWith(Lang[555] + QStringLiteral(" : ")));
    QVERIFY(chartRunning);
    QVERIFY(!rt().SuperGraph1->autoMove());
}

void tst_LiveRun::fastModeOnAMobyDicSendsTheFullRequest()
{
    startMoby();
    pick(1, QStringLiteral("0C"));
    rt().chkFastMode->setChecked(true);
    const qsizetype before = link.simulator().moby()->requests().size();
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (link.simulator().moby()->requests().size() >= before + 3)
            rt().cmdStop_Click();
    });
    watch.start(1);
    rt().cmdStart_Click();
    QCOMPARE(link.simulator().moby()->requests().mid(before, 3), (QStringList{"010C", "010C", "010C"}));
}

void tst_LiveRun::interfaceVoltage()
{
    ChipConfig chip = presets::elm327v21();
    chip.voltage = QStringLiteral("12.3V");
    start(chip);
    pick(1, QStringLiteral("FF"));
    QString shown;
    afterLines(2, [&] {
        shown = rt().display(1)->shown();
        rt().cmdStop_Click();
    });
    rt().cmdStart_Click();
    QCOMPARE(sentSinceStart(), (QStringList{"ATRV", "ATRV"}));
    QCOMPARE(shown, QStringLiteral("XX12.3"));
}

void tst_LiveRun::noDataAndTimeOutGiveNoValue_data()
{
    QTest::addColumn<double>("scale");
    QTest::newRow("time-outs shortened") << 0.05;
    // The request without an answer waits its 12 s, and the run goes on.
    QTest::newRow("the program's own time-outs") << 1.0;
}

void tst_LiveRun::noDataAndTimeOutGiveNoValue()
{
    QFETCH(double, scale);
    start();
    TimeoutScale = scale;
    pickFour();
    link.simulator().chip().setFault(QStringLiteral("010C"), [] {
        Fault f(Fault::NoData);
        f.times = 1;
        return f;
    }());
    link.simulator().chip().setFault(QStringLiteral("0105"), [] {
        Fault f(Fault::Silence);
        f.times = 1;
        return f;
    }());
    rt().Check1->setChecked(true);
    rt().HScroll6->setValue(2);
    QStringList during;
    afterLines(4, [&] { // the fourth request of the first cycle
        for (int n = 1; n <= 3; ++n)
            during << rt().display(n)->shown();
    });
    rt().cmdStart_Click();
    QCOMPARE(during.mid(1), (QStringList{"XXXXXX", "XXXXXX"}));
    QVERIFY(during[0] != QStringLiteral("XXXXXX"));
    QCOMPARE(Rec.sampleCount, 2);
    QVERIFY(!Rec.channel(2).value[1] && !Rec.channel(3).value[1]);
    QVERIFY(Rec.channel(1).value[1] && Rec.channel(4).value[1]);
    QVERIFY(Rec.channel(2).value[2] && Rec.channel(3).value[2]); // the next cycle answers again
    QVERIFY(Link::instance().Comm1->isOpen());
    QVERIFY(hasTraffic(QStringLiteral("Connection Timeout !")));
}

// A unit busy at 010C is asked again at once and its value recorded; another service's refusal
// in place of 0105's answer leaves its value blank, said in the traffic list.
void tst_LiveRun::busyUnitAskedAgainAndAStrayRefusalSaid()
{
    start();
    pickFour();
    const auto once = [](const char *raw) {
        Fault f(Fault::Raw);
        f.raw = raw;
        f.times = 1;
        return f;
    };
    link.simulator().chip().setFault(QStringLiteral("010C"), once("7E8 03 7F 01 21\r\r>"));
    link.simulator().chip().setFault(QStringLiteral("0105"), once("7E8 03 7F 09 22\r\r>"));
    rt().Check1->setChecked(true);
    rt().HScroll6->setValue(1);
    rt().cmdStart_Click();
    QCOMPARE(sentSinceStart(), (QStringList{"010D", "010C", "010C", "0105", "0110"}));
    QCOMPARE(Rec.sampleCount, 1);
    QVERIFY(Rec.channel(2).value[1] && !Rec.channel(3).value[1]);
    QVERIFY2(hasTraffic(QStringLiteral("0105 - Refused by the control unit (7F 09 22): conditions not correct")),
             qPrintable(traffic().join('\n')));
}

// A channel the car refuses says so over its blank display, the reason in its tool tips, while the
// others show their values; once the car answers it, its heading is the display's again.
void tst_LiveRun::refusedChannelSaysWhyOverItsDisplay()
{
    Car car = presets::liveCan11();
    car.ecus[0].answers[QStringLiteral("0105")] = {hex("7F 01 31")};
    start(presets::elm327v21(), car);
    pickFour();
    const auto heading = [](int channel) { return rt().displayHeading(channel); };
    QString shown, said, why, others;
    afterLines(4, [&] {
        shown = rt().display(3)->shown();
        said = heading(3)->text();
        why = heading(3)->toolTip() + QLatin1Char('|') + rt().display(3)->toolTip();
        for (int channel : {1, 2, 4})
            others += heading(channel)->text() + QLatin1Char('|') + heading(channel)->toolTip() + QLatin1Char(';');
        link.simulator().car().ecus[0].answers.remove(QStringLiteral("0105"));
        afterLines(8, [] { rt().cmdStop->click(); });
    });
    rt().cmdStart_Click();
    QCOMPARE(shown, QStringLiteral("XXXXXX"));
    QCOMPARE(said, QStringLiteral("Refused (7F 01 31)"));
    const QString reason = QStringLiteral("Refused by the control unit (7F 01 31): request out of range");
    QCOMPARE(why, reason + QLatin1Char('|') + reason);
    QCOMPARE(others, QStringLiteral("%1 1|;%1 2|;%1 4|;").arg(Lang[444]));
    QCOMPARE(heading(3)->text(), Lang[444] + QStringLiteral(" 3"));
    QVERIFY(heading(3)->toolTip().isEmpty() && rt().display(3)->toolTip().isEmpty());
}

void tst_LiveRun::recordLengthEndsALoggingRun()
{
    start();
    pickFour();
    rt().Check1->setChecked(true);
    rt().HScroll6->setValue(1);
    QList<FileDialog::Request> asked;
    FileDialog::setInterceptor([&](const FileDialog::Request &r) {
        asked << r;
        return FileDialog::Result{link.env().file(QStringLiteral("Data/One.obd2met"))};
    });
    rt().cmdStart_Click(); // returns by itself, after the save window
    FileDialog::setInterceptor([](const FileDialog::Request &) { return FileDialog::Result{}; });
    QCOMPARE(sentSinceStart().size(), 4);
    QCOMPARE(Rec.sampleCount, 1);
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked[0].mode, FileDialog::Mode::Save);
    QCOMPARE(Rec.header, QStringLiteral("0DA0CA05A10A1"));
    QVERIFY(QFile::exists(link.env().file(QStringLiteral("Data/One.obd2met"))));
    QVERIFY(Rec.channel(2).value[1].value_or(0) >= 80000); // engine speed x 100, at least idle
    QVERIFY(!rt().ProgressBar1->isVisible() && rt().HScroll6->isEnabled());
}

void tst_LiveRun::lostAdapterEndsTheRunAndKeepsTheSamples_data()
{
    QTest::addColumn<bool>("silent");
    QTest::addColumn<int>("text");
    QTest::addColumn<QString>("words");
    QTest::newRow("pulled out") << false << 884 << "The adapter on %1 was lost";
    // It says nothing more from the second cycle's third request on: three requests of the run
    // later it is lost as a pulled one.
    QTest::newRow("falls silent") << true << 671 << "The adapter on %1 stopped answering";
}

// The samples before the loss are kept and offered for saving, after the message that says why.
void tst_LiveRun::lostAdapterEndsTheRunAndKeepsTheSamples()
{
    QFETCH(bool, silent);
    QFETCH(int, text);
    QFETCH(QString, words);
    start();
    pickFour();
    rt().Check1->setChecked(true);
    rt().HScroll6->setValue(100);
    afterLines(6, [this, silent] {
        if (!silent) {
            link.pullOut();
            return;
        }
        LineQuirks quiet;
        quiet.silentAfter = 0;
        link.simulator().setLineQuirks(quiet);
    });
    qsizetype messagesBeforeTheSave = -1;
    FileDialog::setInterceptor([&](const FileDialog::Request &) {
        messagesBeforeTheSave = link.env().messages.size();
        return FileDialog::Result{};
    });
    rt().cmdStart_Click();
    FileDialog::setInterceptor([](const FileDialog::Request &) { return FileDialog::Result{}; });
    // Why the run ended comes first, then the offer to save; the adapter was lost, not a port the
    // user forgot to open.
    QCOMPARE(messagesBeforeTheSave, 1);
    QCOMPARE(link.env().messages[0].title, Lang[254]);
    QCOMPARE(link.env().messages[0].text, Lang[text].arg(QStringLiteral("COM1")));
    QVERIFY(Lang[text].startsWith(words));
    if (silent) {
        // Three of the run's unanswered, and no fourth; between them the probe for a chip gone
        // back to its boot speed and the command that clears it from one still at the raised
        // speed, which count for nothing.
        QStringList unanswered = sentSinceStart().mid(6);
        unanswered.removeAll(QStringLiteral("ATZ")); // the close's reset, which waits for nothing
        QCOMPARE(unanswered, (QStringList{"0105", "0110", "ATE0", "ATI", "010D"}));
        QVERIFY(Rec.channel(1).value[2] && Rec.channel(2).value[2]);
        QCOMPARE(Rec.sampleCount, 3); // the third cycle cut short by the loss
        QVERIFY(!Rec.channel(1).value[3]);
    } else {
        QVERIFY(Rec.channel(4).value[1]);
        QCOMPARE(Rec.sampleCount, 2); // the second cycle cut short by the loss
    }
    QVERIFY(!Link::instance().Comm1->isOpen());
    QVERIFY(!Rec.channel(3).value[2] && !Rec.channel(4).value[2]);
    QVERIFY(rt().cmdStart->isEnabled() && !rt().cmdStop->isEnabled());
    QTRY_COMPARE(panel().cmdConnect->text(), Lang[1]);
    QVERIFY(panel().cmdConnect->isEnabled() && !panel().cmdClosePort->isEnabled());
    // The status bar claims no echo or line feeds of an adapter nobody talks to.
    QCOMPARE(frmMDI::instance().panel(Link::stbEcho)->text(), QStringLiteral("Echo: ?"));
    QCOMPARE(frmMDI::instance().panel(Link::stbLineFeed)->text(), QStringLiteral("LF: ?"));
}

// An adapter silent from before the start gave no value: the run ends with why, and no file of
// empty samples is offered.
void tst_LiveRun::adapterSilentFromTheStartOffersNothingToSave()
{
    start();
    pickFour();
    rt().Check1->setChecked(true);
    LineQuirks quiet;
    quiet.silentAfter = 0;
    link.simulator().setLineQuirks(quiet);
    const int offers = runCountingSaveOffers();
    QCOMPARE(link.env().messages.size(), 1);
    QCOMPARE(link.env().messages[0].text, Lang[671].arg(QStringLiteral("COM1")));
    QVERIFY(!Rec.holdsAValue());
    QCOMPARE(offers, 0);
    QVERIFY(rt().cmdStart->isEnabled() && !rt().ProgressBar1->isVisible());
}

void tst_LiveRun::refusedStarts()
{
    start();
    // No channel chosen.
    rt().CheckGauge->setChecked(false);
    rt().cmdStart_Click();
    QCOMPARE(link.env().messages.size(), 1);
    QCOMPARE(link.env().messages[0].text, Lang[469] + QStringLiteral("\r\n") + Lang[470]);
    // Logging with channel 3 at its none entry.
    pick(1, QStringLiteral("0D"));
    pick(2, QStringLiteral("0C"));
    pick(4, QStringLiteral("10"));
    rt().Check1->setChecked(true);
    rt().cmdStart_Click();
    QCOMPARE(link.env().messages.size(), 2);
    QCOMPARE(link.env().messages[1].text, Lang[563]);
    QVERIFY(sentSinceStart().isEmpty());
    QVERIFY(rt().Calibrate->isEnabled() && rt().cmdStart->isEnabled());
    // The port closed.
    panel().cmdClosePort_Click();
    rt().cmdStart_Click();
    QCOMPARE(link.env().messages.last().title, Lang[254]);
}

void tst_LiveRun::simulationShowsTheToolsInputs()
{
    start();
    frmUtil::instance().cmdDebugON_Click();
    frmDemo &demo = frmDemo::instance();
    ScanDelay = 0;
    QStringList during;
    bool exitEnabled = true;
    QTimer::singleShot(100, [&] {
        for (int n = 1; n <= 4; ++n)
            during << rt().display(n)->shown();
        exitEnabled = demo.cmdExitDemo->isEnabled();
        rt().cmdStop_Click();
    });
    rt().cmdStart_Click();
    // Channel n shows input n, whatever PID it has chosen; nothing goes on the wire.
    QStringList inputs;
    for (const QLineEdit *box : {demo.txtDisp1, demo.txtDisp2, demo.txtDisp3, demo.txtDisp4})
        inputs << kSixPlaceValue.fitted(box->text());
    QCOMPARE(during, inputs);
    QVERIFY(sentSinceStart().isEmpty());
    QVERIFY(!exitEnabled && demo.cmdExitDemo->isEnabled());
    QVERIFY(rt().CheckGauge->isChecked()); // simulation keeps gauge mode
}

void tst_LiveRun::simulationToolClosesOnlyAfterStop()
{
    // The simulation alone, no port: the close box waits for Stop, as Exit does.
    link.startWithPorts({});
    frmUtil::instance().cmdDebugON_Click();
    panel().cmdConnect_Click();
    QPointer<frmDemo> demo = &frmDemo::instance();
    demo->hscDisp2->setValue(9000);
    ScanDelay = 0;
    bool refused = false;
    QString shown;
    QTimer::singleShot(100, [&] {
        demo->close();
        refused = SimulationMode && demo && demo->isVisible() && !panel().cmdConnect->isEnabled()
                  && !frmUtil::instance().cmdDebugON->isEnabled();
        QTimer::singleShot(100, [&] {
            shown = rt().display(2)->shown();
            rt().cmdStop_Click();
        });
    });
    rt().cmdStart_Click();
    QVERIFY(refused);
    QCOMPARE(shown, kSixPlaceValue.fitted(QStringLiteral("9000"))); // the user's value all along
    QVERIFY(demo->cmdExitDemo->isEnabled());
    QVERIFY(!rt().CheckGauge->isEnabled()); // still simulating: the gauge box stays locked

    // After Stop the close box leaves the simulation.
    demo->close();
    QVERIFY(!SimulationMode);
    QVERIFY(!frmDemo::isLoaded());
}

void tst_LiveRun::simulationEndedUnderARunEndsIt()
{
    // The simulation switched on during a real connection ends under the simulated run, as the
    // close of a lost port ends it: the run ends with it.
    start();
    frmUtil::instance().cmdDebugON_Click();
    ScanDelay = 0;
    QTimer::singleShot(100, [] { frmUtil::instance().cmdDebugOFF_Click(); });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    connect(&watchdog, &QTimer::timeout, this, [] { rt().cmdStop_Click(); });
    watchdog.start(10000);
    rt().cmdStart_Click();
    QVERIFY(watchdog.isActive());
    QVERIFY(!frmDemo::instance().isVisible());
    // The window and the panel as after any run that lost its connection.
    QVERIFY(rt().CheckGauge->isEnabled() && !rt().CheckGauge->isChecked());
    QVERIFY(rt().cmdStart->isEnabled() && !rt().cmdStop->isEnabled());
    QCOMPARE(panel().cmdConnect->text(), Lang[1]);
    QVERIFY(panel().cmdConnect->isEnabled() && !panel().cmdClosePort->isEnabled());
}

void tst_LiveRun::gaugeModeLocksTheChannels()
{
    start();
    rt().CheckGauge->setChecked(true);
    const QStringList codes{"0D", "0C", "05", "10"};
    for (int n = 1; n <= 4; ++n) {
        QVERIFY(rt().cboGen(n)->currentText().startsWith(codes[n - 1] + QLatin1Char(' ')));
        QVERIFY(!rt().cboGen(n)->isEnabled());
        QCOMPARE(Channel[n].request, QStringLiteral("01") + codes[n - 1]);
    }
    afterLines(4, [] { rt().cmdStop_Click(); });
    rt().cmdStart_Click();
    // A run in live mode ends with gauge mode off and the channels free again.
    QVERIFY(!rt().CheckGauge->isChecked());
    for (int n = 1; n <= 4; ++n) {
        QCOMPARE(rt().cboGen(n)->currentText(), Lang[445]);
        QVERIFY(rt().cboGen(n)->isEnabled());
    }
    // With fast mode only channel 1 is locked.
    rt().chkFastMode->setChecked(true);
    rt().CheckGauge->setChecked(true);
    QVERIFY(rt().cboGen1->currentText().startsWith(QStringLiteral("0D ")));
    QCOMPARE(rt().cboGen2->currentText(), Lang[445]);
}

void tst_LiveRun::switchesKeepFastModeAndLoggingApart()
{
    start();
    panel().cmdRealData->click(); // the live-data page, where the switches are
    QList<MessageBox::Request> &messages = link.env().messages;
    // The chart's legend belongs to the graphic view, also before any run.
    QVERIFY(rt().Label19->isHidden() && rt().Label20->isHidden());
    // Logging on, then fast mode: refused with its message; the digital view stays.
    rt().Check1->setChecked(true);
    rt().chkFastMode->setChecked(true);
    QVERIFY(!rt().chkFastMode->isChecked());
    QCOMPARE(messages.last().text, Lang[786] + QStringLiteral("\r\n") + Lang[787]);
    // The graphic view is refused too, fast mode unchanged.
    rt().optGraphic->setChecked(true);
    QCOMPARE(messages.last().text, Lang[790] + QStringLiteral("\r\n") + Lang[787]);
    QVERIFY(rt().optDigital->isChecked() && rt().Frame1->isVisibleTo(&rt()));
    // Logging off: the graphic view switches fast mode on and takes the panel's place.
    rt().Check1->setChecked(false);
    rt().optGraphic->setChecked(true);
    QVERIFY(rt().chkFastMode->isChecked());
    QVERIFY(!rt().Frame1->isVisibleTo(&rt()) && rt().Command7->isVisibleTo(&rt()));
    QVERIFY(!rt().Label19->isHidden() && !rt().Label20->isHidden());
    QVERIFY(!rt().cboGen2->isEnabled() && rt().cboGen1->isEnabled());
    // Logging while fast mode is on: information box 9, fast mode off, the digital view.
    const qsizetype before = messages.size();
    rt().Check1->setChecked(true);
    QCOMPARE(messages.size(), before + 1);
    QCOMPARE(messages.last().text, Lang[784]);
    QVERIFY(!rt().chkFastMode->isChecked() && rt().optDigital->isChecked());
    for (int n = 1; n <= 4; ++n)
        QVERIFY(rt().cboGen(n)->isEnabled());
}

void tst_LiveRun::recordLengthCaption()
{
    start();
    rt().HScroll6->setValue(1);
    QCOMPARE(rt().Check1->text(), Lang[456] + QStringLiteral(" 1 ") + Lang[564]);
    rt().HScroll6->setValue(100);
    QCOMPARE(rt().Check1->text(), Lang[456] + QStringLiteral(" 100 ") + Lang[565]);
}

void tst_LiveRun::unitChangeResetsTheWindow()
{
    start();
    rt().tabRealTime->setCurrentIndex(4);
    Rec.sampleCount = 5;
    QCOMPARE(PIDMax[0x05], 215.0);
    frmUtil::instance().USOption->setChecked(true);
    frmUtil::instance().USOption_Click();
    QCOMPARE(PIDMax[0x05], 419.0);
    QCOMPARE(Rec.sampleCount, 0);
    QCOMPARE(rt().tabRealTime->currentIndex(), 3);
    QVERIFY(!RecChartLoaded && !RecTableLoaded);
}

void tst_LiveRun::startClosesTheCalculatorKeepingItsPlace()
{
    start();
    pickFour();
    frmCalculator::instance().move(30, 40);
    bool closed = false;
    afterLines(1, [&] {
        closed = !frmCalculator::isLoaded();
        rt().cmdStop->click();
    });
    rt().cmdStart_Click();
    QVERIFY(closed);
    QCOMPARE(Settings::get(QStringLiteral("CalculatorX")), QStringLiteral("450"));
    QCOMPARE(Settings::get(QStringLiteral("CalculatorY")), QStringLiteral("600"));
}

QTEST_MAIN(tst_LiveRun)
#include "tst_liverun.moc"
