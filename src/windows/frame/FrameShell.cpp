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

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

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
QString FrameShell::obdStandardShown() { return frmMain::instance().lblOBD->text(); }
QString FrameShell::vinShown() { return frmMain::instance().lblVIN->text(); }

QString FrameShell::fuelStatusShown(int system)
{
    const frmMain &main = frmMain::instance();
    return (system == 1 ? main.lblFuelStatus1 : main.lblFuelStatus2)->text();
}

void FrameShell::clearTrafficList() { frmMain::instance().lstDataTraffic->clear(); }
QString FrameShell::fileErrorHeading() { return frmMain::fileErrorHeading(); }

void FrameShell::loadControlPanel() { frmControl::instance(); }
int FrameShell::controlPanelLeftTwips() { return frmControl::instance().leftTwips(); }
int FrameShell::controlPanelWidthTwips() { return frmControl::instance().widthTwips(); }

int FrameShell::controlPanelRightTwips()
{
    return frmControl::isLoaded() ? frmControl::instance().leftTwips() + frmControl::instance().widthTwips()
                                  : frmControl::kPanelWidthTwips;
}

void FrameShell::InitControlForm() { frmControl::instance().InitControlForm(); }
void FrameShell::cmdConnect_Click() { frmControl::instance().cmdConnect_Click(); }
void FrameShell::cmdExit_Click() { frmControl::instance().cmdExit_Click(); }
void FrameShell::showMonitorTests() { frmControl::instance().showMonitorTests(); }

void FrameShell::enableWindowButtons(bool enabled, PanelButton kept)
{
    frmControl &c = frmControl::instance();
    for (QPushButton *b : {c.cmdClosePort, c.cmdConnect, c.cmdMainScreen, c.cmdDTC, c.cmdRealData, c.cmdMode5,
                           c.cmdAccel, c.cmdUtil})
        if (b != (kept == PanelButton::RealData ? c.cmdRealData : c.cmdAccel))
            b->setEnabled(enabled);
}

void FrameShell::enableClosePort(bool enabled) { frmControl::instance().cmdClosePort->setEnabled(enabled); }
void FrameShell::enableConnect(bool enabled) { frmControl::instance().cmdConnect->setEnabled(enabled); }
void FrameShell::enableControlPanel(bool enabled) { frmControl::instance().setEnabled(enabled); }

void FrameShell::showSimulationConnected()
{
    frmControl &control = frmControl::instance();
    control.cmdConnect->setText(Lang[10]);
    control.cmdConnect->setEnabled(true);
    control.cmdClosePort->setEnabled(true);
}

QString FrameShell::milShown() { return frmControl::instance().lblMIL->text(); }
int FrameShell::codeCount() { return frmControl::instance().codeCount(); }
bool FrameShell::freezeFrameShownStored() { return frmControl::instance().lblFFData->text() == Lang[172]; }
void FrameShell::showMil(const QString &text) { frmControl::instance().lblMIL->setText(text); }
void FrameShell::showCodeCount(const QString &text) { frmControl::instance().lblDTC->setText(text); }
void FrameShell::showLamp(bool on) { frmControl::instance().showLamp(on); }

void FrameShell::resetLampBox()
{
    frmControl &control = frmControl::instance();
    control.lblMIL->setText(QStringLiteral("?"));
    control.lblDTC->setText(QStringLiteral("?"));
    control.lblFFData->setText(QStringLiteral("?"));
    control.showLamp(false);
}

// Text n, " - ", the short name (before a final colon of the text).
void FrameShell::nameUnitInCaptions(const QString &name)
{
    const auto named = [&name](const QString &caption) { return ComposedText::qualified(caption, name); };
    frmMain &main = frmMain::instance();
    main.fmeContMon->setTitle(named(Lang[39]));
    main.fmeNonContMon->setTitle(named(Lang[46]));
    main.fmeVehicle->setTitle(named(Lang[61]));
    frmDTC &dtc = frmDTC::instance();
    dtc.fmeDTC->setTitle(named(Lang[91]));
    dtc.fmePDTC->setTitle(named(Lang[94]));
    dtc.ffmeDTC->setTitle(named(Lang[99]));
    dtc.fmeFF_StoredData->setTitle(named(Lang[100]));
    frmRealtime &realtime = frmRealtime::instance();
    realtime.Label7->setText(named(Lang[441]));
    realtime.Label1->setText(named(Lang[463]));
    realtime.Label2->setText(named(Lang[463]));
    realtime.Label3->setText(named(Lang[463]));
    realtime.setCaption(named(Lang[436]));
    dtc.setCaption(named(Lang[85]));
    frmAcceleration::instance().setCaption(named(Lang[250]));
    frmMode5::instance().setCaption(named(Lang[902]));
}

bool FrameShell::unitChoiceShown() { return frmECU::isLoaded() && frmECU::instance().isVisible(); }

QList<QRectF> FrameShell::liveDataAreas()
{
    if (!frmRealtime::isLoaded() || !frmRealtime::instance().isVisible())
        return {};
    return frmRealtime::instance().gridAreas();
}

void FrameShell::enableLiveDataPages(const QList<int> &pages, bool enabled)
{
    frmRealtime::instance().enablePages(pages, enabled);
}

void FrameShell::ShowLinkEndedMessage() { ::ShowLinkEndedMessage(); }

void FrameShell::showStoredUnits() { frmUtil::instance().showStoredUnits(); }

void FrameShell::unloadCalculator()
{
    if (frmCalculator::isLoaded())
        frmCalculator::unload();
}

bool FrameShell::simulationToolLoaded() { return frmDemo::isLoaded(); }
QString FrameShell::simulatedInput(int channel) { return frmDemo::instance().channelInput(channel); }
int FrameShell::simulatedSpeed() { return frmDemo::instance().simulatedSpeed(); }
int FrameShell::simulatedScanDelay() { return ScanDelay; }
void FrameShell::enableSimulationExit(bool enabled) { frmDemo::instance().enableExit(enabled); }
void FrameShell::enableSimulatedInputs(bool enabled) { frmDemo::instance().enableChannelInputs(enabled); }

void FrameShell::showSimulationTool(bool shown)
{
    if (shown)
        frmDemo::instance().show();
    else if (frmDemo::isLoaded())
        frmDemo::instance().hide();
}

std::optional<QString> FrameShell::quoted(Quote which)
{
    switch (which) {
    case Quote::SearchStatus: return frmUtil::instance().lblFindPorts->text();
    case Quote::MainScreenButton: return frmControl::instance().cmdMainScreen->text();
    default: break;
    }
    if (!frmRealtimeMin::isLoaded())
        return std::nullopt;
    const frmRealtimeMin &master = frmRealtimeMin::instance();
    switch (which) {
    case Quote::MasterButton: return master.Command2->text();
    case Quote::ArrangeButton: return master.Command13->text();
    default: return master.Label2->text();
    }
}
