// Phase 1 of discovery: which control units answer "0100", under which names, and which one the
// user works with.
#include "common/General.h"
#include "link/AnswerCheck.h"
#include "link/AnswerWait.h"
#include "link/Link.h"
#include "link/LinkState.h"
#include "link/SendCommand.h"
#include "obd/Discovery.h"
#include "obd/EcuNames.h"
#include "obd/ObdState.h"
#include "obd/Views.h"
#include "platform/SerialPortControl.h"


namespace {

// No unit found yet: the count and every unit's header fields.
void forgetUnits()
{
    ECUCount = 0;
    for (int i = 0; i <= kMaxUnits; ++i)
        ECUHeader1[i] = ECUHeader2[i] = ECUHeader3[i] = QStringLiteral("0");
}

// The unit list rebuilt from the units of the last pass, sorted, the first one chosen.
void listUnits()
{
    QStringList entries;
    for (int k = 1; k <= qMin(ECUCount, kMaxUnits); ++k) {
        const std::optional<QString> address = unitAddress(ProtocolClass, ECUHeader1[k], ECUHeader2[k], ECUHeader3[k]);
        if (!address)
            continue;
        if (const std::optional<QString> entry = unitEntry(ProtocolClass, *address, int(entries.size())))
            entries << *entry;
    }
    const QStringList sorted = sortedUnitEntries(entries);
    setUnitList(sorted, sorted.value(0));
    Views::discovery().unitsFound(sorted, 0);
}

} // namespace

namespace Discovery {

bool SearchControlUnits()
{
    forgetUnits();
    ProtocolSearch protocol;
    // One more try each on the chip's own search, before the user is first asked: a longer answer
    // wait where the search found the bus but no unit answered in time (plain NO DATA), and a new
    // search where the bus did not answer it.
    bool waitRaised = false;
    bool searchedAgain = false;
    bool asked = false;

    for (;;) {
        NoDataReply = false;
        if (SelIF == 0)
            ProtocolClass = QStringLiteral("NOCAN");
        ECUCount = 0;
        ECUSearch = true;
        AddTraffic(QStringLiteral("Search available ECUs..."));
        Link::instance().unitSearchBegins();
        SendAskingAgain(QStringLiteral("0100"), forgetUnits);
        ECUSearch = false;
        const bool linesCame = AnswerDamaged || AnswerDataLines > 0;
        Link::instance().unitSearchAnswered();
        // A search beyond the chip's longest found no bus that answers: the chip is stopped, and
        // the user is told what to check and asked for a protocol, as for a bus that is silent.
        if (Link::instance().searchTimedOut() && Link::instance().Comm1->isOpen()) {
            Link::instance().interruptRunningRequest();
            if (!Link::instance().Comm1->isOpen()) {
                StopClosing();
                return false;
            }
            protocol.busSilent = true;
            asked = true;
            if (!ProtocolSearchTurn(protocol))
                return false;
            continue;
        }
        if (ErrorFlag || TimeoutFlag) {
            StopClosing();
            return false;
        }
        // Every line asked twice failed its check byte (an adapter that shows headers without
        // it, say): the units found before the protocol was named are no answer to go on with.
        if (ECUCount == 0 && AnswerCheckByteDrops > 0 && !ChipShowsNoHeaders) {
            CheckBytesAllWrong = true;
            AddTraffic(Lang[Text::CheckByteFailedMessage]);
            StopClosing();
            Views::presenter().messageDue(
                {Lang[Text::CheckByteFailedMessage], QString(), MessageBox::Icon::Exclamation});
            return false;
        }
        // Without headers no unit can be named, and an answer that named none (noise, lines of
        // another bus's layout) names none: the list of an earlier pass or connect goes. Only a
        // silent bus leaves it to the next try.
        if (ECUCount > 0 || (ChipShowsNoHeaders && !MobyChip) || !NoDataReply)
            listUnits();
        if (NoDataReply) {
            const bool elm327 = SelIF == 1 && !MobyChip && !asked && ECUCount == 0;
            if (elm327 && RequestNoData && !waitRaised) {
                waitRaised = true;
                if (AnswerWait::raiseToLongest())
                    continue;
                if (!Link::instance().Comm1->isOpen()) {
                    StopClosing();
                    return false;
                }
            }
            if (elm327 && RequestBusInitFailed && !searchedAgain) {
                searchedAgain = true;
                AddTraffic(Lang[Text::TryingAgainLine]);
                SendCommand(true, QStringLiteral("ATPC")); // the chip forgets the protocol it tried
                if (!Link::instance().Comm1->isOpen()) {
                    StopClosing();
                    return false;
                }
                continue;
            }
            protocol.busSilent = RequestBusInitFailed;
            asked = true;
            if (!ProtocolSearchTurn(protocol))
                return false;
            continue;
        }
        AdvanceProgress();

        if (SelIF == 1) {
            SendCommand(true, QStringLiteral("ATDP"));
            if (!Link::instance().Comm1->isOpen()) {
                StopClosing(); // closed under the request: no further pass on a closed port
                return false;
            }
            if (Link::instance().noteShownProtocol())
                continue; // the protocol is known now: search again with its header layout
            if (ErrorFlag || TimeoutFlag) {
                StopClosing(); // not left open with the idle caption
                return false;
            }
        }
        // Lines came on the car's own protocol, asked twice, and none named a unit: what the car
        // sends cannot be read, and no unit is made up of it.
        if (ECUCount == 0 && linesCame && !ChipShowsNoHeaders && !MobyChip) {
            SearchAnswersUnreadable = true;
            AddTraffic(Lang[Text::AnswersUnreadableMessage]);
            StopClosing();
            Views::presenter().messageDue(
                {Lang[Text::AnswersUnreadableMessage], QString(), MessageBox::Icon::Exclamation});
            return false;
        }
        break;
    }

    Views::connection().searchEnded();
    Views::presenter().busyChanged(false);
    const int proposed = int(ECUEntries.indexOf(ECUChoice));
    if (const std::optional<int> chosen = Views::discovery().chooseUnit(ECUEntries, proposed);
        chosen && *chosen >= 0 && *chosen < ECUEntries.size())
        setUnitList(ECUEntries, ECUEntries.at(*chosen));
    Views::presenter().busyChanged(true);
    for (const QString &entry : ECUEntries)
        AddTraffic(QStringLiteral("Found: ") + entry);
    return true;
}

} // namespace Discovery
