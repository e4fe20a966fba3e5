// The acceleration test window: a ten-second countdown, the reaction time after the go, the
// times to 60 and to 100 km/h, the running time and the distance up to the quarter mile, from the
// polled or the simulated vehicle speed, on six LED displays.
#pragma once

#include "platform/Forms.h"
#include "platform/MdiChild.h"

#include <array>

class LedReadout;
class QLabel;
class QPushButton;
class QTimer;

class frmAcceleration : public MdiChild, public FirstUse<frmAcceleration>
{
    Q_OBJECT
public:
    frmAcceleration();
    void discard() { MdiChild::discard(); }
    void Form_Load();

    // Public operations in slot order.
    void Form_Activate();
    void StartAccel_Click();
    int getrealtimedata(); // one speed sample, km/h
    void Anzeige1(const QString &text);
    void Anzeige2(const QString &text);
    void Anzeige4(const QString &text);
    void Anzeige6(const QString &text);
    void Anzeige8(const QString &text);
    void Anzeige10(const QString &text);
    void GetMeter();

    // Timer handlers.
    void Timer1_Timer(); // countdown
    void Timer2_Timer(); // wait budget, blinking status
    void Timer3_Timer(); // speed poll
    void Timer4_Timer(); // stopwatch

    // True from the go to the stop or time-out: the start button shows Text::StopAccelerationCaption.
    bool running() const;

    QPushButton *StartAccel = nullptr;
    QLabel *Label6 = nullptr; // title
    QLabel *Label3 = nullptr; // status
    QLabel *Label4 = nullptr; // caption of display 1
    QLabel *Label5 = nullptr; // caption of display 2
    std::array<QLabel *, 4> Label1{}; // captions of displays 4, 6, 8 and 10
    LedReadout *Picture1 = nullptr; // display 1 with its point: countdown, wait, running time
    LedReadout *Picture2 = nullptr; // display 2: speed
    LedReadout *Picture4 = nullptr, *Picture6 = nullptr, *Picture8 = nullptr, *Picture10 = nullptr;
    QTimer *Timer1 = nullptr, *Timer2 = nullptr, *Timer3 = nullptr, *Timer4 = nullptr;

private:
    void layOut();
    void showIdleDisplays();
    void showTimeMarks(bool shown);
    void setWindowColour(const QColor &colour);
    void stopReset();
    void endWithPortClosed();
    void showPortClosed();
    bool portLost() const;
    void enableControlPanel(bool enabled);
    bool falseStartShown() const;

    qint16 CountDown = 9;
    qint16 WaitSeconds = 70;
    double Stopwatch = 0;
    bool StartArmed = false;
    double RunStart = 0;
    double GoTime = 0;
    bool Done60 = false, Done100 = false, ReactionDone = false;
    double SpeedMs = 0, PrevSpeedMs = 0;
    double RunTime = 0, PrevRunTime = 0;
    double Distance = 0;
    qint16 Limit60 = 60, Limit100 = 100;
    qint16 QuarterMileTarget = 402;
    int m_speed = 0; // km/h of the last sample
};
