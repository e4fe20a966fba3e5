// The main window's check at start that the delivered data files are unchanged.
#include "common/ExpectedChecksums.h"
#include "common/General.h"
#include "common/TextLoader.h"
#include "frame/frmMain.h"
#include "platform/Checksum.h"
#include "platform/MessageBox.h"
#include "platform/ProgramEnd.h"
#include "platform/ProgramFolder.h"
#include "platform/RegularFile.h"
#include "platform/ReplacingFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>

namespace {
void removeBackupCopies(const QString &languageBackup)
{
    QFile::remove(ProgramFolder::file(languageBackup));
    QFile::remove(ProgramFolder::file(QStringLiteral("Codes.bak")));
}

// Text::DamagedFileMessage of the main window, which explains a changed data file. The check runs before the
// window's texts are loaded, so it is read here: from the chosen language's table unless that is
// the damaged file, else from the English one.
QString damagedFileExplanation(const QString &file)
{
    QStringList languages{QStringLiteral("English")};
    if (file != Language + QStringLiteral(".dbf") && Language != languages.first())
        languages.prepend(Language);
    constexpr int kMainFirst = 30, kExplanation = Text::DamagedFileMessage;
    for (const QString &language : std::as_const(languages)) {
        const std::optional<QStringList> rows = queryLanguageRows(language, QStringLiteral("Main"));
        if (rows && rows->size() > kExplanation - kMainFirst)
            return readableText(rows->at(kExplanation - kMainFirst));
    }
    return QStringLiteral("The file has been changed or is damaged. Please install the program again !");
}

// A table that is there without the copy the start-up made of it.
bool copyMissing(const QString &table, const QString &backup)
{
    return QFileInfo(ProgramFolder::delivered(table)).isFile() && !QFileInfo(ProgramFolder::file(backup)).isFile();
}

struct CopyFailure
{
    int errorCode = 0;
    QString reason; // the system's; empty when the copy was made
};

CopyFailure copyOver(const QString &table, const QString &backup)
{
    // A FIFO or a device in the table's place is no table either: it would hold the start.
    QFile from;
    if (!RegularFile::openForReading(from, ProgramFolder::delivered(table)))
        return {0, QStringLiteral("no table to copy")}; // the check names it
    const QByteArray bytes = from.readAll();
    const QString to = ProgramFolder::file(backup);
    QFile::remove(to); // an earlier copy, whatever its rights
    ReplacingFile copy(to);
    if (copy.open() && copy.write(bytes) && copy.commit())
        return {};
    return {copy.errorCode(), copy.errorString()};
}

// A disk without room for the copy, which more rights would not mend.
bool isDiskFull(int errorCode)
{
    return errorCode == ENOSPC || errorCode == EDQUOT || errorCode == EFBIG;
}

} // namespace

void frmMain::makeBackupCopy(const QString &table, const QString &backup)
{
    copyOver(table, backup);
}

void frmMain::checkDataFiles()
{
    const QString checkFile = QStringLiteral("MAIN: Check file , ");
    WriteLog(kLogSeparator);
    WriteLog(QStringLiteral("MAIN: Check files , start !"));
    LanguageBackupFile = Language + QStringLiteral(".bak");
    // A copy the start-up could not make is tried again, for the system's reason.
    const auto copyMade = [this](const QString &table, const QString &backup) {
        if (!copyMissing(table, backup))
            return;
        const CopyFailure failure = copyOver(table, backup);
        if (!failure.reason.isEmpty())
            FolderNotWritable(backup, failure.errorCode, failure.reason);
    };
    copyMade(QStringLiteral("Codes.dbf"), QStringLiteral("Codes.bak"));
    if (isPlainTableName(Language))
        copyMade(Language + QStringLiteral(".dbf"), LanguageBackupFile);

    WriteLog(checkFile + QStringLiteral("kelvaro.gif !"));
    if (FileChecksum(ProgramFolder::delivered(QStringLiteral("kelvaro.gif"))) != ExpectedChecksums::logo())
        CRCError(QStringLiteral("kelvaro.gif"));

    WriteLog(checkFile + QStringLiteral("Vehicles.dbf !"));
    if (FileChecksum(ProgramFolder::delivered(QStringLiteral("Vehicles.dbf"))) != ExpectedChecksums::vehicleTable())
        CRCError(QStringLiteral("Vehicles.dbf"));

    WriteLog(checkFile + QStringLiteral("Codes.dbf !"));
    const QString codes = FileChecksum(ProgramFolder::file(QStringLiteral("Codes.bak")));
    WriteLog(checkFile + Language + QStringLiteral(".dbf !"));
    const QString language = FileChecksum(ProgramFolder::file(LanguageBackupFile));

    if (codes != ExpectedChecksums::codeTable())
        CRCError(QStringLiteral("Codes.dbf"));
    if (language.isEmpty() || language != ExpectedChecksums::languageTable(Language))
        CRCError(Language + QStringLiteral(".dbf"));

    WriteLog(QStringLiteral("MAIN: Check files , kill tempfiles !"));
    removeBackupCopies(LanguageBackupFile);
    WriteLog(QStringLiteral("MAIN: Check files successfully !"));
    WriteLog(kLogSeparator);
}

QString frmMain::fileErrorHeading()
{
    return Language == QLatin1String("German") ? QStringLiteral("Datei-Fehler") : QStringLiteral("File-ERROR");
}

void frmMain::CRCError(const QString &file)
{
    MessageBox::show(fileErrorHeading() + QStringLiteral(" : ") + file + QStringLiteral("\r\n") + damagedFileExplanation(file),
                     MessageBox::Icon::Critical);
    removeBackupCopies(LanguageBackupFile);
    ProgramEnd::now();
}

void frmMain::FolderNotWritable(const QString &file, int errorCode, const QString &reason)
{
    const QString folder = QDir::toNativeSeparators(ProgramFolder::path());
    if (isDiskFull(errorCode) && ProgramFolder::isUsersDataFolder())
        MessageBox::show(Lang[Text::DataFolderNotWritableMessage] + QLatin1Char(' ') + folder + QStringLiteral(" (")
                             + file + QStringLiteral("): ") + reason + QStringLiteral(".\r\n")
                             + Lang[Text::DiskFullMessage],
                         MessageBox::Icon::Critical);
    else if (isDiskFull(errorCode))
        MessageBox::show(QStringLiteral("Kelvaro cannot write into its program folder %1 (%2 could not be made: %3).\r\n"
                                        "Free some space on its disk and start Kelvaro again.")
                             .arg(folder, file, reason),
                         MessageBox::Icon::Critical);
    else if (ProgramFolder::isUsersDataFolder())
        MessageBox::show(Lang[Text::DataFolderNotWritableMessage] + QLatin1Char(' ') + folder + QStringLiteral(" (")
                             + file + QStringLiteral(").\r\n") + Lang[Text::GrantWriteRightMessage],
                         MessageBox::Icon::Critical);
    else
        MessageBox::show(QStringLiteral("Kelvaro cannot write into its program folder %1 (%2 could not be made).\r\n"
                                        "Give your user the right to write there, or build Kelvaro as that user, "
                                        "and start it again.")
                             .arg(folder, file),
                         MessageBox::Icon::Critical);
    removeBackupCopies(LanguageBackupFile);
    ProgramEnd::now();
}
