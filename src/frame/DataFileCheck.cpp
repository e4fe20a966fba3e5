// The main window's check at start that the delivered data files are unchanged.
#include "frame/ExpectedChecksums.h"
#include "frame/General.h"
#include "frame/frmMain.h"
#include "platform/Checksum.h"
#include "platform/MessageBox.h"
#include "platform/ProgramEnd.h"
#include "platform/ProgramFolder.h"

#include <QFile>

namespace {
// The results of the removals are ignored, so a copy that does not exist is no error.
void removeBackupCopies(const QString &languageBackup)
{
    QFile::remove(ProgramFolder::file(languageBackup));
    QFile::remove(ProgramFolder::file(QStringLiteral("Codes.bak")));
}
} // namespace

void frmMain::checkDataFiles()
{
    const QString checkFile = QStringLiteral("MAIN: Check file , ");
    WriteLog(kLogSeparator);
    WriteLog(QStringLiteral("MAIN: Check files , start !"));
    // Set before the first comparison because CRCError() uses this name to remove the language's
    // backup copy.
    LanguageBackupFile = Language + QStringLiteral(".bak");

    WriteLog(checkFile + QStringLiteral("kelvaro.gif !"));
    if (FileChecksum(ProgramFolder::file(QStringLiteral("kelvaro.gif"))) != ExpectedChecksums::logo())
        CRCError(QStringLiteral("kelvaro.gif"));

    WriteLog(checkFile + QStringLiteral("Vehicles.dbf !"));
    if (FileChecksum(ProgramFolder::file(QStringLiteral("Vehicles.dbf"))) != ExpectedChecksums::vehicleTable())
        CRCError(QStringLiteral("Vehicles.dbf"));

    WriteLog(checkFile + QStringLiteral("Codes.dbf !"));
    // The code table and the language table are checked through their .bak copies, while the log
    // and the error message name the .dbf files. Both checksums are taken before either is
    // compared.
    const QString codes = FileChecksum(ProgramFolder::file(QStringLiteral("Codes.bak")));
    WriteLog(checkFile + Language + QStringLiteral(".dbf !"));
    const QString language = FileChecksum(ProgramFolder::file(LanguageBackupFile));

    if (codes != ExpectedChecksums::codeTable())
        CRCError(QStringLiteral("Codes.dbf"));
    // An empty checksum counts as a failure by itself, so it cannot pass by equalling an empty
    // expected value.
    if (language.isEmpty() || language != ExpectedChecksums::languageTable(Language))
        CRCError(Language + QStringLiteral(".dbf"));

    WriteLog(QStringLiteral("MAIN: Check files , kill tempfiles !"));
    // The copies served the checksums above and are no longer needed, so they must not be removed
    // any earlier.
    removeBackupCopies(LanguageBackupFile);
    WriteLog(QStringLiteral("MAIN: Check files successfully !"));
    WriteLog(kLogSeparator);
}

// Reports the damaged file and ends the program. The heading is chosen here, German or else
// English, while the explanation comes from the loaded language texts.
void frmMain::CRCError(const QString &file)
{
    const QString heading = Language == QLatin1String("German") ? QStringLiteral("Datei-Fehler")
                                                                : QStringLiteral("File-ERROR");
    MessageBox::show(heading + QStringLiteral(" : ") + file + QStringLiteral("\r\n") + Lang[82],
                     MessageBox::Icon::Critical);
    // The normal clean-up at the end of checkDataFiles() belongs to the successful path, so the
    // copies are removed here before the program ends.
    removeBackupCopies(LanguageBackupFile);
    ProgramEnd::now();
}
