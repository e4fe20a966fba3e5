/*
 * Asks in a modal dialog for a manufacturer name in capitals. eventFilter() judges each key before
 * the field sees it, and OKButton_Click() judges the whole text again before it goes to
 * ManualInput. An empty field, an untouched prompt and the Close button leave ManualInput alone
 * and call ComboINI() of frmOBDInfo instead. ask() changes only the two titles and has to come
 * after Form_Load(), which sets them too.
 */
#include "vehicle/frmEingabeManu.h"

#include "common/General.h"
#include "common/TextLoader.h"
#include "platform/MdiChild.h"
#include "platform/MessageBox.h"
#include "platform/WindowHelpers.h"
#include "vehicle/frmOBDInfo.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace ManualEntry {

// Only plain A to Z count as letters: small ones and those with accents are refused.
bool allowed(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == ' ' || u == '.' || u == '-' || u == '/'
           || u == '+';
}

// An empty text passes, since all_of is true for no characters; OKButton_Click() therefore tests
// for it first.
bool allowed(const QString &text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return allowed(c); });
}

} // namespace ManualEntry

frmEingabeManu::frmEingabeManu()
{
    setWindowTitle(QStringLiteral("Edit Manufacturer"));
    setModal(true);
    setFixedSize(Twips::toPx(4560), Twips::toPx(1980));
    Frame1 = placedTwips<QGroupBox>(this, 120, 60, 4320, 900);
    Frame1->setTitle(QStringLiteral("New manufacturer :"));
    Text1 = placedTwips<QLineEdit>(Frame1, 120, 360, 4080, 375);
    Text1->setMaxLength(ManualEntry::kMaxLength);
    QPalette p = Text1->palette();
    p.setColor(QPalette::Base, QColor(255, 255, 192));
    Text1->setPalette(p);
    Text1->setText(QStringLiteral("ONLY CAPITAL LETTERS"));
    OKButton = placedTwips<QPushButton>(this, 120, 1140, 1320, 450);
    OKButton->setText(QStringLiteral("OK"));
    CancelButton = placedTwips<QPushButton>(this, 1620, 1140, 1320, 450);
    CancelButton->setText(QStringLiteral("Close"));
    Command1 = placedTwips<QPushButton>(this, 3120, 1140, 1320, 450);
    Command1->setText(QStringLiteral("Help"));
    // With autoDefault on, a focused Help or Close button would take the Enter key from OK.
    Command1->setAutoDefault(false);
    CancelButton->setAutoDefault(false);
    OKButton->setDefault(true);

    connect(OKButton, &QPushButton::clicked, this, &frmEingabeManu::OKButton_Click);
    connect(CancelButton, &QPushButton::clicked, this, &frmEingabeManu::CancelButton_Click);
    connect(Command1, &QPushButton::clicked, this, &frmEingabeManu::Command1_Click);
    Text1->installEventFilter(this);
}

void frmEingabeManu::Form_Load()
{
    LoadWindowTexts(QStringLiteral("MANU"), 315);
    setWindowTitle(Lang[Text::EditManufacturerTitle]);
    Frame1->setTitle(Lang[Text::NewManufacturerCaption]);
    Text1->setText(Lang[Text::CapitalLettersPrompt]);
    OKButton->setText(Lang[Text::OkCaption]);
    CancelButton->setText(Lang[Text::CloseEntryCaption]);
    Command1->setText(Lang[Text::HelpCaption]);
    Text1->setSelection(0, ManualEntry::kMaxLength); // the first key replaces the prompt
}

QString frmEingabeManu::helpText() const
{
    return Lang[Text::CapitalLettersPrompt] + QStringLiteral(" , ") + Lang[Text::AllowedSignsHelp]
           + QStringLiteral(" +/.-");
}

// Clears only the prompt, so a click into a name already typed leaves it.
void frmEingabeManu::Text1_Click()
{
    if (Text1->text() == Lang[Text::CapitalLettersPrompt])
        Text1->clear();
}

bool frmEingabeManu::keyAllowed(int key, const QString &text) const
{
    // The keys listed type no character or a control character, such as the carriage return of
    // Enter, so the character test below would refuse them.
    switch (key) {
    case Qt::Key_Return: case Qt::Key_Enter: case Qt::Key_Backspace: case Qt::Key_Shift: case Qt::Key_NumLock:
    case Qt::Key_Left: case Qt::Key_Right: case Qt::Key_Up: case Qt::Key_Down: case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return true;
    default:
        // Keys are judged by the character they type, the keypad's included; a key that types
        // none (Delete, Home, Caps Lock ...) is refused.
        return text.size() == 1 && ManualEntry::allowed(text.at(0));
    }
}

bool frmEingabeManu::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Text1 && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (!keyAllowed(key->key(), key->text())) {
            MessageBox::show(helpText(), MessageBox::Icon::Critical);
            Text1->end(false);
            return true; // the refused key types nothing
        }
    } else if (watched == Text1 && event->type() == QEvent::MouseButtonPress) {
        Text1_Click();
    }
    // The mouse press is passed on, so the field still places its cursor.
    return QDialog::eventFilter(watched, event);
}

void frmEingabeManu::Command1_Click()
{
    MessageBox::show(helpText());
}

void frmEingabeManu::OKButton_Click()
{
    const QString entry = Text1->text();
    if (entry == Lang[Text::CapitalLettersPrompt] || entry.isEmpty()) {
        frmOBDInfo::instance().ComboINI();
        accept();
        return;
    }
    // Text can come in without a key press, for example by a paste from the context menu, so it is
    // checked here as a whole: AB-1 is taken, Ab-1 is not.
    if (!ManualEntry::allowed(entry)) {
        Text1->setText(Lang[Text::CapitalLettersPrompt]); // the entry is discarded, the dialog stays
        return;
    }
    ManualInput = entry;
    accept();
}

void frmEingabeManu::CancelButton_Click()
{
    frmOBDInfo::instance().ComboINI();
    reject();
}

// accept() and reject() both end in done(), so this one place unloads the dialog for either.
void frmEingabeManu::done(int result)
{
    QDialog::done(result);
    unload(); // the next entry loads the dialog afresh
}

void frmEingabeManu::ask(const QString &caption, const QString &frameTitle)
{
    setWindowTitle(caption);
    Frame1->setTitle(frameTitle);
}
