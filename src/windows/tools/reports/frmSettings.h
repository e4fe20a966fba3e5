// The report header dialog: the eight header fields of the HTML report, checked, stored, and the
// report window opened with them.
#pragma once

#include "platform/Forms.h"
#include "tools/reports/HeaderFields.h"

#include <QDialog>

class QPushButton;

class frmSettings : public QDialog, public FirstUse<frmSettings>, public HeaderFields
{
    Q_OBJECT
public:
    frmSettings();
    void Form_Load();

    // True when text is refused (after its message): an empty one. Any character the text report
    // takes is taken here too ("Golf IV", "KL-AB 123", umlauts); the page escapes the markup and
    // the file name drops what a name cannot hold.
    static bool Validate(const QString &text);

    void CancelButton_Click();
    void ClearButton_Click();
    void SaveButton_Click();

    QPushButton *CancelButton = nullptr, *SaveButton = nullptr, *ClearButton = nullptr;

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
};
