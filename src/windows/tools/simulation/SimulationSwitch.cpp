// The simulation switch of the utilities window: on, the program runs against a simulated car
// fed by the simulation tool window; off, everything goes back as it was before, units included.
#include "common/General.h"
#include "link/Link.h"
#include "livedata/frmRealtime.h"
#include "obd/Connect.h"
#include "obd/frmDTC.h"
#include "obd/ObdState.h"
#include "platform/Hints.h"
#include "platform/Settings.h"
#include "platform/WindowEvents.h"
#include "platform/WindowHelpers.h"
#include "tools/frmUtil.h"
#include "tools/simulation/frmDemo.h"
#include "vehicle/frmAcceleration.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace {

const QColor kOnGreen(128, 255, 128);
const QColor kOffPink(255, 192, 255);

// The four values the simulated car supports: coolant temperature, engine speed, vehicle speed, air flow.
constexpr int kSimulatedPids[] = {0x05, 0x0C, 0x0D, 0x10};

} // namespace

void frmUtil::createSimulationSwitch()
{
    simulationGroup = placedTwips<QGroupBox>(this, 60, 4800, 3300, 1700);
    simulationGroup->setTitle(QStringLiteral("Demo mode:"));
    cmdDebugON = placedTwips<QPushButton>(simulationGroup, 120, 270, 1440, 375);
    cmdDebugOFF = placedTwips<QPushButton>(simulationGroup, 1740, 270, 1440, 375);
    cmdDebugOFF->setEnabled(false);
    WindowHelpers::setBackColour(cmdDebugON, kOnGreen, QPalette::Button);
    WindowHelpers::setBackColour(cmdDebugOFF, kOffPink, QPalette::Button);
    lblDebugMode = placedTwips<QLabel>(simulationGroup, 120, 720, 3060, 285);
    lblDebugMode->setAlignment(Qt::AlignCenter);
    lblDebugMode->setText(QStringLiteral("OFF"));
    simulationNoteLabel = placedTwips<QLabel>(simulationGroup, 120, 1050, 3060, 560);
    simulationNoteLabel->setWordWrap(true);
    simulationNoteLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    connect(cmdDebugON, &QPushButton::clicked, this, &frmUtil::cmdDebugON_Click);
    connect(cmdDebugOFF, &QPushButton::clicked, this, &frmUtil::cmdDebugOFF_Click);
}

void frmUtil::showSimulationState(bool on)
{
    lblDebugMode->setText(on ? Lang[Text::SimulationOnCaption] : Lang[Text::SimulationOffCaption]);
    WindowHelpers::setBackColour(lblDebugMode, on ? kOnGreen : kOffPink);
}

void frmUtil::selectUnit(bool metric)
{
    // Selecting by code runs the handler also on a disabled option.
    (metric ? MetricOption : USOption)->setChecked(true);
    if (metric)
        MetricOption_Click();
    else
        USOption_Click();
}

void frmUtil::cmdDebugON_Click()
{
    frmDemo &demo = frmDemo::instance(); // its load runs while the simulation is still off
    demo.enableExit();
    AddTraffic(Lang[Text::SimulationOnLine]);
    cmdDebugON->setEnabled(false);
    cmdDebugOFF->setEnabled(true);
    SimulationSwitched(true);
    emit WindowEvents::instance().simulationSwitched(true);
    showSimulationState(true);

    // Metric first, so that the live-data reset below shows metric units.
    MetricOption->setEnabled(false);
    USOption->setEnabled(false);
    m_metricBeforeSimulation = MetricOption->isChecked();
    selectUnit(true);
    if (!m_metricBeforeSimulation)
        ShowInfo(5);
    Settings::save(QStringLiteral("US_METRIC"), QStringLiteral("metric"));

    frmRealtime &realtime = frmRealtime::instance();
    realtime.InitRealTimeForm();
    demo.show();
    ForgetSupportedPids(255);
    RTInitChartGraph();
    SupportSimulatedPids(kSimulatedPids);
    realtime.UpdatePIDSupported();
    realtime.holdChannelsForSimulation(true);
    frmDTC::instance().holdSelectorsForSimulation(true);
}

void frmUtil::storeUnitsBeforeSimulation()
{
    Settings::save(QStringLiteral("US_METRIC"),
                   m_metricBeforeSimulation ? QStringLiteral("metric") : QStringLiteral("us"));
}

void frmUtil::cmdDebugOFF_Click()
{
    // Called also by the close-port button and by the tool window; off stays off.
    if (!SimulationMode)
        return;
    frmRealtime &realtime = frmRealtime::instance();
    // A run on the simulated values (the tool window is about to go) ends as Stop ends it.
    if (realtime.scanning())
        realtime.cmdStop_Click();
    AddTraffic(Lang[Text::SimulationOffLine]);
    Link::instance().ClosePort();
    cmdDebugON->setEnabled(true);
    cmdDebugOFF->setEnabled(false);
    showSimulationState(false);
    if (frmDemo::isLoaded())
        frmDemo::instance().hide();

    selectUnit(m_metricBeforeSimulation);
    frmAcceleration::instance().Form_Activate(); // its unit labels
    if (!MetricOption->isChecked())
        ShowInfo(6);
    Settings::save(QStringLiteral("US_METRIC"),
                   MetricOption->isChecked() ? QStringLiteral("metric") : QStringLiteral("us"));
    RTInitChartGraph();
    frmDTC &dtc = frmDTC::instance();
    dtc.InitDTCForm();

    realtime.holdChannelsForSimulation(false);
    dtc.holdSelectorsForSimulation(false);
    MetricOption->setEnabled(true);
    USOption->setEnabled(true);
    SimulationSwitched(false);
    emit WindowEvents::instance().simulationSwitched(false);
    // The live-data window resets without the simulated channels.
    realtime.InitRealTimeForm();
}
