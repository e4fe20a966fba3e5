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

namespace {

// How much of the areas a window there covers, and how much of it lies off the screen (where
// the window would be pulled back onto it), in square twips.
struct Cost
{
    double covered = 0;
    double offScreen = 0;
    double total() const { return covered + offScreen; }
};

Cost costOf(const QRectF &window, const QList<QRectF> &areas, const QSizeF &screen)
{
    Cost cost;
    for (const QRectF &area : areas) {
        const QRectF both = window & area;
        cost.covered += both.width() * both.height();
    }
    const QRectF shown = window & QRectF(QPointF(0, 0), screen);
    cost.offScreen = window.width() * window.height() - shown.width() * shown.height();
    return cost;
}

QRectF boundsOf(const QList<QRectF> &areas)
{
    QRectF bounds;
    for (const QRectF &area : areas)
        bounds = bounds.isNull() ? area : bounds | area;
    return bounds;
}

// Places beside and below the areas a window of that size may take, near the preferred place.
QList<QPointF> besideAreas(const QList<QRectF> &areas, const QPointF &preferred, const QSizeF &size,
                           const QSizeF &screen)
{
    const QRectF bounds = boundsOf(areas);
    if (bounds.isNull())
        return {};
    const double top = qBound(0.0, preferred.y(), qMax(0.0, screen.height() - size.height()));
    const double left = qBound(0.0, preferred.x(), qMax(0.0, screen.width() - size.width()));
    return {QPointF(bounds.right(), top), QPointF(left, bounds.bottom()), QPointF(bounds.left() - size.width(), top)};
}

} // namespace

QPointF defaultPlace(int window, const QRectF &master, double cellHeight, const QSizeF &screen, double step,
                     const QList<QRectF> &keepFree)
{
    const double width = master.width();
    const QSizeF size(width, cellHeight);
    const qint64 columns = width > 0 ? qint64((screen.width() - master.left()) / width) : 0;
    const qint64 rows = cellHeight > 0 ? qint64((screen.height() - master.top()) / cellHeight) : 0;
    if (columns >= 2) {
        // The grid's cells after the master's own, those over the areas left out.
        QList<QPointF> cells;
        for (qint64 cell = 1; cell < columns * rows; ++cell) {
            const QPointF place(master.left() + double(cell % columns) * width,
                                master.top() + double(cell / columns) * cellHeight);
            if (costOf(QRectF(place, size), keepFree, screen).covered == 0)
                cells << place;
        }
        if (cells.size() >= kLiveWindows - 1)
            return cells[window - 2];
    }

    // A cascade: of its possible starts the one whose fifteen windows cover least.
    QList<QPointF> starts{columns >= 2 ? QPointF(master.left() + width, master.top())
                                       : QPointF(master.left(), master.top() + cellHeight)};
    starts << besideAreas(keepFree, starts.first(), size, screen);
    QList<QRectF> areas = keepFree;
    areas << master;
    QPointF first = starts.first();
    Cost best;
    for (int i = 0; i < starts.size(); ++i) {
        Cost cost;
        for (int k = 2; k <= kLiveWindows; ++k) {
            const double offset = double(k - 2) * step;
            const Cost one = costOf(QRectF(starts[i] + QPointF(offset, offset), size), areas, screen);
            cost.covered += one.covered;
            cost.offScreen += one.offScreen;
        }
        if (i == 0 || cost.total() < best.total()) {
            best = cost;
            first = starts[i];
        }
    }
    const double offset = double(window - 2) * step;
    return first + QPointF(offset, offset);
}

QPointF masterPlace(const QPointF &designed, const QSizeF &size, const QSizeF &screen, const QList<QRectF> &keepFree)
{
    QPointF place = designed;
    Cost best = costOf(QRectF(designed, size), keepFree, screen);
    for (const QPointF &candidate : besideAreas(keepFree, designed, size, screen)) {
        const Cost cost = costOf(QRectF(candidate, size), keepFree, screen);
        if (cost.total() < best.total()) {
            best = cost;
            place = candidate;
        }
    }
    return place;
}

double masterLeftAtSide(double screenWidth, double masterWidth)
{
    const qint64 width = whole(masterWidth);
    return width != 0 ? double(whole(screenWidth) % width) / 2 : 0;
}

} // namespace WindowArrangement
