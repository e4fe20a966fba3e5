// The acceleration test end to end: runs against the simulator's speed ramp (countdown, reaction
// time, 60 and 100 km/h, the quarter mile in metres and in feet), the false start, the invalid
// run, the standstill, the time-out, a closed port, the simulated speed; and its displays.
#include "common/General.h"
#include "displays/LedReadout.h"
#include "frame/frmControl.h"
#include "frame/frmMDI.h"
#include "link/LinkState.h"
#include "platform/Settings.h"
#include "sim/Presets.h"
#include "sim/SpeedRamp.h"
#include "support/SimulatedLink.h"
#include "tools/frmUtil.h"
#include "tools/simulation/frmDemo.h"
#include "vehicle/frmAcceleration.h"
#include "vehicle/QuarterMile.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>
#include <QtTest>
#include <functional>

using namespace sim;

namespace {

// (program milliseconds since the first speed request, km/h): the ramp runs at the test's time scale.
using Ramp = QList<QPair<int, int>>;

// For runs that reach 100 km/h: their times are checked to half a second, and the start's
// plausibility counts the 50 ms ticks of the first second; at a tenth of real time a loaded
// machine's pause between two samples or two ticks comes near that.
constexpr double kRunScale = 0.25;
// Program seconds: the most a pause between two samples widens the bounds of a run's times, and
// the pause past which the run is not timed closely enough to be checked at all.
constexpr double kMostWidening = 0.25;
constexpr double kLongestValidPause = 0.5;

frmAcceleration &accel() { return frmAcceleration::instance(); }

// A display's glyphs read as hundredths of a second.
double seconds(const LedReadout *display)
{
    return display->shown().toInt() / 100.0;
}

// Looks at the window on every pass of the event loop while it lives: a display that shows a
// text for one tick, or a timer that runs for a few samples only, is seen where QTRY's polling
// may miss it on a loaded machine.
class EveryPass
{
public:
    explicit EveryPass(std::function<void()> look)
    {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, std::move(look));
        m_timer.start();
    }

private:
    QTimer m_timer;
};

bool idle()
{
    frmAcceleration &w = accel();
    return w.StartAccel->text() == Lang[249] && !w.Timer1->isActive() && !w.Timer2->isActive()
           && !w.Timer3->isActive() && !w.Timer4->isActive();
}

} // namespace

class tst_Acceleration : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void speedOfAnswer_data();
    void speedOfAnswer();
    void displays_data();
    void displays();

    void fullRun_data();
    void fullRun();
    void falseStartIsTimed();
    void implausibleStartIsInvalid();
    void standstillStartsANewWait();
    void gearboxAfterTheEngineIsNotTheSpeed();
    void noMovementTimesOut();
    void closedPortRefusesTheStart();
    void portLostDuringTheRunEndsIt();
    void simulatedSpeed();

private:
    void connect(const Ramp &ramp, bool standingGearbox = false);
    void startAndWaitForTheGo();

    SimulatedLink link;
    std::unique_ptr<TestEnvironment> env;
};

void tst_Acceleration::init()
{
    QuarterMile::TimeScale = 0.1; // a program second is 100 ms
}

void tst_Acceleration::cleanup()
{
    link.stop();
    env.reset();
    SimulationMode = false;
    QuarterMile::TimeScale = 1.0;
}

void tst_Acceleration::connect(const Ramp &ramp, bool standingGearbox)
{
    Car car = presets::can11();
    if (standingGearbox) { // answers every speed request after the engine, at a standstill
        Ecu gearbox;
        gearbox.address = QStringLiteral("7E9");
        gearbox.answer(QStringLiteral("0100"), hex("41 00 98 18 80 11")).answer(QStringLiteral("010D"), hex("41 0D 00"));
        car.ecus << gearbox;
    }
    Ramp scaled;
    for (const auto &[ms, kmh] : ramp)
        scaled.append({int(ms * QuarterMile::TimeScale), kmh});
    car.speedRamp = std::make_shared<SpeedRamp>(scaled);
    QVERIFY2(link.start(presets::elm327v21(), car, 1, 0.05), qPrintable(link.errorText()));
    frmUtil::instance().chkShowReply->setChecked(false);
    frmControl::instance().cmdConnect_Click();
    QCOMPARE(frmControl::instance().cmdConnect->text(), Lang[10]);
    link.simulator().clearRecord();
}

void tst_Acceleration::startAndWaitForTheGo()
{
    frmAcceleration &w = accel();
    w.StartAccel_Click();
    QVERIFY(!w.StartAccel->isEnabled());
    QVERIFY(!frmControl::instance().cmdClosePort->isEnabled());
    QVERIFY(!frmControl::instance().cmdUtil->isEnabled());
    QCOMPARE(w.Picture1->shown(), QStringLiteral("1000"));
    bool countedDown = false;
    {
        const EveryPass looking([&] { countedDown = countedDown || w.Picture1->shown() == QLatin1String("0500"); });
        QTRY_VERIFY_WITH_TIMEOUT(w.running(), 10000);
    }
    QVERIFY(countedDown);
    QVERIFY(w.StartAccel->isEnabled());
    QVERIFY(link.simulator().receivedLines().startsWith(QStringLiteral("010D")));
}

void tst_Acceleration::speedOfAnswer_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("speed");
    QTest::newRow("41 0D") << QByteArray::fromHex("410D32") << 50;
    QTest::newRow("full scale") << QByteArray::fromHex("410DFF") << 255;
    QTest::newRow("another PID") << QByteArray::fromHex("410C32") << 0;
    QTest::newRow("negative answer") << QByteArray::fromHex("7F0112") << 0;
    QTest::newRow("nothing came") << QByteArray() << 0;
}

void tst_Acceleration::speedOfAnswer()
{
    QFETCH(QByteArray, answer);
    QFETCH(int, speed);
    std::array<quint8, 257> rx{};
    for (int i = 0; i < answer.size(); ++i)
        rx[i + 1] = quint8(answer[i]);
    QCOMPARE(QuarterMile::speedOf(rx), speed);
}

void tst_Acceleration::displays_data()
{
    QTest::addColumn<int>("display");
    QTest::addColumn<bool>("us");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("time to 60, 5.23 s") << 4 << false << "523" << "0523";
    QTest::newRow("running time too long") << 1 << false << "12345" << "XERR";
    QTest::newRow("speed in km/h") << 2 << false << "100" << "100";
    QTest::newRow("speed 100 km/h in mph") << 2 << true << "100" << "062";
    QTest::newRow("speed 255 km/h in mph") << 2 << true << "255" << "158";
    QTest::newRow("speed too long, not converted") << 2 << true << "1000" << "ERR";
    QTest::newRow("middle bars") << 8 << false << "MMMM" << "MMMM";
    QTest::newRow("minus keeps the place") << 10 << false << "-5" << "00M5";
}

void tst_Acceleration::displays()
{
    QFETCH(int, display);
    QFETCH(bool, us);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    env = std::make_unique<TestEnvironment>();
    frmMDI::instance();
    Settings::save("US_METRIC", us ? "us" : "metric");
    frmAcceleration &w = accel();
    w.Anzeige10(QStringLiteral("MMMM"));
    switch (display) {
    case 1: w.Anzeige1(text); break;
    case 2: w.Anzeige2(text); break;
    case 4: w.Anzeige4(text); break;
    case 8: w.Anzeige8(text); break;
    default: w.Anzeige10(text); break;
    }
    const LedReadout *readouts[] = {nullptr, w.Picture1, w.Picture2, nullptr, w.Picture4, nullptr, nullptr,
                                    nullptr, w.Picture8, nullptr, w.Picture10};
    QCOMPARE(readouts[display]->shown(), shown);
    if (display == 1)
        QCOMPARE(w.Picture1->markState(), LedReadout::MarkState::Unlit);
}

void tst_Acceleration::fullRun_data()
{
    QTest::addColumn<bool>("us");
    QTest::newRow("metric: 402 m") << false;
    QTest::newRow("US units: 1320 ft") << true;
}

void tst_Acceleration::fullRun()
{
    QFETCH(bool, us);
    QuarterMile::TimeScale = kRunScale;
    // Standing 2.5 s after the go, 0 to 100 km/h in 5 s, then 8 km/h a second.
    connect({{0, 0}, {2500, 0}, {7500, 100}, {17500, 180}});
    Settings::save("US_METRIC", us ? "us" : "metric");
    frmAcceleration &w = accel();
    w.Form_Activate();
    QCOMPARE(w.Label1[0]->text(), us ? QStringLiteral("0 - 37 (mph)") : QStringLiteral("0 - 60 (km/h)"));
    QCOMPARE(w.Label1[1]->text(), us ? QStringLiteral("0 - 62 (mph)") : QStringLiteral("0 - 100 (km/h)"));
    QCOMPARE(w.Label1[3]->text(), Lang[267] + (us ? " (ft)" : " (m)"));

    // When the chip hears each speed request, on the test's clock.
    QList<double> heard;
    QObject::connect(&link.simulator(), &Simulator::traffic, this, [&](const QByteArray &bytes, bool fromProgram, qint32) {
        if (fromProgram && bytes.contains('\r'))
            heard << QuarterMile::clock();
    });
    startAndWaitForTheGo();
    QTRY_COMPARE_WITH_TIMEOUT(w.Label3->text(), Lang[259] + "\r\n" + Lang[260], 10000);
    QVERIFY(!w.Timer3->isActive() && !w.Timer4->isActive());
    QVERIFY(w.running()); // the results stay until the stop

    // The program can time no closer than its samples: a busy machine's longest pause between two
    // of them (and so between two of its ticks) widens each bound, by nothing to speak of on an
    // idle one, and by no more than kMostWidening however slow the sampling. A pause as long as
    // the half second the times are checked to leaves no valid run to check.
    double gap = 0;
    for (qsizetype i = 1; i < heard.size(); ++i)
        gap = qMax(gap, heard[i] - heard[i - 1]);
    const QString detail = QStringLiteral(" (longest pause between samples %1 s)").arg(gap);
    QVERIFY2(gap < kLongestValidPause, qPrintable(QStringLiteral("sampling too slow for a timed run") + detail));
    const double widening = qMin(gap, kMostWidening);
    auto shows = [&](const LedReadout *display) { return display->shown() + detail; };
    // The run starts at the last wait tick before the car moved (2 s after the go): 60 km/h
    // 3.5 s and 100 km/h 5.5 s later, the quarter mile after 14.3 s.
    QVERIFY2(qAbs(seconds(w.Picture8) - 2.55) < 0.5 + widening, qPrintable(shows(w.Picture8)));
    QVERIFY2(qAbs(seconds(w.Picture4) - 3.5) < 0.5 + widening, qPrintable(shows(w.Picture4)));
    QVERIFY2(qAbs(seconds(w.Picture6) - 5.5) < 0.5 + widening, qPrintable(shows(w.Picture6)));
    QVERIFY2(qAbs(seconds(w.Picture1) - 14.34) < 1.0 + widening, qPrintable(shows(w.Picture1)));
    // Past the mark by what the car covers between two samples, at most 190 km/h.
    const double overshoot = 190 / 3.6 * widening / (us ? 0.3048 : 1.0);
    const int distance = w.Picture10->shown().toInt();
    QVERIFY2(distance >= (us ? 1320 : 402) && distance < (us ? 1360 : 415) + overshoot, qPrintable(shows(w.Picture10)));
    const int speed = w.Picture2->shown().toInt();
    const double faster = 8 * widening * (us ? 0.621 : 1.0); // 8 km/h a second
    QVERIFY2(us ? speed > 93 && speed < 118 + faster : speed > 150 && speed < 190 + faster,
             qPrintable(shows(w.Picture2))); // 171 km/h
    QVERIFY(link.env().messages.isEmpty());

    w.StartAccel_Click(); // stop
    QVERIFY(idle());
    QCOMPARE(w.Picture1->shown(), QStringLiteral("1000"));
    QCOMPARE(w.Picture8->shown(), QStringLiteral("MMMM"));
    QCOMPARE(w.Label3->text(), Lang[251]);
    QVERIFY(frmControl::instance().cmdClosePort->isEnabled());
}

void tst_Acceleration::falseStartIsTimed()
{
    QuarterMile::TimeScale = kRunScale;
    connect({{0, 20}, {6000, 140}});
    frmAcceleration &w = accel();
    startAndWaitForTheGo();
    QCOMPARE(w.Picture8->shown(), QStringLiteral("XERR"));
    QCOMPARE(w.Picture8->markState(), LedReadout::MarkState::Hidden);
    QTRY_COMPARE_WITH_TIMEOUT(w.Label3->text(), Lang[261] + "\r\n" + Lang[262], 10000);
    QVERIFY(w.Picture10->shown().toInt() >= 402);
    QCOMPARE(w.Picture8->shown(), QStringLiteral("XERR"));
}

void tst_Acceleration::implausibleStartIsInvalid()
{
    connect({{0, 0}, {1500, 0}, {1600, 120}});
    frmAcceleration &w = accel();
    startAndWaitForTheGo();
    QTRY_COMPARE_WITH_TIMEOUT(w.Label3->text(), Lang[264] + "\r\n" + Lang[265], 10000);
    for (const LedReadout *display : {w.Picture1, w.Picture4, w.Picture6, w.Picture8, w.Picture10})
        QCOMPARE(display->shown(), QStringLiteral("XERR"));
    QCOMPARE(w.Picture1->markState(), LedReadout::MarkState::Unlit);
    QCOMPARE(w.Picture4->markState(), LedReadout::MarkState::Hidden);
    QVERIFY(w.running());
    QVERIFY(!w.Timer2->isActive() && !w.Timer3->isActive() && !w.Timer4->isActive());
}

void tst_Acceleration::standstillStartsANewWait()
{
    // Off after 1.5 s, up to 70 km/h, held for 2.5 s, stopped a second later: above 60 km/h for
    // 300 ms of the test's time, which samples on a loaded machine do not miss.
    connect({{0, 0}, {1500, 0}, {4000, 70}, {6500, 70}, {7500, 0}});
    frmAcceleration &w = accel();
    startAndWaitForTheGo();
    // The run timed while the car moved, 60 km/h passed; then the standstill's new wait.
    bool timed = false;
    bool sixtyPassed = false;
    {
        const EveryPass looking([&] {
            timed = timed || w.Timer4->isActive();
            sixtyPassed = sixtyPassed || w.Picture4->shown() != QLatin1String("MMMM");
        });
        QTRY_VERIFY_WITH_TIMEOUT(timed && sixtyPassed && w.Timer2->isActive(), 10000);
    }
    QCOMPARE(w.Picture1->shown(), QStringLiteral("0000"));
    QCOMPARE(w.Picture10->shown(), QStringLiteral("0000"));
    QCOMPARE(w.Picture4->shown(), QStringLiteral("MMMM"));
    QCOMPARE(w.Picture6->shown(), QStringLiteral("MMMM"));
    QCOMPARE(w.Picture8->shown(), QStringLiteral("XERR"));
    QCOMPARE(w.Picture2->shown(), QStringLiteral("000"));
    QCOMPARE(w.Label3->text(), Lang[256]);
    QVERIFY(!w.Timer4->isActive());
    QVERIFY(w.running());
}

// The chosen engine drives off; the gearbox's standstill that follows each of its answers is no
// speed of the run.
void tst_Acceleration::gearboxAfterTheEngineIsNotTheSpeed()
{
    connect({{0, 0}, {1500, 0}, {4000, 70}}, true);
    frmAcceleration &w = accel();
    startAndWaitForTheGo();
    QTRY_VERIFY_WITH_TIMEOUT(w.Timer4->isActive(), 10000); // moving
    QTRY_VERIFY_WITH_TIMEOUT(w.Picture4->shown() != QLatin1String("MMMM"), 10000); // 60 km/h passed
    QVERIFY(w.Picture2->shown().toInt() >= 60);
}

void tst_Acceleration::noMovementTimesOut()
{
    QuarterMile::TimeScale = 0.05;
    connect({{0, 0}});
    frmAcceleration &w = accel();
    // Each step shows for one scaled tick only: every text shown is recorded, from the countdown on.
    QStringList shown;
    QString label4AtSixty;
    QColor colourAtSixty;
    {
        const EveryPass recording([&] {
            const QString text = w.Picture1->shown();
            if (!shown.isEmpty() && shown.constLast() == text)
                return;
            shown.append(text);
            if (text == QLatin1String("6000")) {
                label4AtSixty = w.Label4->text();
                colourAtSixty = w.Label4->palette().color(QPalette::WindowText);
            }
        });
        startAndWaitForTheGo();
        QTRY_VERIFY_WITH_TIMEOUT(idle(), 20000);
    }
    const qsizetype go = shown.indexOf(QStringLiteral("0000"));
    const qsizetype sixty = shown.indexOf(QStringLiteral("6000"));
    QVERIFY2(go >= 0 && sixty > go, qPrintable(shown.join(u' ')));
    QVERIFY2(shown.indexOf(QStringLiteral("0100"), sixty) > sixty, qPrintable(shown.join(u' ')));
    QCOMPARE(label4AtSixty, Lang[257] + QStringLiteral(" (s)"));
    QCOMPARE(colourAtSixty, QColor(255, 0, 0));
    QCOMPARE(w.Picture1->shown(), QStringLiteral("1000"));
    QCOMPARE(w.Label4->text(), Lang[246] + QStringLiteral(" (s)"));
    QVERIFY(frmControl::instance().cmdDTC->isEnabled());
    QVERIFY(link.env().messages.isEmpty());
}

void tst_Acceleration::closedPortRefusesTheStart()
{
    QVERIFY2(link.start(presets::elm327v21(), presets::can11(), 1, 0.05), qPrintable(link.errorText()));
    frmAcceleration &w = accel();
    w.StartAccel_Click();
    QCOMPARE(link.env().messages.size(), 1);
    const MessageBox::Request &box = link.env().messages[0];
    QCOMPARE(box.text, Lang[252] + "\r\n" + Lang[253] + "\"" + Lang[1] + "\"");
    QCOMPARE(box.title, Lang[254]);
    QCOMPARE(box.icon, MessageBox::Icon::Critical);
    QVERIFY(idle());
    QVERIFY(w.StartAccel->isEnabled());
    QVERIFY(link.simulator().receivedBytes().isEmpty());
}

void tst_Acceleration::portLostDuringTheRunEndsIt()
{
    connect({{0, 0}});
    frmAcceleration &w = accel();
    startAndWaitForTheGo();
    link.pullOut();
    QTRY_VERIFY_WITH_TIMEOUT(idle(), 10000);
    QCOMPARE(link.env().messages.size(), 1);
    QCOMPARE(link.env().messages[0].title, Lang[254]);
    QCOMPARE(w.Picture1->shown(), QStringLiteral("1000"));
    QVERIFY(frmControl::instance().cmdConnect->isEnabled());
}

void tst_Acceleration::simulatedSpeed()
{
    env = std::make_unique<TestEnvironment>();
    frmMDI::instance();
    frmUtil::instance().cmdDebugON_Click();
    frmDemo &demo = frmDemo::instance();
    demo.hscAccel->setValue(0);
    frmAcceleration &w = accel();
    w.StartAccel_Click();
    QVERIFY(!demo.cmdExitDemo->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(w.running(), 10000);
    demo.hscAccel->setValue(50);
    QTRY_COMPARE_WITH_TIMEOUT(w.Picture2->shown(), QStringLiteral("050"), 10000);
    QVERIFY(w.Timer4->isActive());
    w.StartAccel_Click();
    QVERIFY(idle());
    QVERIFY(demo.cmdExitDemo->isEnabled());
    QVERIFY(env->messages.isEmpty());
}

QTEST_MAIN(tst_Acceleration)
#include "tst_acceleration.moc"
