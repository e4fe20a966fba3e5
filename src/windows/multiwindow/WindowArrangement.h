// Where Arrange and Side put the live-value windows, in twips.
#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace WindowArrangement {

// Arrange: the master and the other windows (of those heights, in order) in cells the size of the
// master. The master keeps its place when it lies wholly on the screen and the rows right of it
// and below it hold them all; otherwise it goes to the place where its grid holds the most, then
// the most in those rows, of these: its place brought onto the screen, that place at the screen's
// left edge, at its top edge, in its top left corner. The others take the cells of the grid through the
// master's cell: first right of the master and the rows below it from its left edge on, each row
// as many master widths as fit from there to the screen's right edge; then the grid's other cells
// on the screen (left of the master, above it), row by row from the top. A window that finds no
// cell left lies a title bar (step) further than the one below it, to a side off the master.
// Every window lies wholly on the screen.
struct Arrangement
{
    QPointF master;
    QList<QPointF> windows;
};
Arrangement arrange(const QRectF &master, const QRectF &screen, const QList<double> &heights, double step);

// Where a window of that size opens when nothing is stored for it, wholly on the screen: where it
// covers none of the open windows (oldest first, the master first of all) and none of keepFree (the
// live-data window's PID grids and its tabs) while such room is left; else where it covers no
// window and least of keepFree; else on the oldest window besides the master that no later one
// lies on yet (the oldest of all when each has one on it). Of the free places, the first of the
// plan that leaves room for the most of the windows still to come (this one included): Arrange's
// grid for all of them (through where Arrange would put the master, its cell the master's frame),
// the grid through the master as it lies, the screen's grid, or the topmost place and the leftmost
// of those each time. The windows are their frames as drawn, the master's first.
QPointF firstPlace(const QSizeF &size, const QRectF &screen, const QList<QRectF> &windows, int toCome,
                   const QList<QRectF> &keepFree = {});

// Where the master opens when nothing is stored for it: at designed (the screen's top left corner)
// unless a window of that size there covers part of keepFree, then beside or below the areas where
// it covers least of them, in a column or row of the screen's grid of such windows where it fits.
QPointF masterPlace(const QPointF &designed, const QSizeF &size, const QSizeF &screen, const QList<QRectF> &keepFree);

// Side: the master's new left edge, half of what is left over when the screen width is divided
// by master widths; its top is 0.
double masterLeftAtSide(double screenWidth, double masterWidth);

} // namespace WindowArrangement
