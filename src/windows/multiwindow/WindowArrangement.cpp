#include "multiwindow/WindowArrangement.h"

#include "multiwindow/LiveWindows.h"

#include <algorithm>
#include <cmath>

namespace WindowArrangement {

namespace {

// Geometry in twips compares within half a twip: pixel places converted back are not exact.
constexpr double kSlack = 0.5;

// To a whole number, halves to the even neighbour.
qint64 whole(double value)
{
    return qint64(std::nearbyint(value));
}

bool within(const QRectF &window, const QRectF &screen)
{
    return window.left() >= screen.left() - kSlack && window.top() >= screen.top() - kSlack
           && window.right() <= screen.right() + kSlack && window.bottom() <= screen.bottom() + kSlack;
}

// Whether the window covers any of the rectangles; touching edges do not count.
bool covers(const QRectF &window, const QList<QRectF> &rects)
{
    const QRectF inner = window.adjusted(kSlack, kSlack, -kSlack, -kSlack);
    return std::any_of(rects.cbegin(), rects.cend(), [&inner](const QRectF &r) { return inner.intersects(r); });
}

// The nearest place where a window of that size lies wholly on the screen (its top left corner
// when the screen is smaller than the window).
QPointF clampedOnto(const QPointF &place, const QSizeF &size, const QRectF &screen)
{
    return QPointF(qMax(screen.left(), qMin(place.x(), screen.right() - size.width())),
                   qMax(screen.top(), qMin(place.y(), screen.bottom() - size.height())));
}

// The cells of the grid through the master's cell that lie wholly on the screen, the master's
// own left out: first those of Arrange's rows (right of the master, then each further row from
// its left edge on, as many master widths as fit from there to the screen's right edge), then the
// others (left of the master's column and above its row) row by row from the top.
QList<QPointF> masterGrid(const QRectF &master, const QRectF &screen)
{
    const double width = master.width(), height = master.height();
    QList<QPointF> cells;
    if (width <= 0 || height <= 0)
        return cells;
    const auto onScreen = [&](qint64 column, qint64 row) {
        return within(QRectF(master.topLeft() + QPointF(double(column) * width, double(row) * height), master.size()),
                      screen);
    };
    const auto place = [&](qint64 column, qint64 row) {
        return master.topLeft() + QPointF(double(column) * width, double(row) * height);
    };
    // The columns and rows of the grid on the screen, counted from the master's cell.
    const qint64 firstColumn = qint64(std::ceil((screen.left() - master.left()) / width - kSlack / width));
    const qint64 lastColumn = qint64(std::floor((screen.right() - master.right()) / width + kSlack / width));
    const qint64 firstRow = qint64(std::ceil((screen.top() - master.top()) / height - kSlack / height));
    const qint64 lastRow = qint64(std::floor((screen.bottom() - master.bottom()) / height + kSlack / height));
    const qint64 columns = width != 0 ? whole(screen.right() - master.left()) / whole(width) : 0;
    for (qint64 row = 0; row <= lastRow; ++row)
        for (qint64 column = row == 0 ? 1 : 0; column < columns; ++column)
            if (onScreen(column, row))
                cells << place(column, row);
    for (qint64 row = firstRow; row <= lastRow; ++row)
        for (qint64 column = firstColumn; column <= lastColumn; ++column) {
            const bool arranged = row >= 0 && column >= 0 && column < columns;
            if (!arranged && onScreen(column, row))
                cells << place(column, row);
        }
    return cells;
}

// Where along one axis a cell of that length may start: in steps of the length from the screen's
// edges and from the given edges (the master's, the areas'), on either side, within the screen.
QList<double> startsAlong(double low, double high, double length, const QList<std::pair<double, double>> &spans)
{
    QList<double> starts;
    if (length <= 0)
        return starts;
    const auto run = [&](double from, double direction) {
        for (double at = from; at >= low - kSlack - length && at <= high + kSlack; at += direction * length)
            if (at >= low - kSlack && at + length <= high + kSlack)
                starts << at;
    };
    run(low, 1);
    run(high - length, -1);
    for (const auto &[begin, end] : spans) {
        run(end, 1);           // after the span
        run(begin, -1);        // before it
        run(begin, 1);         // in line with its start
        run(end - length, -1); // in line with its end
    }
    std::sort(starts.begin(), starts.end());
    QList<double> distinct;
    for (double at : starts)
        if (distinct.isEmpty() || at - distinct.last() > kSlack)
            distinct << at;
    return distinct;
}

// The cells of that size on the screen that touch neither the rectangles nor one another, taken
// in the order given.
QList<QPointF> freeCells(const QList<QPointF> &candidates, const QSizeF &size, const QRectF &screen,
                         QList<QRectF> taken)
{
    QList<QPointF> cells;
    for (const QPointF &place : candidates) {
        const QRectF cell(place, size);
        if (!within(cell, screen) || covers(cell, taken))
            continue;
        cells << place;
        taken << cell;
    }
    return cells;
}

// A window of a later round over the cell at base: that distance further, to a side where it
// stays on the screen and off the rectangles. Each side leaves part of the title beneath in view.
QPointF cascadeOver(const QPointF &base, double distance, const QSizeF &size, const QRectF &screen,
                    const QList<QRectF> &avoid)
{
    for (const QPointF &side : {QPointF(1, 1), QPointF(-1, 1), QPointF(1, -1), QPointF(-1, -1), QPointF(1, 0),
                                QPointF(-1, 0), QPointF(0, 1)}) {
        const QPointF place = base + side * distance;
        const QRectF cell(place, size);
        if (within(cell, screen) && !covers(cell, avoid))
            return place;
    }
    return clampedOnto(base + QPointF(distance, distance), size, screen);
}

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

// Where no cell is free at all: a cascade whose fifteen windows cover least of the areas and
// the master, beside the master (below it when two widths do not fit) or beside the areas.
QPointF cascadePlace(int window, const QRectF &master, const QSizeF &size, const QSizeF &screen, double step,
                     const QList<QRectF> &keepFree)
{
    const bool twoWide = size.width() > 0 && screen.width() - master.left() >= 2 * size.width();
    QList<QPointF> starts{twoWide ? QPointF(master.left() + size.width(), master.top())
                                  : QPointF(master.left(), master.top() + size.height())};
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

} // namespace

QList<QPointF> aroundMaster(const QRectF &master, const QRectF &screen, const QList<double> &heights, double step)
{
    QList<QPointF> cells = masterGrid(master, screen);
    if (cells.isEmpty()) // not one master width fits beside the master: still on the screen
        cells << clampedOnto(master.topLeft() + QPointF(master.width(), 0), master.size(), screen);
    QList<QPointF> places;
    for (int i = 0; i < heights.size(); ++i) {
        // More windows than cells: the next round lies a title bar further.
        const double layer = double(i / cells.size());
        const QPointF place = layer == 0 ? cells[i]
                                         : cascadeOver(cells[i % cells.size()], layer * step, master.size(), screen,
                                                       {master});
        places << clampedOnto(place, QSizeF(master.width(), heights[i]), screen);
    }
    return places;
}

QPointF defaultPlace(int window, const QRectF &master, double cellHeight, const QSizeF &screen, double step,
                     const QList<QRectF> &keepFree)
{
    const QSizeF size(master.width(), cellHeight);
    const QRectF desk(QPointF(0, 0), screen);
    QList<QRectF> taken = keepFree;
    taken << master;

    // Free cells two ways: Arrange's grid around the master first, then any other places; or
    // every place row by row from the top. The second only where it holds more of the windows.
    const QRectF gridMaster(master.topLeft(), size);
    QList<std::pair<double, double>> across{{master.left(), master.right()}}, down{{master.top(), master.bottom()}};
    for (const QRectF &area : keepFree) {
        across.append({area.left(), area.right()});
        down.append({area.top(), area.bottom()});
    }
    QList<QPointF> anyPlace;
    for (double y : startsAlong(0, screen.height(), size.height(), down))
        for (double x : startsAlong(0, screen.width(), size.width(), across))
            anyPlace << QPointF(x, y);
    const QList<QPointF> rowByRow = freeCells(anyPlace, size, desk, taken);
    QList<QPointF> grid = masterGrid(gridMaster, desk);
    grid << anyPlace;
    QList<QPointF> cells = freeCells(grid, size, desk, taken);
    constexpr qsizetype windows = kLiveWindows - 1;
    if (qMin(rowByRow.size(), windows) > qMin(cells.size(), windows))
        cells = rowByRow;
    if (cells.isEmpty())
        return cascadePlace(window, master, size, screen, step, keepFree);

    const qsizetype index = window - 2;
    if (index < cells.size())
        return cells[index];
    // No cell left: the rest cascade from a cell, each a title bar further than the one before, so
    // that each title keeps a part in view; from the last cell on whose cascade stays on the screen
    // and off the master and the areas.
    const qsizetype rest = windows - cells.size();
    for (qsizetype i = cells.size() - 1; i >= 0; --i)
        for (const QPointF &side : {QPointF(1, 1), QPointF(-1, 1), QPointF(1, -1), QPointF(-1, -1)}) {
            bool fits = true;
            for (qsizetype j = 1; j <= rest && fits; ++j) {
                const QRectF cell(cells[i] + side * (double(j) * step), size);
                fits = within(cell, desk) && !covers(cell, taken);
            }
            if (fits)
                return cells[i] + side * (double(index - cells.size() + 1) * step);
        }
    return cascadePlace(window, master, size, screen, step, keepFree);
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
