// The control-unit choice dialog: lists the answering units, adds one by hand and sets the unit
// whose answers the program works with (the link filters answers by the selected entry).
#pragma once

#include "platform/Forms.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class QTimer;

class frmECU : public QDialog, public FirstUse<frmECU>
{
    Q_OBJECT
public:
    frmECU();
    void Form_Load();
    void Form_Activate();
    void Combo2_Click();
    void Command1_Click();
    void Timer1_Timer();

    // Puts an entry into Combo1 at its sorted place; the selection stays on its entry.
    void addEntry(const QString &entry);

    QLabel *Label1 = nullptr;
    // Entries "&H" & address & "-" & name; the selected one is the chosen unit.
    QComboBox *Combo1 = nullptr;
    QComboBox *Combo2 = nullptr; // proposals for adding a unit by hand
    QPushButton *Command1 = nullptr;
    QTimer *Timer1 = nullptr;

    // The close box and Escape act like OK: the listed units and the selection stay.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
};
