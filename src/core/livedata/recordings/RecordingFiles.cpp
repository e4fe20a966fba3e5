/*
 * Translates between the names kept in the settings and full paths, separately for metric and US
 * recordings. Storing shortens a path inside the Data folder to its bare name, and resolve() later
 * puts such a name back under that folder. A stored name that resolve() refuses is passed over for
 * the default name.
 */
#include "livedata/recordings/RecordingFiles.h"

#include "platform/ProgramFolder.h"
#include "platform/Settings.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace RecordingFiles {

namespace {

QString extension(bool metric)
{
    return metric ? QStringLiteral(".obd2met") : QStringLiteral(".obd2us");
}

// Compares whole path parts, split at either kind of slash, so "a/../b" is caught while a name
// such as "run..2" passes.
bool hasParentPart(const QString &name)
{
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    return name.split(separators).contains(QStringLiteral(".."));
}

} // namespace

QString dataFolder()
{
    return ProgramFolder::file(QStringLiteral("Data"));
}

QString settingKey(bool metric)
{
    return metric ? QStringLiteral("DataFileMet") : QStringLiteral("DataFileUS");
}

QString defaultName(bool metric)
{
    return QStringLiteral("Data") + extension(metric);
}

QString pattern(bool metric)
{
    return QLatin1Char('*') + extension(metric);
}

QString offeredName(bool metric)
{
    return QStringLiteral("DataNew") + extension(metric);
}

bool hasUnitEnding(const QString &path, bool metric)
{
    return path.endsWith(metric ? QLatin1String("met") : QLatin1String("us"), Qt::CaseSensitive);
}

QString storedName(bool metric)
{
    const QString name = Settings::get(settingKey(metric), defaultName(metric));
    // resolve() serves only as a test here: the caller gets the name as stored, not the path.
    return resolve(name).isEmpty() ? defaultName(metric) : name;
}

QString resolve(const QString &name, const QString &folder)
{
    // This test must come before cleanPath(), which would fold ".." parts away and hide them.
    if (name.isEmpty() || hasParentPart(name))
        return QString();
    if (QDir::isAbsolutePath(name))
        return QDir::cleanPath(name);
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return QString();
    const QString base = QDir::isAbsolutePath(folder) ? folder : ProgramFolder::file(folder);
    return base + QLatin1Char('/') + name;
}

QString currentFile(bool metric)
{
    return resolve(storedName(metric));
}

QString nameToStore(const QString &path)
{
    const QFileInfo file(path);
    const QFileInfo folder(dataFolder());
    // The plain comparison also works while the Data folder does not exist yet. The canonical one
    // recognises the folder when it is reached through a link; it needs exists() because
    // canonicalFilePath() is empty for a missing folder, and two empty paths would count as equal.
    const bool inData = file.absolutePath() == folder.absoluteFilePath()
                        || (folder.exists() && QFileInfo(file.absolutePath()).canonicalFilePath()
                                                   == folder.canonicalFilePath());
    return inData ? file.fileName() : file.absoluteFilePath();
}

void store(bool metric, const QString &path)
{
    // Each save writes the settings file to the disk: not when it holds the name already.
    const QString name = nameToStore(path);
    if (Settings::get(settingKey(metric)) != name)
        Settings::save(settingKey(metric), name);
}

} // namespace RecordingFiles
