/*
 * A table widget that fits each cell's text to the space its column shows. Changes of text, tool
 * tip, font, column width or grid size lead to fitCell or fitAll, which shrink fonts in
 * fitCellFont and, where rows may grow, choose the row height in fitRow. Heights, the vertical
 * scroll bar and the shown column widths depend on each other, so the two m_fitting flags keep a
 * height change from starting the fitting again from within. Column alignments are kept in the
 * hidden horizontal header's items and read back by the delegate when it paints.
 */
#include "platform/FlexGrid.h"

#include "platform/CaptionFit.h"
#include "platform/WindowHelpers.h"

#include <QEvent>
#include <QHeaderView>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace {

constexpr int kAlignmentRole = Qt::UserRole + 1;
// Kept apart from Qt::ToolTipRole, which fitCellFont rewrites; otherwise a given tip would be lost
// once the elided text is put above it.
constexpr int kGivenTipRole = Qt::UserRole + 2; // the tool tip a caller gave the cell
constexpr double kSmallestPoints = 6.0;

// Aligns each cell by its column and draws row 0 as a fixed header row.
class GridDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // The cast relies on the delegate's parent being the grid, as the FlexGrid constructor
        // makes it.
        const auto *grid = static_cast<const FlexGrid *>(parent());
        const QVariant alignment = grid->model()->headerData(index.column(), Qt::Horizontal, kAlignmentRole);
        option->displayAlignment = Qt::Alignment(alignment.isValid() ? alignment.toInt() : int(Qt::AlignLeft))
                                   | Qt::AlignVCenter;
        // Header rows are ordinary cells, so they can be selected like the others; dropping the
        // state here keeps them from being painted as selected.
        if (index.row() < grid->fixedRows()) {
            option->backgroundBrush = option->palette.button();
            option->state &= ~QStyle::State_Selected;
        }
    }
};

Qt::Alignment toQt(FlexGrid::Alignment alignment)
{
    switch (alignment) {
    case FlexGrid::AlignCentre: return Qt::AlignHCenter;
    case FlexGrid::AlignRight: return Qt::AlignRight;
    case FlexGrid::AlignLeft: break;
    }
    return Qt::AlignLeft;
}

} // namespace

FlexGrid::FlexGrid(int rows, int columns, QWidget *parent)
    : QTableWidget(rows, columns, parent)
{
    horizontalHeader()->hide();
    verticalHeader()->hide();
    // The header's own minimum follows the font and would make the rows taller than designed.
    verticalHeader()->setMinimumSectionSize(0);
    // Fixed stops the user from dragging row borders, but setRowHeight still works, which fitRowAt
    // needs.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // 240 twips are 12 points, which is 16 pixels at 96 dots per inch.
    verticalHeader()->setDefaultSectionSize(Twips::toPx(240));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setItemDelegate(new GridDelegate(this));
    // The header is hidden, but its items hold the column alignments; setColumnAlignment does
    // nothing for a column without one.
    for (int column = 0; column < columns; ++column)
        setHorizontalHeaderItem(column, new QTableWidgetItem);
    const auto refit = [this] {
        // fitRowAt changes a row's height while it measures, and that emits sectionResized too.
        // Without this check the change would start a fit of the whole grid in the middle of
        // fitting one row.
        if (m_fittingRow)
            return;
        updateScrollBarPolicy();
        fitAll();
    };
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, refit);
    connect(verticalHeader(), &QHeaderView::sectionResized, this, refit);
    updateScrollBarPolicy();
}

void FlexGrid::setFixedRows(int rows)
{
    m_fixedRows = rows;
    viewport()->update();
}

void FlexGrid::setColumnWidthTwips(int column, int twips)
{
    // A width that really changes emits sectionResized, so the texts are refitted without a call
    // here.
    setColumnWidth(column, Twips::toPx(twips));
}

void FlexGrid::setScrollsSideways(bool scrolls)
{
    m_scrollsSideways = scrolls;
    updateScrollBarPolicy();
    // The setting changes what shownColumnWidth returns, and with it the room for the texts.
    fitAll();
}

void FlexGrid::setRowsGrow(bool grow)
{
    m_rowsGrow = grow;
    fitAll();
}

void FlexGrid::setColumnAlignment(int column, Alignment alignment)
{
    if (QTableWidgetItem *header = horizontalHeaderItem(column))
        header->setData(kAlignmentRole, int(toQt(alignment)));
    viewport()->update();
}

QString FlexGrid::text(int row, int column) const
{
    const QTableWidgetItem *cell = item(row, column);
    return cell ? cell->text() : QString();
}

void FlexGrid::setText(int row, int column, const QString &text)
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return;
    if (QTableWidgetItem *cell = item(row, column)) {
        cell->setText(text);
        // The shown tip still holds the old text's tip at this point; fitCell below rebuilds it.
        cell->setData(kGivenTipRole, QVariant());
    } else {
        setItem(row, column, new QTableWidgetItem(text));
    }
    fitCell(row, column);
}

void FlexGrid::setCellToolTip(int row, int column, const QString &tip)
{
    QTableWidgetItem *cell = item(row, column);
    if (!cell) {
        if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
            return;
        cell = new QTableWidgetItem;
        setItem(row, column, cell);
    }
    // An invalid variant, not an empty string, marks "no tip", because fitCellFont tests
    // isValid().
    cell->setData(kGivenTipRole, tip.isEmpty() ? QVariant() : QVariant(tip));
    fitCell(row, column);
}

QString FlexGrid::cellToolTip(int row, int column) const
{
    const QTableWidgetItem *cell = item(row, column);
    return cell ? cell->data(Qt::ToolTipRole).toString() : QString();
}

void FlexGrid::clearCells()
{
    // This deletes the cell items and with them their fitted fonts and tips; header items stay, so
    // the alignments survive.
    clearContents();
}

int FlexGrid::shownColumnWidth(int column) const
{
    const int width = columnWidth(column);
    if (m_scrollsSideways && !columnsFit())
        return width; // the grid scrolls sideways to show it
    int left = 0;
    for (int c = 0; c < column; ++c)
        left += columnWidth(c);
    int inner = this->width() - 2 * frameWidth();
    // Rows that do not fit bring a vertical scroll bar, which covers the right end of the columns.
    if (!rowsFit())
        inner -= verticalScrollBar()->sizeHint().width();
    // With an inner width of 198 and columns of 150, 100 and 80 pixels, the second shows 198 - 150
    // = 48 of its 100; the third starts at 250, beyond the edge, and shows 0.
    return qBound(0, inner - left, width);
}

bool FlexGrid::columnsFit() const
{
    return horizontalHeader()->length() <= width();
}

bool FlexGrid::rowsFit() const
{
    return verticalHeader()->length() <= height() - 2 * frameWidth();
}

void FlexGrid::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    const int sideways = horizontalScrollBar()->value();
    QTableWidget::scrollTo(index, hint);
    // The base class may move both scroll bars to reveal the cell. Only the sideways move is
    // undone, so a click can still bring a half-hidden row into view.
    if (m_pressed || !m_scrollsSideways)
        horizontalScrollBar()->setValue(sideways);
}

void FlexGrid::mousePressEvent(QMouseEvent *event)
{
    m_pressed = true;
    QTableWidget::mousePressEvent(event);
    m_pressed = false;
}

void FlexGrid::changeEvent(QEvent *event)
{
    QTableWidget::changeEvent(event);
    // The fitted sizes are steps down from the grid's own font, so a new font makes them all out
    // of date.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        fitAll();
}

void FlexGrid::resizeEvent(QResizeEvent *event)
{
    QTableWidget::resizeEvent(event);
    updateScrollBarPolicy();
    fitAll();
}

void FlexGrid::fitCell(int row, int column)
{
    // A row's cells share its height, so one changed text can alter the height and the fonts of
    // the whole row.
    if (m_rowsGrow)
        fitRow(row);
    else
        fitCellFont(row, column);
}

void FlexGrid::fitRow(int row)
{
    // Read before any height changes, to be compared with the state afterwards.
    const bool rowsFitted = rowsFit();
    {
        const QScopedValueRollback<bool> fitting(m_fittingRow, true);
        const qreal oneLine = fitRowAt(row, 1);
        // With an 8-point grid font, a row that needs 6.5 on one line and 8 on two keeps two
        // lines; 6.5 both ways puts it back to one. A row already at full size on one line never
        // tries two.
        if (oneLine < font().pointSizeF() && fitRowAt(row, 2) <= oneLine)
            fitRowAt(row, 1); // two lines read no better: a single word too long, say
    }
    // A row grown or shrunk may bring or take the vertical scroll bar, and with it the width the
    // columns show.
    if (rowsFit() != rowsFitted && !m_fittingAll)
        fitAll();
}

qreal FlexGrid::fitRowAt(int row, int lines)
{
    if (rowHeight(row) != lines * Twips::toPx(240))
        setRowHeight(row, lines * Twips::toPx(240));
    qreal smallest = font().pointSizeF();
    for (int column = 0; column < columnCount(); ++column) {
        // 0 is below every real font size, so any height at which all texts fit beats one that
        // elides a text.
        if (!fitCellFont(row, column))
            return 0; // elided
        const QTableWidgetItem *cell = item(row, column);
        if (!cell)
            continue;
        // A cell has a font of its own only if it was shrunk; the others use the grid's font, the
        // starting value of smallest.
        if (cell->data(Qt::FontRole).isValid())
            smallest = qMin(smallest, cell->font().pointSizeF());
    }
    return smallest;
}

bool FlexGrid::fitCellFont(int row, int column)
{
    QTableWidgetItem *cell = item(row, column);
    if (!cell)
        return true;
    QFont font = this->font();
    // Start from the grid's font again, or a text that has become shorter would keep the small
    // font of the longer one.
    if (cell->data(Qt::FontRole).isValid())
        cell->setData(Qt::FontRole, QVariant());
    // Half-point steps: an 8-point font is tried at 8, 7.5, 7, 6.5 and 6, then the loop ends,
    // since 5.5 is below the smallest size. The font goes into the cell each time because cellFits
    // is given only the cell's position.
    while (!CaptionFit::cellFits(this, row, column) && font.pointSizeF() - 0.5 >= kSmallestPoints) {
        font.setPointSizeF(font.pointSizeF() - 0.5);
        cell->setData(Qt::FontRole, font);
    }
    // What no font fits is elided in the cell and read whole in its tool tip, above the tip the
    // cell was given.
    const bool fits = CaptionFit::cellFits(this, row, column);
    const QVariant given = cell->data(kGivenTipRole);
    QVariant tip = given;
    if (!fits)
        tip = given.isValid() ? cell->text() + QLatin1Char('\n') + given.toString() : cell->text();
    if (cell->data(Qt::ToolTipRole) != tip)
        cell->setData(Qt::ToolTipRole, tip);
    return fits;
}

void FlexGrid::fitAll()
{
    if (!m_rowsGrow) {
        for (int row = 0; row < rowCount(); ++row)
            for (int column = 0; column < columnCount(); ++column)
                fitCellFont(row, column);
        return;
    }
    // Once more when the rows' new heights brought or took the vertical scroll bar.
    const QScopedValueRollback<bool> all(m_fittingAll, true);
    // Two passes at most, so heights and scroll bar cannot keep changing each other without end.
    for (int pass = 0; pass < 2; ++pass) {
        const bool rowsFitted = rowsFit();
        for (int row = 0; row < rowCount(); ++row)
            fitRow(row);
        updateScrollBarPolicy();
        if (rowsFit() == rowsFitted)
            break;
    }
}

void FlexGrid::updateScrollBarPolicy()
{
    setHorizontalScrollBarPolicy(m_scrollsSideways && !columnsFit() ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}
