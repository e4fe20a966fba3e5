/*
 * Records what the link and the decoder report during a run, for LinkRun and the commands to read
 * afterwards. The object is registered for its roles from construction to destruction, and the
 * callbacks in between fill its public fields. Nothing here resets those fields for a new connect:
 * LinkRun clears them before each connect or rediscovery, or old results would mix with new ones.
 */
#include "CliView.h"

#include "link/Link.h"
#include "link/LastAnswer.h"
#include "link/LinkState.h"
#include "obd/EcuNames.h"
#include "platform/SerialPortControl.h"

namespace Cli {

CliView::CliView()
{
    Views::installRoles(this);
}

CliView::~CliView()
{
    Views::removeRoles(this);
}

MessageBox::Answer CliView::messageDue(const MessageBox::Request &request)
{
    lastMessage = request.text;
    return Presenter::messageDue(request);
}

void CliView::interfaceFound()
{
    found = FoundInterface{SelIF, SelIF == 2 ? QStringLiteral("mode ") + MobyMode : ChipIdReply,
                           speedOf(Link::instance().Comm1->settings())};
}

void CliView::linkErrorClosing()
{
    lost = true;
    busError = LastReplyLine;
}

std::optional<int> CliView::chooseUnit(const QStringList &entries, int proposed)
{
    int chosen = -1;
    if (wantedUnit) {
        // Entries look like "&H7E8-ECM", so a wanted "7e8" becomes "&H7e8" and matches the address
        // part whatever its case.
        const QString address = QStringLiteral("&H") + *wantedUnit;
        for (qsizetype i = 0; i < entries.size() && chosen < 0; ++i)
            if (entryAddress(entries[i]).compare(address, Qt::CaseInsensitive) == 0)
                chosen = int(i);
        wantedMissing = chosen < 0;
    } else {
        chosen = engineUnitIndex(entries);
    }
    // A missing wanted unit still falls back to the proposed one; wantedMissing is what lets the
    // caller refuse the result.
    if (chosen < 0)
        chosen = proposed;
    // An index of -1 yields an empty entry here, which tellChosenUnit takes as nothing to tell.
    chosenEntry = entries.value(chosen);
    return chosen >= 0 ? std::optional<int>(chosen) : std::nullopt;
}

void CliView::vehicleIdFrame(bool first, const QString &characters)
{
    // The first frame starts the VIN over, so a repeated answer replaces the earlier text instead
    // of extending it.
    readings.vin = (first ? QString() : readings.vin) + characters;
}

void CliView::infoListFrame(InfoList list, bool first, const QStringList &completed, const QString &)
{
    if (list == InfoList::InUse)
        return;
    QStringList &items = list == InfoList::CalibrationIds ? readings.calibrationIds : readings.cvns;
    if (first)
        items.clear();
    items += completed;
}

void CliView::answerUnreadable(const QString &request)
{
    readings.unreadable << request;
    // What came of a VIN or list that could not be read is no part of it.
    if (request == QLatin1String("0902"))
        readings.vin.clear();
    else if (request == QLatin1String("0904"))
        readings.calibrationIds.clear();
    else if (request == QLatin1String("0906"))
        readings.cvns.clear();
}

void CliView::answerWithoutHeader(const QString &request)
{
    readings.withoutHeader << request;
}

void CliView::answerOfAnotherService(const QString &request, quint8 service, quint8 code)
{
    readings.otherServiceRefusals.insert(request, {service, code});
    // A refused "0902" thus also drops the VIN characters gathered so far.
    answerUnreadable(request);
}

void CliView::troubleCode(bool pending, int row, const QString &code)
{
    (pending ? readings.pendingCodes : readings.storedCodes).insert(row, code);
}

// Asked while the request's answer is still the last one: whether its lines came without the
// prompt that ends them.
void CliView::answerTimedOut(const QString &request)
{
    readings.timedOut << request;
    if (AnswerPromptMissing)
        readings.promptMissing << request;
}

} // namespace Cli
