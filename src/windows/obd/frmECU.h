// The control-unit choice dialog: shows the unit list as the core sorted it, adds a unit by hand
// through the core, and its selection is the user's choice of the unit to work with.
#pragma once

#include "platform/Forms.h"

#include <QDialog>
#include <QStringList>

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

    // The unit list as the core has it, entry `chosen` selected.
    void showUnits(const QStringList &entries, int chosen);
    // The entry selected, -1 without one.
    int chosenEntry() const;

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
