// What a window asks of the program's shell: the frame and its client area, the main window and
// the control panel, and the windows above the one asking, which it may not name. The window
// program installs its shell at the start (DiagWindows::install()), before the first window loads.
#pragma once

#include <QList>
#include <QRectF>
#include <QString>
#include <optional>

class QIcon;
class QMdiArea;
class QRect;
class QSize;

class Shell
{
public:
    virtual ~Shell() = default;

    static Shell &instance();
    static void install(Shell *shell);

    // ---- The frame ---------------------------------------------------------------------------
    // The area the child windows live in.
    virtual QMdiArea *childArea() = 0;
    // The frame's inner size in twips, also before the frame is first shown.
    virtual QSize clientSizeTwips() = 0;
    // The frame on the screen, title bar and border included.
    virtual QRect frameGeometry() = 0;
    // The frame's caption: the program, its version and the interface at this speed.
    virtual void FormMdiCaption(const QString &baud) = 0;
    // "major.minor" & "revision", e.g. "1.00".
    virtual QString versionText() = 0;

    // ---- The main window ---------------------------------------------------------------------
    virtual bool mainWindowLoaded() = 0;
    // The icon of the program's dialogs: the main window's.
    virtual QIcon windowIcon() = 0;
    // What the vehicle data page shows.
    virtual QString obdStandardShown() = 0;
    virtual QString vinShown() = 0;
    virtual void clearTrafficList() = 0;
    // The heading of a message about a data file that cannot be read or written.
    virtual QString fileErrorHeading() = 0;

    // ---- The control panel -------------------------------------------------------------------
    // Loaded for its texts, which other windows quote ("Connect" is Text::ConnectCaption).
    virtual void loadControlPanel() = 0;
    virtual int controlPanelLeftTwips() = 0;
    virtual int controlPanelWidthTwips() = 0;
    // Where the windows beside the panel begin: its design width while it is not loaded.
    virtual int controlPanelRightTwips() = 0;
    virtual void InitControlForm() = 0;
    virtual void cmdConnect_Click() = 0;
    [[noreturn]] virtual void cmdExit_Click() = 0;
    // The monitoring tests in the oxygen-sensor window's place, read on opening.
    virtual void showMonitorTests() = 0;
    // Close Port, Connect and the window buttons, held while a run or a test lasts; `kept` is
    // the button of the window running it, left as it is (Exit is never held).
    enum class PanelButton { RealData, Accel };
    virtual void enableWindowButtons(bool enabled, PanelButton kept) = 0;
    virtual void enableClosePort(bool enabled) = 0;
    virtual void enableConnect(bool enabled) = 0;
    virtual void enableControlPanel(bool enabled) = 0;
    // The simulated car connected: the panel offers its refresh and its close.
    virtual void showSimulationConnected() = 0;
    // The lamp box: the lamp, the MIL's text, the stored-code count and the freeze-frame state.
    virtual QString milShown() = 0;
    virtual int codeCount() = 0; // the count's leading digits, 0 without any ("?")
    virtual bool freezeFrameShownStored() = 0;
    virtual void showMil(const QString &text) = 0;
    virtual void showCodeCount(const QString &text) = 0;
    virtual void showLamp(bool on) = 0;
    virtual void resetLampBox() = 0; // "?" in the three fields, the lamp off

    // ---- The windows above the one asking ----------------------------------------------------
    // Every data view names the control unit its data belongs to.
    virtual void nameUnitInCaptions(const QString &name) = 0;
    // The control-unit choice is on screen.
    virtual bool unitChoiceShown() = 0;
    // The live-data window's tab bar and grids on the screen in twips, none while it is hidden;
    // its pages a live-value window holds while it is open.
    virtual QList<QRectF> liveDataAreas() = 0;
    virtual void enableLiveDataPages(const QList<int> &pages, bool enabled) = 0;
    // Its message that a run found the link ended: why, else that the port is closed.
    virtual void ShowLinkEndedMessage() = 0;
    // The utilities window's unit options show the stored units.
    virtual void showStoredUnits() = 0;
    // The calculator goes: a run takes the channel letter and the decoding flag it shares.
    virtual void unloadCalculator() = 0;
    // The simulation tool window: its values, its exit held by a simulated run or test, its
    // inputs of channels 2 to 4, and whether it shows.
    virtual bool simulationToolLoaded() = 0;
    virtual QString simulatedInput(int channel) = 0; // channels 1 to 4, as its box shows the value
    virtual int simulatedSpeed() = 0;                // the acceleration test's speed in km/h
    virtual int simulatedScanDelay() = 0;            // the pause after each value, Delay units
    virtual void enableSimulationExit(bool enabled) = 0;
    virtual void enableSimulatedInputs(bool enabled) = 0;
    virtual void showSimulationTool(bool shown) = 0; // hiding leaves a tool not loaded alone
    // The captions hints quote from other windows; none where the live-value master is not loaded.
    enum class Quote { MasterButton, ArrangeButton, SizeLabel, SearchStatus, MainScreenButton };
    virtual std::optional<QString> quoted(Quote which) = 0;
};
