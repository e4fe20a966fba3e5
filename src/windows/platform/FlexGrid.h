// A grid in the manner of the program's tables: a fixed number of rows with row 0 as the header
// row (or no header row), column widths in twips and one alignment per column, cells addressed by row and column.
//
// Rows keep their design height of 240 twips. A cell whose text is wider than its column gets a
// smaller font of its own, no smaller than six points; a text that no such font fits is elided and
// shown whole in the cell's tool tip. A grid whose rows grow gives a row two lines where they show
// its texts in a larger font than one line, the texts wrapped at their spaces. A click never scrolls the grid sideways, and a grid whose
// columns fit its width has no horizontal scroll bar.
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
    // Whether columns wider than the grid give it a horizontal scroll bar (the default); without
    // one, the texts of a column are fitted to the part of it that shows.
    void setScrollsSideways(bool scrolls);
    void setColumnAlignment(int column, Alignment alignment);
    // Whether a row takes two lines where they show its texts in a larger font than one line.
    void setRowsGrow(bool grow);

    // "" for an empty cell or one outside the grid.
    QString text(int row, int column) const;
    // Cells outside the grid are not written; a tool tip given for the cell's old text goes.
    void setText(int row, int column, const QString &text);
    // The cell's tool tip, for what its text is too short to say (an empty tip: none); a text that
    // no font fits shows whole above it.
    void setCellToolTip(int row, int column, const QString &tip);
    QString cellToolTip(int row, int column) const;
    // Empties every cell, the header row too; rows, columns, widths and alignments stay.
    void clearCells();

    // The width of the column that the grid shows: without sideways scrolling, the part left of
    // the grid's inner right edge.
    int shownColumnWidth(int column) const;
    // Whether the grid's columns fit its width.
    bool columnsFit() const;
    // Whether the grid's rows fit its height, so that it needs no vertical scroll bar.
    bool rowsFit() const;

    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitCell(int row, int column);
    // The cell's font fitted; false when no font fits and the text is elided.
    bool fitCellFont(int row, int column);
    void fitRow(int row);
    // The row fitted at its height of lines: the smallest font its cells take, 0 for a text elided.
    qreal fitRowAt(int row, int lines);
    void fitAll();
    void updateScrollBarPolicy();

    int m_fixedRows = 1;
    bool m_pressed = false; // a click is being handled
    bool m_scrollsSideways = true;
    bool m_rowsGrow = false;
    bool m_fittingRow = false; // a row's own height change refits nothing else
    bool m_fittingAll = false;
};
