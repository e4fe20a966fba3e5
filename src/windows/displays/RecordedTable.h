// The recorded-data table: one row per sample, a time and a value column for each channel, under
// one header row. It lists a copy of the recording it was handed, so it keeps its view while a
// new run fills the program's arrays, and formats the cells as they are shown: a table of 32000
// samples fills at once.
#pragma once

#include "livedata/channels/Recording.h"

#include <QAbstractTableModel>
#include <QTableView>
#include <array>
#include <memory>

class RecordedTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    struct Column
    {
        QString unit;
        bool voltage = false; // the interface voltage shows one decimal
    };
    void setRecording(std::shared_ptr<const Recording> recording, const std::array<Column, 4> &channels);
    void clear();
    const std::shared_ptr<const Recording> &recording() const { return m_recording; }
    bool isCleared() const { return !m_recording; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The text of a sample row (1 to N) and column (0 to 7).
    QString cellText(int sample, int column) const;

private:
    std::shared_ptr<const Recording> m_recording;
    std::array<Column, 4> m_channels;
};

class RecordedTable : public QTableView
{
    Q_OBJECT
public:
    explicit RecordedTable(QWidget *parent = nullptr);

    static constexpr int kColumns = 8;

    void setRecording(std::shared_ptr<const Recording> recording, const std::array<RecordedTableModel::Column, 4> &channels);
    // No rows at all, not even the header row.
    void clear();
    // The recording listed; none once cleared.
    std::shared_ptr<const Recording> recording() const;
    // Rows as a grid counts them: the header row 0 and the samples from row 1; 0 once cleared.
    int rowCount() const;
    QString text(int row, int column) const;

    // Column widths from the table's width beside its vertical scroll bar, so all eight lie in
    // view: six at 99 % of an eighth, the last two at an eighth; every column centred at the top.
    // Applied again when new rows bring or take the scroll bar.
    void applyColumnLayout();
    int columnWidthTwips(int column) const;

signals:
    // The grid row under the pointer when a mouse button goes down and when it comes up; the
    // header row is 0, below the last row counts as the last row.
    void rowPressed(int row);
    void rowReleased(int row);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int gridRowAt(int viewportY) const;
    bool needsVerticalBar() const;
    int verticalBarWidth() const;

    RecordedTableModel *m_model;
    bool m_laidOut = false;
};
