#include "multiwindow/WindowArrangement.h"

#include "multiwindow/LiveWindows.h"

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
        if (column == columns) {
            column = 0;
            ++row;
        }
    }
    return places;
}

QPointF defaultPlace(int window, const QRectF &master, double cellHeight, const QSizeF &screen, double step)
{
    const double width = master.width();
    const qint64 columns = width > 0 ? qint64((screen.width() - master.left()) / width) : 0;
    const qint64 rows = cellHeight > 0 ? qint64((screen.height() - master.top()) / cellHeight) : 0;
    if (columns >= 2 && columns * rows >= kLiveWindows) {
        const qint64 cell = window - 1; // cell 0 is the master's
        return {master.left() + double(cell % columns) * width, master.top() + double(cell / columns) * cellHeight};
    }
    const QPointF first = columns >= 2 ? QPointF(master.left() + width, master.top())
                                       : QPointF(master.left(), master.top() + cellHeight);
    const double offset = double(window - 2) * step;
    return first + QPointF(offset, offset);
}

double masterLeftAtSide(double screenWidth, double masterWidth)
{
    const qint64 width = whole(masterWidth);
    return width != 0 ? double(whole(screenWidth) % width) / 2 : 0;
}

} // namespace WindowArrangement
