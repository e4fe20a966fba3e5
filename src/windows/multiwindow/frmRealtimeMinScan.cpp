// The master window's scanning: Start All with the host through which the scan loop reaches the
// link and the windows, Stop All, and Close All.
#include "multiwindow/frmRealtimeMin.h"
#include "platform/Hints.h"

#include "common/General.h"
#include "displays/StripGraph.h"
#include "link/Link.h"
#include "link/LinkState.h"
#include "link/SendCommand.h"
#include "livedata/channels/LiveAnswer.h"
#include "livedata/statistics/PIDMinMax.h"
#include "multiwindow/LiveValueWindow.h"
#include "multiwindow/MasterScanHost.h"
#include "obd/ObdState.h"
#include "obd/PIDCalcs.h"
#include "platform/EventPump.h"
#include "platform/SerialPortControl.h"
#include "platform/Shell.h"

#include <QCloseEvent>
#include <QPushButton>
#include <QTimer>

MasterScanHost::MasterScanHost(frmRealtimeMin &master) : m_master(master) {}

void MasterScanHost::send(const QString &request) { SendLiveRequest(request); }

QString MasterScanHost::value(const QString &request, bool firstValue)
{
    return LiveAnswer::value(request, firstValue);
}

bool MasterScanHost::linkOpen() { return Link::instance().Comm1->isOpen(); }
bool MasterScanHost::simulation() { return SimulationMode; }
void MasterScanHost::pause(int n) { Delay(n); }
void MasterScanHost::processEvents() { EventPump::doEvents(); }
double MasterScanHost::pidMax(quint8 pid) { return PIDMax[pid]; }

bool MasterScanHost::windowShown(int window) { return loadedLiveWindow(window) != nullptr; }
void MasterScanHost::setAutoMove(int window, bool on) { at(window).SuperGraph1->setAutoMove(on); }
void MasterScanHost::appendGraph(int window, double value) { at(window).SuperGraph1->append(value); }
bool MasterScanHost::showsDigits(int window) { return at(window).showsDigits(); }
void MasterScanHost::showDigits(int window, const QString &text) { at(window).Anzeige1(text); }
void MasterScanHost::showLabels(int window, const StatisticsLabels &labels) { at(window).showLabels(labels); }
void MasterScanHost::showStale(int window, bool stale) { at(window).showStale(stale); }

void MasterScanHost::stopAll() { m_master.Command6_Click(); }
void MasterScanHost::sumOutOfRange() { ShowHint(12); }

void MasterScanHost::simulationEnded()
{
    m_master.setWindowTitle(Lang[Text::SimulationFinishedMessage]);
    for (LiveWindowBase *w : m_master.openWindows())
        w->setWindowTitle(Lang[Text::SimulationFinishedMessage]);
    m_master.Command6_Click();
    ShowHint(11);
}

LiveWindowBase &MasterScanHost::at(int window)
{
    return *loadedLiveWindow(window);
}

void frmRealtimeMin::Command5_Click()
{
    // One loop at a time: its state exists once.
    if (scanning())
        return;
    // No link to scan (never connected, or lost): say so, and the windows keep their last values.
    if (!SimulationMode && !m_host->linkOpen()) {
        ShowHint(9);
        return;
    }
    Command3->setEnabled(false);
    Command5->setEnabled(false);
    for (QPushButton *b : {Command1, Command3, Command4, Command5, Command6, Command7, Command8, Command9,
                           Command10, Command11})
        b->hide();
    const QString suffix = SimulationMode ? QStringLiteral(" - ") + Lang[Text::SimulationWord] : QString();
    setWindowTitle(entry().desc + suffix);
    for (LiveWindowBase *w : openWindows()) {
        if (LiveValueWindow *window = LiveValueWindow::loaded(w->number()))
            window->offerClose(false);
        w->setWindowTitle(w->entry().desc + suffix);
    }
    Command4_Click();
    LiveWinStop = false;
    Command6->setEnabled(true);
    m_scan->run();
    // Stop All has given back all but these two while the loop was still ending.
    Command3->setEnabled(true);
    releaseStartAll();
    // A pulled adapter or a link that ended under the scanning: the windows keep their values,
    // and the user learns why they stopped.
    if (m_scan->linkLost() || (!SimulationMode && !m_host->linkOpen() && !Link::instance().endReason().isEmpty()))
        Shell::instance().ShowLinkEndedMessage();
}

void frmRealtimeMin::Command6_Click()
{
    Command6->setEnabled(false);
    LiveWinStop = true;
    stopGraph();
    for (LiveWindowBase *w : openWindows()) {
        w->stopGraph();
        if (LiveValueWindow *window = LiveValueWindow::loaded(w->number()))
            window->offerClose(true);
    }
    // While the loop still finishes its request Close All waits for it to return.
    if (!scanning())
        Command3->setEnabled(true);
    Command12_Click();
}

void frmRealtimeMin::Command3_Click()
{
    if (scanning())
        return;
    LiveWinStop = true;
    Timer2->stop();
    FirstReadoutDone = false;
    // A priority chosen in a frame still open is not stored: only its OK stores it.
    for (LiveWindowBase *w : openWindows()) {
        w->storePosition();
        LiveValueWindow::unload(w->number());
    }
    storePosition();
    for (LiveWindowEntry &w : LiveWin)
        w.open = false;
    LiveWinOpenCount = 0;
    restoreControlPanel();
    Shell::instance().enableLiveDataPages(kLockedPages, true);
    if (SimulationMode)
        Shell::instance().showSimulationTool(true);
    unload();
}

void frmRealtimeMin::restoreControlPanel()
{
    // All seven back; Close Port only while there is a port or a simulated link to close (a link
    // lost under the windows has closed it).
    Shell &shell = Shell::instance();
    shell.enableWindowButtons(true, Shell::PanelButton::RealData);
    shell.enableClosePort(LinkConnected || Link::instance().Comm1->isOpen());
}

void frmRealtimeMin::closeEvent(QCloseEvent *event)
{
    // The frame's close box is Close All, and waits as Close All does.
    event->ignore();
    if (Command3->isEnabled())
        Command3_Click();
}
