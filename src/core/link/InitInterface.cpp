// Connecting: the settings header, the port, the speed search, chip identification, echo and
// line feeds off, the ELM327 speed climb, headers on and the automatic protocol; then discovery.
#include "common/General.h"
#include "link/AnswerCheck.h"
#include "link/Link.h"
#include "link/LinkState.h"
#include "link/PortChoice.h"
#include "link/SendCommand.h"
#include "link/Views.h"
#include "platform/ComPortTable.h"
#include "platform/EventPump.h"
#include "platform/SerialPortControl.h"
#include "platform/transport/Transports.h"
#include "platform/Settings.h"

#include <QRegularExpression>
#include <QTimer>
#include <stdexcept>

namespace {

// Rounds of "ATDP" / "ATSP0" before a chip that never reports automatic mode is given up.
constexpr int kProtocolRounds = 3;

// The ELM320/322/323 was chosen (the first start's default) and an ELM327 answered: the chip's
// family becomes the interface type and is stored, at the speed the chip answered at, so that
// this connect goes on as an ELM327 connect and the next one starts as one.
void takeElm327Family()
{
    AddTraffic(ChipIdReply + QStringLiteral(" ") + Lang[Text::InterfaceWord] + QStringLiteral(" = ELM327 !"));
    PortChoice::chooseInterface(1);
    PortChoice::chooseElm327Speed(QStringLiteral("9600"));
    Views::connection().elm327FamilyTaken();
    Views::connection().interfaceTypeChanged(); // the channel lists depend on the interface type
}

} // namespace

void Link::cancelSearch()
{
    SearchCancel = true;
}

void Link::protocolSearchStarted()
{
    SearchByFinder = false;
    Views::connection().searchStarted();
}

bool Link::noteShownProtocol()
{
    const QString shown = panelText(stbLineFeed);
    if (shown == SavedPanelText)
        return false;
    SavedPanelText = shown;
    return true;
}

void Link::InitInterface(bool discover, int protocol)
{
    if (!FinderRunning)
        Views::presenter().trafficCleared();

    static const char *const types[] = {" = ELM320/ELM322/ELM323", " = ELM327", " = mOByDic"};
    AddTraffic(Lang[Text::InterfaceWord] + QString::fromLatin1(types[qMin<int>(SelIF, 2)]));
    if (SelIF == 2) {
        // A line without a speed names its kind's word in their place, as the status bar does.
        const Transports::Kind &kind = Transports::kindOf(ComPortTable::devicePath(BPortSelected));
        AddTraffic(Lang[Text::SerialSettingsWord] + QStringLiteral(" = ")
                   + (kind.has.speed ? SerialSettings : Lang[kind.texts.settingsWord]));
    }
    AddTraffic(Lang[Text::LanguageWord] + QStringLiteral(" = ")
               + Settings::get(QStringLiteral("Language"), QStringLiteral("ENGLISH")).toUpper());
    AddTraffic(Lang[Text::UnitsWord] + QStringLiteral(" = ")
               + Settings::get(QStringLiteral("US_Metric"), QStringLiteral("METRIC")).toUpper());
    AddTraffic(Lang[Text::LoggingWord] + QStringLiteral(" = ")
               + Settings::get(QStringLiteral("log"), QStringLiteral("?")).toUpper());

    const bool connected = LinkConnected;
    if (connected) {
        AddTraffic(Lang[Text::SerialSettingsWord] + QStringLiteral(" = ") + shownSettings());
        Views::presenter().speedChanged(speedOf(Comm1->settings()));
    }
    Views::connection().interfaceTypeChanged();
    if (connected) {
        if (discover)
            Refresh();
        return;
    }

    ReadyFlag = false;
    Views::connection().connectStarted();
    BusInitOK = false;
    if (!Comm1->isOpen())
        OpenComPort();
    portOpenTimer->start();
    EventPump::waitUntil([this] { return Comm1->isOpen() || !portOpenTimer->isActive(); });
    portOpenTimer->stop();
    if (!Comm1->isOpen())
        return;
    // Before any interface type was stored the port's interface is found first.
    if (!FinderRunning && !PortChoice::interfaceStored() && !findInterface())
        return;

    if (MobyChip) {
        initMoby(discover);
        return;
    }
    try {
        if (!initElm(discover, protocol))
            return;
    } catch (const std::exception &) {
        ClosePort();
    }
}

// False when the operation has ended (the port closed or the discovery done).
bool Link::initElm(bool discover, int protocol)
{
    auto failed = [this](bool withCounter = false) {
        if (!Comm1->isOpen())
            return false; // closed under the request: the close has reset everything
        AddTraffic(Lang[Text::NoInterfaceAnswerLine]);
        ClosePort();
        if (withCounter)
            Views::connection().searchEnded();
        return false;
    };

    HeadersOn = false;
    ChipShowsNoHeaders = false;
    ChipIdReply.clear(); // an identification of an earlier connect says nothing about this chip
    ChipIdLine.clear();
    if (ELM327Baud.isEmpty())
        ELM327Baud = PortChoice::storedElm327Baud();
    if (!findSpeed())
        return false;
    const bool speeds = Comm1->has().speed;

    if (SelIF == 0 && ChipIdReply.startsWith(QLatin1String("ELM327")))
        takeElm327Family();

    const QString chipHead = Lang[Text::ChipWord] + QStringLiteral(": ");
    auto chipUnknown = [&] { return panelText(stbChip).mid(chipHead.size(), 1) == QLatin1String("?"); };
    if (chipUnknown() && SelIF != 0)
        SendCommand(true, QStringLiteral("ATWS"));
    if (!Comm1->isOpen())
        return false;
    // The boot speed the chip answered at becomes the chosen one: 9600 too, where 38400 was
    // stored, so that the climb does not start from a speed it has no step for.
    const QString answered = Comm1->settings().toUpper() == BaudSettings[0] ? QStringLiteral("9600") : QStringLiteral("38400");
    if (answered == QLatin1String("38400") || (SelIF == 1 && ELM327Baud != answered)) {
        PortChoice::chooseElm327Speed(answered);
        Views::connection().elm327SpeedChosen(answered);
    }
    Views::presenter().speedChanged(speedOf(Comm1->settings()));

    AddTraffic(QStringLiteral("Request Chip-ID !"));
    STNChip = false;
    SendCommand(true, QStringLiteral("STI"));
    if (TimeoutFlag)
        return failed();
    AddTraffic(STNChip ? QStringLiteral("STN-Chip detected !") : QStringLiteral("STN-Chip not detected !"));

    AddTraffic(Lang[Text::EchoOffLine]);
    SendCommand(true, QStringLiteral("ATE0"));
    if (TimeoutFlag)
        return failed();
    setPanelText(stbEcho, QStringLiteral("Echo: ") + Lang[Text::OffWord]);

    AddTraffic(Lang[Text::LinefeedOffLine]);
    SendCommand(true, QStringLiteral("ATL0"));
    if (TimeoutFlag)
        return failed();
    setPanelText(stbLineFeed, QStringLiteral("LF: ") + Lang[Text::OffWord]);

    // Chips from version 1.2 on know "AT BRD"; the version is compared as a number, so 2.x counts.
    const bool canSwitch = elm327FromVersion12(ChipIdReply).value_or(false);
    if (!STNChip && !chipUnknown() && ELM327Baud == QLatin1String("38400") && SelIF == 1 && canSwitch && speeds) {
        // Up the table to its top: "AT BRD 08" once, not again at 500000.
        for (int step = 0; step < 8 && !BaudSwitched && Comm1->isOpen() && Comm1->settings().toUpper() != BaudSettings[8];
             ++step)
            ELM327Baudrate();
    }
    if (!Comm1->isOpen())
        return false;

    AddTraffic(QStringLiteral("Set ELM-Chip Header ON !"));
    QuestionReply = false;
    SendCommand(true, QStringLiteral("ATH1"));
    if (TimeoutFlag)
        return failed();
    AddTraffic(QStringLiteral("ELM-Chip Header ON !"));
    HeadersOn = true;
    if (QuestionReply) // a chip without the command: its lines never carry a header
        headersMissing();

    // A protocol the user knows the car has: set, and the discovery asks on it alone.
    if (SelIF == 1 && protocol >= 0 && protocol <= 0xC) {
        AddTraffic(QStringLiteral(">>> Protocol manually ! <<<"));
        SendCommand(true, QStringLiteral("ATSP") + QString::number(protocol, 16).toUpper());
        if (TimeoutFlag)
            return failed();
        noteShownProtocol();
        if (discover)
            Refresh();
        return false;
    }

    for (int round = 0; round < kProtocolRounds; ++round) {
        if (SelIF != 1) {
            if (discover)
                Refresh();
            return false;
        }
        AutoProtocolSet = false;
        AddTraffic(Lang[Text::RequestProtocolLine]);
        protocolSearchStarted();
        SendCommand(true, QStringLiteral("ATDP"));
        if (TimeoutFlag)
            return failed(true);
        noteShownProtocol();
        if (AutoProtocolSet) {
            if (discover)
                Refresh();
            return false;
        }
        AddTraffic(Lang[Text::AutomaticProtocolLine]);
        SendCommand(true, QStringLiteral("ATSP0"));
        if (TimeoutFlag)
            return failed(true);
    }
    // The chip never reported the automatic protocol.
    return failed(true);
}

bool Link::findSpeed()
{
    const Transport::Has has = Comm1->has();
    // After the speed the port opened at: the other boot speed, then the raised speeds a chip may
    // have been left at. An ELM320/322/323 has one speed, a network adapter none.
    QList<int> speeds;
    if (SelIF != 0 && has.speed) {
        speeds << (ELM327Baud == QLatin1String("9600") ? 1 : 0);
        for (int i = 2; i <= 8; ++i)
            speeds << i;
    }
    for (qsizetype next = 0;; ++next) {
        AddTraffic(Lang[Text::SerialSettingsWord] + QStringLiteral(" = ") + shownSettings());
        AddTraffic(Lang[Text::ResetInterfaceLine]);
        if (SelIF == 0) {
            ResetPending = false;
            SendCommand(true, QStringLiteral("ATZ"));
        } else {
            // A chip at this speed answers its warm start at once: a short probe each.
            SendCommand(true, QStringLiteral("ATWS"), kSpeedProbeMs);
        }
        if (!TimeoutFlag)
            return true;
        if (!Comm1->isOpen())
            return false;
        AddTraffic(Lang[Text::NoInterfaceAnswerLine] + QStringLiteral(" !"));
        if (next == speeds.size())
            break;
        Comm1->setSettings(BaudSettings[speeds[next]]);
        Views::presenter().speedChanged(speedOf(BaudSettings[speeds[next]]));
    }
    // Nothing answered: the box says where, and how to find the interface.
    const QString n = QString::number(Comm1->commPort());
    QString message;
    if (has.address) {
        const QString endpoint = ComPortTable::shownPath(ComPortTable::devicePath(Comm1->commPort()));
        message = endpoint + QStringLiteral(" ") + Lang[Text::DoesNotAnswerWords] + QStringLiteral("\n")
                  + reachAdvice(*Comm1);
    } else {
        message = Lang[Text::InterfaceSilentOnPortMessage] + n + QStringLiteral("\n")
                  + Lang[Text::SearchFindsInterfaceMessage];
    }
    ClosePort();
    if (!FinderRunning)
        Views::presenter().messageDue({message, QString()});
    return false;
}

void Link::initMoby(bool discover)
{
    // The mOByDic answers are interpreted by their own handler; this is the command sequence.
    // An interface that stops answering after its identification is let go: the port closes and
    // the connect button is offered again. A port closed under a request (the user's Close Port,
    // a pulled adapter) ends the sequence at once: the close has reset everything.
    auto closed = [this] { return !Comm1->isOpen(); };
    auto timedOut = [this] {
        AddTraffic(Lang[Text::MobyTimeoutLine]);
        ClosePort();
    };
    AddTraffic(Lang[Text::RequestMobyIdentificationLine]);
    SendCommand(false, QStringLiteral("06"));
    if (closed())
        return;
    if (TimeoutFlag) {
        AddTraffic(Lang[Text::MobyTimeoutLine]);
        if (!FinderRunning)
            ClosePort();
        return;
    }
    if (FinderRunning)
        return;
    AddTraffic(Lang[Text::RequestMobySerialLine]);
    SendCommand(false, QStringLiteral("03"));
    if (closed())
        return;
    if (TimeoutFlag) {
        timedOut();
        return;
    }
    AddTraffic(Lang[Text::RequestMobyVersionLine]);
    SendCommand(false, QStringLiteral("04"));
    if (closed())
        return;
    if (TimeoutFlag) {
        timedOut();
        return;
    }
    auto noLinkBox = [] {
        Views::presenter().messageDue(
            {Lang[Text::NoVehicleConnectionMessage] + QStringLiteral("\n") + Lang[Text::CheckConnectorMessage]
                 + QStringLiteral("\n\nIf ignition is ON , try to switch it OFF and ON again !"),
             Lang[Text::MobyTitle], MessageBox::Icon::Information, MessageBox::Buttons::Ok});
        AddTraffic(Lang[Text::TryingAgainLine]);
    };
    // One protocol search with the progress window up; an empty command only shows the window.
    auto searchStep = [](const QString &command) {
        protocolSearchStarted();
        if (!command.isEmpty())
            SendCommand(false, command);
        Views::connection().searchEnded();
    };
    const bool mode2800 = MobyMode == QLatin1String("2800");
    if (mode2800 || MobyMode == QLatin1String("2700") || MobyMode == QLatin1String("2600")) {
        QString retry; // the search repeated after the no-link message; mode 2700 has none
        if (mode2800) {
            AddTraffic(QStringLiteral("Set to 2800 Mode , NO AUTOSEARCH !"));
            SendCommand(false, QStringLiteral("08"));
            if (closed())
                return;
            if (TimeoutFlag) {
                timedOut();
                return;
            }
            AddTraffic(QStringLiteral("Start searching protocol..."));
            searchStep(QStringLiteral("0B"));
            retry = QStringLiteral("0B");
        } else {
            AddTraffic(Lang[Text::ProtocolSearchStartLine]);
            SendCommand(false, QStringLiteral("05"));
            if (MobyMode == QLatin1String("2600"))
                retry = QStringLiteral("07");
        }
        if (closed())
            return;
        if (!BusInitOK) {
            noLinkBox();
            if (closed())
                return;
            searchStep(retry);
            if (closed())
                return;
        }
        if (TimeoutFlag || !BusInitOK) {
            AddTraffic(Lang[Text::NoVehicleConnectionLine]);
            ClosePort();
            return;
        }
        setPanelText(stbECU, QStringLiteral("ECU: ") + Lang[Text::ConnectedWord]);
    }
    if (discover)
        Refresh();
}
