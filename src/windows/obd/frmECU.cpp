/*
 * Runs a small dialog in which the user picks one control unit from a list, or first adds one to
 * it by hand. showUnits fills the main list, and chosenEntry gives back the index selected there.
 * Each showing refreshes the heading, rebuilds the list of units to add and starts the blinking
 * again. The OK button, a rejection and the window's close request all end in Command1_Click, so
 * the dialog's result is Accepted whichever way it is left.
 */
#include "obd/frmECU.h"

#include "common/General.h"
#include "link/LinkState.h"
#include "obd/EcuNames.h"
#include "obd/ObdState.h"
#include "platform/DialogLook.h"
#include "platform/Shell.h"
#include "platform/WindowHelpers.h"
#include "vehicle/frmAcceleration.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

using namespace DialogLook;

namespace {


// The list's entry that adds no unit.
QString addManually()
{
    // Combo2_Click recognises this entry by its text, so the list must be filled from here as
    // well.
    return LangOr(Text::AddUnitManuallyEntry, QStringLiteral("Add ECU manually"));
}

} // namespace

frmECU::frmECU()
    : Label1(new QLabel(LangOr(Text::MultipleUnitsCaption, QStringLiteral("Multiple ECU Response !")), this))
    , Combo1(new QComboBox(this))
    , Combo2(new QComboBox(this))
    , Command1(new QPushButton(QStringLiteral("OK"), this))
    , Timer1(new QTimer(this))
{
    setWindowTitle(LangOr(Text::ChooseUnitTitle, QStringLiteral("Choose ECU")));
    setBackground(this, kCyan, {QPalette::Window, QPalette::Base, QPalette::Button});
    setFixedSize(Twips::toPx(4200), Twips::toPx(1800));
    Label1->setGeometry(Twips::toPx(120), Twips::toPx(120), Twips::toPx(3960), Twips::toPx(300));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setToolTip(LangOr(Text::ChooseUnitTip, QStringLiteral("Choose ECU and click \"OK\" !")));
    setTextColour(Label1, kDarkGreen);
    Combo1->setGeometry(Twips::toPx(120), Twips::toPx(480), Twips::toPx(3960), Twips::toPx(315));
    styleList(Combo1, LangOr(Text::ChooseUnitPrompt, QStringLiteral("Choose ECU and press \"OK\" !")));
    // The second list is wider than designed and OK narrower, so that the entry that adds a unit
    // by hand reads at seven points or more in every language.
    Combo2->setGeometry(Twips::toPx(120), Twips::toPx(960), Twips::toPx(3000), Twips::toPx(315));
    styleList(Combo2, addManually() + QStringLiteral(" !"));
    Command1->setGeometry(Twips::toPx(3240), Twips::toPx(945), Twips::toPx(840), Twips::toPx(375));
    Command1->setToolTip(
        LangOr(Text::ChooseUnitOkTip, QStringLiteral("Choose ECU and set filter for incoming data !")));
    Command1->setDefault(true);
    Timer1->setInterval(1000);
    connect(Command1, &QPushButton::clicked, this, &frmECU::Command1_Click);
    // activated fires on a user's choice only, not when code sets the index.
    connect(Combo2, &QComboBox::activated, this, &frmECU::Combo2_Click);
    connect(Timer1, &QTimer::timeout, this, &frmECU::Timer1_Timer);
    Timer1->start();
}

void frmECU::Form_Load()
{
    WindowHelpers::makeTopmost(this);
    setWindowIcon(Shell::instance().windowIcon());
}

void frmECU::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    Form_Activate();
}

void frmECU::Form_Activate()
{
    // Taken from the count at the moment of showing; 0 and 1 both give the single-unit heading.
    Label1->setText(ECUCount >= 2 ? LangOr(Text::MultipleUnitsCaption, QStringLiteral("Multiple ECU Response !"))
                                  : LangOr(Text::SingleUnitCaption, QStringLiteral("Single ECU Response !")));
    Timer1->start();
    Combo2->clear();
    Combo2->addItem(addManually());
    if (ProtocolClass == QLatin1String("CAN11"))
        Combo2->addItems({QStringLiteral("&H7E8-ECM"), QStringLiteral("&H7E9-TCM"), QStringLiteral("&H7EA-ABS")});
    else
        Combo2->addItems({QStringLiteral("&H10-ECM"), QStringLiteral("&H18-TCM"), QStringLiteral("&H28-ABS")});
    Combo2->setCurrentIndex(0);
    // The entry just selected is the one that adds no unit, so this returns without touching
    // Combo1.
    Combo2_Click();
}

void frmECU::showUnits(const QStringList &entries, int chosen)
{
    Combo1->clear();
    Combo1->addItems(entries);
    // With -1 nothing is selected, and Command1_Click then falls back to the first entry.
    Combo1->setCurrentIndex(chosen);
}

int frmECU::chosenEntry() const
{
    return Combo1->currentIndex();
}

// The proposal goes to the core as it stands in the list, for example "&H7E9-TCM". The optional is
// tested for holding a value, so position 0 is inserted like any other.
void frmECU::Combo2_Click()
{
    const QString proposal = Combo2->currentText();
    if (proposal == addManually() || proposal.isEmpty())
        return;
    // The core adds it where it sorts it, unless the unit is listed already or the table is full;
    // the selection stays on its entry.
    if (const std::optional<int> at = addUnitByHand(proposal))
        Combo1->insertItem(*at, proposal);
}

void frmECU::Command1_Click()
{
    frmAcceleration::instance();
    // Without a selection the first listed unit is the one chosen, so that answers keep coming.
    if (Combo1->currentIndex() < 0 && Combo1->count() > 0)
        Combo1->setCurrentIndex(0);
    // Still -1 when the list is empty; the captions then stay as they are.
    if (Combo1->currentIndex() >= 0)
        Shell::instance().nameUnitInCaptions(entryShortName(Combo1->currentText()));
    // Form_Activate starts it again at the next showing.
    Timer1->stop();
    hide();
    QDialog::done(Accepted);
}

void frmECU::Timer1_Timer()
{
    blink(Label1);
}

void frmECU::reject()
{
    // Escape arrives here through QDialog, so it confirms the selection instead of cancelling it.
    Command1_Click();
}

void frmECU::closeEvent(QCloseEvent *event)
{
    // Ignored so that Qt does not carry out the close itself; Command1_Click hides the window and
    // sets the result.
    event->ignore();
    Command1_Click();
}
