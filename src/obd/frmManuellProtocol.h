// The protocol choice dialog of the discovery: semi-automatic run, the interface's own search or
// one forced protocol. Its only result is ProtocolChoice.
#pragma once

#include "platform/Forms.h"

#include <QDialog>
#include <QStringList>

class QComboBox;
class QLabel;
class QPushButton;
class QTimer;

// The code character and the item text ("S" & "Semi-Automatic", "6" & ...), or "Close" when the
// dialog was closed.
inline QString ProtocolChoice;

// The list items, position p >= 1 standing for protocol p - 1; protocols A to C only when
// `extended`.
QStringList protocolItems(bool extended);
// Whether the interface knows protocols A to C: every identification except an ELM327 of a
// version below 1.2 (chipId as the link stored it, "ELM327v1.1").
bool knowsExtendedProtocols(const QString &chipId);
// The choice that OK makes of the item at `position`.
QString protocolChoiceFor(int position, const QString &itemText);

class frmManuellProtocol : public QDialog, public FirstUse<frmManuellProtocol>
{
    Q_OBJECT
public:
    frmManuellProtocol();
    void Form_Load();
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
