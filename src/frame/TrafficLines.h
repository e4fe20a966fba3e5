// The lines of the traffic list: appended at the end, removed all at once, never edited. The
// count is a signed 16-bit number, so the oldest line gives way once it is full.
#pragma once

#include <QAbstractListModel>
#include <QStringList>

class TrafficLines : public QAbstractListModel
{
    Q_OBJECT
public:
    static constexpr int kMaxLines = 32767;

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    int count() const { return m_lines.size(); }
    const QString &line(int row) const { return m_lines.at(row); }
    void append(const QString &line);
    void clear();

private:
    QStringList m_lines;
};
