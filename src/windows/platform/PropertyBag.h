// Stored properties of a control: key to value, where a value equal to its default is not kept.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <utility>

class PropertyBag
{
public:
    // The stored value of key, or def when the key is absent.
    QVariant readProperty(const QString &key, const QVariant &def = QVariant()) const;
    // Stores value under key; a value equal to def removes the key instead.
    void writeProperty(const QString &key, const QVariant &value, const QVariant &def = QVariant());

    bool contains(const QString &key) const;
    QStringList keys() const; // in the order they were first written

private:
    QList<std::pair<QString, QVariant>> m_values;
};
