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

    QLabel *Label1;
    QCheckBox *Check1;
    QPushButton *Command1; // OK
    QPushButton *Command2; // Yes
    QPushButton *Command3; // No

    // Closing by other means than the buttons stores nothing.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void closeAndUnload(int result);
};
