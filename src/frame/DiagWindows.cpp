/*
 * Turns events from the link and the decoder into changes on the program's forms. One static
 * object is registered as the view during static initialisation, and its methods then pass each
 * event to the form concerned. Several methods work in pairs: connecting() disables a button that
 * a failed portOpened() enables again, and portClosed() undoes what a successful one did. Nothing
 * is remembered here; the state lies in the forms and their controls.
 */
#include "frame/DiagWindows.h"

#include "frame/General.h"
#include "frame/TrafficText.h"
#include "frame/frmControl.h"
#include "frame/frmMDI.h"
#include "frame/frmMain.h"
#include "link/frmClosePort.h"
#include "link/frmCounter.h"
#include "livedata/frmRealtime.h"
#include "tools/frmUtil.h"
#include "vehicle/frmAcceleration.h"
#include "vehicle/frmMode5.h"
#include "platform/Forms.h"
#include "platform/MessageBox.h"
#include "platform/MousePointer.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTime>

namespace {
// Must stay above g_installed: objects in one source file are initialised in order, and setView()
// is handed this object's address.
DiagWindows g_windows;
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
    // An index without a label is ignored.
    if (QLabel *label = frmMDI::instance().panel(index))
        label->setToolTip(tip);
}

void DiagWindows::traffic(const QString &text)
{
    // The time stamp is taken here, when the event arrives, not when the line is painted.
    frmMain::instance().addTrafficLine(trafficLine(QTime::currentTime(), text));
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
    // With the port open the debug button is locked until portClosed(). A failure instead takes
    // back what connecting() did and restores the pointer, so that the user can try again.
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
    // Stopping asks isLoaded() first, so a counter that was never shown is not fetched through
    // instance() just to be stopped.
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
    // Checking a radio button that is already checked emits no signal, so its handler would not
    // run; in that case it is called directly. Otherwise setChecked() changes the state and the
    // signal does the work. The speed option below follows the same pattern.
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
    // Any text other than exactly "9600" selects option 4.
    frmUtil::instance().OptionBaud[speed == QLatin1String("9600") ? 3 : 4]->setChecked(true);
}

void DiagWindows::closeStarted(bool showWindow)
{
    frmControl::instance();
    if (showWindow) {
        // The bar is set before the window appears, so it does not show the value left by an
        // earlier close.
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
    // The supported tests are updated before the optional rebuild of the grid.
    mode5.UpdateTIDSupported();
    if (resetGrid)
        mode5.InitMode5Grid();
}

// Brings the forms back to their unconnected state: captions, counter, progress bar, the control,
// main and live-data forms, and the debug button that portOpened() locked. The pointer returns to
// normal last, after the forms have been reset.
void DiagWindows::portClosed()
{
    frmAcceleration::instance().setCaption(Lang[250]);
    frmMode5::instance().setCaption(Lang[902]);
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
    // Runs the same handler as the user's own click on the close button.
    frmControl::instance().cmdClosePort_Click();
}

void DiagWindows::linkLost()
{
    // Unlike closeAfterLinkError(), this does nothing when the control form is not loaded.
    if (frmControl::isLoaded())
        frmControl::instance().cmdClosePort_Click();
}
