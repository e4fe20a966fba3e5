// The simulation tool window: sliders that stand in for the car's values while the simulation is
// on, the buttons that insert fixed trouble codes, and the way out of the simulation. Other windows
// read its values and set its exit button, its inputs and its visibility through the shell.
#pragma once

#include "platform/Forms.h"
#include "platform/ToolWindow.h"

class QGroupBox;
class QLineEdit;
class QPushButton;
class QScrollBar;

// The pause in Delay units after each simulated channel value; written only by the scan slider.
inline int ScanDelay = 50;

class frmDemo : public ToolWindow, public FirstUse<frmDemo>
{
    Q_OBJECT
public:
    frmDemo();
    void Form_Load();

    void cmdExitDemo_Click();
    // Its exit button on, as the simulation switches on.
    void enableExit();
    void cmdInsDTC_Click();
    void cmdInsPDTC_Click();

    // The whole-number value of a box's text (the boxes hold only what their sliders wrote).
    static int boxValue(const QLineEdit *box);

    QString channelInput(int channel) const; // channels 1 to 4, as its box shows the value
    int simulatedSpeed() const;              // the acceleration test's, km/h
    // Exit, held while a simulated run or test reads this window.
    void enableExit(bool enabled);
    // The inputs of channels 2 to 4, held while the live data shows channel 1 alone.
    void enableChannelInputs(bool enabled);

    QGroupBox *coolantGroup = nullptr, *engineSpeedGroup = nullptr, *vehicleSpeedGroup = nullptr,
              *airFlowGroup = nullptr, *accelerationGroup = nullptr, *scanIntervalGroup = nullptr;
    // Coolant temperature (PID 05), engine speed (0C), vehicle speed (0D), air flow (10).
    QLineEdit *txtDisp1 = nullptr, *txtDisp2 = nullptr, *txtDisp3 = nullptr, *txtDisp4 = nullptr;
    QLineEdit *txtAccel = nullptr; // vehicle speed of the acceleration test, km/h
    QLineEdit *txtScan = nullptr;  // the scan pause
    QScrollBar *hscDisp1 = nullptr, *hscDisp2 = nullptr, *hscDisp3 = nullptr, *hscDisp4 = nullptr;
    QScrollBar *hscAccel = nullptr, *hscScan = nullptr;
    QPushButton *cmdInsDTC = nullptr, *cmdInsPDTC = nullptr, *cmdExitDemo = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void Form_Shown();
};
