// The lines of the traffic list: appended at the end, removed all at once, never edited. The
// count is a signed 16-bit number, so the oldest line gives way once it is full.
//
// A line is the list's at once (count() and line() hold it), but the views hear of the lines in
// batches: the lines added since the last show() come to them in one insert, and the oldest that
// gave way meanwhile in one removal. A live run adds a line with every request and answer, and a
// view's work for an insert is the same for one line as for a hundred.
#pragma once

#include <QAbstractListModel>
#include <QStringList>

class TrafficLines : public QAbstractListModel
{
    Q_OBJECT
public:
    static constexpr int kMaxLines = 32767;

    using QAbstractListModel::QAbstractListModel;

    // What the views have been shown.
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    int count() const { return int(m_lines.size()) - m_gone; }
    const QString &line(int row) const { return m_lines.at(m_gone + row); }
    void append(const QString &line);
    void clear();

    // Tells the views of the lines added and given way since the last time.
    void show();
    bool unshown() const { return m_gone > 0 || m_shown < m_lines.size(); }

signals:
    // Each line as it is appended, before the views hear of it.
    void appended(const QString &line);

private:
    QStringList m_lines; // the views' rows, then the lines they have not been shown
    int m_shown = 0;     // rows the views know, from the front of m_lines
    int m_gone = 0;      // lines at the front that gave way, still rows of the views
};
