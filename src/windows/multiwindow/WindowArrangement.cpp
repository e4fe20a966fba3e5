#include "multiwindow/WindowArrangement.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <tuple>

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
QList<QPointF> masterGrid(const QRectF &master, const QRectF &screen, qsizetype *inRows = nullptr)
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
    if (inRows)
        *inRows = cells.size();
    for (qint64 row = firstRow; row <= lastRow; ++row)
        for (qint64 column = firstColumn; column <= lastColumn; ++column) {
            const bool arranged = row >= 0 && column >= 0 && column < columns;
            if (!arranged && onScreen(column, row))
                cells << place(column, row);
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
    // Right of the areas or below them, first in a column (row) of the screen's grid of windows of
    // that size, so that the grid through the window holds as many columns (rows) as the screen.
    const auto snapped = [](double edge, double length) {
        return length > 0 ? std::ceil(edge / length - kSlack / length) * length : edge;
    };
    return {QPointF(snapped(bounds.right(), size.width()), top), QPointF(bounds.right(), top),
            QPointF(left, snapped(bounds.bottom(), size.height())), QPointF(left, bounds.bottom()),
            QPointF(bounds.left() - size.width(), top)};
}

// Whether a cell of that size there lies wholly on the screen and off the rectangles.
bool freeAt(const QPointF &place, const QSizeF &size, const QRectF &screen, const QList<QRectF> &taken)
{
    const QRectF cell(place, size);
    return within(cell, screen) && !covers(cell, taken);
}

QList<double> distinctSorted(QList<double> values)
{
    std::sort(values.begin(), values.end());
    QList<double> distinct;
    for (double v : values)
        if (distinct.isEmpty() || v - distinct.last() > kSlack)
            distinct << v;
    return distinct;
}

// The topmost free place of that size, the leftmost of those. A free place slid up and left until
// an edge stops it has its left edge on the screen's or on a rectangle's right edge, and its top
// likewise: these places are all there is to try.
std::optional<QPointF> topmostFree(const QSizeF &size, const QRectF &screen, const QList<QRectF> &taken)
{
    QList<double> lefts{screen.left()}, tops{screen.top()};
    for (const QRectF &r : taken) {
        lefts << r.right();
        tops << r.bottom();
    }
    const QList<double> xs = distinctSorted(lefts);
    for (double y : distinctSorted(tops))
        for (double x : xs)
            if (freeAt(QPointF(x, y), size, screen, taken))
                return QPointF(x, y);
    return std::nullopt;
}

// The cells of that size of a grid whose columns and rows start at origin, row by row from the
// top, those on the screen.
QList<QPointF> gridCells(const QPointF &origin, const QSizeF &size, const QRectF &screen)
{
    QList<QPointF> cells;
    if (size.width() <= 0 || size.height() <= 0)
        return cells;
    // The first column (row) of the grid at or after the screen's edge.
    const auto first = [](double from, double edge, double length) {
        return from + std::ceil((edge - from) / length - kSlack / length) * length;
    };
    const double firstX = first(origin.x(), screen.left(), size.width());
    const double firstY = first(origin.y(), screen.top(), size.height());
    for (double y = firstY; y + size.height() <= screen.bottom() + kSlack; y += size.height())
        for (double x = firstX; x + size.width() <= screen.right() + kSlack; x += size.width())
            cells << QPointF(x, y);
    return cells;
}

// The places a plan gives the windows still to come (up to count), each off the windows and of
// those planned before it: first those off the areas too (the plan's cells, then the topmost free
// place each time), then those over the areas.
struct Plan
{
    QList<QPointF> offAreas;
    QList<QPointF> overAreas;
    qsizetype size() const { return offAreas.size() + overAreas.size(); }
};

Plan follow(const QList<QPointF> &cells, const QSizeF &size, const QRectF &screen, const QList<QRectF> &windows,
            const QList<QRectF> &areas, qsizetype count)
{
    Plan plan;
    QList<QRectF> planned;
    const auto place = [&](QList<QPointF> &into, const QList<QRectF> &avoid) {
        for (const QPointF &cell : cells)
            if (plan.size() < count && freeAt(cell, size, screen, avoid + planned)) {
                into << cell;
                planned << QRectF(cell, size);
            }
        while (plan.size() < count) {
            const std::optional<QPointF> next = topmostFree(size, screen, avoid + planned);
            if (!next)
                break;
            into << *next;
            planned << QRectF(*next, size);
        }
    };
    place(plan.offAreas, windows + areas);
    place(plan.overAreas, windows);
    return plan;
}

// Where a window that finds no room covers least of the rectangles, wholly on the screen.
QPointF leastCovering(const QSizeF &size, const QRectF &screen, const QList<QRectF> &taken)
{
    QList<double> xs{screen.left(), screen.right() - size.width()}, ys{screen.top(), screen.bottom() - size.height()};
    for (const QRectF &r : taken) {
        xs << r.right() << r.left() - size.width();
        ys << r.bottom() << r.top() - size.height();
    }
    QPointF best = clampedOnto(screen.topLeft(), size, screen);
    double least = -1;
    for (double y : distinctSorted(ys))
        for (double x : distinctSorted(xs)) {
            const QRectF cell(clampedOnto(QPointF(x, y), size, screen), size);
            double covered = 0;
            for (const QRectF &r : taken) {
                const QRectF both = cell & r;
                covered += both.width() * both.height();
            }
            if (least < 0 || covered < least - kSlack) {
                least = covered;
                best = cell.topLeft();
            }
        }
    return best;
}

// Arrange's grid: where the master goes for that many windows and the cells of its grid, the
// master's own left out. The master stays where the rows right of it and below it hold them all,
// or else goes where its grid holds the most, then the most in those rows.
struct ArrangedGrid
{
    QRectF master;
    QList<QPointF> cells;
};

ArrangedGrid arrangedGrid(const QRectF &master, const QRectF &screen, qsizetype wanted)
{
    const QPointF onto = clampedOnto(master.topLeft(), master.size(), screen);
    QList<QPointF> origins;
    if (within(master, screen))
        origins << master.topLeft();
    origins << onto << QPointF(screen.left(), onto.y()) << QPointF(onto.x(), screen.top()) << screen.topLeft();
    ArrangedGrid chosen;
    std::pair<qsizetype, qsizetype> most{-1, -1};
    for (const QPointF &origin : origins) {
        const QRectF there(origin, master.size());
        qsizetype inRows = 0;
        const QList<QPointF> grid = masterGrid(there, screen, &inRows);
        const std::pair<qsizetype, qsizetype> holds{qMin(grid.size(), wanted), qMin(inRows, wanted)};
        if (holds > most) {
            most = holds;
            chosen = {there, grid};
        }
        if (origin == origins.first() && inRows >= wanted)
            break;
    }
    return chosen;
}

} // namespace

Arrangement arrange(const QRectF &master, const QRectF &screen, const QList<double> &heights, double step)
{
    const ArrangedGrid grid = arrangedGrid(master, screen, heights.size());
    const QRectF &chosen = grid.master;
    QList<QPointF> cells = grid.cells;
    if (cells.isEmpty()) // not one master width fits beside the master: still on the screen
        cells << clampedOnto(chosen.topLeft() + QPointF(chosen.width(), 0), chosen.size(), screen);
    Arrangement arrangement{chosen.topLeft(), {}};
    for (int i = 0; i < heights.size(); ++i) {
        // More windows than cells: the next round lies a title bar further.
        const double layer = double(i / cells.size());
        const QPointF place = layer == 0 ? cells[i]
                                         : cascadeOver(cells[i % cells.size()], layer * step, chosen.size(), screen,
                                                       {chosen});
        arrangement.windows << clampedOnto(place, QSizeF(chosen.width(), heights[i]), screen);
    }
    return arrangement;
}

QPointF firstPlace(const QSizeF &size, const QRectF &screen, const QList<QRectF> &windows, int toCome,
                   const QList<QRectF> &keepFree)
{
    // Plans for this window and those still to come. While some plan has room off the areas, the
    // one of those with room for the most windows (then the most off the areas, then the first);
    // the areas are covered only where no plan leaves them free, and windows only where none has
    // room. The first plan takes the cells Arrange would lay all the windows out in, its master's
    // cell too where the master does not lie there; the second the cells of the grid through the
    // master as it lies. Both have the master's frame as drawn for their cell, whatever the window
    // manager's frame adds to the designed height, so that new windows take Arrange's rows.
    QList<QList<QPointF>> grids;
    if (!windows.isEmpty()) {
        const QRectF &master = windows.first();
        ArrangedGrid arranged = arrangedGrid(master, screen, windows.size() - 1 + qMax(1, toCome));
        if (arranged.master.topLeft() != master.topLeft())
            arranged.cells.prepend(arranged.master.topLeft());
        grids << arranged.cells << masterGrid(master, screen);
    }
    grids << gridCells(screen.topLeft(), size, screen) << QList<QPointF>{};
    std::optional<Plan> best;
    for (const QList<QPointF> &cells : grids) {
        const Plan plan = follow(cells, size, screen, windows, keepFree, qMax(1, toCome));
        const auto rank = [](const Plan &p) {
            return std::tuple(!p.offAreas.isEmpty(), p.size(), p.offAreas.size());
        };
        if (!best || rank(plan) > rank(*best))
            best = plan;
    }
    if (!best->offAreas.isEmpty())
        return best->offAreas.first();
    if (!best->overAreas.isEmpty()) {
        // Over the areas rather than over a window's values: where it covers least of them.
        const auto covered = [&](const QPointF &place) {
            double area = 0;
            for (const QRectF &r : keepFree) {
                const QRectF both = QRectF(place, size) & r;
                area += both.width() * both.height();
            }
            return area;
        };
        return *std::min_element(best->overAreas.cbegin(), best->overAreas.cend(),
                                 [&](const QPointF &a, const QPointF &b) { return covered(a) < covered(b) - kSlack; });
    }

    // No room: on the oldest window that no later one lies on, the master aside.
    for (qsizetype i = 1; i < windows.size(); ++i) {
        const QRectF inner = windows[i].adjusted(kSlack, kSlack, -kSlack, -kSlack);
        const bool buried = std::any_of(windows.cbegin() + i + 1, windows.cend(),
                                        [&inner](const QRectF &later) { return inner.intersects(later); });
        if (!buried)
            return clampedOnto(windows[i].topLeft(), size, screen);
    }
    if (windows.size() > 1)
        return clampedOnto(windows[1].topLeft(), size, screen);
    return leastCovering(size, screen, windows + keepFree);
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
