// The always-on-top hint dialog: one text, OK (with an optional box to switch the hint off)
// or Yes and No. ShowHint lays it out and shows it; each way of closing it unloads it.
#pragma once

#include "platform/Forms.h"
#include "platform/Hints.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

class frmInfo : public QDialog, public FirstUse<frmInfo>
{
    Q_OBJECT
public:
    frmInfo();
    void Form_Load();
    void Form_Activate();

    // A hint: its title and text, the box that switches it off, its style (1 to 3, each a taller
    // text) and Yes and No in place of OK.
    struct Hint {
        QString title;
        QString text;
        bool checkBox = false;
        int style = 1;
        bool yesNo = false;
    };
    void layOut(const Hint &hint);

    QLabel *hintLabel;
    QCheckBox *dontShowAgainBox;
    QPushButton *okButton;
    QPushButton *yesButton;
    QPushButton *noButton;

    // Closing by other means than the buttons stores nothing.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void okButton_Click();
    void yesButton_Click();
    void noButton_Click();
    void closeAndUnload(int result);
};
