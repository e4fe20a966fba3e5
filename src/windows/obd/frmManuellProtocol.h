// The protocol choice dialog of the discovery: semi-automatic run, the interface's own search or
// one forced protocol. Its only result is ProtocolChoice.
#pragma once

#include "obd/ProtocolChoice.h"
#include "platform/Forms.h"

#include <QDialog>
#include <QStringList>

class QComboBox;
class QLabel;
class QPushButton;
class QTimer;

class frmManuellProtocol : public QDialog, public FirstUse<frmManuellProtocol>
{
    Q_OBJECT
public:
    frmManuellProtocol();
    void Form_Load();
    // The list the choice is made from, as the discovery offers it; the first item chosen when it
    // changed.
    void offer(const QStringList &items);
    void Form_Unload();
    void cmdOK_Click();
    void Timer1_Timer();

    QLabel *Label1 = nullptr;
    QComboBox *Automatic = nullptr;
    QPushButton *cmdOK = nullptr;
    QTimer *Timer1 = nullptr;

    // The close box (and Escape) unloads the dialog.
    void reject() override;
    // Every unload reports the cancel.
    void discard();

protected:
    void closeEvent(QCloseEvent *event) override;
};
