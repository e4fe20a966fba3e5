/*
 * Holds the list's text and reports changes to Qt's views in batches. append() changes only
 * m_lines and m_gone; show() later announces the removal and the insert that bring the views' rows
 * level with count().
 */
#include "frame/TrafficLines.h"

int TrafficLines::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_shown;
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
    if (count() >= kMaxLines) {
        // With 32767 rows shown, three more lines leave m_gone at 3 and m_lines 32770 long, while
        // count() stays 32767.
        if (m_gone < m_shown) {
            ++m_gone; // the views still show it until show()
        } else {
            m_lines.removeAt(m_gone); // never shown: nothing to tell
        }
    }
    m_lines.append(line);
    emit appended(line);
}

void TrafficLines::clear()
{
    beginResetModel();
    m_lines.clear();
    m_shown = 0;
    m_gone = 0;
    endResetModel();
}

void TrafficLines::show()
{
    if (m_gone > 0) {
        // Removing first keeps the views within kMaxLines: 32767 rows drop to 32764 before three
        // are inserted.
        beginRemoveRows({}, 0, m_gone - 1);
        m_lines.remove(0, m_gone);
        m_shown -= m_gone;
        m_gone = 0;
        endRemoveRows();
    }
    if (m_shown < m_lines.size()) {
        beginInsertRows({}, m_shown, int(m_lines.size()) - 1);
        m_shown = int(m_lines.size());
        endInsertRows();
    }
}
