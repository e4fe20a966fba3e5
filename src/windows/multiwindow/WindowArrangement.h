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
QPointF defaultPlace(int window, const QRectF &master, double cellHeight, const QSizeF &screen, double step);

// Side: the master's new left edge, half of what is left over when the screen width is divided
// by master widths; its top is 0.
double masterLeftAtSide(double screenWidth, double masterWidth);

} // namespace WindowArrangement
