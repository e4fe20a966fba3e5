/*
 * Computes places for windows in cells of the master's size, row by row from the cell right of it,
 * and a left position for the master.
 */
#include "multiwindow/WindowArrangement.h"

#include <cmath>

namespace WindowArrangement {

namespace {

// To a whole number, halves to the even neighbour.
qint64 whole(double value)
{
    return qint64(std::nearbyint(value));
}

} // namespace

QList<QPointF> aroundMaster(const QRectF &master, double screenWidth, int windows)
{
    const qint64 width = whole(master.width());
    const qint64 columns = width != 0 ? whole(screenWidth - master.left()) / width : 0;
    QList<QPointF> places;
    qint64 column = 1;
    int row = 0;
    for (int i = 0; i < windows; ++i) {
        places << QPointF(master.left() + column * master.width(), master.top() + row * master.height());
        ++column;
        // Screen 1000, master at 0 and 300 wide: 3 columns, so the third window starts row 1.
        if (column == columns) {
            column = 0;
            ++row;
        }
    }
    return places;
}

double masterLeftAtSide(double screenWidth, double masterWidth)
{
    const qint64 width = whole(masterWidth);
    // Half the width left over by whole columns: 1000 % 300 = 100 gives 50.
    return width != 0 ? double(whole(screenWidth) % width) / 2 : 0;
}

} // namespace WindowArrangement
