// The search progress window: a two-place readout counting down one request's time-out while
// connecting, or counting up the interface search with a Cancel button.
#pragma once

#include "platform/Forms.h"

#include <QWidget>
#include <array>

class LedReadout;
class QFrame;
class QLabel;
class QPushButton;
class QTimer;

class frmCounter : public QWidget, public FirstUse<frmCounter>
{
    Q_OBJECT
public:
    frmCounter();
    void Form_Load();

    void Anzeige1(QString text); // seconds readout
    void Anzeige2(QString text); // minutes readout
    // Shows the window (not modal) in the mode SearchByFinder chooses; hiding goes with stop().
    void showCounter();
    void stop(); // hides the window and switches both timers off

    void Form_Activate();
    void Timer1_Timer();
    void Timer2_Timer();
    void Command1_Click();

    std::array<LedReadout *, 2> Picture1{}; // seconds places
    std::array<LedReadout *, 2> Picture2{}; // minutes places
    std::array<QLabel *, 2> Picture5{}; // the colon's dots
    QFrame *Frame2 = nullptr;           // the strip behind the colon
    QFrame *Frame1 = nullptr;           // the time box right of the readout
    QLabel *Label1 = nullptr;
    QPushButton *Command1 = nullptr;
    QTimer *Timer1 = nullptr;
    QTimer *Timer2 = nullptr;

protected:
    bool event(QEvent *event) override; // becoming the active window runs Form_Activate

private:
    void applyLayout();
    static void readout(const std::array<LedReadout *, 2> &places, QString text);
    double m_seconds = 0;
    int m_minutes = 0;
};
