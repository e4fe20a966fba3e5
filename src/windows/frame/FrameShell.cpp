/*
 * Lets a window ask about or act on another window without including its header. install() hands
 * the single object g_shell to Shell, and from then on each request is passed to the form
 * concerned. The shell stores nothing, so an answer is what the form holds at that moment.
 * Fetching a form with instance() loads it; the methods that must not cause this ask isLoaded()
 * first and have an answer ready for a form that is absent.
 */
#include "frame/FrameShell.h"

#include "common/ComposedText.h"
#include "common/General.h"
#include "frame/frmControl.h"
#include "frame/frmMain.h"
#include "frame/frmMDI.h"
#include "frame/TrafficListBox.h"
#include "livedata/frmRealtime.h"
#include "multiwindow/frmRealtimeMin.h"
#include "obd/frmDTC.h"
#include "obd/frmECU.h"
#include "tools/calculator/frmCalculator.h"
#include "tools/frmUtil.h"
#include "tools/simulation/frmDemo.h"
#include "vehicle/frmAcceleration.h"
#include "vehicle/frmMode5.h"

namespace {
FrameShell g_shell;
} // namespace

void FrameShell::install()
{
    Shell::install(&g_shell);
}

QMdiArea *FrameShell::childArea() { return frmMDI::instance().mdiArea(); }
QSize FrameShell::clientSizeTwips() { return frmMDI::instance().clientSizeTwips(); }
QRect FrameShell::frameGeometry() { return frmMDI::instance().frameGeometry(); }
void FrameShell::FormMdiCaption(const QString &baud) { frmMDI::instance().FormMdiCaption(baud); }
QString FrameShell::versionText() { return frmMDI::versionText(); }

bool FrameShell::mainWindowLoaded() { return frmMain::isLoaded(); }
QIcon FrameShell::windowIcon() { return frmMain::instance().windowIcon(); }
QString FrameShell::obdStandardShown() { return frmMain::instance().obdStandardShown(); }
QString FrameShell::vinShown() { return frmMain::instance().vinShown(); }
void FrameShell::clearTrafficList() { frmMain::instance().clearTrafficList(); }
QString FrameShell::fileErrorHeading() { return frmMain::fileErrorHeading(); }

// Fetching the instance is the whole effect; the reference is dropped.
void FrameShell::loadControlPanel() { frmControl::instance(); }
int FrameShell::controlPanelLeftTwips() { return frmControl::instance().leftTwips(); }
int FrameShell::controlPanelWidthTwips() { return frmControl::instance().widthTwips(); }

int FrameShell::controlPanelRightTwips()
{
    // A panel at 120 with a width of 3000 gives 3120. Before the panel is loaded the answer is its
    // fixed width, as if it stood at the left edge, so a question about layout does not load it.
    return frmControl::isLoaded() ? frmControl::instance().leftTwips() + frmControl::instance().widthTwips()
                                  : frmControl::kPanelWidthTwips;
}

void FrameShell::InitControlForm() { frmControl::instance().InitControlForm(); }
void FrameShell::cmdConnect_Click() { frmControl::instance().cmdConnect_Click(); }
void FrameShell::cmdExit_Click() { frmControl::instance().cmdExit_Click(); }
void FrameShell::showMonitorTests() { frmControl::instance().showMonitorTests(); }

void FrameShell::enableWindowButtons(bool enabled, PanelButton kept)
{
    frmControl::instance().enableWindowButtons(enabled, kept);
}

void FrameShell::enableClosePort(bool enabled) { frmControl::instance().enableClosePort(enabled); }
void FrameShell::enableConnect(bool enabled) { frmControl::instance().enableConnect(enabled); }
void FrameShell::enableControlPanel(bool enabled) { frmControl::instance().setEnabled(enabled); }

void FrameShell::showSimulationConnected()
{
    // The same two steps end linkReady in DiagWindows, but no linkChanged signal is sent from
    // here.
    frmControl &control = frmControl::instance();
    control.showConnected();
    control.enableConnect(true);
}

QString FrameShell::milShown() { return frmControl::instance().milShown(); }
int FrameShell::codeCount() { return frmControl::instance().codeCount(); }
bool FrameShell::freezeFrameShownStored() { return frmControl::instance().freezeFrameShownStored(); }
void FrameShell::showMil(const QString &text) { frmControl::instance().showMil(text); }
void FrameShell::showCodeCount(const QString &text) { frmControl::instance().showCodeCount(text); }
void FrameShell::showLamp(bool on) { frmControl::instance().showLamp(on); }
void FrameShell::resetLampBox() { frmControl::instance().resetLampBox(); }

// Text n, " - ", the short name (before a final colon of the text).
void FrameShell::nameUnitInCaptions(const QString &name)
{
    frmMain::instance().nameUnit(name);
    frmDTC &dtc = frmDTC::instance();
    dtc.nameUnit(name);
    frmRealtime::instance().nameUnit(name);
    // The title is read from Lang each time, not from the present caption, so naming a second unit
    // replaces the first name instead of adding to it: "Title - A" becomes "Title - B".
    dtc.setCaption(ComposedText::qualified(Lang[Text::TroubleCodesTitle], name));
    frmAcceleration::instance().setCaption(ComposedText::qualified(Lang[Text::AccelerationTitle], name));
    frmMode5::instance().setCaption(ComposedText::qualified(Lang[Text::OxygenSensorsTitle], name));
}

// The order of the two tests matters: instance() first would load the dialog merely to find it
// hidden.
bool FrameShell::unitChoiceShown() { return frmECU::isLoaded() && frmECU::instance().isVisible(); }

QList<QRectF> FrameShell::liveDataAreas()
{
    // An unloaded and a hidden window both give an empty list, and the caller cannot tell them
    // apart.
    if (!frmRealtime::isLoaded() || !frmRealtime::instance().isVisible())
        return {};
    return frmRealtime::instance().gridAreas();
}

void FrameShell::enableLiveDataPages(const QList<int> &pages, bool enabled)
{
    frmRealtime::instance().enablePages(pages, enabled);
}

// The leading :: picks the free function. Without it the name would find this member, which would
// call itself without end.
void FrameShell::ShowLinkEndedMessage() { ::ShowLinkEndedMessage(); }

void FrameShell::showStoredUnits() { frmUtil::instance().showStoredUnits(); }

void FrameShell::unloadCalculator()
{
    if (frmCalculator::isLoaded())
        frmCalculator::unload();
}

bool FrameShell::simulationToolLoaded() { return frmDemo::isLoaded(); }
// Loads the simulation tool if it is absent; a caller that does not want this asks
// simulationToolLoaded() first.
QString FrameShell::simulatedInput(int channel) { return frmDemo::instance().channelInput(channel); }
int FrameShell::simulatedSpeed() { return frmDemo::instance().simulatedSpeed(); }
// Read from the global ScanDelay and not from the tool, so this works without loading it.
int FrameShell::simulatedScanDelay() { return ScanDelay; }
void FrameShell::enableSimulationExit(bool enabled) { frmDemo::instance().enableExit(enabled); }
void FrameShell::enableSimulatedInputs(bool enabled) { frmDemo::instance().enableChannelInputs(enabled); }

void FrameShell::showSimulationTool(bool shown)
{
    // Showing may load the tool, but hiding must not, so only the second branch asks whether it is
    // there.
    if (shown)
        frmDemo::instance().show();
    else if (frmDemo::isLoaded())
        frmDemo::instance().hide();
}

std::optional<QString> FrameShell::quoted(Quote which)
{
    switch (which) {
    case Quote::SearchStatus: return frmUtil::instance().searchStatus();
    case Quote::MainScreenButton: return frmControl::instance().mainScreenButtonText();
    // Every other Quote value goes on to the small live-data window below. The default also
    // silences the compiler about a newly added value, which then needs an answer in quotedCaption
    // or a case here.
    default: break;
    }
    if (!frmRealtimeMin::isLoaded())
        return std::nullopt;
    return frmRealtimeMin::instance().quotedCaption(which);
}
