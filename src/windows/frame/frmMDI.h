// The frame window: fixed size, holds the child windows, the status bar and the request timers.
#pragma once

#include "link/Link.h"
#include "platform/Forms.h"

#include <QMainWindow>
#include <array>

class QLabel;
class QMdiArea;
class QTimer;
class SerialPortControl;

class frmMDI : public QMainWindow, public FirstUse<frmMDI>
{
    Q_OBJECT
public:
    frmMDI();

    // Status-bar panels 1 to 7 (stbPort, stbChip, stbEcho, stbLineFeed, stbInterface, stbECU, stbTime).
    enum Panel {
        stbPort = Link::stbPort,
        stbChip = Link::stbChip,
        stbEcho = Link::stbEcho,
        stbLineFeed = Link::stbLineFeed,
        stbInterface = Link::stbInterface,
        stbECU = Link::stbECU,
        stbTime = Link::stbTime
    };
    // The fields are the link's; the frame shows them.
    QString panelText(int index) const { return Link::instance().panelText(index); }
    void setPanelText(int index, const QString &text) { Link::instance().setPanelText(index, text); }
    QLabel *panel(int index) const;
    void showPanelText(int index, const QString &text);

    void Form_Load() { MDIForm_Load(); }
    void MDIForm_Load();
    void MDIForm_Unload();
    void InitMDIForm() { Link::instance().InitMDIForm(); }
    void FormMdiCaption(const QString &baud);
    void Timer2_Timer();

    // The link's steps, kept here for the windows and tests that call them on the frame.
    void Refresh() { Link::instance().Refresh(); }
    void OpenPort() { Link::instance().OpenPort(); }
    void OpenComPort() { Link::instance().OpenComPort(); }
    void ClosePort() { Link::instance().ClosePort(); }
    void Comm1_OnComm(int event) { Link::instance().Comm1_OnComm(event); }
    void Timer1_Timer() { Link::instance().Timer1_Timer(); }

    // The link's serial control and timers, made by the link.
    SerialPortControl *Comm1 = nullptr;

    QMdiArea *mdiArea() const { return m_area; }
    // The inner size of the frame in twips, also before the frame is first shown.
    QSize clientSizeTwips() const;
    QTimer *Timer1 = nullptr; // request time-out
    QTimer *Timer2 = nullptr; // status-bar clock
    QTimer *Timer4 = nullptr; // bound of the wait for the port to open

    int commPort() const { return Link::instance().commPort(); }
    QString shownSettings() const { return Link::instance().shownSettings(); }

    static QString versionText(); // "major.minor" & "revision", e.g. "1.00"

    void speedSwitchFallBack() { Link::instance().speedSwitchFallBack(); }
    void dropPartialAnswer() { Link::instance().dropPartialAnswer(); }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QMdiArea *m_area = nullptr;
    std::array<QLabel *, 8> m_panels{};
};
