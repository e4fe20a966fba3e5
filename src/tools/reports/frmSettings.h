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

    // True when text is refused (after its message): empty, or holding a character other than
    // an ASCII letter, a digit, "-", "_" or "+".
    static bool Validate(const QString &text);

    void CancelButton_Click();
    void ClearButton_Click();
    void SaveButton_Click();

    QPushButton *CancelButton = nullptr, *SaveButton = nullptr, *ClearButton = nullptr;

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
};
