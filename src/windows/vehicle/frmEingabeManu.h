// The manual entry dialog: a make, model, engine type or ECU number the vehicle table does not
// hold, typed in upper-case letters, digits, spaces and the signs ".", "-", "/" and "+", at most
// 20 characters. The accepted text is left in ManualInput.
#pragma once

#include "platform/Forms.h"

#include <QDialog>

class QGroupBox;
class QLineEdit;
class QPushButton;

// The accepted entry; empty when nothing was accepted. The vehicle window empties it again.
inline QString ManualInput;

namespace ManualEntry {
constexpr int kMaxLength = 20;
// A character the entry takes: "A" to "Z", "0" to "9", space, ".", "-", "/", "+".
bool allowed(QChar c);
// Every character allowed (the empty text too).
bool allowed(const QString &text);
} // namespace ManualEntry

class frmEingabeManu : public QDialog, public FirstUse<frmEingabeManu>
{
    Q_OBJECT
public:
    frmEingabeManu();
    void Form_Load();

    void OKButton_Click();
    void CancelButton_Click();
    void Command1_Click(); // help
    void Text1_Click();

    // The help text: CapitalLettersPrompt , AllowedSignsHelp +/.-
    QString helpText() const;
    // What is asked for: the dialog's caption and its frame's title.
    void ask(const QString &caption, const QString &frameTitle);

    QGroupBox *Frame1 = nullptr;
    QLineEdit *Text1 = nullptr;
    QPushButton *OKButton = nullptr, *CancelButton = nullptr, *Command1 = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void done(int result) override;

private:
    bool keyAllowed(int key, const QString &text) const;
};
