/*
 * Appends lines to files under the program folder and keeps the log switch. WriteLog hands a line
 * to GeneralPrintLog only while logging() holds; that sets the shared DirectoryPath, has
 * Create_Directory make the folders, then opens the file anew for each line. ReadLogSwitch has to
 * run before the first WriteLog for the stored switch to count.
 */
#include "common/LogFile.h"

#include "common/General.h"
#include "platform/ProgramFolder.h"
#include "platform/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTime>

namespace LogFile {

void Create_Directory()
{
    const QString &path = DirectoryPath;
    const QChar separator = QLatin1Char('/');
    qsizetype at = path.indexOf(separator);
    if (at < 0)
        return;
    // Folders are made without changing the process's current directory, so there is
    // nothing to restore afterwards.
    while ((at = path.indexOf(separator, at + 1)) >= 0) {
        // For "/a/b/" this gives "/a", then "/a/b": parents first, as mkdir makes one level only.
        const QString folder = path.left(at);
        if (!QFileInfo(folder).isDir())
            QDir().mkdir(folder);
    }
}

void Create_Directory(const QString &path)
{
    DirectoryPath = path;
    Create_Directory();
}

void GeneralPrintLog(const QString &message, const QString &fileName, const QString &folder)
{
    DirectoryPath = ProgramFolder::path() + QLatin1Char('/') + folder + QLatin1Char('/');
    Create_Directory();

    QString line = message;
    if (folder == QLatin1String("Log"))
        line = QTime::currentTime().toString(QStringLiteral("hh:mm:ss")) + QLatin1Char(' ') + message;
    line += QLatin1String("\r\n");

    QFile file(DirectoryPath + fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    file.write(line.toLatin1());
}

} // namespace LogFile

void WriteLog(const QString &message)
{
    if (logging())
        LogFile::GeneralPrintLog(message, QStringLiteral("KelvaroLog.txt"), QStringLiteral("Log"));
}

void ReadLogSwitch()
{
    const QString stored = Settings::get(QStringLiteral("Log"));
    // An empty value is taken as the first start; both branches store "False", so the next start
    // logs only if the switch is set again.
    if (stored.isEmpty()) {
        Settings::save(QStringLiteral("Log"), QStringLiteral("False"));
        LogEnabled = QStringLiteral("True");
    } else {
        LogEnabled = Settings::get(QStringLiteral("Log"), QStringLiteral("True"));
        Settings::save(QStringLiteral("Log"), QStringLiteral("False"));
    }
}

void LogOff()
{
    LogEnabled = QStringLiteral("False");
}
