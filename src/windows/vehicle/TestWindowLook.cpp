/*
 * Recolours a given grid in place, starting from its current palette so that roles not set here
 * keep their values; the grid lines go through a style sheet because QPalette has no role for
 * them.
 */
#include "vehicle/TestWindowLook.h"

#include "platform/FlexGrid.h"
#include "platform/WindowHelpers.h"

namespace TestWindowLook {

void styleResultGrid(FlexGrid *grid)
{
    QPalette look = grid->palette();
    look.setColor(QPalette::Base, WindowHelpers::fromBgr(kPaleYellow));
    look.setColor(QPalette::Highlight, WindowHelpers::fromBgr(kPaleYellow));
    look.setColor(QPalette::HighlightedText, WindowHelpers::fromBgr(kBlack));
    look.setColor(QPalette::Button, WindowHelpers::fromBgr(kGridHeader));
    look.setColor(QPalette::Window, WindowHelpers::fromBgr(kGridOutside));
    grid->setPalette(look);
    grid->setStyleSheet(QStringLiteral("QTableWidget { gridline-color: %1; }").arg(WindowHelpers::fromBgr(kGridLines).name()));
}

} // namespace TestWindowLook
