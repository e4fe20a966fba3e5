// A grid in the manner of the program's tables: a fixed number of rows with row 0 as the header
// row (or no header row), column widths in twips and one alignment per column, cells addressed by row and column.
#pragma once

#include <QTableWidget>

class FlexGrid : public QTableWidget
{
    Q_OBJECT
public:
    // Cell alignments as the program's grids number them (all vertically centred).
    enum Alignment { AlignLeft = 1, AlignCentre = 4, AlignRight = 7 };

    FlexGrid(int rows, int columns, QWidget *parent = nullptr);

    // Rows drawn as header rows from the top: 1 (the default) or 0.
    void setFixedRows(int rows);
    int fixedRows() const { return m_fixedRows; }

    void setColumnWidthTwips(int column, int twips);
    void setColumnAlignment(int column, Alignment alignment);

    // "" for an empty cell or one outside the grid.
    QString text(int row, int column) const;
    // Cells outside the grid are not written.
    void setText(int row, int column, const QString &text);
    // Empties every cell, the header row too; rows, columns, widths and alignments stay.
    void clearCells();

private:
    int m_fixedRows = 1;
};
