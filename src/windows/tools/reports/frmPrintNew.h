// The HTML report window: the report page in the frame's inner area, with print preview, save
// as an .htm file in the report folder, and close.
#pragma once

#include "platform/Forms.h"
#include "platform/MdiChild.h"
#include "tools/reports/ReportData.h"

class QLabel;
class QPushButton;
class QTextBrowser;

class frmPrintNew : public MdiChild, public FirstUse<frmPrintNew>
{
    Q_OBJECT
public:
    frmPrintNew();
    void Form_Load();
    void discard() { MdiChild::discard(); }

    void Form_Activate();
    void PrintButton_Click();
    void SaveButton_Click();
    void ExitButton_Click();

    // The report folder (with a final separator) and the name the save proposes.
    static QString reportFolder();
    QString proposedName() const;

    QTextBrowser *reportBrowser = nullptr;
    QLabel *lblStatus = nullptr;
    QPushButton *PrintButton = nullptr, *SaveButton = nullptr, *ExitButton = nullptr;

    QString PageBody;
    QString PageText; // the whole document, which Save writes
    ReportHeader Header; // as read at load

private:
    // Writes the page text and a CR LF in the page's code page; the failure, or nothing.
    QString writePage(const QString &path) const;
};
