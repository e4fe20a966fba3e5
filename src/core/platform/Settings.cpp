#include "platform/Settings.h"

#include <QHash>
#include <QSettings>
#include <QVariant>

namespace {

constexpr auto kApplication = "Kelvaro";
constexpr auto kSection = "Properties";
quint64 g_generation = 0;

// The session layer, keyed by the lower-case key; an invalid value stands for a key removed in memory.
QHash<QString, QVariant> g_session;
bool g_inMemory = false;

const QVariant *sessionValue(const QString &key)
{
    const auto it = g_session.constFind(key.toLower());
    return it == g_session.constEnd() ? nullptr : &*it;
}

void setInSession(const QString &key, const QVariant &value)
{
    g_session.insert(key.toLower(), value);
    ++g_generation;
}

QSettings &store()
{
    static QSettings settings(QSettings::IniFormat, QSettings::UserScope, kApplication, kApplication);
    return settings;
}

// The stored spelling of key, found without regard to case; key itself when it is not stored yet.
QString storedKey(QSettings &s, const QString &key)
{
    const QStringList keys = s.childKeys();
    for (const QString &k : keys)
        if (k.compare(key, Qt::CaseInsensitive) == 0)
            return k;
    return key;
}

} // namespace

namespace Settings {

QString get(const QString &key, const QString &def)
{
    if (const QVariant *value = sessionValue(key))
        return value->isValid() ? value->toString() : def;
    QSettings &s = store();
    s.beginGroup(kSection);
    const QString k = storedKey(s, key);
    const QString value = s.contains(k) ? s.value(k).toString() : def;
    s.endGroup();
    return value;
}

void save(const QString &key, const QString &value)
{
    if (g_inMemory)
        return setInSession(key, value);
    // What the disk now holds is read from then on, not the run's stand-in for it.
    g_session.remove(key.toLower());
    QSettings &s = store();
    s.beginGroup(kSection);
    s.setValue(storedKey(s, key), value);
    s.endGroup();
    s.sync();
    ++g_generation;
}

void remove(const QString &key)
{
    if (g_inMemory)
        return setInSession(key, QVariant());
    g_session.remove(key.toLower());
    QSettings &s = store();
    s.beginGroup(kSection);
    s.remove(storedKey(s, key));
    s.endGroup();
    s.sync();
    ++g_generation;
}

QStringList getList(const QString &key)
{
    if (const QVariant *value = sessionValue(key))
        return value->toStringList();
    QSettings &s = store();
    s.beginGroup(kSection);
    const QStringList values = s.value(storedKey(s, key)).toStringList();
    s.endGroup();
    return values;
}

void saveList(const QString &key, const QStringList &values)
{
    if (values.isEmpty()) {
        remove(key);
        return;
    }
    if (g_inMemory)
        return setInSession(key, values);
    g_session.remove(key.toLower());
    QSettings &s = store();
    s.beginGroup(kSection);
    s.setValue(storedKey(s, key), values);
    s.endGroup();
    s.sync();
    ++g_generation;
}

void clearAll()
{
    endSession();
    QSettings &s = store();
    s.remove(QLatin1String(kSection));
    s.sync();
    ++g_generation;
}

quint64 generation()
{
    return g_generation;
}

void setSessionValue(const QString &key, const QString &value)
{
    setInSession(key, value);
}

void keepChangesInMemory(bool inMemory)
{
    g_inMemory = inMemory;
}

void endSession()
{
    g_session.clear();
    g_inMemory = false;
    ++g_generation;
}

QString boolText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

bool toBool(const QString &text, bool fallback)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const double number = t.toDouble(&ok);
    return ok ? number != 0.0 : fallback;
}

} // namespace Settings
