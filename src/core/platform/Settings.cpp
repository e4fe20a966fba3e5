#include "platform/Settings.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSettings>
#include <QStandardPaths>
#include <QVariant>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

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

// The store's first write that did not reach the disk: why, and whether that was said.
std::optional<QString> g_failure;
bool g_failureTold = false;
std::function<void()> g_onFailure;

QString systemReason(int errorCode)
{
    return qt_error_string(errorCode);
}

void storeFailed(const QString &why)
{
    if (g_failure)
        return;
    g_failure = why;
    g_failureTold = false;
    if (g_onFailure)
        g_onFailure();
}

// Why the store's file is not to be opened at all: something other than a regular file stands in
// its place, a link followed. A FIFO would hold the read until some program writes into it, a
// device such as /dev/zero never end it. A file not there yet is made by the first save.
std::optional<QString> notAFile()
{
    struct stat info {};
    if (::stat(QFile::encodeName(Settings::fileName()).constData(), &info) != 0 || S_ISREG(info.st_mode))
        return std::nullopt;
    return S_ISDIR(info.st_mode) ? systemReason(EISDIR) : QStringLiteral("not a regular file");
}

struct Store
{
    std::unique_ptr<QSettings> settings; // made at the first use while the file is none or a file
    // What was saved while the file was refused, by lower-case key; an invalid value for a removal.
    QHash<QString, QVariant> unstored;
};

Store &storeObject()
{
    static Store store;
    return store;
}

std::unique_ptr<QSettings> newStore()
{
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, kApplication, kApplication);
}

// The store to read, once it could be made; none while its file is refused.
QSettings *readStore()
{
    Store &s = storeObject();
    if (!s.settings && !notAFile())
        s.settings = newStore();
    return s.settings.get();
}

const QVariant *unstoredValue(const QString &key)
{
    const QHash<QString, QVariant> &unstored = storeObject().unstored;
    const auto it = unstored.constFind(key.toLower());
    return it == unstored.constEnd() ? nullptr : &*it;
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

// The store a save or removal of key goes to, asked at each one, as the file may have been put
// in place since. While the file is refused there is none: the value holds for the session and
// the refusal is the store's failure; once the file is one again, what was held goes with the
// next save.
QSettings *writeStore(const QString &key, const QVariant &value)
{
    Store &s = storeObject();
    if (const std::optional<QString> refusal = notAFile()) {
        s.unstored.insert(key.toLower(), value);
        storeFailed(*refusal);
        ++g_generation;
        return nullptr;
    }
    if (!s.settings)
        s.settings = newStore();
    QSettings *settings = s.settings.get();
    settings->beginGroup(QLatin1String(kSection));
    for (auto it = s.unstored.cbegin(); it != s.unstored.cend(); ++it)
        if (it->isValid())
            settings->setValue(storedKey(*settings, it.key()), *it);
        else
            settings->remove(storedKey(*settings, it.key()));
    settings->endGroup();
    s.unstored.clear();
    return settings;
}

// A file like the store's, made beside it, written and flushed: the disk's own reason for what it
// refused (a full disk, a quota, a file-size limit), the file removed again.
std::optional<QString> writeRefusal(const QString &folder, qint64 size)
{
    QByteArray name = QFile::encodeName(folder) + "/.Kelvaro.ini.XXXXXX";
    const int fd = ::mkstemp(name.data());
    if (fd < 0)
        return systemReason(errno);
    ::unlink(name.constData());
    const QByteArray bytes(qsizetype(qBound(qint64(1), size, qint64(1) << 20)), '\n');
    const ssize_t n = ::write(fd, bytes.constData(), size_t(bytes.size()));
    int reason = n < 0 ? errno : n < bytes.size() ? ENOSPC : 0;
    if (reason == 0 && ::fdatasync(fd) != 0)
        reason = errno;
    ::close(fd);
    return reason == 0 ? std::nullopt : std::optional<QString>(systemReason(reason));
}

// Syncs the store; the first write that does not reach the disk is kept with its reason. A read
// of the file that failed sets the same status, and is as much a store that keeps nothing.
void sync(QSettings &s)
{
    s.sync();
    if (s.status() != QSettings::AccessError || g_failure)
        return;
    std::optional<QString> why = Settings::whyNotStorable();
    if (!why) {
        const QFileInfo file(s.fileName());
        QDir().mkpath(file.absolutePath());
        why = writeRefusal(file.absolutePath(), file.size() + 1024);
    }
    storeFailed(why.value_or(QStringLiteral("it could not be written")));
}

} // namespace

namespace Settings {

QString get(const QString &key, const QString &def)
{
    if (const QVariant *value = sessionValue(key))
        return value->isValid() ? value->toString() : def;
    const QVariant *unstored = unstoredValue(key);
    QSettings *settings = unstored ? nullptr : readStore();
    if (!settings)
        return unstored && unstored->isValid() ? unstored->toString() : def;
    QSettings &s = *settings;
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
    QSettings *settings = writeStore(key, value);
    if (!settings)
        return;
    QSettings &s = *settings;
    s.beginGroup(kSection);
    s.setValue(storedKey(s, key), value);
    s.endGroup();
    sync(s);
    ++g_generation;
}

void remove(const QString &key)
{
    if (g_inMemory)
        return setInSession(key, QVariant());
    g_session.remove(key.toLower());
    QSettings *settings = writeStore(key, QVariant());
    if (!settings)
        return;
    QSettings &s = *settings;
    s.beginGroup(kSection);
    s.remove(storedKey(s, key));
    s.endGroup();
    sync(s);
    ++g_generation;
}

QStringList getList(const QString &key)
{
    if (const QVariant *value = sessionValue(key))
        return value->toStringList();
    const QVariant *unstored = unstoredValue(key);
    QSettings *settings = unstored ? nullptr : readStore();
    if (!settings)
        return unstored ? unstored->toStringList() : QStringList();
    QSettings &s = *settings;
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
    QSettings *settings = writeStore(key, values);
    if (!settings)
        return;
    QSettings &s = *settings;
    s.beginGroup(kSection);
    s.setValue(storedKey(s, key), values);
    s.endGroup();
    sync(s);
    ++g_generation;
}

void clearAll()
{
    endSession();
    if (QSettings *s = readStore()) {
        s->remove(QLatin1String(kSection));
        s->sync();
    }
    // A fresh store: a failure of an earlier one, whose status would stay, is forgotten with it.
    storeObject() = Store();
    g_failure.reset();
    g_failureTold = false;
    ++g_generation;
}

QString fileName()
{
    // Where QSettings keeps the application's INI file in the user's scope, named without opening it.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/')
           + QLatin1String(kApplication) + QLatin1Char('/') + QLatin1String(kApplication) + QStringLiteral(".ini");
}

std::optional<QString> whyNotStorable()
{
    const QByteArray file = QFile::encodeName(fileName());
    const QFileInfo info(fileName());
    if (const std::optional<QString> refusal = notAFile())
        return refusal;
    if (info.exists() && ::access(file.constData(), R_OK | W_OK) != 0)
        return systemReason(errno);
    // The file is written anew beside itself, with a lock file: its folder, or the nearest folder
    // above it that is there, for the folders still to be made, must take files.
    QString folder = info.absolutePath();
    while (!QFileInfo::exists(folder) && QFileInfo(folder).absolutePath() != folder)
        folder = QFileInfo(folder).absolutePath();
    if (!QFileInfo(folder).isDir())
        return systemReason(ENOTDIR);
    const QByteArray path = QFile::encodeName(folder);
    if (::access(path.constData(), W_OK | X_OK) != 0)
        return systemReason(errno);
    struct statvfs disk {};
    // The blocks kept for the system are the administrator's to use.
    if (::statvfs(path.constData(), &disk) == 0 && (::geteuid() == 0 ? disk.f_bfree : disk.f_bavail) == 0)
        return systemReason(ENOSPC);
    return std::nullopt;
}

std::optional<QString> storeFailureToTell()
{
    if (!g_failure || g_failureTold)
        return std::nullopt;
    g_failureTold = true;
    return g_failure;
}

void onStoreFailure(std::function<void()> f)
{
    g_onFailure = std::move(f);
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
