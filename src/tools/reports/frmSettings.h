// The report header dialog: the eight header fields of the HTML report, checked, stored, and the
// report window opened with them.
#pragma once

#include "platform/Forms.h"

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class frmSettings : public QDialog, public FirstUse<frmSettings>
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

    QGroupBox *Frame1 = nullptr, *fmeCustomer = nullptr;
    QLabel *Label10 = nullptr, *Label7 = nullptr, *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr,
           *lbPlate = nullptr, *lblYear = nullptr, *Label4 = nullptr;
    QLineEdit *txtShop = nullptr, *txtUser = nullptr, *txtCustName = nullptr, *txtBrand = nullptr,
              *txtModel = nullptr, *txtLicense = nullptr, *txtYear = nullptr, *txtEngine = nullptr;
    QPushButton *CancelButton = nullptr, *SaveButton = nullptr, *ClearButton = nullptr;

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
};
