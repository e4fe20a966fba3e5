// Clicks on the supported-PID grids: a supported PID opens a live-value window for it.
#include "livedata/frmRealtime.h"

#include "platform/FlexGrid.h"

#include <QTimer>

void frmRealtime::fgdSupPID_Click(int grid, int row)
{
    if (!PidCatalogue::pidAt(grid, row))
        return; // the header row and the empty rows
    // The clicked row's text shows red for two seconds.
    Timer2->start();
    FlexGrid *g = m_grids[grid];
    QPalette p = g->palette();
    p.setColor(QPalette::HighlightedText, Qt::red);
    g->setPalette(p);
    ClickedSupportText = g->text(row, 1);
    ClickedPID = g->text(row, 0).mid(1, 2);
}
