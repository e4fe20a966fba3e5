/*
 * Keeps a table whose alignment and header look are applied only while painting. The constructor
 * gives each column a hidden header item, setColumnAlignment stores a Qt alignment in it, and the
 * delegate reads it back for each cell it draws. The delegate also reads the fixed-row count from
 * the grid, so both setters repaint the viewport.
 */
#include "platform/FlexGrid.h"

#include "platform/WindowHelpers.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

constexpr int kAlignmentRole = Qt::UserRole + 1;

// Aligns each cell by its column and draws row 0 as a fixed header row.
class GridDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // The cast holds only because the constructor makes the grid the delegate's parent.
        const auto *grid = static_cast<const FlexGrid *>(parent());
        const QVariant alignment = grid->model()->headerData(index.column(), Qt::Horizontal, kAlignmentRole);
        option->displayAlignment = Qt::Alignment(alignment.isValid() ? alignment.toInt() : int(Qt::AlignLeft))
                                   | Qt::AlignVCenter;
        if (index.row() < grid->fixedRows()) {
            option->backgroundBrush = option->palette.button();
            // A header cell can still be selected; it is just not drawn that way.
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
    verticalHeader()->setDefaultSectionSize(Twips::toPx(240));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setItemDelegate(new GridDelegate(this));
    // setColumnAlignment stores its value in these items; a column added later has none and stays
    // left-aligned.
    for (int column = 0; column < columns; ++column)
        setHorizontalHeaderItem(column, new QTableWidgetItem);
}

void FlexGrid::setFixedRows(int rows)
{
    m_fixedRows = rows;
    viewport()->update();
}

void FlexGrid::setColumnWidthTwips(int column, int twips)
{
    setColumnWidth(column, Twips::toPx(twips));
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
    // item() gives null both for an empty cell and for one outside the grid, so the range is
    // checked before a new item is made.
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return;
    if (QTableWidgetItem *cell = item(row, column))
        cell->setText(text);
    else
        setItem(row, column, new QTableWidgetItem(text));
}

void FlexGrid::clearCells()
{
    // Header items survive this, and the alignments with them.
    clearContents();
}
