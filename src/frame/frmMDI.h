// The frame window: fixed size, holds the child windows, the status bar and the request timers.
#pragma once

#include "link/ElmDataLines.h"
#include "link/ElmLineAssembler.h"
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
    enum Panel { stbPort = 1, stbChip, stbEcho, stbLineFeed, stbInterface, stbECU, stbTime };
    QString panelText(int index) const;
    void setPanelText(int index, const QString &text);
    QLabel *panel(int index) const;

    void Form_Load() { MDIForm_Load(); }
    void MDIForm_Load();
    void MDIForm_Unload();
    void InitMDIForm();
    void FormMdiCaption(const QString &baud);
    void Timer2_Timer();
    void Timer4_Timer();

    // Connection steps of the interface link.
    void Refresh();
    void OpenPort();
    void OpenComPort();
    void ClosePort();
    // Receive side: the serial control's events, the request time-out and the ELM/STN answers.
    void Comm1_OnComm(int event);
    void Timer1_Timer();
    void ELM_Comms();
    void Moby_Comms();

    SerialPortControl *Comm1 = nullptr;

    QMdiArea *mdiArea() const { return m_area; }
    // The inner size of the frame in twips, also before the frame is first shown.
    QSize clientSizeTwips() const;
    QTimer *Timer1 = nullptr; // request time-out
    QTimer *Timer2 = nullptr; // status-bar clock
    QTimer *Timer4 = nullptr; // bound of the wait for the port to open

    // The COM number the serial control holds at present.
    int commPort() const;
    // The port's settings as the traffic list shows them: upper case, or the network's word for a
    // port without a speed.
    QString shownSettings() const;

    static QString versionText(); // "major.minor" & "revision", e.g. "1.00"

    // An "AT BRD" step failed: back to the speed before it, and the climb ends.
    void speedSwitchFallBack();
    // Before a request is written: an unfinished line (noise, an answer cut short by a time-out)
    // is no part of the next answer.
    void dropPartialAnswer();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QMdiArea *m_area = nullptr;
    std::array<QLabel *, 8> m_panels{};
    void InitInterface();
    bool initElm();
    void initMoby();
    void processLine(QString line);
    void interpretDataLine(QString &line);
    bool ecuMatch() const;

    ElmLineAssembler m_lines;           // the answer line being received
    ElmDataLines::CanAssembler m_canFrames;
};
