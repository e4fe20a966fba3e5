/*
 * Carries news from the link and the decoder to the windows that show it. One object, g_windows,
 * is registered for the roles by install(); its methods fetch a form through instance() and pass
 * the values on, so what is shown lives in the forms and not here. Fetching a form also loads it,
 * which is why some methods ask isLoaded() first. Calls come in pairs that undo each other: what
 * connectStarted and portOpened switch off, linkReady and portClosed switch on again.
 */
#include "frame/DiagWindows.h"

#include "common/General.h"
#include "common/TrafficText.h"
#include "frame/FrameShell.h"
#include "frame/frmControl.h"
#include "frame/frmMain.h"
#include "frame/frmMDI.h"
#include "link/frmClosePort.h"
#include "link/frmCounter.h"
#include "livedata/frmRealtime.h"
#include "obd/frmDTC.h"
#include "obd/frmECU.h"
#include "obd/frmManuellProtocol.h"
#include "platform/Forms.h"
#include "platform/Hints.h"
#include "platform/MessageBox.h"
#include "platform/MousePointer.h"
#include "platform/WindowEvents.h"
#include "tools/frmUtil.h"
#include "vehicle/frmAcceleration.h"
#include "vehicle/frmMode5.h"

#include <QDateTime>
#include <QTime>
#include <limits>

namespace {
DiagWindows g_windows;

// The time of day of a traffic line. With "Show all COM data" a live run adds lines by the
// thousand a second: the local time is worked out once a second of the system clock.
QTime lineTime()
{
    // The lowest possible value differs from any clock reading, so the first call fills `time`.
    // Two lines at 10:00:05.1 and 10:00:05.9 share one second and get the same QTime. The statics
    // have no lock: calls must stay on one thread.
    static qint64 second = std::numeric_limits<qint64>::min();
    static QTime time;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // Compared for difference, not for growth, so a system clock that is set back also renews the
    // time.
    if (now != second) {
        second = now;
        time = QDateTime::fromSecsSinceEpoch(now).time();
    }
    return time;
}
} // namespace

void DiagWindows::install()
{
    Views::installRoles(&g_windows);
    FrameShell::install();
}

void DiagWindows::statusFieldChanged(int index, const QString &text)
{
    frmMDI::instance().showPanelText(index, text);
}

void DiagWindows::statusToolTipChanged(int index, const QString &tip)
{
    frmMDI::instance().showPanelToolTip(index, tip);
}

void DiagWindows::trafficLineAdded(const QString &text)
{
    frmMain::instance().addTrafficLine(trafficLine(lineTime(), text));
}

void DiagWindows::trafficCleared()
{
    frmMain::instance().ClearEvents_Click();
}

void DiagWindows::speedChanged(const QString &baud)
{
    frmMDI::instance().FormMdiCaption(baud);
}

void DiagWindows::busyChanged(bool busy)
{
    // This is not the only way back to the normal pointer: a failed portOpened,
    // simulationConnected and portClosed set it too.
    if (busy)
        MousePointer::setBusy();
    else
        MousePointer::setNormal();
}

void DiagWindows::hintDue(int number)
{
    ShowHint(number);
}

MessageBox::Answer DiagWindows::messageDue(const MessageBox::Request &request)
{
    return MessageBox::show(request.text, request.icon, request.buttons, request.title);
}

void DiagWindows::portOpened(bool ok)
{
    // Success leaves connecting switched off, as connectStarted set it, until linkReady; the
    // simulation switch stays off until portClosed. Failure restores both at once, since no later
    // call can be counted on to do it.
    if (ok) {
        frmUtil::instance().enableSimulationSwitch(false);
        return;
    }
    frmControl::instance().enableConnect(true);
    frmUtil::instance().enableSimulationSwitch(true);
    MousePointer::setNormal();
}

void DiagWindows::connectStarted()
{
    frmControl::instance().enableConnect(false);
}

void DiagWindows::simulationConnected()
{
    // The panel shows the connection before the signal goes out, so a directly connected slot
    // already finds it there. Connecting is not enabled again here, unlike in linkReady.
    frmControl::instance().showConnected();
    emit WindowEvents::instance().linkChanged();
    MousePointer::setNormal();
}

void DiagWindows::searchStarted()
{
    frmCounter::instance().showCounter();
}

void DiagWindows::searchEnded()
{
    // Without this check the end of a search would load the counter window just to stop it.
    if (frmCounter::isLoaded())
        frmCounter::instance().stop();
}

void DiagWindows::interfaceTypeChanged()
{
    frmRealtime::instance().InitRealTimeForm();
}

void DiagWindows::elm327FamilyTaken()
{
    frmUtil &util = frmUtil::instance();
    util.chooseInterface(1);
    // Option 3 is also the one elm327SpeedChosen picks for 9600.
    util.chooseSpeedOption(3);
}

void DiagWindows::interfaceFound()
{
    // Values above 2 share the last choice: 1 stays 1, while 5 becomes 2. The speed option is
    // touched only when SelIF is exactly 1.
    frmUtil::instance().chooseInterface(qMin<int>(SelIF, 2));
    if (SelIF == 1)
        elm327SpeedChosen(ELM327Baud);
}

void DiagWindows::elm327SpeedChosen(const QString &speed)
{
    // The text is compared as a whole: "9600" gives option 3, and anything else, such as "38400"
    // or an empty text, gives option 4.
    frmUtil::instance().showSpeedOption(speed == QLatin1String("9600") ? 3 : 4);
}

void DiagWindows::closeStarted(bool withProgress)
{
    // The returned reference is not used; the call is there to have the control panel loaded
    // before the close goes on.
    frmControl::instance();
    if (withProgress)
        frmClosePort::instance().showStarted();
}

void DiagWindows::closeStageNamed(const QString &title)
{
    frmClosePort::instance().setWindowTitle(title);
}

void DiagWindows::closeProgressed(int done, int total)
{
    frmClosePort::instance().showProgress(done, total);
}

void DiagWindows::closeFinished()
{
    if (frmClosePort::isLoaded())
        frmClosePort::instance().hide();
}

void DiagWindows::supportedPidsChanged()
{
    frmRealtime::instance().UpdatePIDSupported();
}

void DiagWindows::supportedTestsChanged(bool resetGrid)
{
    frmMode5 &mode5 = frmMode5::instance();
    mode5.UpdateTIDSupported();
    if (resetGrid)
        mode5.InitMode5Grid();
}

void DiagWindows::portClosed()
{
    // The two captions lose the unit name that FrameShell::nameUnitInCaptions put behind the
    // title.
    frmAcceleration::instance().setCaption(Lang[Text::AccelerationTitle]);
    frmMode5::instance().setCaption(Lang[Text::OxygenSensorsTitle]);
    // Sent before the forms below are initialised, so directly connected slots still meet them in
    // their state from the open link.
    emit WindowEvents::instance().portClosed();
    frmMain::instance().clearDiscoveryProgress();
    frmControl::instance().InitControlForm();
    frmMain::instance().InitMainForm();
    frmRealtime::instance().InitRealTimeForm();
    frmUtil::instance().enableSimulationSwitch(true);
    MousePointer::setNormal();
}

void DiagWindows::linkErrorClosing()
{
    frmControl::instance().cmdClosePort_Click();
}

void DiagWindows::linkLost()
{
    if (frmControl::isLoaded())
        frmControl::instance().cmdClosePort_Click();
}

void DiagWindows::discoveryStarted()
{
    // Initialised ahead of the signal, so that directly connected slots do not have their changes
    // to this form wiped afterwards.
    frmDTC::instance().InitDTCForm();
    emit WindowEvents::instance().discoveryStarted();
    frmMain::instance().clearDiscoveryProgress();
}

void DiagWindows::discoveryProgressed(int done, int total)
{
    frmMain::instance().showDiscoveryProgress(done, total);
}

void DiagWindows::unitsFound(const QStringList &entries, int chosen)
{
    frmECU &dialog = frmECU::instance();
    frmMain::instance().InitMainForm();
    dialog.showUnits(entries, chosen);
}

std::optional<int> DiagWindows::chooseUnit(const QStringList &entries, int proposed)
{
    frmECU &dialog = frmECU::instance();
    dialog.showUnits(entries, proposed);
    // Blocks until the dialog closes. Its result code is not used, because chosenEntry() alone
    // tells whether there is a choice: 0 is the first entry and a valid answer, a negative number
    // becomes nullopt.
    dialog.exec();
    // The dialog's list is the core's, with the units the user added through it.
    const int chosen = dialog.chosenEntry();
    return chosen >= 0 ? std::optional<int>(chosen) : std::nullopt;
}

std::optional<ProtocolChoice> DiagWindows::chooseProtocol(const QStringList &)
{
    // The dialog shows the list of its first load, which the choice names; a cancel unloads it.
    frmManuellProtocol &dialog = frmManuellProtocol::instance();
    // A cancel unloads the form, so `dialog` must not be used after this return is taken.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.lastChoice();
}

void DiagWindows::freezeFrameClearable()
{
    frmDTC::instance().enableFreezeFrameClear();
}

void DiagWindows::freezeFrameCodeMissing()
{
    // A refusal of the frame's code says more than "no data": it stays.
    frmDTC &dtc = frmDTC::instance();
    if (!dtc.freezeFrameRefusalShown())
        dtc.showNoFreezeFrameCode();
}

void DiagWindows::freezeFramesKnown()
{
    frmDTC::instance().enableFrameChoice();
}

void DiagWindows::oxygenSensorsCleared()
{
    frmMode5::instance().forgetSensors();
}

void DiagWindows::oxygenSensorPrompt(const QString &prompt)
{
    frmMode5::instance().showSensorPrompt(prompt);
}

void DiagWindows::linkReady()
{
    frmRealtime &realtime = frmRealtime::instance();
    // The supported PIDs are brought up to date before the gauges are enabled, so that no gauge
    // can be used on the list of an earlier link.
    realtime.UpdatePIDSupported();
    realtime.enableGauges(true);
    frmMode5::instance().UpdateTIDSupported();
    emit WindowEvents::instance().linkChanged();
    frmControl &control = frmControl::instance();
    control.showConnected();
    control.enableConnect(true);
    // A simulated link gets everything above, but the vehicle information stays as it was.
    if (!SimulationMode)
        frmMain::instance().enableVehicleInfo(true);
}
