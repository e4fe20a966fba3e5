/*
 * Builds the protocol dialog and carries its result: Form_Load fills the list, cmdOK_Click turns
 * the selected entry into m_choice, and lastChoice hands that out. OK only hides the dialog, so
 * list and choice stay for the caller. A cancel ends in an unload instead, where discard stops the
 * timer, has Form_Unload drop the choice and schedules the deletion.
 */
#include "obd/frmManuellProtocol.h"

#include "common/General.h"
#include "platform/DialogLook.h"
#include "platform/Shell.h"
#include "platform/WindowHelpers.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

using namespace DialogLook;

frmManuellProtocol::frmManuellProtocol()
    : Label1(new QLabel(LangOr(Text::NoProtocolFoundCaption, QStringLiteral("No protocol found !")), this))
    , Automatic(new QComboBox(this))
    , cmdOK(new QPushButton(QStringLiteral("OK"), this))
    , Timer1(new QTimer(this))
{
    setWindowTitle(LangOr(Text::ChooseProtocolTitle, QStringLiteral("Select protocol or search function for ELM327")));
    setBackground(this, kCyan, {QPalette::Window});
    setFixedSize(Twips::toPx(5400), Twips::toPx(1800));
    Label1->setGeometry(Twips::toPx(120), Twips::toPx(120), Twips::toPx(5160), Twips::toPx(300));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setToolTip(LangOr(Text::ChooseProtocolTip, QStringLiteral("Choose a protocol and click \"OK\" !")));
    setTextColour(Label1, kDarkGreen);
    Automatic->setGeometry(Twips::toPx(120), Twips::toPx(480), Twips::toPx(5160), Twips::toPx(315));
    styleList(Automatic,
              LangOr(Text::ChooseProtocolPrompt, QStringLiteral("Choose a protocol or function and click \"OK\" !")));
    cmdOK->setGeometry(Twips::toPx(2100), Twips::toPx(960), Twips::toPx(1200), Twips::toPx(375));
    cmdOK->setToolTip(LangOr(Text::ChooseProtocolOkTip, QStringLiteral("Go back and try it again !")));
    cmdOK->setDefault(true);
    Timer1->setInterval(1000);
    connect(cmdOK, &QPushButton::clicked, this, &frmManuellProtocol::cmdOK_Click);
    connect(Timer1, &QTimer::timeout, this, &frmManuellProtocol::Timer1_Timer);
    Timer1->start();
}

void frmManuellProtocol::Form_Load()
{
    WindowHelpers::makeTopmost(this);
    setWindowIcon(Shell::instance().windowIcon());
    // The list for the chip as the link identified it at this load; a later showing keeps it.
    Automatic->addItems(offeredProtocols());
    Automatic->setCurrentIndex(0);
}

void frmManuellProtocol::cmdOK_Click()
{
    const int position = Automatic->currentIndex();
    QStringList items;
    for (int i = 0; i < Automatic->count(); ++i)
        items << Automatic->itemText(i);
    // The choice is built before the list goes back to its first entry, because currentText is
    // read live. With entry 3 selected, protocolChoiceFor gets 3 and that entry's text, and only
    // then does the selection return to 0 for the next showing.
    m_choice = ProtocolChoice{protocolChoiceFor(position, Automatic->currentText()), items};
    if (position != 0)
        Automatic->setCurrentIndex(0);
    hide();
    QDialog::done(Accepted);
}

void frmManuellProtocol::Form_Unload()
{
    if (Shell::instance().mainWindowLoaded())
        AddTraffic(QStringLiteral(">>> User canceld ! <<<"));
    // The choice is dropped even when no main window is there to take the traffic line.
    m_choice.reset();
}

void frmManuellProtocol::Timer1_Timer()
{
    blink(Label1);
}

void frmManuellProtocol::reject()
{
    QDialog::done(Rejected);
    unload();
}

void frmManuellProtocol::closeEvent(QCloseEvent *event)
{
    // Qt's own close is refused, so the close box takes the same path as Escape.
    event->ignore();
    reject();
}

void frmManuellProtocol::discard()
{
    Timer1->stop();
    Form_Unload();
    // Deletion waits for the event loop, so calls of this object still on the stack can return
    // first.
    deleteLater();
}
