#include "support/CoreTestEnvironment.h"

#include "obd/DTCText.h"
#include "obd/EcuNames.h"
#include "platform/OneInstance.h"
#include "platform/ProgramEnd.h"
#include "platform/ProgramFolder.h"
#include "platform/Settings.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace {
void copyFolder(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        QFile::copy(info.filePath(), to + QLatin1Char('/') + info.fileName());
    }
}

QString &installedBinFolder()
{
    static QString folder;
    return folder;
}
} // namespace

void CoreTestEnvironment::useInstalledProgram(const QString &binFolder)
{
    installedBinFolder() = binFolder;
}

CoreTestEnvironment::CoreTestEnvironment()
{
    if (installedBinFolder().isEmpty()) {
        m_dir = std::make_unique<QTemporaryDir>();
        copyFolder(QStringLiteral(KELVARO_APP_DIR), m_dir->path());
        ProgramFolder::setPath(m_dir->path());
    } else {
        ProgramFolder::setExecutableFolder(installedBinFolder());
    }
    ResetDTCTexts(); // the code texts of this folder's table
    Settings::clearAll();
    ProgramEnd::setHandler([] { throw ProgramEnded{}; });
}

CoreTestEnvironment::~CoreTestEnvironment()
{
    Forms::unloadAll(); // the link and whatever else was made once goes with the case
    setUnitList({}, {}); // and the units the case's connects found
    ProgramEnd::setHandler({});
    Settings::clearAll();
}

QString CoreTestEnvironment::programFolder() const
{
    return m_dir ? m_dir->path() : ProgramFolder::path();
}

QString CoreTestEnvironment::file(const QString &name) const
{
    return programFolder() + QLatin1Char('/') + name;
}
