/*
 * Keeps properties in a list searched from the front by exact key, each key at most once.
 */
#include "platform/PropertyBag.h"

QVariant PropertyBag::readProperty(const QString &key, const QVariant &def) const
{
    for (const auto &[k, v] : m_values)
        if (k == key)
            return v;
    return def;
}

void PropertyBag::writeProperty(const QString &key, const QVariant &value, const QVariant &def)
{
    // An overwritten key keeps its place; one removed and written again goes to the end. Erasing
    // invalidates the iterator, so the loop returns at once.
    for (auto it = m_values.begin(); it != m_values.end(); ++it) {
        if (it->first == key) {
            if (value == def)
                m_values.erase(it);
            else
                it->second = value;
            return;
        }
    }
    if (value != def)
        m_values.append({key, value});
}

bool PropertyBag::contains(const QString &key) const
{
    for (const auto &entry : m_values)
        if (entry.first == key)
            return true;
    return false;
}

QStringList PropertyBag::keys() const
{
    QStringList list;
    for (const auto &entry : m_values)
        list.append(entry.first);
    return list;
}
