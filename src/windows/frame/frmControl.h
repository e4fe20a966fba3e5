// The control panel: connect and close-port buttons, the window buttons, exit and the lamp box.
#pragma once

#include "platform/Forms.h"
#include "platform/MdiChild.h"
#include "platform/Shell.h"

class QGroupBox;
class QLabel;
class QPushButton;

class frmControl : public MdiChild, public FirstUse<frmControl>
{
    Q_OBJECT
public:
    static constexpr int kPanelWidthTwips = 2000;

    frmControl();
    void Form_Load();
    void discard() { MdiChild::discard(); }

    void InitControlForm();
    void cmdConnect_Click();
    void cmdClosePort_Click();
    [[noreturn]] void cmdExit_Click();
    void cmdMainScreen_Click();
    void cmdUtil_Click();

    // Shows the lamp picture: on or off.
    void showLamp(bool on);
    // The code count lblDTC shows, read as a number: its leading digits, 0 without any ("?").
    int codeCount() const;

    // The lamp box: the lamp and the code count a monitor status gave; the MIL, the count and
    // the freeze frame's state as texts; all three unknown ("?") with the lamp off.
    void showLampStatus(bool lampOn, int codes);
    void showMil(const QString &text);
    void showCodeCount(const QString &text);
    void showFreezeFrameState(const QString &text);
    void resetLampBox();
    QString milShown() const;
    bool freezeFrameShownStored() const;

    // The connection buttons: Connect named as connected with Close Port live, once a link is up.
    void showConnected();
    void enableConnect(bool enabled);
    void enableClosePort(bool enabled);
    // Close Port is live: a link is open or being opened.
    bool portCloseable() const;
    // Close Port, Connect and the window buttons but `kept`.
    void enableWindowButtons(bool enabled, Shell::PanelButton kept);
    QString mainScreenButtonText() const;

    QPushButton *cmdConnect = nullptr;
    QPushButton *cmdClosePort = nullptr;
    QPushButton *cmdMainScreen = nullptr;
    QPushButton *cmdDTC = nullptr;
    QPushButton *cmdRealData = nullptr;
    QPushButton *cmdMode5 = nullptr;
    QPushButton *cmdAccel = nullptr;
    QPushButton *cmdUtil = nullptr;
    QPushButton *cmdExit = nullptr;
    QGroupBox *fmeDTCStatus = nullptr;
    QLabel *milCaption = nullptr;
    QLabel *codeCountCaption = nullptr;
    QLabel *freezeFrameStateCaption = nullptr;
    QLabel *milLamp = nullptr;
    QLabel *MilON = nullptr;
    QLabel *MilOFF = nullptr;
    QLabel *lblMIL = nullptr;
    QLabel *lblDTC = nullptr;
    QLabel *lblFFData = nullptr;

    // The oxygen-sensor window's button: the monitoring test window in its place, the panel's
    // oxygen-sensor button leads back.
    void showMonitorTests();

private:
    enum class MainWindow { Main, DTC, Mode5, Mode6, Realtime, Accel, Util };
    void showOnly(MainWindow which);
    void cmdDTC_Click();
    void cmdRealData_Click();
    void cmdMode5_Click();
    void cmdAccel_Click();

    bool m_connecting = false; // cmdConnect_Click is running
};
