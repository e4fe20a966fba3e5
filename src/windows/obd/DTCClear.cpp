// Clearing the trouble codes and the freeze frame: the question, the request and its outcome
// (CodeClear), the boxes and a new discovery after a confirmed clear.
#include "obd/frmDTC.h"

#include "common/General.h"
#include "link/Link.h"
#include "link/LinkState.h"
#include "link/SendCommand.h" // RequestWaiting
#include "obd/CodeClear.h"
#include "obd/Discovery.h"
#include "obd/ObdState.h"
#include "obd/OnBoardTestReader.h"
#include "platform/MessageBox.h"
#include "platform/Shell.h"
#include "platform/WindowEvents.h"

#include <QPushButton>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

QString clearQuestion(const std::array<QString, 41> &heading)
{
    QString text = Lang[Text::ClearCodesQuestion] + kCrLf + kCrLf + heading[3] + QStringLiteral(" :") + kCrLf;
    for (int k = 4; k <= 9; ++k) // the six kinds of data the clearing erases
        text += heading[k] + kCrLf;
    return text + kCrLf + heading[10];
}

} // namespace

void frmDTC::cmdClear_Click()
{
    if (RequestWaiting() || Discovery::Running())
        return; // one request at a time: this press, another request or a discovery still runs
    const MessageBox::Answer answer = MessageBox::show(clearQuestion(HeadingText), MessageBox::Icon::Exclamation,
                                                       MessageBox::Buttons::OkCancel, HeadingText[11]);
    if (answer != MessageBox::Answer::Ok)
        return;
    AddTraffic(HeadingText[12]);

    bool cleared = true; // the simulated car confirms every clear
    if (!SimulationMode) {
        const ClearOutcome outcome = ClearTroubleCodes();
        if (outcome == ClearOutcome::NoAnswer) {
            AddTraffic(HeadingText[13]);
            MessageBox::show(HeadingText[14], MessageBox::Icon::Critical, MessageBox::Buttons::Ok, HeadingText[15]);
            return;
        }
        cleared = outcome == ClearOutcome::Cleared;
    } else {
        Shell &shell = Shell::instance();
        shell.showMil(QStringLiteral("?"));
        shell.showCodeCount(QStringLiteral("?"));
        shell.enableSimulationExit(true);
    }

    if (!cleared) {
        MessageBox::show(HeadingText[18], MessageBox::Icon::Critical, MessageBox::Buttons::Ok, HeadingText[19]);
        return;
    }
    fgdDTC->clearCells();
    fgdPDTC->clearCells();
    // The clear resets the car's monitoring results as well: the ones read before are gone.
    OnBoardTests::forgetReading();
    emit WindowEvents::instance().codesCleared();
    MessageBox::show(HeadingText[16], MessageBox::Icon::Information, MessageBox::Buttons::Ok, HeadingText[17]);
    cmdClear->setEnabled(false);
    cmdClearFF->setEnabled(false);
    Link::instance().Refresh();
}

void frmDTC::cmdClearFF_Click()
{
    cmdClear_Click();
}
