#include "frame/DiagWindows.h"

#include "common/General.h"
#include "common/TrafficText.h"
#include "frame/frmControl.h"
#include "frame/frmMDI.h"
#include "frame/frmMain.h"
#include "link/frmClosePort.h"
#include "link/frmCounter.h"
#include "livedata/frmRealtime.h"
#include "obd/frmDTC.h"
#include "obd/frmECU.h"
#include "obd/frmManuellProtocol.h"
#include "platform/Forms.h"
#include "platform/MessageBox.h"
#include "platform/MousePointer.h"
#include "tools/frmUtil.h"
#include "vehicle/frmAcceleration.h"
#include "vehicle/frmMode5.h"
#include "vehicle/frmMode6.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QDateTime>
#include <QTime>
#include <limits>

namespace {
DiagWindows g_windows;

// The time of day of a traffic line. With "Show all COM data" a live run adds lines by the
// thousand a second: the local time is worked out once a second of the system clock.
QTime lineTime()
{
    static qint64 second = std::numeric_limits<qint64>::min();
    static QTime time;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    if (now != second) {
        second = now;
        time = QDateTime::fromSecsSinceEpoch(now).time();
    }
    return time;
}
} // namespace

void Forms::installWindowsView()
{
    setView(&g_windows);
}

// A program with windows shows the link in them from its start, before its first window is made.
[[maybe_unused]] static const bool g_installed = (Forms::installWindowsView(), true);

void DiagWindows::panelChanged(int index, const QString &text)
{
    frmMDI::instance().showPanelText(index, text);
}

void DiagWindows::panelToolTip(int index, const QString &tip)
{
    if (QLabel *label = frmMDI::instance().panel(index))
        label->setToolTip(tip);
}

void DiagWindows::traffic(const QString &text)
{
    frmMain::instance().addTrafficLine(trafficLine(lineTime(), text));
}

void DiagWindows::clearTraffic()
{
    frmMain::instance().ClearEvents_Click();
}

void DiagWindows::speedCaption(const QString &baud)
{
    frmMDI::instance().FormMdiCaption(baud);
}

void DiagWindows::pointerBusy(bool busy)
{
    if (busy)
        MousePointer::setBusy();
    else
        MousePointer::setNormal();
}

void DiagWindows::hint(int number)
{
    ShowHint(number);
}

MessageBox::Answer DiagWindows::message(const MessageBox::Request &request)
{
    return MessageBox::show(request.text, request.icon, request.buttons, request.title);
}

void DiagWindows::portOpened(bool ok)
{
    if (ok) {
        frmUtil::instance().cmdDebugON->setEnabled(false);
        return;
    }
    frmControl::instance().cmdConnect->setEnabled(true);
    frmUtil::instance().cmdDebugON->setEnabled(true);
    MousePointer::setNormal();
}

void DiagWindows::connecting()
{
    frmControl::instance().cmdConnect->setEnabled(false);
}

void DiagWindows::simulationConnected()
{
    frmControl &control = frmControl::instance();
    control.cmdConnect->setText(Lang[10]);
    control.cmdClosePort->setEnabled(true);
    MousePointer::setNormal();
}

void DiagWindows::searchCounter(bool shown)
{
    if (shown)
        frmCounter::instance().showCounter();
    else if (frmCounter::isLoaded())
        frmCounter::instance().stop();
}

void DiagWindows::channelListsStale()
{
    frmRealtime::instance().InitRealTimeForm();
}

void DiagWindows::elm327FamilyTaken()
{
    // The options' own handlers make the choice, as a click on them does.
    frmUtil &util = frmUtil::instance();
    if (util.optInterface[1]->isChecked())
        util.optInterface_Click(1);
    else
        util.optInterface[1]->setChecked(true);
    if (util.OptionBaud[3]->isChecked())
        util.OptionBaud_Click(3);
    else
        util.OptionBaud[3]->setChecked(true);
}

void DiagWindows::elm327SpeedChosen(const QString &speed)
{
    frmUtil::instance().OptionBaud[speed == QLatin1String("9600") ? 3 : 4]->setChecked(true);
}

void DiagWindows::closeStarted(bool showWindow)
{
    frmControl::instance();
    if (showWindow) {
        frmClosePort::instance().ProgressBar1->setValue(1);
        frmClosePort::instance().show();
    }
}

void DiagWindows::closeTitle(const QString &title)
{
    frmClosePort::instance().setWindowTitle(title);
}

void DiagWindows::closeStep(int value)
{
    frmClosePort::instance().ProgressBar1->setValue(value);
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
    frmAcceleration::instance().setCaption(Lang[250]);
    frmMode5::instance().setCaption(Lang[902]);
    frmMode6::resetIfLoaded(); // on-board monitoring tests: empty grid, the prompt
    if (frmCounter::isLoaded())
        frmCounter::instance().stop();
    frmMain::instance().ProgressBar1->setValue(0);
    frmControl::instance().InitControlForm();
    frmMain::instance().InitMainForm();
    frmRealtime::instance().InitRealTimeForm();
    frmUtil::instance().cmdDebugON->setEnabled(true);
    MousePointer::setNormal();
}

void DiagWindows::closeAfterLinkError()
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
    frmDTC::instance().InitDTCForm();
    frmMain::instance().ProgressBar1->setValue(0);
}

void DiagWindows::discoveryProgress(bool full)
{
    QProgressBar *bar = frmMain::instance().ProgressBar1;
    if (full)
        bar->setValue(bar->maximum());
    else if (bar->value() < bar->maximum())
        bar->setValue(bar->value() + 1);
}

void DiagWindows::unitsListed(const QStringList &entries)
{
    frmECU &dialog = frmECU::instance();
    dialog.Combo1->clear();
    frmMain::instance().InitMainForm();
    for (const QString &entry : entries)
        dialog.addEntry(entry);
    dialog.Combo1->setCurrentIndex(0);
}

void DiagWindows::chooseUnit()
{
    frmECU::instance().exec();
}

QString DiagWindows::chooseProtocol()
{
    frmManuellProtocol::instance().exec();
    return ProtocolChoice; // the dialog's OK or its unload sets it
}

QStringList DiagWindows::offeredProtocols()
{
    QComboBox *list = frmManuellProtocol::instance().Automatic;
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->itemText(i);
    return items;
}

void DiagWindows::freezeFrameClearOffered()
{
    frmDTC::instance().cmdClearFF->setEnabled(true);
}

void DiagWindows::freezeFrameMissing()
{
    frmDTC::instance().showNoFreezeFrameCode();
}

void DiagWindows::frameSelectorEnabled()
{
    frmDTC::instance().Combo1->setEnabled(true);
}

void DiagWindows::oxygenSensorsReset()
{
    frmMode5 &mode5 = frmMode5::instance();
    mode5.ProgressBar1->setValue(mode5.ProgressBar1->maximum());
    mode5.O2Sensor->clear();
    mode5.InitMode5Grid();
    mode5.UpdateTIDSupported();
}

void DiagWindows::oxygenSensorPrompt(const QString &prompt)
{
    frmMode5::instance().O2Sensor->setEditText(prompt);
}

void DiagWindows::linkReady()
{
    frmRealtime &realtime = frmRealtime::instance();
    realtime.UpdatePIDSupported();
    realtime.CheckGauge->setEnabled(true);
    frmMode5::instance().UpdateTIDSupported();
    frmControl &control = frmControl::instance();
    control.cmdConnect->setText(Lang[10]);
    control.cmdConnect->setEnabled(true);
    control.cmdClosePort->setEnabled(true);
    if (!SimulationMode)
        frmMain::instance().cmdHelpus->setEnabled(true);
}
