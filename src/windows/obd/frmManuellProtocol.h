// The protocol choice dialog of the discovery: semi-automatic run, the interface's own search or
// one forced protocol. Its list is the one the core offered when it loaded, kept while it stays
// loaded; its result is the choice its OK made.
#pragma once

#include "obd/ProtocolChoice.h"
#include "platform/Forms.h"

#include <QDialog>
#include <QStringList>
#include <optional>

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
    void Form_Unload();
    void cmdOK_Click();
    void Timer1_Timer();

    // What the last OK chose, with the dialog's list; nothing before one and after a cancel.
    const std::optional<ProtocolChoice> &lastChoice() const { return m_choice; }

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

private:
    std::optional<ProtocolChoice> m_choice;
};
