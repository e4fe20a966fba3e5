#include "platform/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>

namespace {
QString &overridePath()
{
    static QString folder;
    return folder;
}
} // namespace

namespace ProgramFolder {

QString path()
{
    if (!overridePath().isEmpty())
        return overridePath();
    return QCoreApplication::applicationDirPath();
}

QString file(const QString &name)
{
    return path() + QLatin1Char('/') + name;
}

void setPath(const QString &folder)
{
    overridePath() = QDir::cleanPath(folder);
}

} // namespace ProgramFolder
