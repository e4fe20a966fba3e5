/*
 * Fills the report header dialog from the stored settings, checks the entries and stores them
 * again before the report window opens. One table, kFields, pairs each settings key with its edit
 * field and drives both the reading in Form_Load() and the writing in SaveButton_Click(). Clear
 * changes only the fields on screen and Cancel stores nothing, so the stored values change only
 * through Save.
 */
#include "tools/reports/frmSettings.h"

#include "common/General.h"
#include "common/TextLoader.h"
#include "platform/MdiChild.h"
#include "platform/MessageBox.h"
#include "platform/Settings.h"
#include "platform/Shell.h"
#include "platform/WindowHelpers.h"
#include "tools/reports/frmPrintNew.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

// The edit field is a pointer to member, so the constant table needs no dialog object; it is
// applied with this->*f.edit.
struct Field {
    const char *key;
    QLineEdit *HeaderFields::*edit;
    const char *fallback; // nullptr: the text at fallbackText
    int fallbackText;
};

// The header settings in the order they are read and stored.
constexpr Field kFields[] = {
    {"ShopName", &HeaderFields::txtShop, nullptr, Text::DefaultShopName},
    {"UserName", &HeaderFields::txtUser, nullptr, Text::DefaultUserName},
    {"CustomerName", &HeaderFields::txtCustName, "Kelvaro", 0},
    {"Brand", &HeaderFields::txtBrand, "Kelvaro", 0},
    {"Model", &HeaderFields::txtModel, "Kelvaro", 0},
    {"License", &HeaderFields::txtLicense, "Kelvaro", 0},
    {"Year", &HeaderFields::txtYear, "2008", 0},
    {"Engine", &HeaderFields::txtEngine, "Kelvaro_V301", 0},
};

} // namespace

frmSettings::frmSettings()
    : HeaderFields(this)
{
    setFixedSize(Twips::toPx(5400), Twips::toPx(4560));
    CancelButton = placedTwips<QPushButton>(this, 120, kBottomTwips + 60, 1560, 375);
    ClearButton = placedTwips<QPushButton>(this, 1920, kBottomTwips + 60, 1560, 375);
    SaveButton = placedTwips<QPushButton>(this, 3720, kBottomTwips + 60, 1560, 375);
    SaveButton->setDefault(true);
    connect(CancelButton, &QPushButton::clicked, this, &frmSettings::CancelButton_Click);
    connect(ClearButton, &QPushButton::clicked, this, &frmSettings::ClearButton_Click);
    connect(SaveButton, &QPushButton::clicked, this, &frmSettings::SaveButton_Click);
}

void frmSettings::Form_Load()
{
    LoadWindowSlice(QStringLiteral("PRINT"), kTextsFirst, kTextsLast);
    setWindowTitle(Lang[Text::ReportTitle] + QStringLiteral(" HTML"));
    setCaptions();
    CancelButton->setText(Lang[Text::CancelCaption]);
    SaveButton->setText(Lang[Text::ReportStatusWord]);
    ClearButton->setText(Lang[Text::ClearFormCaption]);
    CancelButton->setToolTip(LangOr(Text::CancelCaption, QStringLiteral("Cancel")));
    SaveButton->setToolTip(LangOr(Text::ShowReportTip, QStringLiteral("Show Report")));
    ClearButton->setToolTip(LangOr(Text::ClearFormTip, QStringLiteral("Clear form")));

    // Year passes the literal 2008 as its fallback; ShopName has a null one and passes
    // Lang[Text::DefaultShopName] instead.
    for (const Field &f : kFields) {
        const QString fallback = f.fallback ? QString::fromLatin1(f.fallback) : Lang[f.fallbackText];
        (this->*f.edit)->setText(Settings::get(QString::fromLatin1(f.key), fallback));
    }
    setWindowIcon(Shell::instance().windowIcon());
}

void frmSettings::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    txtCustName->setFocus();
}

bool frmSettings::Validate(const QString &text)
{
    // Only the empty string is refused; a single blank passes.
    if (text.isEmpty()) {
        MessageBox::show(Lang[Text::FieldEmptyMessage], MessageBox::Icon::Critical);
        return true;
    }
    return false;
}

void frmSettings::CancelButton_Click()
{
    done(Rejected);
}

void frmSettings::ClearButton_Click()
{
    for (QLineEdit *field : customerFields())
        field->clear();
    txtCustName->setFocus();
}

void frmSettings::SaveButton_Click()
{
    // All checks come before the first save, so a refused field leaves every stored setting
    // unchanged. The first empty field ends the click, with one message.
    for (QLineEdit *field : customerFields()) {
        if (Validate(field->text())) {
            field->clear();
            field->setFocus();
            return;
        }
    }
    for (const Field &f : kFields)
        Settings::save(QString::fromLatin1(f.key), (this->*f.edit)->text());
    done(Accepted);
    // done() has already unloaded the dialog, so nothing from here on may use its members.
    frmPrintNew::instance().showWindow();
}

// QDialog sends Escape and the close box through done() too, so the unloading here covers them as
// well as the buttons.
void frmSettings::done(int result)
{
    QDialog::done(result);
    unload();
}
