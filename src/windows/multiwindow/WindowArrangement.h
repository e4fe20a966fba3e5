// Where Arrange and Side put the live-value windows, in twips.
#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace WindowArrangement {

// Arrange: cells the size of the master, starting right of it and running right, then down. The
// row breaks after as many master widths as fit between the master's left edge and the screen's
// right edge; the master's own cell is the first of its row. One place per window, in order.
QList<QPointF> aroundMaster(const QRectF &master, double screenWidth, int windows);

// Where window k (2 to 16) opens when nothing is stored for it. When the screen holds all
// sixteen cells of Arrange's grid around the master (cells the master's width wide and cellHeight
// high), the cell its number gives; otherwise a cascade that starts beside the master (below it
// when two widths do not fit), each window step further right and down than the one before. Either
// way the master's cell stays free and every window's title bar stays in reach.
//
// keepFree are areas the windows should leave uncovered (the live-data window's PID grids and its
// tabs): the grid's cells that touch them are skipped, and where too few cells are left the
// cascade starts where it covers least of them and of the master (beside the master, beside the
// areas or below them).
QPointF defaultPlace(int window, const QRectF &master, double cellHeight, const QSizeF &screen, double step,
                     const QList<QRectF> &keepFree = {});

// Where the master opens when nothing is stored for it: at designed (the screen's top left corner)
// unless a window of that size there covers part of keepFree, then beside or below the areas where
// it covers least of them.
QPointF masterPlace(const QPointF &designed, const QSizeF &size, const QSizeF &screen, const QList<QRectF> &keepFree);

// Side: the master's new left edge, half of what is left over when the screen width is divided
// by master widths; its top is 0.
double masterLeftAtSide(double screenWidth, double masterWidth);

} // namespace WindowArrangement
