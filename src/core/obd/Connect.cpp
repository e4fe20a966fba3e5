#include "obd/Connect.h"

#include "common/General.h"
#include "link/AnswerCheck.h"
#include "link/Link.h"
#include "link/LinkState.h"
#include "obd/Discovery.h"
#include "obd/EcuNames.h"
#include "obd/ObdState.h"
#include "platform/SerialLineEvents.h"
#include "platform/SerialPortControl.h"

#include <algorithm>

namespace {

using Failure = ConnectOutcome::Failure;

// What the connect found on the port and the car, once it ended.
ConnectOutcome found(const Link &link)
{
    ConnectOutcome outcome;
    outcome.interfaceType = SelIF;
    outcome.chip = MobyChip ? MobyMode : ChipIdReply;
    outcome.speed = speedOf(link.Comm1->settings());
    outcome.protocolClass = ProtocolClass;
    outcome.protocol = link.panelText(Link::stbLineFeed);
    outcome.headersShown = !ChipShowsNoHeaders;
    outcome.units = ECUEntries;
    outcome.chosenUnit = ECUChoice;
    outcome.busError = link.busErrorLine();
    return outcome;
}

} // namespace

ConnectOutcome Connect(const ConnectOptions &options)
{
    Link &link = Link::instance();
    SerialPortControl *port = link.Comm1;
    ForgetSupportedPids();
    link.connectBegins(options.afresh);
    if (options.afresh)
        setUnitList({}, {}); // the units of an earlier connect are none of this one's
    if (options.forgotten)
        options.forgotten();

    // What the port did meanwhile: whether anything came, whether it went away.
    bool answered = false;
    bool lost = false;
    QObject watch;
    QObject::connect(port, &SerialPortControl::onComm, &watch, [&answered](int event) {
        if (event == SerialLine::Receive)
            answered = true;
    });
    QObject::connect(port, &SerialPortControl::lost, &watch, [&lost] { lost = true; });
    const bool connectedBefore = LinkConnected; // the connect button's refresh: the port is open
    const quint64 openings = port->openings();
    const quint64 discoveries = Discovery::Starts();
    const bool simulated = SimulationMode;
    link.forgetBusErrorLine();

    link.OpenPort(options.discover, options.protocol);

    ConnectOutcome outcome = found(link);
    outcome.simulated = simulated;
    if (simulated)
        return outcome;
    const bool open = port->isOpen();
    // Without headers no unit is listed: the car answered when it named PIDs it supports.
    const bool answeredWithoutHeaders =
        ChipShowsNoHeaders && std::any_of(PIDSupported.begin() + 1, PIDSupported.end(), [](bool on) { return on; });
    if (!connectedBefore && port->openings() == openings)
        outcome.failure = Failure::PortNotOpened;
    else if (lost)
        outcome.failure = Failure::PortLost;
    else if (options.discover && LinkConnected && open && (!ECUEntries.isEmpty() || answeredWithoutHeaders))
        outcome.failure = Failure::None;
    else if (!answered)
        outcome.failure = Failure::AdapterSilent;
    // "?", "OK" or a bare prompt to every request is no adapter that can be set up.
    else if (MobyChip ? MobyMode.isEmpty() : ChipIdReply.isEmpty())
        outcome.failure = Failure::NotAnAdapter;
    else if (!options.discover)
        outcome.failure = open ? Failure::None : Failure::SetUpUnanswered;
    else if (Discovery::Starts() == discoveries)
        outcome.failure = Failure::SetUpUnanswered;
    else if (!outcome.busError.isEmpty())
        outcome.failure = Failure::BusError;
    else if (CheckBytesAllWrong)
        outcome.failure = Failure::CheckBytesWrong;
    else if (SearchAnswersUnreadable)
        outcome.failure = Failure::AnswersUnreadable;
    else
        outcome.failure = Failure::CarSilent;
    return outcome;
}
