// The text-report window: the shop, user, customer and vehicle fields, file or file and printer,
// and the print button that appends the report to its file. Its folder and log members are used by
// the whole program without loading the window.
#pragma once

#include "common/LogFile.h"
#include "platform/Forms.h"
#include "tools/reports/HeaderFields.h"

#include <QDialog>

class QGroupBox;
class QPushButton;
class QRadioButton;

class frmPrint : public QDialog, public FirstUse<frmPrint>, public HeaderFields
{
    Q_OBJECT
public:
    frmPrint();
    void Form_Load();

    // The folder path shared with the log file writer.
    static inline QString &DirectoryPath = LogFile::DirectoryPath;
    static void Create_Directory() { LogFile::Create_Directory(); }
    static void Create_Directory(const QString &path) { LogFile::Create_Directory(path); }
    static void GeneralPrintLog(const QString &message, const QString &fileName, const QString &folder)
    {
        LogFile::GeneralPrintLog(message, fileName, folder);
    }

    // The folder of the text reports: "Kelvaro" in the user's home, without a final separator.
    static QString reportFolder();

    void cmdPrintOK_Click();
    void cmdCancel_Click();
    // Prints a text file line by line on the default printer; a failure is shown in a message box.
    void PrintTXTFile(const QString &fileName);

    QGroupBox *fmePrint = nullptr;
    QRadioButton *optFile = nullptr, *optPrinter = nullptr;
    QPushButton *cmdPrintOK = nullptr, *cmdCancel = nullptr;

    void done(int result) override;

private:
    // Appends the report to path; the failure's description, or nothing when it was written.
    QString appendReport(const QString &path) const;
};
