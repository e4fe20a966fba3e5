#include "tools/reports/frmSettings.h"

#include "frame/General.h"
#include "frame/MdiChild.h"
#include "frame/TextLoader.h"
#include "frame/frmMain.h"
#include "platform/MessageBox.h"
#include "platform/Settings.h"
#include "platform/WindowHelpers.h"
#include "tools/reports/frmPrintNew.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr int kFieldLeft = 1680;
constexpr int kFieldWidth = 3240;
constexpr int kRowHeight = 315;

void row(QGroupBox *frame, int top, QLabel *&label, QLineEdit *&field)
{
    label = placedTwips<QLabel>(frame, 120, top, kFieldLeft - 180, kRowHeight);
    field = placedTwips<QLineEdit>(frame, kFieldLeft, top, kFieldWidth, kRowHeight);
}

QString colonCaption(int text)
{
    return Lang[text] + QStringLiteral(" :");
}

bool allowed(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
           || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || c == QLatin1Char('-') || c == QLatin1Char('_')
           || c == QLatin1Char('+');
}

struct Field {
    const char *key;
    QLineEdit *frmSettings::*edit;
    const char *fallback; // nullptr: the text at fallbackText
    int fallbackText;
};

// The header settings in the order they are read and stored.
constexpr Field kFields[] = {
    {"ShopName", &frmSettings::txtShop, nullptr, 384},
    {"UserName", &frmSettings::txtUser, nullptr, 385},
    {"CustomerName", &frmSettings::txtCustName, "Kelvaro", 0},
    {"Brand", &frmSettings::txtBrand, "Kelvaro", 0},
    {"Model", &frmSettings::txtModel, "Kelvaro", 0},
    {"License", &frmSettings::txtLicense, "Kelvaro", 0},
    {"Year", &frmSettings::txtYear, "2008", 0},
    {"Engine", &frmSettings::txtEngine, "Kelvaro_V301", 0},
};

} // namespace

frmSettings::frmSettings()
{
    setFixedSize(Twips::toPx(5400), Twips::toPx(4560));
    Frame1 = placedTwips<QGroupBox>(this, 120, 120, 5160, 1095);
    row(Frame1, 300, Label10, txtShop);
    row(Frame1, 690, Label7, txtUser);
    fmeCustomer = placedTwips<QGroupBox>(this, 120, 1320, 5160, 2535);
    QLabel **labels[] = {&Label1, &Label2, &Label3, &lbPlate, &lblYear, &Label4};
    QLineEdit **fields[] = {&txtCustName, &txtBrand, &txtModel, &txtLicense, &txtYear, &txtEngine};
    for (int i = 0; i < 6; ++i)
        row(fmeCustomer, 300 + i * 360, *labels[i], *fields[i]);
    CancelButton = placedTwips<QPushButton>(this, 120, 4020, 1560, 375);
    ClearButton = placedTwips<QPushButton>(this, 1920, 4020, 1560, 375);
    SaveButton = placedTwips<QPushButton>(this, 3720, 4020, 1560, 375);
    CancelButton->setToolTip(QStringLiteral("Cancel"));
    SaveButton->setToolTip(QStringLiteral("Show Report"));
    ClearButton->setToolTip(QStringLiteral("Clear form"));
    SaveButton->setDefault(true);
    connect(CancelButton, &QPushButton::clicked, this, &frmSettings::CancelButton_Click);
    connect(ClearButton, &QPushButton::clicked, this, &frmSettings::ClearButton_Click);
    connect(SaveButton, &QPushButton::clicked, this, &frmSettings::SaveButton_Click);
}

void frmSettings::Form_Load()
{
    LoadWindowTexts(QStringLiteral("PRINT"), 383);
    setWindowTitle(Lang[401] + QStringLiteral(" HTML"));
    Frame1->setTitle(colonCaption(386));
    Label10->setText(colonCaption(387));
    Label7->setText(colonCaption(388));
    fmeCustomer->setTitle(colonCaption(389));
    Label1->setText(colonCaption(390));
    Label2->setText(colonCaption(391));
    Label3->setText(colonCaption(392));
    lbPlate->setText(colonCaption(393));
    lblYear->setText(colonCaption(394));
    Label4->setText(colonCaption(395));
    CancelButton->setText(Lang[423]);
    SaveButton->setText(Lang[424]);
    ClearButton->setText(Lang[428]);

    for (const Field &f : kFields) {
        const QString fallback = f.fallback ? QString::fromLatin1(f.fallback) : Lang[f.fallbackText];
        (this->*f.edit)->setText(Settings::get(QString::fromLatin1(f.key), fallback));
    }
    setWindowIcon(frmMain::instance().windowIcon());
}

void frmSettings::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    txtCustName->setFocus();
}

bool frmSettings::Validate(const QString &text)
{
    if (text.isEmpty()) {
        MessageBox::show(Lang[426], MessageBox::Icon::Critical);
        return true;
    }
    for (const QChar c : text) {
        if (!allowed(c)) {
            MessageBox::show(Lang[427] + QStringLiteral(" , ") + Lang[794] + QStringLiteral(" \">SPACE*#/§$%&<\" ")
                                 + Lang[795] + QStringLiteral(" \" + - _ \""),
                             MessageBox::Icon::Critical);
            return true;
        }
    }
    return false;
}

void frmSettings::CancelButton_Click()
{
    done(Rejected);
}

void frmSettings::ClearButton_Click()
{
    for (QLineEdit *field : {txtCustName, txtBrand, txtModel, txtLicense, txtYear, txtEngine})
        field->clear();
    txtCustName->setFocus();
}

void frmSettings::SaveButton_Click()
{
    for (QLineEdit *field : {txtCustName, txtBrand, txtModel, txtLicense, txtYear, txtEngine}) {
        if (Validate(field->text())) {
            field->clear();
            field->setFocus();
            return;
        }
    }
    for (const Field &f : kFields)
        Settings::save(QString::fromLatin1(f.key), (this->*f.edit)->text());
    done(Accepted);
    frmPrintNew::instance().showWindow();
}

void frmSettings::done(int result)
{
    QDialog::done(result);
    unload();
}
