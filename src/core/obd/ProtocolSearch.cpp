// One turn of the protocol search: after a control-unit search pass without an answer, the
// user's choice (or the next step of a semi-automatic run) becomes an "ATSP" request.
#include "common/General.h"
#include "link/Link.h"
#include "link/LinkState.h"
#include "link/SendCommand.h"
#include "obd/Discovery.h"
#include "obd/ProtocolChoice.h"
#include "obd/Views.h"
#include "platform/SerialPortControl.h"


namespace {

// An "ATSP" that came back on a closed port (a bus error, a pulled adapter) ends the search.
bool portClosed()
{
    if (Link::instance().Comm1->isOpen())
        return false;
    Discovery::StopClosing();
    return true;
}

void showCounter()
{
    Link::protocolSearchStarted();
}

} // namespace

namespace Discovery {

bool ProtocolSearchTurn(ProtocolSearch &state)
{
    if (state.next == 1)
        Views::connection().searchEnded();
    AddTraffic(QStringLiteral("No valid protocol found !"));
    if (!state.choiceMade) {
        Views::presenter().busyChanged(false);
        // A bus that did not answer twice: what to check comes first, then the hint on choosing a
        // protocol.
        if (state.busSilent)
            Views::presenter().messageDue(
                {Lang[Text::BusSilentMessage] + QStringLiteral("\n") + Lang[Text::CheckIgnitionMessage],
                 Lang[Text::NoVehicleConnectionMessage], MessageBox::Icon::Information, MessageBox::Buttons::Ok});
        Views::presenter().hintDue(14);
        const QStringList offered = offeredProtocols();
        state.choice = Views::discovery().chooseProtocol(offered);
        if (state.choice && state.choice->items.isEmpty())
            state.choice->items = offered;
        Views::presenter().busyChanged(true);
        if (state.next == 1)
            showCounter();
    }

    const QString choice = state.choice ? state.choice->choice : QString();
    if (choice.isEmpty()) {
        StopClosing();
        return false;
    }
    const QString code = choice.left(1).toUpper();
    if (code == QLatin1String("S")) {
        state.choiceMade = true;
        if (state.next == 1)
            AddTraffic(QStringLiteral(">>> Protocol Semi-Automatic ! <<<"));
        const QStringList list = state.choice->items;
        AddTraffic(QStringLiteral("Set ") + list.value(state.next + 1) + QStringLiteral(" protocol !"));
        SendCommand(true, QStringLiteral("ATSP") + QString::number(state.next, 16).toUpper());
        if (portClosed())
            return false;
        ++state.next;
        if (state.next >= list.size() - 1) {
            state.next = 1;
            state.choiceMade = false;
            showCounter();
        }
        return true;
    }
    AddTraffic(code == QLatin1String("0") ? QStringLiteral(">>> Protocol ELM327-Automatic ! <<<")
                                          : QStringLiteral(">>> Protocol manually ! <<<"));
    AddTraffic(QStringLiteral("Set ") + choice.mid(1) + QStringLiteral(" protocol !"));
    SendCommand(true, QStringLiteral("ATSP") + code);
    return !portClosed();
}

} // namespace Discovery
