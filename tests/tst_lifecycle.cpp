// The life of a connection as the user lives it: connect, refresh, close, connect again, exit,
// the adapter pulled out, the car switched off, a chip falling silent and the codes cleared, all
// through the real windows against the simulated interface on a pty behind COM1.
#include "common/General.h"
#include "frame/frmControl.h"
#include "frame/frmMain.h"
#include "frame/frmMDI.h"
#include "link/frmCounter.h"
#include "link/LinkState.h"
#include "obd/frmDTC.h"
#include "obd/ObdState.h"
#include "platform/FlexGrid.h"
#include "platform/SerialPortControl.h"
#include "sim/Presets.h"
#include "support/SimulatedLink.h"
#include "tools/frmUtil.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>

using namespace sim;

namespace {

// A request the chip may still run is stopped by one character before the closing reset: on the
// wire the two read as one line.
const QString kStopThenReset = QStringLiteral(" ATZ");

frmControl &panel() { return frmControl::instance(); }
frmMDI &frame() { return frmMDI::instance(); }

Fault delayed(int ms)
{
    Fault f;
    f.delayMs = ms;
    return f;
}

Fault silence()
{
    Fault f;
    f.kind = Fault::Silence;
    return f;
}

QStringList codes(const FlexGrid *grid)
{
    QStringList found;
    for (int row = 1; row < grid->rowCount(); ++row)
        if (!grid->text(row, 0).isEmpty())
            found << grid->text(row, 0);
    return found;
}

} // namespace

class tst_Lifecycle : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();

    void refreshReadsTheCarAgain();
    void closeAndConnectAgainReadsTheNewCar();
    void closeWhileARequestWaits_data();
    void closeWhileARequestWaits();
    void closeStopsAConnectToASilentAdapter();
    void closeStopsTheCounterIfLoaded();
    void connectPressedDuringRefresh();
    void exitWhileDiscoveryRuns();
    void adapterPulledOut_data();
    void adapterPulledOut();
    void carSwitchedOffBetweenConnects();
    void chipFallsSilentMidDiscovery();
    void pulledOutAmongFreezeFrameValuesEndsAtOnce();
    void clearThenRefresh();

private:
    void start(const Car &car, const ChipConfig &chip = elm327("ELM327 v1.1"));
    // Runs the action once the program has written the request line, while it waits.
    void whenSent(const QString &request, std::function<void()> action);
    // Port closed, the panel idle, the interface controls released, the windows and tables reset;
    // the trouble-code window and the lamp box only by the close button (codes false).
    void verifyIdle(bool codes = true);
    static QStringList trafficAfterClose();

    SimulatedLink link;
    QMetaObject::Connection m_watch;
};

void tst_Lifecycle::start(const Car &car, const ChipConfig &chip)
{
    QVERIFY2(link.start(chip, car, 1, 0.05), qPrintable(link.errorText()));
    frmUtil::instance().chkShowReply->setChecked(false);
}

void tst_Lifecycle::whenSent(const QString &request, std::function<void()> action)
{
    QObject::disconnect(m_watch);
    m_watch = QObject::connect(&link.simulator(), &Simulator::traffic, &link.simulator(),
                               [this, request, action](const QByteArray &, bool fromProgram, qint32) {
                                   if (!fromProgram || !link.simulator().receivedLines().contains(request))
                                       return;
                                   QObject::disconnect(m_watch);
                                   QTimer::singleShot(0, action);
                               });
}

void tst_Lifecycle::cleanup()
{
    QObject::disconnect(m_watch);
    link.stop();
    SimulationMode = false;
}

void tst_Lifecycle::verifyIdle(bool codesReset)
{
    QVERIFY(!Link::instance().Comm1->isOpen());
    QCOMPARE(panel().cmdConnect->text(), Lang[1]);
    QVERIFY(panel().cmdConnect->isEnabled());
    QVERIFY(!panel().cmdClosePort->isEnabled());
    QVERIFY(frmUtil::instance().cmdSelectPort->isEnabled());
    QCOMPARE(frmMain::instance().ProgressBar1->value(), 0);
    QCOMPARE(frmMain::instance().lblVIN->text(), Lang[68]);
    if (codesReset) {
        QCOMPARE(panel().lblDTC->text(), QStringLiteral("?"));
        QVERIFY(codes(frmDTC::instance().fgdDTC).isEmpty());
    }
    for (int pid = 1; pid <= 255; ++pid)
        QVERIFY2(!PIDSupported[pid], qPrintable(QString::number(pid)));
}

QStringList tst_Lifecycle::trafficAfterClose()
{
    const QStringList lines = traffic();
    return lines.mid(lines.lastIndexOf(Lang[198]) + 1);
}

void tst_Lifecycle::refreshReadsTheCarAgain()
{
    start(presets::fullCan11());
    panel().cmdConnect_Click();
    QCOMPARE(panel().cmdConnect->text(), Lang[10]);
    QVERIFY(hasTraffic(QStringLiteral("Found: &H7E9-TCM")));

    // The transmission unit no longer answers: the refresh lists what answers now.
    link.simulator().car().ecus.removeLast();
    link.simulator().clearRecord();
    panel().cmdConnect->click();
    const QStringList wire = link.simulator().receivedLines();
    QVERIFY(!wire.contains(QStringLiteral("ATWS")));
    QCOMPARE(wire.first(), QStringLiteral("0100"));
    QVERIFY(wire.contains(QStringLiteral("0902")));
    QVERIFY(hasTraffic(QStringLiteral("Found: &H7E8-ECM")));
    QVERIFY(!hasTraffic(QStringLiteral("Found: &H7E9-TCM")));
    QCOMPARE(traffic().last(), Lang[797]);
    QCOMPARE(panel().cmdConnect->text(), Lang[10]);
    QVERIFY(panel().cmdConnect->isEnabled());
    QVERIFY(panel().cmdClosePort->isEnabled());
    QCOMPARE(frmMain::instance().ProgressBar1->value(), 19);
    QVERIFY(!frmUtil::instance().cmdSelectPort->isEnabled());
}

void tst_Lifecycle::closeAndConnectAgainReadsTheNewCar()
{
    start(presets::can11WithCodes());
    panel().cmdConnect_Click();
    QCOMPARE(codes(frmDTC::instance().fgdDTC), (QStringList{"P0133", "P0011", "P0420", "U0100"}));
    panel().cmdClosePort->click();
    verifyIdle();

    link.simulator().car() = presets::can11();
    link.simulator().clearRecord();
    panel().cmdConnect->click();
    const QStringList wire = link.simulator().receivedLines();
    QVERIFY(wire.contains(QStringLiteral("ATWS")));
    QVERIFY(wire.contains(QStringLiteral("0902")));
    QCOMPARE(panel().cmdConnect->text(), Lang[10]);
    QCOMPARE(codes(frmDTC::instance().fgdDTC), (QStringList{"P0133", "P0144"}));
    QCOMPARE(panel().lblDTC->text(), QStringLiteral("2"));
    QCOMPARE(traffic().filter(QStringLiteral("Found: ")), QStringList{"Found: &H7E8-ECM"});
}

void tst_Lifecycle::closeWhileARequestWaits_data()
{
    QTest::addColumn<QString>("request");
    QTest::newRow("unit search ATDP") << "ATDP";
    QTest::newRow("monitor status") << "0101";
    QTest::newRow("freeze-frame value") << "020C00";
    QTest::newRow("pending codes") << "07";
}

void tst_Lifecycle::closeWhileARequestWaits()
{
    QFETCH(QString, request);
    start(presets::can11WithCodes());
    panel().cmdConnect_Click();
    QCOMPARE(panel().cmdConnect->text(), Lang[10]);

    // A refresh keeps the close button enabled; the user presses it while the request waits.
    link.simulator().chip().setFault(request, delayed(200));
    link.simulator().clearRecord();
    bool closed = false;
    whenSent(request, [&] {
        panel().cmdClosePort->click();
        closed = true;
    });
    panel().cmdConnect->click();
    QVERIFY(closed);
    verifyIdle();
    const QStringList wire = link.simulator().receivedLines();
    QCOMPARE(wire.mid(wire.indexOf(request) + 1), QStringList{kStopThenReset});
    QCOMPARE(trafficAfterClose(), QStringList());
}

void tst_Lifecycle::closeStopsAConnectToASilentAdapter()
{
    start(presets::can11());
    link.simulator().chip().setPowered(false);
    TimeoutScale = 1.0; // the speed search would wait 12 s at each of eight speeds
    bool wasUsable = false;
    whenSent(QStringLiteral("ATWS"), [&] {
        wasUsable = panel().cmdClosePort->isEnabled();
        panel().cmdClosePort->click();
    });
    QElapsedTimer clock;
    clock.start();
    panel().cmdConnect->click();
    QVERIFY(wasUsable);
    QVERIFY2(clock.elapsed() < 6000, qPrintable(QString::number(clock.elapsed())));
    verifyIdle();
    QVERIFY(frmUtil::instance().optInterface[0]->isEnabled());
    QCOMPARE(link.simulator().receivedLines(), (QStringList{"ATWS", "ATZ"}));
    QCOMPARE(trafficAfterClose(), QStringList());
    QVERIFY(link.env().messages.isEmpty());
}

// The close tells the windows that follow it, loaded ones only: the counter a search left up goes.
void tst_Lifecycle::closeStopsTheCounterIfLoaded()
{
    start(presets::can11());
    panel().cmdConnect->click();
    frmCounter::unload();
    panel().cmdClosePort->click();
    QVERIFY(!frmCounter::isLoaded());

    panel().cmdConnect->click();
    frmCounter &counter = frmCounter::instance();
    counter.showCounter();
    QVERIFY(counter.secondsTimer->isActive());
    panel().cmdClosePort->click();
    QVERIFY(!counter.isVisible());
    QVERIFY(!counter.secondsTimer->isActive() && !counter.captionDotsTimer->isActive());
}

void tst_Lifecycle::connectPressedDuringRefresh()
{
    start(presets::fullCan11());
    panel().cmdConnect_Click();
    link.simulator().chip().setFault(QStringLiteral("0120"), delayed(200));
    link.simulator().clearRecord();
    whenSent(QStringLiteral("0120"), [] { panel().cmdConnect->click(); });
    panel().cmdConnect->click();
    // The second press is ignored: the running refresh keeps its tables and its traffic lines.
    const QStringList wire = link.simulator().receivedLines();
    QCOMPARE(wire.count(QStringLiteral("0902")), 1);
    QVERIFY(wire.contains(QStringLiteral("0113")));
    QVERIFY(PIDSupported[0x0C]);
    QVERIFY(hasTraffic(QStringLiteral("Found: &H7E8-ECM")));
    QCOMPARE(traffic().last(), Lang[797]);
    QCOMPARE(panel().cmdConnect->text(), Lang[10]);
}

void tst_Lifecycle::exitWhileDiscoveryRuns()
{
    start(presets::fullCan11());
    link.simulator().chip().setFault(QStringLiteral("0103"), delayed(200));
    bool ended = false;
    QStringList wireAtEnd;
    whenSent(QStringLiteral("0103"), [&] {
        try {
            panel().cmdExit->click();
        } catch (const ProgramEnded &) {
            ended = true;
        }
        wireAtEnd = link.simulator().receivedLines();
        QVERIFY(!Link::instance().Comm1->isOpen());
    });
    panel().cmdConnect_Click();
    QVERIFY(ended);
    QCOMPARE(wireAtEnd.mid(wireAtEnd.indexOf(QStringLiteral("0103")) + 1), QStringList{kStopThenReset});
    QCOMPARE(link.simulator().receivedLines(), wireAtEnd);
}

void tst_Lifecycle::adapterPulledOut_data()
{
    QTest::addColumn<bool>("duringDiscovery");
    QTest::newRow("during discovery") << true;
    QTest::newRow("idle-connected") << false;
}

void tst_Lifecycle::adapterPulledOut()
{
    QFETCH(bool, duringDiscovery);
    start(presets::fullCan11(), presets::elm327v21()); // climbs to 500000 baud
    if (duringDiscovery) {
        link.simulator().chip().setFault(QStringLiteral("0103"), delayed(200));
        whenSent(QStringLiteral("0103"), [this] { link.pullOut(); });
    }
    panel().cmdConnect_Click();
    if (!duringDiscovery) {
        QCOMPARE(panel().cmdConnect->text(), Lang[10]);
        link.pullOut();
    }
    QTRY_VERIFY(panel().cmdConnect->isEnabled() && panel().cmdConnect->text() == Lang[1]);
    verifyIdle();
    QVERIFY(!traffic().filter(QStringLiteral("no longer available")).isEmpty());
    QCOMPARE(hasTraffic(Lang[797]), !duringDiscovery);
    // Plugged in again, the chip is back at its own speed: so is the next connect.
    QCOMPARE(SerialSettings, QStringLiteral("38400,N,8,1"));
}

void tst_Lifecycle::carSwitchedOffBetweenConnects()
{
    start(presets::fullCan11());
    panel().cmdConnect_Click();
    QCOMPARE(panel().cmdConnect->text(), Lang[10]);
    panel().cmdClosePort->click();
    link.simulator().car().present = false;
    link.simulator().clearRecord();
    panel().cmdConnect->click();
    // The interface answers, the car does not: the protocol dialog's close box ends it idle, with
    // nothing of the first car left on the windows.
    QVERIFY(hasTraffic(QStringLiteral("No valid protocol found !")));
    QVERIFY(traffic().filter(QStringLiteral("Found: ")).isEmpty());
    verifyIdle();
    QCOMPARE(frmMain::instance().lblOBD->text(), Lang[67]);
}

void tst_Lifecycle::chipFallsSilentMidDiscovery()
{
    start(presets::fullCan11());
    link.simulator().chip().setFault(QStringLiteral("0103"), silence());
    panel().cmdConnect_Click();
    // The time-out ends discovery there and the port is closed: nothing later is asked.
    auto afterSilence = [this] {
        const QStringList wire = link.simulator().receivedLines();
        return wire.mid(wire.indexOf(QStringLiteral("0103")) + 1);
    };
    QTRY_COMPARE(afterSilence(), QStringList{kStopThenReset});
    const QStringList lines = traffic();
    QCOMPARE(lines.mid(lines.size() - 2), (QStringList{"Connection Timeout !", Lang[198]}));
    verifyIdle(false); // the lamp box keeps what this car's "0101" said
}

void tst_Lifecycle::pulledOutAmongFreezeFrameValuesEndsAtOnce()
{
    start(presets::can11WithCodes());
    whenSent(QStringLiteral("020400"), [this] { link.pullOut(); });
    TimeoutScale = 1.0; // each value request left on the closed port would wait its whole 12 s
    QElapsedTimer clock;
    clock.start();
    panel().cmdConnect_Click();
    QVERIFY2(clock.elapsed() < 6000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(!Link::instance().Comm1->isOpen());
}

void tst_Lifecycle::clearThenRefresh()
{
    start(presets::can11WithCodes());
    panel().cmdConnect_Click();
    frmDTC &dtc = frmDTC::instance();
    QVERIFY(dtc.cmdClear->isEnabled());
    link.simulator().clearRecord();
    dtc.cmdClear->click();
    // The confirmed clear reads the car again: no codes, no freeze frame.
    const QStringList afterClear = link.simulator().receivedLines();
    QCOMPARE(afterClear.mid(0, 2), (QStringList{"04", "0100"}));
    QVERIFY(afterClear.contains(QStringLiteral("0902")));
    QVERIFY(!afterClear.contains(QStringLiteral("03")));
    QCOMPARE(link.env().messages.last().text, dtc.HeadingText[16]);
    QVERIFY(codes(dtc.fgdDTC).isEmpty());
    QCOMPARE(panel().lblDTC->text(), QStringLiteral("0"));
    QVERIFY(!dtc.cmdClear->isEnabled());
    QCOMPARE(panel().cmdConnect->text(), Lang[10]);

    link.simulator().clearRecord();
    panel().cmdConnect->click();
    const QStringList refresh = link.simulator().receivedLines();
    QCOMPARE(refresh.first(), QStringLiteral("0100"));
    QVERIFY(refresh.contains(QStringLiteral("0902")));
    QVERIFY(codes(dtc.fgdDTC).isEmpty());
    QCOMPARE(panel().lblDTC->text(), QStringLiteral("0"));
    QCOMPARE(traffic().last(), Lang[797]);
}

QTEST_MAIN(tst_Lifecycle)
#include "tst_lifecycle.moc"
