// Where Arrange and Side put the live-value windows, in twips.
#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace WindowArrangement {

// Arrange: cells the size of the master in the grid through its cell, one place per window of
// those heights, in order. First the cells right of the master and the rows below it from its left
// edge on, each row as many master widths as fit from there to the screen's right edge; then the
// grid's other cells on the screen (left of the master, above it), row by row from the top; a
// window that finds no cell left lies a title bar (step) further than the one below it, to a side
// off the master. Every window lies wholly on the screen.
QList<QPointF> aroundMaster(const QRectF &master, const QRectF &screen, const QList<double> &heights, double step);

// Where window k (2 to 16) opens when nothing is stored for it: a cell of the master's width and
// cellHeight high on the screen that covers neither the master, nor keepFree (the live-data
// window's PID grids and its tabs), nor the cells of the windows numbered before it. Arrange's grid
// around the master is taken first; places aligned with the screen's and the areas' edges fill
// what it leaves, and row by row from the top where that holds more windows. The windows beyond
// the last free cell cascade from a cell, each a title bar (step) further, so that every title keeps
// a part in view: from the last cell whose cascade stays on the screen and off the master and the
// areas. Where no such cell is, a cascade from where it covers least of the areas and the master.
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
