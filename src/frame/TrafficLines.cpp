/*
 * List model behind the traffic view: rows are added at the end and the oldest is dropped at the
 * limit, with the view notified of each change.
 */
#include "frame/TrafficLines.h"

int TrafficLines::rowCount(const QModelIndex &parent) const
{
    // A flat list: rows have no children, so a valid parent has none.
    return parent.isValid() ? 0 : int(m_lines.size());
}

QVariant TrafficLines::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    return m_lines.at(index.row());
}

Qt::ItemFlags TrafficLines::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren : Qt::NoItemFlags;
}

void TrafficLines::append(const QString &line)
{
    // Removing row 0 first moves the remaining rows up by one, so the new line again lands in row
    // 32766.
    if (m_lines.size() >= kMaxLines) {
        beginRemoveRows({}, 0, 0);
        m_lines.removeFirst();
        endRemoveRows();
    }
    const int row = int(m_lines.size());
    beginInsertRows({}, row, row);
    m_lines.append(line);
    endInsertRows();
}

void TrafficLines::clear()
{
    beginResetModel();
    m_lines.clear();
    endResetModel();
}
