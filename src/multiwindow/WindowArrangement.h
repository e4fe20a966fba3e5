// Where Arrange and Side put the live-value windows, in twips.
#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>

namespace WindowArrangement {

// Arrange: cells the size of the master, starting right of it and running right, then down. The
// row breaks after as many master widths as fit between the master's left edge and the screen's
// right edge; the master's own cell is the first of its row. One place per window, in order.
QList<QPointF> aroundMaster(const QRectF &master, double screenWidth, int windows);

// Side: the master's new left edge, half of what is left over when the screen width is divided
// by master widths; its top is 0.
double masterLeftAtSide(double screenWidth, double masterWidth);

} // namespace WindowArrangement
