// Clicks on the supported-PID grids: a supported PID opens a live-value window for it, the master
// window first, then the lowest free of windows 2 to 16.
#include "livedata/frmRealtime.h"
#include "platform/Hints.h"

#include "common/General.h"
#include "link/Link.h"
#include "link/LinkState.h"
#include "livedata/SelectPIDValue.h"
#include "multiwindow/LiveWindows.h"
#include "obd/ObdState.h"
#include "platform/FlexGrid.h"
#include "platform/SerialPortControl.h"
#include "platform/Shell.h"

#include <QTimer>

using namespace PidCatalogue;

namespace {

// Connected to a car, a real one or the simulated one.
bool connected()
{
    return Link::instance().Comm1->isOpen() || LinkConnected;
}

} // namespace

void frmRealtime::fgdSupPID_Click(int grid, int row)
{
    // The clicked row's text shows red for two seconds, on every click.
    Timer2->start();
    FlexGrid *g = m_grids[grid];
    QPalette p = g->palette();
    p.setColor(QPalette::HighlightedText, Qt::red);
    g->setPalette(p);
    ClickedSupportText = g->text(row, 1);
    ClickedPID = g->text(row, 0).mid(1, 2);

    // Support as the grid shows it: discovery fills the table before it marks the grids.
    const std::optional<quint8> pid = pidAt(grid, row);
    if (!pid || ClickedSupportText != Lang[Text::SupportedYes]) { // the header row and the empty rows too
        ShowHint(connected() ? 8 : 9);
        return;
    }
    if (!opensLiveWindow(*pid)) {
        ShowHint(10);
        return;
    }
    if (SimulationMode)
        Shell::instance().showSimulationTool(false);
    openLiveWindow(grid, row);
}

void frmRealtime::openLiveWindow(int grid, int row)
{
    const quint8 pid = *pidAt(grid, row);
    ++LiveWinOpenCount;
    if (LiveWinOpenCount > kLiveWindows) {
        LiveWinOpenCount = kLiveWindows;
        return; // all sixteen are open
    }
    int number = 1;
    if (LiveWinOpenCount != 1 || LiveWin[1].open) {
        number = LiveWinOpenCount > 1 ? NextFreeLiveWindow() : 0;
        if (!number) {
            --LiveWinOpenCount;
            return;
        }
        LiveWinOpening = number;
    }
    // PID, value and caption first, the open mark last: a running scan may look at the table
    // while the chooser waits.
    LiveWindowEntry &entry = LiveWin[number];
    entry.pid = ClickedPID;
    if (asksValue(pid, currentLayout())) {
        if (!SelectPIDValue::instance().choose()) {
            --LiveWinOpenCount; // closed without a pick: no window
            return;
        }
    } else {
        entry.firstValue = true;
        entry.desc = m_grids[grid]->text(row, 2);
    }
    entry.open = true;
    ShowLiveWindow(number);
}
