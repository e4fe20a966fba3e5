/*
 * Runs a quarter-mile test as a sequence of four timers. A click clears the old values and starts
 * Timer1, whose countdown ends in the go; that starts Timer2, which limits the wait for the car to
 * move, and Timer3, which polls the speed. The first speed above zero stops Timer2 and starts
 * Timer4 for the running time, and each sample above zero adds to Distance until the target is
 * reached. The caption of the start button holds the run state, and stopReset() prepares the
 * window for the next start.
 */
#include "vehicle/frmAcceleration.h"

#include "common/General.h"
#include "common/TextLoader.h"
#include "displays/LedReadout.h"
#include "link/Link.h"
#include "link/LinkState.h"
#include "link/SendCommand.h"
#include "obd/PIDCalcs.h"
#include "platform/MessageBox.h"
#include "platform/SerialPortControl.h"
#include "platform/Shell.h"
#include "platform/WindowHelpers.h"
#include "vehicle/QuarterMile.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <cmath>

namespace {

const QColor kRed(255, 0, 0);
const QColor kGreen(0, 255, 0);
const QColor kBlack(0, 0, 0);
const QColor kLightCyan(192, 255, 255);
const QColor kLightYellow(255, 255, 128);

const LedFormat kFourPlaces{4, QStringLiteral("XERR"), QLatin1Char('0')};
const LedFormat kThreePlaces{3, QStringLiteral("ERR"), QLatin1Char('0')};
const QString kIdle1 = QStringLiteral("1000");
const QString kIdle2 = QStringLiteral("000");
const QString kNoTime = QStringLiteral("MMMM");
const QString kNoDistance = QStringLiteral("0000");
const QString kError = QStringLiteral("XERR");

// An omitted back colour is an invalid QColor and leaves the background as it is. A label paints
// its Window colour only with autoFillBackground on, so a given colour switches that on too.
void setColours(QWidget *w, const QColor &text, const QColor &back = QColor())
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, text);
    if (back.isValid()) {
        p.setColor(QPalette::Window, back);
        w->setAutoFillBackground(true);
    }
    w->setPalette(p);
}

// The displays know the digits, "E", "R", "X" and "M": any other character keeps its place.
QString displayable(const QString &text)
{
    QString shown = text;
    for (QChar &c : shown)
        if (!c.isDigit() && !QStringLiteral("ERXM").contains(c))
            c = QLatin1Char('?');
    return shown;
}

void setBack(QWidget *w, const QColor &back)
{
    setColours(w, w->palette().color(QPalette::WindowText), back);
}

bool usUnits()
{
    return PIDCalcs::currentUnits() == PIDCalcs::Units::US;
}

QLabel *captionLabel(QWidget *parent, int left, int top, int width)
{
    auto *label = placedTwips<QLabel>(parent, left, top, width, 300);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    return label;
}

LedReadout *display(QWidget *parent, int places, int left, int top, LedReadout::Size size, const LedFormat &format)
{
    auto *readout = new LedReadout(places, parent, size);
    readout->move(Twips::toPx(left), Twips::toPx(top));
    readout->setFormat(format);
    return readout;
}

} // namespace

frmAcceleration::frmAcceleration()
{
    layOut();
    connect(StartAccel, &QPushButton::clicked, this, &frmAcceleration::StartAccel_Click);
    connect(Timer1, &QTimer::timeout, this, &frmAcceleration::Timer1_Timer);
    connect(Timer2, &QTimer::timeout, this, &frmAcceleration::Timer2_Timer);
    connect(Timer3, &QTimer::timeout, this, &frmAcceleration::Timer3_Timer);
    connect(Timer4, &QTimer::timeout, this, &frmAcceleration::Timer4_Timer);
    connect(this, &MdiChild::activated, this, &frmAcceleration::Form_Activate);
}

void frmAcceleration::layOut()
{
    Label6 = placedTwips<QLabel>(this, 120, 120, 9400, 500);
    QFont title = Label6->font();
    title.setPointSize(14);
    title.setBold(true);
    Label6->setFont(title);
    Label6->setAlignment(Qt::AlignCenter);
    Label6->setText(QStringLiteral("Quarter Mile Acceleration Test"));

    StartAccel = placedTwips<QPushButton>(this, 2400, 720, 4800, 500);
    StartAccel->setText(QStringLiteral("Start Quarter Mile Acceleration Test !"));

    Label3 = placedTwips<QLabel>(this, 120, 1320, 9400, 700);
    QFont status = Label3->font();
    status.setPointSize(12);
    status.setBold(true);
    Label3->setFont(status);
    Label3->setAlignment(Qt::AlignCenter);
    Label3->setWordWrap(true);
    Label3->setText(QStringLiteral("Please Press Start"));

    Label4 = captionLabel(this, 600, 2160, 4200);
    Label4->setText(QStringLiteral("Countdown"));
    Picture1 = display(this, 4, 600, 2500, LedReadout::Size::Large, kFourPlaces);
    Picture1->setMark(1, LedReadout::Mark::Point);
    Label5 = captionLabel(this, 5400, 2160, 4200);
    Label5->setText(QStringLiteral("Speed (km/h)"));
    Picture2 = display(this, 3, 5400, 2500, LedReadout::Size::Large, kThreePlaces);

    const char *const captions[] = {"0-60 (km/h)", "0-100 (km/h)", "Reaction (s)", "Distance (m)"};
    // The order ties display i to captions[i] and Label1[i], and Form_Activate() relies on it for
    // the unit captions. Columns are 2400 twips apart, so i = 2 starts at 4920.
    LedReadout **small[] = {&Picture4, &Picture6, &Picture8, &Picture10};
    for (int i = 0; i < 4; ++i) {
        const int left = 120 + i * 2400;
        Label1[i] = captionLabel(this, left, 4200, 2300);
        Label1[i]->setText(QString::fromLatin1(captions[i]));
        *small[i] = display(this, 4, left, 4540, LedReadout::Size::Normal, kFourPlaces);
        if (i < 3)
            (*small[i])->setMark(1, LedReadout::Mark::Colon);
    }

    Timer1 = new QTimer(this);
    Timer2 = new QTimer(this);
    Timer3 = new QTimer(this);
    Timer4 = new QTimer(this);
}

void frmAcceleration::Form_Load()
{
    WriteLog(QStringLiteral("Start loading form Acceleration !"));
    LoadWindowTexts(QStringLiteral("ACCEL"), 245);
    Label6->setText(Lang[Text::QuarterMileCaption]);
    Label4->setText(Lang[Text::CountdownCaption] + QStringLiteral(" (s)"));
    StartAccel->setText(Lang[Text::StartAccelerationCaption]);
    Label1[2]->setText(Lang[Text::ReactionCaption] + QStringLiteral(" (s)"));
    setCaption(Lang[Text::AccelerationTitle]);
    placeBesideControlPanel();

    if (!SimulationMode && !Shell::instance().unitChoiceShown())
        Shell::instance().showSimulationTool(false);

    Timer1->setInterval(QuarterMile::interval(1000));
    Timer2->setInterval(QuarterMile::interval(1000));
    Timer3->setInterval(1); // as often as the requests allow
    Timer4->setInterval(QuarterMile::interval(50));

    setWindowColour(kLightCyan);
    setBack(Label6, kRed);
    setColours(Label6, kBlack, kRed);
    setColours(Label3, kBlack, kRed);
    Label3->setText(Lang[Text::PressStartMessage]);
    Label3->setVisible(true);
    setColours(Label4, kLightYellow);

    Stopwatch = 0;
    CountDown = 9;
    WaitSeconds = 70;
    StartArmed = false;
    Done60 = false;
    showIdleDisplays();
    Form_Activate();

    WriteLog(QStringLiteral("Form Acceleration successfully loaded !"));
    WriteLog(kLogSeparator);
}

// The caption is the state itself: the go sets the stop text and stopReset() puts back the start
// text. The handlers of Timer2, Timer3 and Timer4 test it first, so a tick after the stop does
// nothing.
bool frmAcceleration::running() const
{
    return StartAccel->text() == Lang[Text::StopAccelerationCaption];
}

void frmAcceleration::setWindowColour(const QColor &colour)
{
    QPalette p = palette();
    p.setColor(QPalette::Window, colour);
    setPalette(p);
    setAutoFillBackground(true);
}

void frmAcceleration::showIdleDisplays()
{
    Anzeige1(kIdle1);
    Anzeige2(kIdle2);
    Anzeige4(kNoTime);
    Anzeige6(kNoTime);
    Anzeige8(kNoTime);
    Anzeige10(kNoDistance);
    Picture1->setMarkState(LedReadout::MarkState::Lit);
}

void frmAcceleration::showTimeMarks(bool shown)
{
    const auto state = shown ? LedReadout::MarkState::Lit : LedReadout::MarkState::Hidden;
    for (LedReadout *readout : {Picture4, Picture6, Picture8})
        readout->setMarkState(state);
}

// XERR has an R in its last place, a time or MMMM has none, so the reaction display serves as the
// record of a false start. It also holds after a stop during the run, because Timer3_Timer() then
// writes XERR there too.
bool frmAcceleration::falseStartShown() const
{
    return Picture8->glyph(3) == QLatin1Char('R');
}

void frmAcceleration::enableControlPanel(bool enabled)
{
    Shell::instance().enableWindowButtons(enabled, Shell::PanelButton::Accel);
}

// Runs at load and on each activation, so that the captions and the target follow a change of
// units made elsewhere.
void frmAcceleration::Form_Activate()
{
    Limit60 = 60; // the thresholds stay km/h, the unit of the speed byte
    Limit100 = 100;
    const bool us = usUnits();
    QuarterMileTarget = qint16(QuarterMile::target(us));
    if (us) {
        Label5->setText(Lang[Text::SpeedCaption] + QStringLiteral(" (mph)"));
        Label1[3]->setText(Lang[Text::DistanceCaption] + QStringLiteral(" (ft)"));
        // The km/h limits are shown converted: 60 km/h is 37.2822 mph and reads 37, 100 km/h is
        // 62.137 mph and reads 62.
        Label1[0]->setText(QStringLiteral("0 - ") + QString::number(std::lround(37.2822)) + QStringLiteral(" (mph)"));
        Label1[1]->setText(QStringLiteral("0 - ") + QString::number(std::lround(62.137)) + QStringLiteral(" (mph)"));
    } else {
        Label5->setText(Lang[Text::SpeedCaption] + QStringLiteral(" (km/h)"));
        Label1[3]->setText(Lang[Text::DistanceCaption] + QStringLiteral(" (m)"));
        Label1[0]->setText(QStringLiteral("0 - ") + QString::number(Limit60) + QStringLiteral(" (km/h)"));
        Label1[1]->setText(QStringLiteral("0 - ") + QString::number(Limit100) + QStringLiteral(" (km/h)"));
    }
}

void frmAcceleration::StartAccel_Click()
{
    if (running()) {
        stopReset();
        return;
    }
    if (portLost()) {
        showPortClosed();
        return;
    }
    if (SimulationMode)
        Shell::instance().enableSimulationExit(false);
    showIdleDisplays();
    setWindowColour(kRed);
    setColours(Label6, kGreen);
    showTimeMarks(true);

    // CountDown is not set here: the countdown relies on the 9 that Form_Load(), the go or
    // stopReset() left behind.
    SpeedMs = PrevSpeedMs = RunTime = PrevRunTime = Distance = 0;
    Done60 = Done100 = ReactionDone = false;
    Timer3->stop();
    Timer2->stop();
    Timer4->stop();
    Stopwatch = 0;
    WaitSeconds = 70;
    StartArmed = false;

    enableControlPanel(false);
    // Disabled for the countdown, since running() is still false then and a second click would
    // start the test over; the go enables the button again.
    StartAccel->setEnabled(false);
    Label3->setText(Lang[Text::GoMessage]);
    setColours(Label3, kRed);
    Label3->setVisible(false);
    Timer1->start();
}

// Takes ten ticks: the first shows 900 and leaves CountDown at 8, the tenth shows 0 and leaves -1,
// which is the go. The factor 100 turns seconds into the hundredths of display 1.
void frmAcceleration::Timer1_Timer()
{
    Anzeige1(QString::number(CountDown * 100));
    --CountDown;
    if (CountDown != -1)
        return;

    // The go. The countdown stops first: its next tick must not come while the sample waits.
    Timer1->stop();
    // Taken before the sample, so the time that the request takes counts towards the reaction
    // time.
    GoTime = QuarterMile::clock();
    const int speed = portLost() ? 0 : getrealtimedata();
    if (portLost()) {
        endWithPortClosed();
        return;
    }
    if (speed > 0) { // a false start: no reaction time
        Anzeige8(kError);
        Picture8->setMarkState(LedReadout::MarkState::Hidden);
        // Marks the reaction as settled, so that Timer3_Timer() does not overwrite XERR with a
        // time.
        ReactionDone = true;
    }
    Label3->setText(Lang[Text::GoMessage]);
    setWindowColour(kGreen);
    setBack(Label3, kGreen);
    setColours(Label6, kRed, kGreen);
    StartAccel->setText(Lang[Text::StopAccelerationCaption]);
    StartAccel->setEnabled(true);
    CountDown = 9;
    Timer2->start();
    Label3->setVisible(true);
    Timer3->start();
}

// With WaitSeconds at 70, the first ten ticks only blink the status. The eleventh sees 60 and
// shows 6000, and the seventy-first sees 0 and ends the test, unless the speed poll has stopped
// this timer because the car moves.
void frmAcceleration::Timer2_Timer()
{
    if (!running())
        return;
    Label3->setVisible(!Label3->isVisible());
    if (WaitSeconds == 0) {
        stopReset();
        return;
    }
    if (WaitSeconds <= 60) {
        Anzeige1(QString::number(WaitSeconds * 100));
        Label4->setText(Lang[Text::WaitingCaption] + QStringLiteral(" (s)"));
        setColours(Label4, kRed);
    }
    --WaitSeconds;
    // Makes the next poll set RunStart again. While the car stands, the start of the run thus
    // moves along about once per tick, and the time spent waiting stays out of the run times.
    StartArmed = false;
}

void frmAcceleration::Timer3_Timer()
{
    // One speed request at a time: a tick that comes while one waits is skipped.
    if (!running() || RequestWaiting())
        return;
    const int speed = portLost() ? 0 : getrealtimedata();
    if (portLost()) {
        endWithPortClosed();
        return;
    }
    if (!running())
        return; // stopped while the sample waited: the stop has shown the idle displays
    if (!StartArmed) {
        RunStart = QuarterMile::clock();
        StartArmed = true;
    }

    if (speed > 0) {
        if (!ReactionDone) {
            Anzeige8(QuarterMile::hundredths(QuarterMile::clock() - GoTime));
            ReactionDone = true;
        }
        GetMeter();
        Timer2->stop();
        WaitSeconds = 70;
        // start() on an active QTimer begins its interval again, so calling it at each poll could
        // keep Timer4 from ever firing.
        if (!Timer4->isActive())
            Timer4->start();
        Anzeige2(QString::number(speed));
        Label4->setText(Lang[Text::RunningCaption] + QStringLiteral(" (s)"));
        setColours(Label4, kLightYellow);
        // The time is that of the first sample at or above the limit, with no interpolation: after
        // samples of 58 and 63 km/h it is taken at 63. Done60 keeps later samples from overwriting
        // it.
        if (speed >= Limit60 && !Done60) {
            Anzeige4(QuarterMile::hundredths(QuarterMile::clock() - RunStart));
            Done60 = true;
        }
        if (speed >= Limit100 && !Done100) {
            Anzeige6(QuarterMile::hundredths(QuarterMile::clock() - RunStart));
            Done100 = true;
        }
        // The measuring ends but running() stays true: the results stand until the next click,
        // which leads to stopReset(). Timer4 is stopped so that it does not replace the final
        // time.
        if (Distance >= QuarterMileTarget) {
            Anzeige1(QuarterMile::hundredths(QuarterMile::clock() - RunStart));
            Timer4->stop();
            Timer3->stop();
            const bool falseStart = falseStartShown();
            Label3->setText(falseStart ? Lang[Text::FalseStartFinishedMessage] + QStringLiteral("\r\n")
                                             + Lang[Text::FalseStartMessage]
                                       : Lang[Text::QuarterMileFinishedMessage] + QStringLiteral("\r\n")
                                             + Lang[Text::ResultsBelowMessage]);
            setColours(Label3, kRed);
            Label3->setVisible(true);
            StartArmed = false;
        }
        // Stopwatch grows by 0.05 with each tick of Timer4, so a value below 1.0 means fewer than
        // about twenty ticks since the car began to move.
        if (Stopwatch < 1.0 && speed >= 100) { // no car gets there within a second
            Label3->setText(Lang[Text::ImplausibleStartMessage] + QStringLiteral("\r\n")
                            + Lang[Text::CheckSpeedSignalMessage]);
            setColours(Label3, kRed);
            Label3->setVisible(true);
            // Display 2 is left out, so the speed that led to the error stays readable. As at the
            // finish, the next click leads to stopReset().
            for (auto show : {&frmAcceleration::Anzeige1, &frmAcceleration::Anzeige4, &frmAcceleration::Anzeige6,
                              &frmAcceleration::Anzeige8, &frmAcceleration::Anzeige10})
                (this->*show)(kError);
            showTimeMarks(false);
            Picture1->setMarkState(LedReadout::MarkState::Unlit);
            Timer2->stop();
            Timer3->stop();
            Timer4->stop();
            SpeedMs = PrevSpeedMs = RunTime = PrevRunTime = Distance = 0;
            Done60 = Done100 = false;
            StartArmed = false;
        }
        return;
    }

    // Timer2 is idle here only after the car has moved, so this runs at the first zero sample
    // after a drive and not at those that follow. ReactionDone stays true, which keeps XERR on
    // display 8 when the car moves off again.
    if (!Timer2->isActive()) { // the car has stopped: a new wait
        Timer2->start();
        Anzeige1(kNoDistance);
        Picture1->setMarkState(LedReadout::MarkState::Lit);
        Anzeige10(kNoDistance);
        Anzeige4(kNoTime);
        Anzeige6(kNoTime);
        Anzeige8(kError); // a second start has no reaction time
        Picture8->setMarkState(LedReadout::MarkState::Hidden);
        SpeedMs = PrevSpeedMs = RunTime = PrevRunTime = Distance = 0;
        Done60 = Done100 = false;
        Timer4->stop();
        Anzeige2(QString::number(speed));
        Label3->setText(Lang[Text::GoMessage]);
        Label4->setText(Lang[Text::CountdownCaption] + QStringLiteral(" (s)"));
        setColours(Label4, kLightYellow);
        Stopwatch = 0;
        StartArmed = false;
    }
}

void frmAcceleration::Timer4_Timer()
{
    if (!running())
        return;
    Anzeige1(QuarterMile::hundredths(QuarterMile::clock() - RunStart));
    // Only the plausibility test in Timer3_Timer() uses this sum; the time shown comes from the
    // clock and does not drift with late ticks.
    Stopwatch += 0.05;
}

int frmAcceleration::getrealtimedata()
{
    // The simulated speed is held to 0 to 255, the range of the one data byte in a real reply.
    // m_speed keeps the sample for GetMeter().
    if (SimulationMode) {
        m_speed = quint8(qBound(0, Shell::instance().simulatedSpeed(), 255));
        return m_speed;
    }
    // Mode 01, PID 0D of OBD-II is the vehicle speed in km/h. A timeout counts as 0, which the
    // speed poll treats as a standing car.
    SendCommand(true, QStringLiteral("010D"));
    m_speed = TimeoutFlag ? 0 : QuarterMile::speedOf(RxBuf);
    return m_speed;
}

void frmAcceleration::GetMeter()
{
    SpeedMs = m_speed * 1000.0 / 3600.0;
    RunTime = QuarterMile::clock() - RunStart;
    Distance += QuarterMile::distanceStep(SpeedMs, PrevSpeedMs, RunTime - PrevRunTime, usUnits());
    PrevSpeedMs = SpeedMs;
    PrevRunTime = RunTime;
    Anzeige10(QString::number(qint64(std::nearbyint(Distance))));
}

void frmAcceleration::Anzeige1(const QString &text)
{
    // More than four characters cannot be read against the point, so it goes dark. It is not lit
    // again here, but by showIdleDisplays() and by the new wait in Timer3_Timer().
    if (text.size() > Picture1->places())
        Picture1->setMarkState(LedReadout::MarkState::Unlit);
    Picture1->draw(displayable(text));
}

void frmAcceleration::Anzeige2(const QString &text)
{
    // The length is checked on the km/h value; the US display shows it converted.
    const bool fits = text.size() <= Picture2->places();
    Picture2->draw(displayable(fits && usUnits() ? QuarterMile::mphText(text) : text));
}

void frmAcceleration::Anzeige4(const QString &text) { Picture4->draw(displayable(text)); }
void frmAcceleration::Anzeige6(const QString &text) { Picture6->draw(displayable(text)); }
void frmAcceleration::Anzeige8(const QString &text) { Picture8->draw(displayable(text)); }
void frmAcceleration::Anzeige10(const QString &text) { Picture10->draw(displayable(text)); }

bool frmAcceleration::portLost() const
{
    return !SimulationMode && !Link::instance().Comm1->isOpen();
}

void frmAcceleration::endWithPortClosed()
{
    // The reset comes first: it stops the timers, so no tick can bring up a second message while
    // this one is open.
    stopReset();
    showPortClosed();
}

void frmAcceleration::showPortClosed()
{
    MessageBox::show(Lang[Text::PortNotOpenMessage] + QStringLiteral("\r\n") + Lang[Text::ConnectFirstMessage]
                         + QStringLiteral("\"") + Lang[Text::ConnectCaption] + QStringLiteral("\""),
                     MessageBox::Icon::Critical, MessageBox::Buttons::Ok, Lang[Text::PortClosedTitle]);
}

// Serves a click, the end of the wait and a closed port. Putting back the start caption makes
// running() false, which tells a poll still waiting for its sample to give up.
void frmAcceleration::stopReset()
{
    StartAccel->setText(Lang[Text::StartAccelerationCaption]);
    StartAccel->setEnabled(true);
    Timer1->stop();
    CountDown = 9;
    showIdleDisplays();
    showTimeMarks(true);
    SpeedMs = PrevSpeedMs = RunTime = PrevRunTime = Distance = 0;
    Done60 = Done100 = ReactionDone = false;
    Stopwatch = 0;
    WaitSeconds = 70;
    StartArmed = false;
    Timer2->stop();
    Timer3->stop();
    Timer4->stop();
    setWindowColour(kLightCyan);
    setColours(Label3, kBlack, kRed);
    Label3->setText(Lang[Text::PressStartMessage]);
    Label3->setVisible(true);
    setColours(Label6, kBlack, kRed);
    Label4->setText(Lang[Text::CountdownCaption] + QStringLiteral(" (s)"));
    setColours(Label4, kLightYellow);
    if (SimulationMode)
        Shell::instance().enableSimulationExit(true);
    enableControlPanel(true);
}
