// The live-value windows end to end: opened by grid clicks of the live-data window after a
// connect to the simulated car, scanned by their priorities, stopped, closed one by one and all
// together, arranged, and run on the simulation ramp.
#include "common/General.h"
#include "displays/LedReadout.h"
#include "displays/StripGraph.h"
#include "frame/frmControl.h"
#include "frame/frmMDI.h"
#include "link/LinkState.h"
#include "livedata/frmRealtime.h"
#include "multiwindow/frmRealtimeMin.h"
#include "multiwindow/LiveValueWindow.h"
#include "multiwindow/LiveWindows.h"
#include "multiwindow/MasterScanHost.h"
#include "multiwindow/PriorityFrame.h"
#include "multiwindow/WindowArrangement.h"
#include "obd/ObdState.h"
#include "platform/FlexGrid.h"
#include "platform/frmInfo.h"
#include "platform/Hints.h"
#include "platform/SerialPortControl.h"
#include "platform/Settings.h"
#include "sim/Presets.h"
#include "support/HintAnswers.h"
#include "support/SimulatedLink.h"
#include "tools/simulation/frmDemo.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

using namespace sim;

Q_DECLARE_METATYPE(sim::presets::UnitsOptions)

namespace {

frmRealtimeMin &master() { return frmRealtimeMin::instance(); }
LiveValueWindow &window(int k) { return *LiveValueWindow::loaded(k); }
frmControl &panel() { return frmControl::instance(); }

// Answers every hint with OK as soon as it is up, noting its number.
// The engine unit of the CAN preset, with an answer for PID 04 too.
Car liveCar()
{
    Car car = presets::can11();
    car.ecus[0].answer(QStringLiteral("0104"), hex("41 04 80"));
    return car;
}

void click(quint8 pid)
{
    const PidCatalogue::GridCell cell = *PidCatalogue::cellOf(pid);
    frmRealtime::instance().fgdSupPID_Click(cell.grid, cell.row);
}

// The service 01 requests on the wire since the record was cleared.
QStringList requests(Simulator &sim)
{
    QStringList found;
    for (const QString &line : sim.receivedLines())
        if (line.startsWith(QLatin1String("01")))
            found << line;
    return found;
}

// Its points without the repeats of auto-move, from the first value after the reset's zeros.
QList<double> valuesOf(const StripGraph *graph)
{
    QList<double> values;
    for (double v : graph->points())
        if (values.isEmpty() || values.last() != v)
            values << v;
    return values;
}

QPoint twipsOf(const QWidget *w)
{
    return QPoint(w->x() * 15, w->y() * 15);
}

// A window manager that does not activate new windows: no activation reaches the master.
class NoActivation : public QObject
{
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        return qobject_cast<frmRealtimeMin *>(watched)
               && (event->type() == QEvent::ActivationChange || event->type() == QEvent::WindowActivate);
    }
};

QRectF twipsRect(const QRect &r)
{
    return QRectF(r.x() * 15, r.y() * 15, r.width() * 15, r.height() * 15);
}

// Where window k opens with nothing stored, beside the windows open before it, as they stand.
QPoint firstPlaceOf(int k, const QList<int> &before)
{
    QList<QRectF> windows;
    for (int j : before)
        windows << twipsRect(j == 1 ? master().frameGeometry() : window(j).frameGeometry());
    const QPointF place = WindowArrangement::firstPlace(
        twipsRect(window(k).frameGeometry()).size(),
        twipsRect(QGuiApplication::primaryScreen()->availableGeometry()), windows, kLiveWindows - int(before.size()));
    return QPoint(int(place.x()) / 15 * 15, int(place.y()) / 15 * 15);
}

} // namespace

class tst_LiveWindows : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void windowsPolledByTheirPriorities();
    void windowsShowTheChosenUnit_data();
    void windowsShowTheChosenUnit();
    void firstShowingGreetsAndAClosedMasterIgnoresActivation();
    void rowsOpenOnlyOnceTheGridShowsThemSupported();
    void stopAllAndCloseAllAroundAScan();
    void pulledAdapterEndsTheScan();
    void silentAdapterEndsTheScan();
    void busyUnitIsAskedAgainAtOnce();
    void lostAnswerCostsOneValue();
    void storedPrioritiesAndPositions();
    void closingOneWindow();
    void commandsOnAllWindows();
    void arrangeAndSide();
    void arrangeBesideTheEdgeKeepsStartAllInReach();
    void defaultPlacesKeepTheMastersButtonsInReach();
    void firstPlacesLeaveThePidGridsFree();
    void simulationRamp();

private:
    void connectToCar(const Car &car = liveCar());
    // Runs Start All; when the wire has carried n requests since, Stop All is clicked while the
    // n-th waits for its answer, after running during() if given.
    void scanRequests(int n, const std::function<void()> &during = {});

    SimulatedLink link;
    std::unique_ptr<HintAnswers> answers;
    QMetaObject::Connection m_watch;
};

void tst_LiveWindows::init()
{
    LiveWin = {};
    LiveWinOpenCount = 0;
    LiveWinStop = false;
    frmRealtimeMin::HintShown = false;
    SimulationMode = false;
}

void tst_LiveWindows::cleanup()
{
    QObject::disconnect(m_watch);
    if (frmRealtimeMin::isLoaded() && !master().scanning())
        frmRealtimeMin::unload();
    for (int k = 2; k <= kLiveWindows; ++k)
        LiveValueWindow::unload(k);
    answers.reset();
    link.stop();
    SimulationMode = false;
}

void tst_LiveWindows::connectToCar(const Car &car)
{
    QVERIFY2(link.start(presets::elm327v21(), car, 1), qPrintable(link.errorText()));
    answers = std::make_unique<HintAnswers>();
    panel().cmdConnect_Click();
    QCOMPARE(panel().cmdConnect->text(), Lang[10]);
    frmRealtime::instance();
}

void tst_LiveWindows::scanRequests(int n, const std::function<void()> &during)
{
    link.simulator().clearRecord();
    QObject::disconnect(m_watch);
    m_watch = QObject::connect(&link.simulator(), &Simulator::traffic, &link.simulator(),
                               [this, n, during](const QByteArray &, bool fromProgram, qint32) {
                                   if (!fromProgram || requests(link.simulator()).size() < n)
                                       return;
                                   QObject::disconnect(m_watch);
                                   if (during)
                                       during();
                                   master().Command6->click();
                               });
    QTimer watchdog;
    connect(&watchdog, &QTimer::timeout, this, [] { master().Command6_Click(); });
    watchdog.start(20000);
    master().Command5->click();
    QVERIFY(watchdog.isActive());
}

void tst_LiveWindows::windowsPolledByTheirPriorities()
{
    connectToCar();
    Settings::save(QStringLiteral("Priority_RMWindow2_0D_True"), QStringLiteral("2"));
    Settings::save(QStringLiteral("Priority_RMWindow3_05_True"), QStringLiteral("4"));
    Settings::save(QStringLiteral("Priority_RMWindow4_11_True"), QStringLiteral("8"));
    Settings::save(QStringLiteral("Priority_RMWindow5_04_True"), QStringLiteral("3"));
    for (quint8 pid : {0x0C, 0x0D, 0x05, 0x11, 0x04})
        click(pid);
    QCOMPARE(LiveWinOpenCount, 5);
    QTRY_COMPARE(answers->hints, QList<int>{4});
    QCOMPARE(window(5).entry().priority, quint8(3));
    QVERIFY(window(5).Frame2->option(PriorityFrame::kUserIndex)->isChecked());

    // While the scan runs: Start All and Close All locked, the X buttons too, the graphs moving.
    bool locked = false;
    scanRequests(21, [&] {
        locked = !master().Command5->isEnabled() && !master().Command3->isEnabled()
                 && !window(2).Command2->isEnabled() && !window(5).Command2->isEnabled()
                 && master().SuperGraph1->autoMove() && window(3).SuperGraph1->autoMove();
    });
    QVERIFY(locked);
    // Eight scans: 1 all; 2 {1,2}; 3 {1,5}; 4 {1,2,3}; 5 {1}; 6 {1,2,5}; 7 {1}; 8 {1,2,3,4}.
    const QStringList expected{"010C", "010D", "0105", "0111", "0104", "010C", "010D", "010C", "0104", "010C", "010D",
                               "0105", "010C", "010C", "010D", "0104", "010C", "010C", "010D", "0105", "0111"};
    QCOMPARE(requests(link.simulator()), expected);
    QCOMPARE(master().scan().scanCount(), quint64(8)); // the stop came within scan 8

    // Stopped: Start All and Close All back, the X buttons back, the graphs still.
    QVERIFY(master().Command5->isEnabled());
    QVERIFY(master().Command3->isEnabled());
    QVERIFY(!master().Command6->isEnabled());
    QVERIFY(window(4).Command2->isEnabled());
    QVERIFY(!master().SuperGraph1->autoMove() && !window(4).SuperGraph1->autoMove());

    // The values with their statistics: engine speed in "Umin", seeded with two decimals.
    QCOMPARE(master().Label9->text(), QStringLiteral("1726 Umin"));
    QCOMPARE(master().Label5->text(), QStringLiteral("1726.00 Umin"));
    QCOMPARE(master().Label6->text(), QStringLiteral("1726.00 Umin"));
    QCOMPARE(window(3).Label9->text(), QStringLiteral("83 °C"));
    QCOMPARE(window(4).Label7->text(), QStringLiteral("20.00 %"));
    QCOMPARE(window(4).entry().count, 3.0);
    QCOMPARE(window(2).Picture1->shown(), QStringLiteral("XXXX50"));
    QCOMPARE(window(2).SuperGraph1->lastValue(), 50.0);
}

void tst_LiveWindows::windowsShowTheChosenUnit_data()
{
    QTest::addColumn<int>("protocol");
    QTest::addColumn<presets::UnitsOptions>("units");
    const presets::UnitsOptions two, three{3, false}, unlisted{2, true};
    QTest::newRow("CAN 11") << int(Can11_500) << two;
    QTest::newRow("CAN 11 gearbox not in the list") << int(Can11_500) << unlisted;
    QTest::newRow("CAN 29") << int(Can29_500) << two;
    QTest::newRow("K-line") << int(Iso9141) << two;
    QTest::newRow("CAN 11 three units") << int(Can11_500) << three;
    QTest::newRow("K-line three units") << int(Iso9141) << three;
}

// The engine is chosen; the gearbox answers speed and coolant after it with 51 km/h and 84 °C,
// and a third unit the speed last with 52 km/h.
void tst_LiveWindows::windowsShowTheChosenUnit()
{
    QFETCH(int, protocol);
    QFETCH(presets::UnitsOptions, units);
    connectToCar(presets::severalUnits(protocol, units));
    for (quint8 pid : {0x0C, 0x0D, 0x05})
        click(pid);
    QCOMPARE(LiveWinOpenCount, 3);
    scanRequests(6);
    QCOMPARE(master().Label9->text(), QStringLiteral("1726 Umin"));
    QCOMPARE(window(2).Picture1->shown(), QStringLiteral("XXXX50"));
    QCOMPARE(window(2).SuperGraph1->lastValue(), 50.0);
    QCOMPARE(window(3).Label9->text(), QStringLiteral("83 °C"));
    QCOMPARE(window(3).Label5->text(), QStringLiteral("83.00 °C")); // the statistics never saw 84
}

void tst_LiveWindows::firstShowingGreetsAndAClosedMasterIgnoresActivation()
{
    connectToCar();
    NoActivation windowManager;
    qApp->installEventFilter(&windowManager);
    // Never activated: the master's showing brings hint 4 and, two seconds on, the first readout.
    click(0x0C);
    QCOMPARE(answers->hints, QList<int>{4});
    QVERIFY(master().Timer1->isActive());
    QTRY_COMPARE(master().Picture1->shown(), QStringLiteral("XX0.00"));
    qApp->removeEventFilter(&windowManager);

    // A first activation that reaches the master only after Close All finds it closed.
    const QPointer<frmRealtimeMin> closed = &master();
    closed->Timer1->stop();
    master().Command3_Click();
    frmRealtimeMin::HintShown = false;
    if (closed)
        closed->Form_Activate();
    QTest::qWait(50);
    QCOMPARE(answers->hints, QList<int>{4});
    QVERIFY(!frmRealtimeMin::HintShown);
    QVERIFY(!closed || !closed->Timer1->isActive());
}

void tst_LiveWindows::rowsOpenOnlyOnceTheGridShowsThemSupported()
{
    QVERIFY2(link.start(presets::elm327v21(), liveCar(), 1), qPrintable(link.errorText()));
    answers = std::make_unique<HintAnswers>();
    frmRealtime &rt = frmRealtime::instance();
    // Late in discovery the table knows engine speed, the grid does not show it yet.
    bool known = false;
    QString shownMark;
    whenSent(link.simulator(), QStringLiteral("0902"), [&] {
        known = PIDSupported[0x0C];
        const PidCatalogue::GridCell cell = *PidCatalogue::cellOf(0x0C);
        shownMark = rt.supportGrid(cell.grid)->text(cell.row, 1);
        click(0x0C);
    });
    panel().cmdConnect_Click();
    QCOMPARE(panel().cmdConnect->text(), Lang[10]);
    QVERIFY(known);
    QCOMPARE(shownMark, Lang[468]);
    QCOMPARE(LiveWinOpenCount, 0);
    QVERIFY(!frmRealtimeMin::isLoaded());
    QCOMPARE(answers->hints, QList<int>{8});
    // Marked now: the row opens the master.
    click(0x0C);
    QVERIFY(LiveWin[1].open && frmRealtimeMin::isLoaded());
}

void tst_LiveWindows::stopAllAndCloseAllAroundAScan()
{
    connectToCar();
    for (quint8 pid : {0x0C, 0x0D, 0x05})
        click(pid);
    for (QPushButton *b : {panel().cmdConnect, panel().cmdClosePort, panel().cmdDTC, panel().cmdUtil})
        QVERIFY(!b->isEnabled());
    QTabWidget *tabs = frmRealtime::instance().tabRealTime;
    QVERIFY(!tabs->isTabEnabled(3) && !tabs->isTabEnabled(6) && tabs->isTabEnabled(2));
    window(3).move(30, 40);

    // Closing by the frames or Close All is refused while the scan runs.
    bool stillOpen = false;
    scanRequests(4, [&] {
        master().close();
        window(2).close();
        master().Command3_Click();
        stillOpen = master().isVisible() && window(2).isVisible() && LiveWinOpenCount == 3;
    });
    QVERIFY(stillOpen);

    // After Stop All a priority chosen in a frame left open counts at once, but only its OK
    // stores it: Close All stores nothing for the frames of window 2 and of the master.
    const QString window2Key = QStringLiteral("Priority_RMWindow2_0D_True");
    const QString masterKey = QStringLiteral("Priority_RMWindow1_0C_True");
    Settings::save(window2Key, QStringLiteral("2"));
    const QString masterStored = Settings::get(masterKey);
    window(2).Command11->click();
    QVERIFY(!master().Command5->isEnabled());
    window(2).Frame2->option(8)->click();
    QCOMPARE(window(2).entry().priority, quint8(8));
    master().Command11->click();
    master().Frame2->option(4)->click();
    QCOMPARE(master().entry().priority, quint8(4));
    master().Command3->click();
    QVERIFY(!frmRealtimeMin::isLoaded());
    QVERIFY(!LiveValueWindow::loaded(2) && !LiveValueWindow::loaded(3));
    QCOMPARE(LiveWinOpenCount, 0);
    QVERIFY(!LiveWin[1].open && !LiveWin[2].open);
    QCOMPARE(Settings::get(window2Key), QStringLiteral("2"));
    QCOMPARE(Settings::get(masterKey), masterStored);
    QCOMPARE(Settings::get(QStringLiteral("RM3X")), QStringLiteral("450"));
    QCOMPARE(Settings::get(QStringLiteral("RM3Y")), QStringLiteral("600"));
    // Connected: both connect and close port back, and the pages.
    for (QPushButton *b : {panel().cmdConnect, panel().cmdClosePort, panel().cmdMainScreen, panel().cmdDTC,
                           panel().cmdMode5, panel().cmdAccel, panel().cmdUtil})
        QVERIFY2(b->isEnabled(), qPrintable(b->text()));
    QVERIFY(tabs->isTabEnabled(3) && tabs->isTabEnabled(6));

    // The next click opens the master again, the one after window 2 with its stored priority;
    // hint 4 came once in the run.
    click(0x05);
    QVERIFY(LiveWin[1].open);
    QCOMPARE(LiveWin[1].pid, QStringLiteral("05"));
    click(0x0D);
    QCOMPARE(window(2).entry().priority, quint8(2));
    QVERIFY(window(2).Frame2->option(2)->isChecked());
    QTest::qWait(20);
    QCOMPARE(answers->hints, QList<int>{4});
}

void tst_LiveWindows::pulledAdapterEndsTheScan()
{
    connectToCar();
    click(0x0C);
    click(0x0D);
    link.simulator().clearRecord();
    m_watch = QObject::connect(&link.simulator(), &Simulator::traffic, &link.simulator(),
                               [this](const QByteArray &, bool fromProgram, qint32) {
                                   if (fromProgram && requests(link.simulator()).size() == 5) {
                                       QObject::disconnect(m_watch);
                                       QTimer::singleShot(0, this, [this] { link.pullOut(); });
                                   }
                               });
    QElapsedTimer clock;
    clock.start();
    link.env().messages.clear();
    master().Command5->click(); // returns by itself
    QVERIFY(clock.elapsed() < 5000);
    QVERIFY(!Link::instance().Comm1->isOpen());
    // Told, as the single live run tells it.
    QCOMPARE(link.env().messages.size(), 1);
    QCOMPARE(link.env().messages[0].title, Lang[254]);
    QCOMPARE(link.env().messages[0].text, Lang[884].arg(QStringLiteral("COM1")));
    QVERIFY(master().Command5->isEnabled());
    QVERIFY(!master().Command6->isEnabled());
    QVERIFY(master().Command3->isEnabled());
    QVERIFY(LiveWinStop);
    // The last values stay, the one that did not come marked as old.
    QCOMPARE(master().Label9->text(), QStringLiteral("1726 Umin"));
    QVERIFY(master().isStale() || window(2).isStale());
    // The port's close has reset the panel under the open windows: Connect waits for Close All.
    QTRY_COMPARE(panel().cmdConnect->text(), Lang[1]);
    QVERIFY(!panel().cmdConnect->isEnabled() && !panel().cmdClosePort->isEnabled());

    // Start All without a link: the connect-first hint, and the windows keep what they show.
    const QVector<double> points = window(2).SuperGraph1->points();
    const QString shown = window(2).Label9->text();
    QTRY_VERIFY(answers->hints.contains(4));
    answers->hints.clear();
    link.env().messages.clear();
    master().Command5->click();
    QTRY_COMPARE(answers->hints, QList<int>{9});
    QCOMPARE(master().Label9->text(), QStringLiteral("1726 Umin"));
    QCOMPARE(window(2).Label9->text(), shown);
    QCOMPARE(window(2).SuperGraph1->points(), points);
    QVERIFY(master().Command5->isEnabled() && master().Command3->isEnabled() && !master().Command6->isEnabled());

    // Close All gives back the buttons, but no Close Port for the port that is closed.
    master().Command3->click();
    for (QPushButton *b : {panel().cmdConnect, panel().cmdMainScreen, panel().cmdDTC, panel().cmdMode5,
                           panel().cmdAccel, panel().cmdUtil})
        QVERIFY2(b->isEnabled(), qPrintable(b->text()));
    QVERIFY(!panel().cmdClosePort->isEnabled());
}

// An adapter that says nothing more ends the scanning as a pulled one, and the user is told which.
void tst_LiveWindows::silentAdapterEndsTheScan()
{
    connectToCar();
    click(0x0C);
    link.simulator().clearRecord();
    m_watch = QObject::connect(&link.simulator(), &Simulator::traffic, &link.simulator(),
                               [this](const QByteArray &, bool fromProgram, qint32) {
                                   if (fromProgram && requests(link.simulator()).size() == 4) {
                                       QObject::disconnect(m_watch);
                                       LineQuirks silent;
                                       silent.silentAfter = 0;
                                       link.simulator().setLineQuirks(silent);
                                   }
                               });
    link.env().messages.clear();
    master().Command5->click(); // returns by itself
    // The fourth and fifth go unanswered, then the probe for a chip gone back to its boot speed
    // and the command that clears it from a chip still at the raised one, which count for
    // nothing; the sixth is the third unanswered: no seventh.
    QCOMPARE(requests(link.simulator()).size(), 6);
    QVERIFY(link.simulator().receivedLines().contains(QStringLiteral("ATE0")));
    QVERIFY(!Link::instance().Comm1->isOpen());
    QCOMPARE(link.env().messages.size(), 1);
    QCOMPARE(link.env().messages[0].text, Lang[671].arg(QStringLiteral("COM1")));
    QVERIFY(master().Command5->isEnabled() && !master().Command6->isEnabled());
    QCOMPARE(master().Label9->text(), QStringLiteral("1726 Umin")); // the last value stays
}

// A unit busy at the engine speed is asked again within the same scan, which shows its value.
void tst_LiveWindows::busyUnitIsAskedAgainAtOnce()
{
    connectToCar();
    click(0x0C);
    Fault busy(Fault::Raw);
    busy.raw = "7E8 03 7F 01 21\r\r>";
    busy.times = 1;
    link.simulator().chip().setFault(QStringLiteral("010C"), busy);
    scanRequests(2);
    QCOMPARE(requests(link.simulator()), (QStringList{"010C", "010C"}));
    QCOMPARE(master().scan().scanCount(), quint64(1));
    QCOMPARE(master().Label9->text(), QStringLiteral("1726 Umin"));
}

// At the program's own time-outs one answer the adapter loses costs that window its value for the
// scan and its time-out, said in the traffic list; the scan goes on, and the port stays open.
void tst_LiveWindows::lostAnswerCostsOneValue()
{
    connectToCar();
    click(0x0C);
    click(0x0D);
    Fault lost(Fault::Silence);
    lost.after = 1;
    lost.times = 1;
    link.simulator().chip().setFault(QStringLiteral("010D"), lost);
    TimeoutScale = 1.0;
    link.env().messages.clear();
    scanRequests(6); // the second 010D waits its 12 s
    QCOMPARE(requests(link.simulator()), (QStringList{"010C", "010D", "010C", "010D", "010C", "010D"}));
    QVERIFY(Link::instance().Comm1->isOpen());
    QVERIFY(link.env().messages.isEmpty());
    QVERIFY(hasTraffic(QStringLiteral("Connection Timeout !")));
    QCOMPARE(master().Label9->text(), QStringLiteral("1726 Umin"));
    QCOMPARE(window(2).Label9->text(), QStringLiteral("50 km/h"));
}

void tst_LiveWindows::storedPrioritiesAndPositions()
{
    connectToCar();
    Settings::save(QStringLiteral("Priority_RMWindow1_0C_True"), QStringLiteral("0"));
    Settings::save(QStringLiteral("Priority_RMWindow2_0D_True"), QStringLiteral("abc"));
    Settings::save(QStringLiteral("Priority_RMWindow3_05_True"), QStringLiteral("16"));
    Settings::save(QStringLiteral("Priority_RMWindow4_11_True"), QStringLiteral("3"));
    Settings::save(QStringLiteral("RM1X"), QStringLiteral("1500,5"));
    Settings::save(QStringLiteral("RM1Y"), QStringLiteral("300.5"));
    Settings::save(QStringLiteral("RM2X"), QStringLiteral("left"));
    Settings::save(QStringLiteral("RM3X"), QStringLiteral("99999"));
    Settings::save(QStringLiteral("RM3Y"), QStringLiteral("450"));
    Settings::save(QStringLiteral("RM4X"), QStringLiteral("-99999"));
    Settings::save(QStringLiteral("RM4Y"), QStringLiteral("450"));
    for (quint8 pid : {0x0C, 0x0D, 0x05, 0x11, 0x04})
        click(pid);

    QCOMPARE(master().entry().priority, quint8(1));
    QVERIFY(master().Frame2->option(1)->isChecked());
    QCOMPARE(window(2).entry().priority, quint8(1));
    QVERIFY(window(2).Frame2->option(1)->isChecked());
    QVERIFY(!window(2).Frame2->HScroll1->isVisibleTo(window(2).Frame2));
    // 16 is the user value at its design place; 3 on the user option with its caption.
    QCOMPARE(window(3).entry().priority, quint8(16));
    QVERIFY(window(3).Frame2->option(16)->isChecked());
    QVERIFY(window(3).Frame2->HScroll1->isVisibleTo(window(3).Frame2));
    QCOMPARE(window(4).Frame2->option(16)->text(), QStringLiteral("User      (Every 3'rd scan)"));
    QCOMPARE(window(4).entry().priority, quint8(3));

    // Positions with either separator; one that cannot be read takes its default; one off the
    // screen comes back onto it, beside its edge, or to its first place where it would lie on the
    // master there.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QCOMPARE(twipsOf(&master()), QPoint(1500, 300));
    QCOMPARE(twipsOf(&window(2)), firstPlaceOf(2, {1}));
    QCOMPARE(twipsOf(&window(3)), QPoint((screen.width() - window(3).frameGeometry().width()) * 15, 450));
    QCOMPARE(twipsOf(&window(4)), firstPlaceOf(4, {1, 2, 3}));
    QCOMPARE(twipsOf(&window(5)), firstPlaceOf(5, {1, 2, 3, 4}));

    // The frame of window 4: the user value moved, then OK stores it.
    window(4).Command11->click();
    window(4).Frame2->HScroll1->setValue(22);
    QCOMPARE(window(4).entry().priority, quint8(22));
    QCOMPARE(window(4).Frame2->option(16)->text(), QStringLiteral("User      (Every 22'th scan)"));
    window(4).Frame2->option(2)->click();
    QVERIFY(!window(4).Frame2->HScroll1->isVisibleTo(window(4).Frame2));
    QCOMPARE(window(4).entry().priority, quint8(2));
    // Two frames open: the first OK leaves Start All locked, the second frees it.
    master().Command11->click();
    window(4).Frame2->Command12->click();
    QVERIFY(!master().Command5->isEnabled());
    QCOMPARE(Settings::get(QStringLiteral("Priority_RMWindow4_11_True")), QStringLiteral("2"));
    master().Frame2->Command12->click();
    QVERIFY(master().Command5->isEnabled());
}

void tst_LiveWindows::closingOneWindow()
{
    connectToCar();
    for (quint8 pid : {0x0C, 0x0D, 0x05, 0x11})
        click(pid);
    window(3).move(20, 30);
    window(3).Timer2_Timer(); // its first readout is done
    window(3).Command11->click();
    window(3).Frame2->option(4)->click();
    window(3).Command2->click(); // the frame's choice is stored first
    QVERIFY(!LiveValueWindow::loaded(3));
    QVERIFY(!LiveWin[3].open);
    QCOMPARE(LiveWinOpenCount, 3);
    QCOMPARE(Settings::get(QStringLiteral("RM3X")), QStringLiteral("300"));
    QCOMPARE(Settings::get(QStringLiteral("Priority_RMWindow3_05_True")), QStringLiteral("4"));
    QVERIFY(master().Command5->isEnabled());

    // The frame's close box is the X button.
    window(2).close();
    QVERIFY(!LiveValueWindow::loaded(2));
    QCOMPARE(LiveWinOpenCount, 2);
    // The next opening takes number 2, then 3 at its stored place, for the new PID.
    click(0x04);
    QVERIFY(LiveWin[2].open);
    QCOMPARE(LiveWin[2].pid, QStringLiteral("04"));
    click(0x05);
    QCOMPARE(twipsOf(&window(3)), QPoint(300, 450));
    QCOMPARE(window(3).entry().priority, quint8(4));
    QVERIFY(window(3).Timer2->isActive()); // each opening draws its first readout
    QCOMPARE(window(3).Picture1->shown(), QStringLiteral("888888"));
    QCOMPARE(window(3).windowTitle(), LiveWin[3].desc);
    QCOMPARE(window(3).Label2->text(), Lang[589] + QStringLiteral(" PID &H05"));
    QCOMPARE(window(3).Label8->text(), Lang[442] + " -40 °C " + Lang[556] + " 215 °C");
    QCOMPARE(window(3).SuperGraph1->lower(), -40);
    QCOMPARE(LiveWinOpenCount, 4);
    // Window 9 takes window 1's colour, window 10 window 2's.
    QCOMPARE(window(3).palette().color(QPalette::Window), QColor(255, 192, 128));
    QCOMPARE(master().palette().color(QPalette::Window), QColor(255, 192, 255));
}

void tst_LiveWindows::commandsOnAllWindows()
{
    connectToCar();
    click(0x0C);
    click(0x0D);
    // The first readouts: "0,00" from each window's timer.
    QCOMPARE(window(2).Picture1->shown(), QStringLiteral("888888"));
    QTRY_VERIFY(master().Timer1->isActive());
    master().Timer1_Timer();
    window(2).Timer2_Timer();
    QCOMPARE(master().Picture1->shown(), QStringLiteral("XX0.00"));
    QCOMPARE(window(2).Picture1->shown(), QStringLiteral("XX0.00"));

    // View All: the master's large graph and window 2's digits give both the digits, then both
    // the large graph; Size All the same with the heights.
    master().Command9->click(); // hint 5
    QVERIFY(!master().showsDigits());
    master().Command10->click();
    QVERIFY(master().showsDigits() && window(2).showsDigits());
    master().Command10->click();
    QCOMPARE(window(2).graphHeight(), LiveWindowBase::kLargeGraphHeight);
    QCOMPARE(window(2).graphTop(), LiveWindowBase::kLargeGraphTop);
    QCOMPARE(master().outerHeight(), LiveWindowBase::kTallHeight);
    window(2).switchSize();
    master().Command8->click();
    QCOMPARE(master().outerHeight(), LiveWindowBase::kShortHeight);
    QCOMPARE(window(2).outerHeight(), LiveWindowBase::kShortHeight);
    master().Command8->click();
    QCOMPARE(window(2).outerHeight(), LiveWindowBase::kTallHeight);

    // Res. All after a scan: reset texts, zeros on every graph, counts 1, "0,00".
    scanRequests(4);
    QCOMPARE(window(2).Label9->text(), QStringLiteral("50 km/h"));
    master().Command4->click();
    for (LiveWindowBase *w : {static_cast<LiveWindowBase *>(&master()), static_cast<LiveWindowBase *>(&window(2))}) {
        QCOMPARE(w->Label9->text(), WindowStatistics::resetText(w->entry()));
        QCOMPARE(w->Label5->text(), WindowStatistics::resetText(w->entry()));
        QCOMPARE(w->SuperGraph1->points(), QVector<double>(LiveWindowBase::kGraphPoints, 0.0));
        QCOMPARE(w->entry().count, 1.0);
        QCOMPARE(w->Picture1->shown(), QStringLiteral("XX0.00"));
        QVERIFY(!w->SuperGraph1->autoMove());
    }
    QCOMPARE(master().scan().scanCount(), quint64(1));
    QCOMPARE(master().entry().unit, QStringLiteral("Umin"));
    // A live label already at its reset text leaves all four labels as they are.
    window(2).Label5->setText(QStringLiteral("kept"));
    master().Command4->click();
    QCOMPARE(window(2).Label5->text(), QStringLiteral("kept"));
    QTRY_COMPARE(answers->hints, (QList<int>{4, 5}));
}

void tst_LiveWindows::arrangeAndSide()
{
    connectToCar();
    for (quint8 pid : {0x0C, 0x0D, 0x05, 0x11, 0x04, 0x0C, 0x0D, 0x05, 0x11})
        click(pid);
    for (int k : {3, 4, 6, 7, 8})
        window(k).Command2->click();
    QCOMPARE(LiveWinOpenCount, 4);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const int sw = screen.width() * 15, sh = screen.height() * 15;
    const int w = master().frameGeometry().width() * 15, h = master().outerHeight();

    // Arrange around a master at 0, 300: as many master widths per row as fit from its left edge.
    master().moveTwips(0, 300);
    master().Command13->click();
    const int n = sw / w;
    QVERIFY(n >= 2);
    const auto cell = [&](int i) { // i-th open window after the master's own cell
        const int c = (i + 1) % n, r = (i + 1) / n;
        return QPoint(c * w, 300 + r * h);
    };
    QCOMPARE(twipsOf(&window(2)), cell(0));
    QCOMPARE(twipsOf(&window(5)), cell(1));
    QCOMPARE(twipsOf(&window(9)), cell(2));
    QTRY_VERIFY(answers->hints.contains(13));

    // Side: all sixteen slots stored, the master centred by the leftover width, the windows in
    // their own slots.
    master().Command14->click();
    for (int k = 1; k <= 16; ++k) {
        QCOMPARE(Settings::get(LiveWindowKeys::positionX(k)), QStringLiteral("0"));
        QCOMPARE(Settings::get(LiveWindowKeys::positionY(k)),
                 LiveWindowKeys::positionText(LiveWindowKeys::defaultTop(k, sh)));
    }
    QCOMPARE(twipsOf(&master()), QPoint((sw % w) / 2 / 15 * 15, 0));
    QCOMPARE(twipsOf(&window(9)), QPoint(0, int(sh / 16.0 * 8) / 15 * 15));

    // Stored by Close All, the places come back at the next openings.
    window(5).moveTwips(1500, 3000);
    master().Command3->click();
    QCOMPARE(Settings::get(QStringLiteral("RM5X")), QStringLiteral("1500"));
    for (quint8 pid : {0x0C, 0x0D, 0x05, 0x11, 0x04})
        click(pid);
    QCOMPARE(twipsOf(&window(5)), QPoint(1500, 3000));
    QCOMPARE(twipsOf(&master()), QPoint((sw % w) / 2 / 15 * 15, 0));
}

// The master moved near the screen's right edge, where no second width fits beside it: Arrange
// keeps every window on the screen and off the master, Close All stores those places, and at the
// next openings Start All is free and scans.
void tst_LiveWindows::arrangeBesideTheEdgeKeepsStartAllInReach()
{
    connectToCar();
    for (quint8 pid : {0x0C, 0x0D, 0x05, 0x11})
        click(pid);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QRect frame = master().frameGeometry();
    master().move(screen.right() + 1 - frame.width() - 30, 0);
    master().Command13->click();
    const auto onMaster = [](const QWidget *w) { return w->frameGeometry().intersects(master().frameGeometry()); };
    for (int k = 2; k <= 4; ++k) {
        QVERIFY2(screen.contains(window(k).frameGeometry()), qPrintable(QStringLiteral("window %1 off the screen").arg(k)));
        QVERIFY2(!onMaster(&window(k)), qPrintable(QStringLiteral("window %1 on the master").arg(k)));
    }
    master().Command3->click(); // Close All stores the places
    for (int k = 2; k <= 4; ++k)
        QVERIFY(LiveWindowKeys::readPosition(Settings::get(LiveWindowKeys::positionX(k))).value_or(1e9) < screen.width() * 15);

    for (quint8 pid : {0x0C, 0x0D, 0x05, 0x11})
        click(pid);
    const QRect startAll(master().Command5->mapToGlobal(QPoint(0, 0)), master().Command5->size());
    for (int k = 2; k <= 4; ++k)
        QVERIFY2(!window(k).frameGeometry().intersects(startAll), qPrintable(QStringLiteral("window %1 on Start All").arg(k)));
    scanRequests(4);
    QCOMPARE(requests(link.simulator()).size(), 4);
}

// A small screen holds few windows side by side: the others pile on them evenly, wholly on the
// screen and off the master's buttons.
void tst_LiveWindows::defaultPlacesKeepTheMastersButtonsInReach()
{
    connectToCar();
    const quint8 pids[] = {0x0C, 0x0D, 0x05, 0x11, 0x04};
    for (int i = 0; i < kLiveWindows; ++i)
        click(pids[i % 5]);
    QCOMPARE(LiveWinOpenCount, 16);
    QTest::qWait(50);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    std::map<std::pair<int, int>, int> piles; // windows by place
    for (int k = 2; k <= kLiveWindows; ++k) {
        QVERIFY2(screen.contains(window(k).frameGeometry()), qPrintable(QStringLiteral("window %1 off the screen").arg(k)));
        ++piles[{window(k).x(), window(k).y()}];
    }
    QVERIFY(piles.size() >= 2);
    const auto [fewest, most] = std::minmax_element(piles.cbegin(), piles.cend(),
                                                    [](const auto &a, const auto &b) { return a.second < b.second; });
    QVERIFY2(most->second - fewest->second <= 1, "the windows pile up on one place");
    for (const QPushButton *b : {master().Command5, master().Command13, master().Command3}) {
        const QRect button(b->mapToGlobal(QPoint(0, 0)), b->size());
        for (int k = 2; k <= kLiveWindows; ++k)
            QVERIFY2(!window(k).frameGeometry().intersects(button), qPrintable(b->text() + " under window " + QString::number(k)));
    }
}

// The first places leave the live-data window's PID grids and tabs free while the screen has room
// off them (on this small screen, for the master and one window beside it): a PID of a later row
// still opens from its grid.
void tst_LiveWindows::firstPlacesLeaveThePidGridsFree()
{
    connectToCar();
    frmRealtime &live = frmRealtime::instance();
    live.showWindow();
    live.tabRealTime->setCurrentIndex(0);
    QVERIFY(QTest::qWaitForWindowExposed(live.window()));
    const auto onScreen = [](const QWidget *w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); };
    const QList<QRect> free{onScreen(live.tabRealTime->tabBar()), onScreen(live.fgdSupPID1Fa),
                            onScreen(live.fgdSupPID1Fb)};
    click(0x0C);
    click(0x0D);
    QTest::qWait(50);
    for (int k = 1; k <= 2; ++k) {
        const QRect frame = k == 1 ? master().frameGeometry() : window(k).frameGeometry();
        for (const QRect &area : free)
            QVERIFY2(!frame.intersects(area), qPrintable(QStringLiteral("window %1 covers the grids or tabs").arg(k)));
    }
    const QRect row = live.fgdSupPID1Fa->visualItemRect(live.fgdSupPID1Fa->item(16, 2));
    QCOMPARE(QApplication::widgetAt(live.fgdSupPID1Fa->viewport()->mapToGlobal(row.center())),
             live.fgdSupPID1Fa->viewport());
    live.hideWindow();
}

void tst_LiveWindows::simulationRamp()
{
    link.startWithPorts({});
    answers = std::make_unique<HintAnswers>();
    frmDemo::instance().show();
    frmMDI::instance();
    frmRealtime &rt = frmRealtime::instance();
    SimulationMode = true;
    PIDSupported.fill(false);
    PIDSupported[0x0C] = PIDSupported[0x0D] = true;
    rt.UpdatePIDSupported();
    click(0x0C);
    click(0x0D);
    QVERIFY(!frmDemo::instance().isVisible());
    QCOMPARE(master().windowTitle(), LiveWin[1].desc + " - " + Lang[170]);

    QTimer stopper;
    connect(&stopper, &QTimer::timeout, this, [&] {
        if (master().scan().scanCount() > 5)
            master().Command6->click();
    });
    stopper.start(0);
    master().Command5->click();
    const QList<double> ramp = valuesOf(master().SuperGraph1);
    QVERIFY(ramp.size() >= 5);
    QCOMPARE(ramp.mid(0, 5), (QList<double>{0, 165, 330, 495, 660}));
    QCOMPARE(valuesOf(window(2).SuperGraph1).mid(0, 5), (QList<double>{0, 3, 5, 8, 10}));
    QCOMPARE(window(2).windowTitle(), LiveWin[2].desc + " - " + Lang[170]);
    // No value ever left for the wire, and none stale.
    QVERIFY(!Link::instance().Comm1->isOpen());
    QVERIFY(!master().isStale());
    QCOMPARE(master().Label7->text(), QStringLiteral("0 Umin"));

    // The end of a simulated run, as the loop reaches it after scan 1000: the captions say so,
    // Stop All has run, and hint 11 tells it.
    master().Command6->setEnabled(true);
    MasterScanHost(master()).simulationEnded();
    QCOMPARE(master().windowTitle(), Lang[590]);
    QCOMPARE(window(2).windowTitle(), Lang[590]);
    QVERIFY(!master().Command6->isEnabled() && master().Command5->isEnabled());
    QTRY_VERIFY(answers->hints.contains(11));

    master().Command3->click();
    QVERIFY(frmDemo::instance().isVisible());
}

QTEST_MAIN(tst_LiveWindows)
#include "tst_livewindows.moc"
