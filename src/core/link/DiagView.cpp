/*
 * Supplies the behaviour of a program without windows. Events that only display something do
 * nothing, while those with an outcome the link needs still act: they store the interface choice,
 * load texts, sort the units or close the port. Questions get a fixed answer at once, so none
 * waits for a user. Each call of view() picks the installed view or the headless one, and
 * AddTraffic passes its line on the same way.
 */
#include "link/DiagView.h"

#include "common/General.h"
#include "common/TextLoader.h"
#include "link/Link.h"
#include "link/LinkState.h"
#include "link/PortChoice.h"
#include "obd/ProtocolChoice.h"

#include <algorithm>

namespace {
DiagView g_headless;
DiagView *g_view = nullptr;
} // namespace

void DiagView::panelChanged(int, const QString &) {}
void DiagView::panelToolTip(int, const QString &) {}
void DiagView::traffic(const QString &) {}
void DiagView::clearTraffic() {}
void DiagView::speedCaption(const QString &) {}
void DiagView::pointerBusy(bool) {}
void DiagView::hint(int) {}

MessageBox::Answer DiagView::message(const MessageBox::Request &request)
{
    // The affirmative button is the answer in each case, so a yes/no question counts as agreed to.
    switch (request.buttons) {
    case MessageBox::Buttons::Ok:
    case MessageBox::Buttons::OkCancel: return MessageBox::Answer::Ok;
    case MessageBox::Buttons::YesNo:
    case MessageBox::Buttons::YesNoCancel: return MessageBox::Answer::Yes;
    case MessageBox::Buttons::RetryCancel: return MessageBox::Answer::Retry;
    }
    return MessageBox::Answer::Ok;
}

void DiagView::portOpened(bool) {}
void DiagView::connecting() {}
void DiagView::simulationConnected() {}
void DiagView::searchCounter(bool) {}
void DiagView::channelListsStale() {}

void DiagView::elm327FamilyTaken()
{
    PortChoice::chooseInterface(1);
    PortChoice::chooseElm327Speed(QStringLiteral("9600"));
}

void DiagView::elm327SpeedChosen(const QString &speed)
{
    PortChoice::chooseElm327Speed(speed);
}

void DiagView::closeStarted(bool) {}
void DiagView::closeTitle(const QString &) {}
void DiagView::closeStep(int) {}
void DiagView::closeFinished() {}
void DiagView::supportedPidsChanged() {}
void DiagView::supportedTestsChanged(bool) {}
void DiagView::portClosed() {}

void DiagView::closeAfterLinkError()
{
    // Set before the close starts, so whatever reads the flag during ClosePort finds it true.
    ClosePortRequested = true;
    Link::instance().ClosePort();
}

void DiagView::linkLost()
{
    // A virtual call: a view that overrides only closeAfterLinkError handles a lost port its own
    // way too.
    closeAfterLinkError();
}

void AddTraffic(const QString &text)
{
    view().traffic(text);
}

void DiagView::monitorStatus(const MonitorReport &) {}
void DiagView::fuelSystemStatus(quint8, quint8) {}
void DiagView::obdStandard(const QString &) {}
void DiagView::vehicleIdFrame(bool, const QString &) {}
void DiagView::infoListFrame(InfoList, bool, const InfoFrame &) {}
void DiagView::troubleCode(bool, int, const QString &) {}
void DiagView::codesClearOffered() {}
void DiagView::freezeFrameCode(const std::optional<QString> &) {}
void DiagView::freezeFrameRow(int, const std::array<QString, 5> &) {}

void DiagView::liveTextsNeeded()
{
    // Text 436 stands for the whole block: once it is filled, further calls load nothing.
    if (Lang[436].isEmpty())
        LoadWindowTexts(QStringLiteral("REALTIME"), 436);
}

void DiagView::oxygenSensorsListed(const QList<QPair<QString, int>> &) {}
void DiagView::oxygenTestsStarted() {}
void DiagView::oxygenTestsSupported(int) {}
void DiagView::oxygenTestResult(int, const QStringList &) {}

void DiagView::discoveryStarted() {}
void DiagView::discoveryProgress(bool) {}

void DiagView::unitsListed(const QStringList &entries)
{
    QStringList sorted;
    // Ignoring case, "b", "A", "a" become "A", "a", "b": equal entries keep the order they came
    // in.
    for (const QString &entry : entries) {
        // Each at its sorted place after the entries that compare equal, as the unit list sorts.
        auto at = std::upper_bound(sorted.begin(), sorted.end(), entry, [](const QString &a, const QString &b) {
            return QString::compare(a, b, Qt::CaseInsensitive) < 0;
        });
        sorted.insert(at, entry);
    }
    ECUEntries = sorted;
    // With no units, value(0) gives an empty string instead of reading past the end.
    ECUChoice = sorted.value(0);
}

void DiagView::chooseUnit() {}

QString DiagView::chooseProtocol()
{
    return QStringLiteral("Close");
}

QStringList DiagView::offeredProtocols()
{
    return protocolItems(MobyChip || knowsExtendedProtocols(ChipIdReply));
}

void DiagView::freezeFrameClearOffered() {}
void DiagView::freezeFrameMissing() {}
void DiagView::frameSelectorEnabled() {}
void DiagView::oxygenSensorsReset() {}
void DiagView::oxygenSensorPrompt(const QString &) {}
void DiagView::linkReady() {}

DiagView &view()
{
    return g_view ? *g_view : g_headless;
}

void setView(DiagView *view)
{
    // Only the pointer is kept, and nothing here deletes the view: it must live until another one
    // or nullptr replaces it.
    g_view = view;
}
