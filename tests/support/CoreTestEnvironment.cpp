#include "support/CoreTestEnvironment.h"

#include "DeliveredFiles.h"

#include "obd/DTCText.h"
#include "obd/EcuNames.h"
#include "platform/OneInstance.h"
#include "platform/ProgramEnd.h"
#include "platform/ProgramFolder.h"
#include "platform/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

namespace {

QString &installedBinFolder()
{
    static QString folder;
    return folder;
}

// The build's program folder holds the executables beside the delivered files, and whatever a
// start from it wrote; a test needs neither in its own folder.
bool isDeliveredFile(const QFileInfo &info)
{
    return info.isFile() && CoreTestEnvironment::deliveredFiles().contains(info.fileName());
}

} // namespace

void CoreTestEnvironment::useInstalledProgram(const QString &binFolder)
{
    installedBinFolder() = binFolder;
}

QStringList CoreTestEnvironment::deliveredFiles()
{
    return QString::fromLatin1(kDeliveredFiles).split(QLatin1Char(','), Qt::SkipEmptyParts);
}

CoreTestEnvironment::CoreTestEnvironment()
{
    if (installedBinFolder().isEmpty()) {
        m_dir = std::make_unique<QTemporaryDir>();
        ProgramFolder::setPath(m_dir->path(), QStringLiteral(KELVARO_APP_DIR));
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

void CoreTestEnvironment::ownDeliveredFiles(const QStringList &changed)
{
    QVERIFY2(m_dir, "an installed program's delivered files are the test's own already");
    const QDir built(QStringLiteral(KELVARO_APP_DIR));
    const QDir own(m_dir->path());
    const bool linked = ProgramFolder::deliveredPath() == own.path(); // by an earlier call
    for (const QFileInfo &info : built.entryInfoList(QDir::Files)) {
        if (!isDeliveredFile(info))
            continue;
        const QString name = info.fileName();
        const QString target = own.filePath(name);
        if (!changed.contains(name)) {
            if (!linked)
                QVERIFY2(QFile::link(info.filePath(), target), qPrintable(name));
        } else if (!linked || QFileInfo(target).isSymLink()) {
            QFile::remove(target);
            QVERIFY2(QFile::copy(info.filePath(), target), qPrintable(name));
        }
    }
    ProgramFolder::setPath(own.path());
    ResetDTCTexts();
}

QString CoreTestEnvironment::programFolder() const
{
    return m_dir ? m_dir->path() : ProgramFolder::path();
}

QString CoreTestEnvironment::file(const QString &name) const
{
    return programFolder() + QLatin1Char('/') + name;
}

QString CoreTestEnvironment::delivered(const QString &name) const
{
    return ProgramFolder::delivered(name);
}
