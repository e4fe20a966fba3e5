/*
 * Owns the serial control and two timers, connects their signals to its own handlers, and passes
 * panel, tool tip and caption calls on to the frame window.
 */
#include "link/Link.h"

#include "frame/frmMDI.h"
#include "platform/SerialPortControl.h"

#include <QLabel>
#include <QTimer>

Link::Link()
{
    Comm1 = new SerialPortControl(this);
    connect(Comm1, &SerialPortControl::onComm, this, &Link::Comm1_OnComm);
    Timer1 = new QTimer(this);
    // Keeps firing every interval until it is stopped, so whoever ends a request must stop it.
    Timer1->setSingleShot(false);
    Timer1->setTimerType(Qt::PreciseTimer); // a coarse timer may end a request up to 5 % early
    connect(Timer1, &QTimer::timeout, this, &Link::Timer1_Timer);
    Timer4 = new QTimer(this);
    Timer4->setInterval(1000);
    connect(Timer4, &QTimer::timeout, this, &Link::Timer4_Timer);
}

// Makes the repeating timer tick once per start; its being inactive is the only trace left here.
void Link::Timer4_Timer()
{
    Timer4->stop();
}

QString Link::panelText(int index) const
{
    return frmMDI::instance().panelText(index);
}

void Link::setPanelText(int index, const QString &text)
{
    frmMDI::instance().setPanelText(index, text);
}

void Link::setPanelToolTip(int index, const QString &tip)
{
    frmMDI::instance().panel(index)->setToolTip(tip);
}

void Link::InitMDIForm()
{
    frmMDI::instance().InitMDIForm();
}

void Link::FormMdiCaption(const QString &baud)
{
    frmMDI::instance().FormMdiCaption(baud);
}
