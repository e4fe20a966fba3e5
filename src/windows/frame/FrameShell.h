// The shell the windows ask (Shell): the frame, the main window and the control panel answer for
// themselves, and the shell reaches the windows above the one that asks.
#pragma once

#include "platform/Shell.h"

// Every method forwards to a form and none keeps a copy, so answers can change between two calls.
// Those that return text or numbers from a form may load it, unless their body asks isLoaded()
// first.
class FrameShell : public Shell
{
public:
    // The windows ask this shell from now on; DiagWindows::install() does this.
    static void install();

    QMdiArea *childArea() override;
    QSize clientSizeTwips() override;
    QRect frameGeometry() override;
    void FormMdiCaption(const QString &baud) override;
    QString versionText() override;

    // A static question to the form, so asking it loads nothing, while vinShown() and
    // obdStandardShown() fetch the instance.
    bool mainWindowLoaded() override;
    QIcon windowIcon() override;
    QString obdStandardShown() override;
    QString vinShown() override;
    void clearTrafficList() override;
    QString fileErrorHeading() override;

    void loadControlPanel() override;
    int controlPanelLeftTwips() override;
    int controlPanelWidthTwips() override;
    int controlPanelRightTwips() override;
    void InitControlForm() override;
    void cmdConnect_Click() override;
    // The compiler may drop whatever follows a call, so cleanup has to come before it. The form's
    // handler must never return either, as coming back from a noreturn function is undefined
    // behaviour.
    [[noreturn]] void cmdExit_Click() override;
    void showMonitorTests() override;
    void enableWindowButtons(bool enabled, PanelButton kept) override;
    void enableClosePort(bool enabled) override;
    void enableConnect(bool enabled) override;
    void enableControlPanel(bool enabled) override;
    void showSimulationConnected() override;
    QString milShown() override;
    int codeCount() override;
    bool freezeFrameShownStored() override;
    void showMil(const QString &text) override;
    void showCodeCount(const QString &text) override;
    void showLamp(bool on) override;
    void resetLampBox() override;

    void nameUnitInCaptions(const QString &name) override;
    bool unitChoiceShown() override;
    QList<QRectF> liveDataAreas() override;
    void enableLiveDataPages(const QList<int> &pages, bool enabled) override;
    void ShowLinkEndedMessage() override;
    void showStoredUnits() override;
    void unloadCalculator() override;
    bool simulationToolLoaded() override;
    QString simulatedInput(int channel) override;
    int simulatedSpeed() override;
    int simulatedScanDelay() override;
    void enableSimulationExit(bool enabled) override;
    void enableSimulatedInputs(bool enabled) override;
    void showSimulationTool(bool shown) override;
    // Empty when the quoted text belongs to the small live-data window and that window is not
    // loaded; callers must allow for a missing text.
    std::optional<QString> quoted(Quote which) override;
};
