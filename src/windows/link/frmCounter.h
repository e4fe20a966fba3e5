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
    void secondsTimer_Timer();
    void captionDotsTimer_Timer();
    void cancelButton_Click();

    std::array<LedReadout *, 2> secondsDigits{};
    std::array<LedReadout *, 2> minutesDigits{};
    std::array<QLabel *, 2> colonDots{};
    QFrame *colonStrip = nullptr; // behind the colon
    QFrame *timeBox = nullptr;    // right of the readout
    QLabel *timeLabel = nullptr;
    QPushButton *cancelButton = nullptr;
    QTimer *secondsTimer = nullptr;     // counts the seconds down or up
    QTimer *captionDotsTimer = nullptr; // the dots after the caption

protected:
    bool event(QEvent *event) override; // becoming the active window runs Form_Activate

private:
    void applyLayout();
    static void readout(const std::array<LedReadout *, 2> &places, QString text);
    double m_seconds = 0;
    int m_minutes = 0;
};
