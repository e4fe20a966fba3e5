#include "LinkRun.h"

#include "CliCommands.h"
#include "common/General.h"
#include "link/AnswerCheck.h"
#include "link/Link.h"
#include "link/LinkState.h"
#include "link/PortChoice.h"
#include "obd/Connect.h"
#include "obd/EcuNames.h"
#include "obd/ObdState.h"
#include "platform/ComPortTable.h"
#include "platform/EventPump.h"
#include "platform/SerialLineEvents.h"
#include "platform/SerialPortControl.h"
#include "platform/SerialRights.h"
#include "platform/transport/Transports.h"

#include <QFileInfo>
#include <algorithm>

namespace Cli {

namespace {

// The longest an adapter takes for the reset the close sent it: an ELM327 about a second.
constexpr int kResetMs = 1500;

// "7E8 (ECM)" of "&H7E8-ECM".
QString unitName(const QString &entry)
{
    return entryAddress(entry).mid(2) + QStringLiteral(" (") + entryShortName(entry) + QLatin1Char(')');
}

// The port's own texts begin with its name ("COM1 (/dev/null) refused the settings ..."), as the
// network's with its address: after "COM1 (/dev/null) cannot be opened: " the name is not said again.
QString reasonWithoutName(const QString &reason, const QStringList &names)
{
    for (const QString &name : names) {
        if (name.isEmpty() || !reason.startsWith(name) || reason.size() == name.size())
            continue;
        const QString rest = reason.mid(name.size());
        for (const QLatin1String lead : {QLatin1String(" could not be opened: "), QLatin1String(": ")})
            if (rest.startsWith(lead))
                return rest.mid(lead.size());
        if (rest.startsWith(QLatin1Char(' ')))
            return QStringLiteral("it") + rest;
    }
    return reason;
}

} // namespace

LinkRun::LinkRun(const Options &options, QTextStream &err) : m_err(err), m_signals([this] { closeNow(); })
{
    view.wantedUnit = options.unit;
    m_protocol = options.protocol ? options.protocol->toInt(nullptr, 16) : -1;
    SerialPortControl *port = Link::instance().Comm1;
    QObject::connect(port, &SerialPortControl::lost, this, [this] { m_portLost = true; });
    // A stop that came while the port was not open yet closes it at the next request.
    m_waitHook = EventPump::addWaitStartHook([this] {
        if (stopped())
            closeNow();
    });
}

LinkRun::~LinkRun()
{
    EventPump::removeWaitStartHook(m_waitHook);
    // The close without the close button's pause: there is no bar to show it. A port lost under
    // the run is closed still, so that the link counts as connected no more; its own close is
    // queued for an event loop that may not run again before the next connect.
    Link &link = Link::instance();
    if ((link.Comm1->isOpen() || LinkConnected || link.lostAwaitingClose()) && !view.closing)
        link.ClosePort();
}

void LinkRun::closeNow()
{
    // The close sends the adapter its reset and ends the request that waits.
    m_closedNow = true;
    if (Link::instance().Comm1->isOpen() && !view.closing)
        Link::instance().ClosePort();
}

int LinkRun::stoppedStatus()
{
    const int number = m_signals.received();
    const QString by = number == SIGTERM ? QStringLiteral("SIGTERM") : number == SIGHUP ? QStringLiteral("SIGHUP") : QStringLiteral("Ctrl+C");
    fail(m_err, QStringLiteral("stopped by %1").arg(by));
    return 128 + number;
}

QString LinkRun::portName() const
{
    const int number = BPortSelected;
    const QString path = ComPortTable::shownPath(ComPortTable::devicePath(number));
    const QString com = QStringLiteral("COM%1").arg(number);
    return path.isEmpty() ? com : com + QStringLiteral(" (") + path + QLatin1Char(')');
}

LinkRun::Outcome LinkRun::connectOnce(bool discover)
{
    view.portOpen.reset();
    view.lost = view.discoveryRan = view.wantedMissing = false;
    view.busError.clear();
    view.chosenEntry.clear();
    view.found.reset();
    view.readings = {};
    m_portLost = m_closedNow = false;
    ConnectOptions options;
    options.discover = discover;
    options.afresh = true;
    options.protocol = m_protocol;
    const ConnectOutcome outcome = Connect(options);
    if (stopped())
        return Outcome::Stopped;
    using Failure = ConnectOutcome::Failure;
    switch (outcome.failure) {
    case Failure::None: return Outcome::Connected;
    case Failure::PortNotOpened: return Outcome::PortNotOpened;
    case Failure::PortLost: return Outcome::Dropped;
    case Failure::AdapterSilent: return Outcome::AdapterSilent;
    case Failure::NotAnAdapter: return Outcome::NotAnAdapter;
    case Failure::SetUpUnanswered: return Outcome::SetUpUnanswered;
    case Failure::BusError: return Outcome::BusError;
    case Failure::CheckBytesWrong: return Outcome::CheckBytesWrong;
    case Failure::AnswersUnreadable: return Outcome::AnswersUnreadable;
    case Failure::CarSilent: return Outcome::CarSilent;
    }
    return Outcome::CarSilent;
}

int LinkRun::connect(Reach reach)
{
    if (m_protocol >= 0 && SelIF == 2) {
        fail(m_err, QStringLiteral("--protocol is for ELM327 and STN adapters, not the mOByDic"));
        return BadArguments;
    }
    // No interface type stored and none given: the connect finds the port's interface first (a
    // link without speeds, a network adapter, is always an ELM327 or STN), and this run alone
    // takes it.
    const bool finding = !PortChoice::interfaceStored() && Transports::hasOf(BPortSelected).speed;
    Outcome outcome = connectOnce(true);
    m_searchFailed = finding && !view.found;
    if (finding && view.found)
        tellFoundInterface();
    // The adapter's own commands need no car: without one the interface is readied alone, once
    // the reset that the discovery's close sent it is over.
    if (reach == Reach::AdapterAtLeast
        && (outcome == Outcome::CarSilent || outcome == Outcome::BusError || outcome == Outcome::CheckBytesWrong
            || outcome == Outcome::AnswersUnreadable)) {
        awaitReset();
        outcome = connectOnce(false);
    }
    if (outcome != Outcome::Connected)
        return failed(outcome);
    if (m_protocol >= 0 && SelIF == 0)
        fail(m_err, QStringLiteral("--protocol left out: an ELM320, ELM322 or ELM323 knows its one protocol"));
    if (ChipShowsNoHeaders && !MobyChip && outcome == Outcome::Connected)
        fail(m_err, QStringLiteral("the adapter on %1 shows no headers, so control units cannot be told apart: "
                                   "their answers are read together").arg(portName()));
    return Success;
}

void LinkRun::tellFoundInterface()
{
    static const char *const types[] = {"elm32x", "elm327", "moby"};
    const CliView::FoundInterface &found = *view.found;
    QString option = QStringLiteral("--interface ") + QLatin1String(types[qMin<int>(found.type, 2)]);
    if (found.type == 1)
        option += QStringLiteral(" --speed ") + (found.speed == QLatin1String("9600") ? found.speed : QStringLiteral("38400"));
    fail(m_err, QStringLiteral("no interface stored: found %1 at %2 baud on %3; %4 skips the search")
                    .arg(found.type == 2 ? QStringLiteral("a mOByDic (") + found.chip + QLatin1Char(')') : found.chip,
                         found.speed, portName(), option));
}

// The close sent the chip its reset without waiting for it; until the reset is over, the chip
// hears nothing, and a connect would lose its first request in it. Its identification and prompt
// end it.
void LinkRun::awaitReset()
{
    if (MobyChip || stopped())
        return;
    Link::instance().awaitResetEnd(kResetMs);
}

QString LinkRun::openFailure() const
{
    const int number = BPortSelected;
    const ComPortTable::Table table = ComPortTable::current();
    if (!table.contains(number)) {
        // An entry the table refused says why it is missing.
        QList<ComPortTable::Refusal> refused;
        ComPortTable::current(&refused);
        for (const ComPortTable::Refusal &r : std::as_const(refused))
            if (!r.storedBy && r.entry.section(QLatin1Char('='), 0, 0).trimmed().toInt() == number)
                return QStringLiteral("COM%1 is not in the port table: %2 was left out: %3").arg(number).arg(shown(r.entry), r.reason);
        return QStringLiteral("COM%1 is not in the port table").arg(number);
    }
    const QString path = table.value(number);
    if (!Transports::hasOf(path).address && !QFileInfo::exists(path))
        return QStringLiteral("no such device: %1").arg(path);
    // The network's reason follows the message's first line; a serial port's is the system's, a
    // Bluetooth adapter's the link's.
    QString reason = Transports::kindOf(path).texts.cliOwnReason ? QString() : view.lastMessage.section(QLatin1Char('\n'), 1, 1).simplified();
    if (Link::instance().Comm1->error() == CommError::NoPermission)
        reason = QStringLiteral("this user may not open it; ") + SerialRights::advice(path);
    if (reason.isEmpty())
        reason = Link::instance().Comm1->errorText();
    reason = reasonWithoutName(reason, {portName(), ComPortTable::shownPath(path)});
    return QStringLiteral("%1 cannot be opened").arg(portName()) + (reason.isEmpty() ? QString() : QStringLiteral(": ") + reason);
}

int LinkRun::failed(Outcome outcome)
{
    const QString port = portName();
    switch (outcome) {
    case Outcome::Connected: return Success;
    case Outcome::Stopped: return stoppedStatus();
    case Outcome::PortNotOpened: fail(m_err, openFailure()); return PortNotOpened;
    case Outcome::Dropped: return linkGoneStatus();
    case Outcome::AdapterSilent: fail(m_err, QStringLiteral("no adapter answers on %1").arg(port) + searched()); break;
    case Outcome::NotAnAdapter:
        fail(m_err, QStringLiteral("the device on %1 answers, but not as %2: it names no chip")
                            .arg(port, m_searchFailed ? QStringLiteral("an ELM32x, ELM327, STN or mOByDic adapter")
                                       : MobyChip     ? QStringLiteral("a mOByDic")
                                                      : QStringLiteral("an ELM32x, ELM327 or STN adapter"))
                        + searched());
        break;
    case Outcome::SetUpUnanswered:
        fail(m_err, QStringLiteral("the adapter on %1 answers, but not to its set-up").arg(port));
        break;
    case Outcome::BusError:
        fail(m_err, QStringLiteral("the adapter on %1 answers, the car's bus does not: %2").arg(port, view.busError));
        break;
    case Outcome::CheckBytesWrong:
        fail(m_err, QStringLiteral("the adapter on %1 answers, and so does the car, but every answer failed its check "
                                   "byte: the adapter shows the headers without it, or the line to the car is disturbed")
                        .arg(port));
        break;
    case Outcome::AnswersUnreadable:
        fail(m_err, QStringLiteral("the adapter on %1 answers, and so does the car, but no answer could be read: the "
                                   "line to the car is disturbed, or the adapter garbles what it hears")
                        .arg(port));
        break;
    case Outcome::CarSilent:
        fail(m_err, QStringLiteral("the adapter on %1 answers, the car does not%2: is the ignition on and the adapter "
                                   "seated in the car's socket?")
                        .arg(port, m_protocol < 0 ? QString()
                                                      : QStringLiteral(" (on protocol %1)").arg(QString::number(m_protocol, 16).toUpper())));
        break;
    }
    return NoAnswer;
}

QString LinkRun::searched() const
{
    if (!m_searchFailed)
        return QString();
    return QStringLiteral("; tried ") + Link::probedInterfaces().join(QStringLiteral(", "))
           + QStringLiteral("; --interface elm32x|elm327|moby names the adapter");
}

bool LinkRun::linkGone() const
{
    return !m_closedNow && (view.lost || m_portLost || !Link::instance().Comm1->isOpen());
}

int LinkRun::linkGoneStatus()
{
    const QString path = ComPortTable::devicePath(BPortSelected);
    if (m_portLost)
        fail(m_err, Transports::kindOf(path).texts.cliLost(Transports::named(BPortSelected, path), Link::instance().Comm1->errorText()));
    else if (Link::instance().endedSilent())
        fail(m_err, silentAdapterLine(path));
    else if (const QString reason = Link::instance().endReason(); !reason.isEmpty())
        fail(m_err, reason); // names the bus error that ended a run
    else if (!view.busError.isEmpty())
        fail(m_err, QStringLiteral("the link closed after a bus error: %1").arg(view.busError));
    else
        fail(m_err, QStringLiteral("the link was lost"));
    return NoAnswer;
}

QString LinkRun::silentAdapterLine(const QString &path) const
{
    const QString adapter = Transports::kindOf(path).texts.cliAdapter(Transports::named(BPortSelected, path));
    return QStringLiteral("%1 stopped answering: nothing came to %2 requests in a row").arg(adapter).arg(kSilentRequestsEndingARun);
}

bool LinkRun::rediscover(const QString &entry)
{
    ForgetSupportedPids();
    view.readings = {};
    view.wantedUnit = entryAddress(entry).mid(2);
    view.wantedMissing = false;
    setUnitList({}, {}); // a unit that does not answer again is missing from the new list
    Link::instance().Refresh();
    return !view.wantedMissing && !linkGone() && !stopped() && LinkConnected;
}

void LinkRun::tellChosenUnit()
{
    if (view.chosenEntry.isEmpty())
        return;
    // A lone unit that is not the engine (say, beside an engine whose lines come without headers,
    // which no search can name) is read all the same: the rows do not say whose values they are.
    if (ECUEntries.size() < 2) {
        if (entryShortName(view.chosenEntry) != QLatin1String("ECM"))
            fail(m_err, QStringLiteral("1 control unit answered: reading %1, not the engine unit (%2)")
                            .arg(unitName(view.chosenEntry),
                                 ProtocolClass == QLatin1String("CAN11") ? QStringLiteral("7E8") : QStringLiteral("10")));
        return;
    }
    QStringList units;
    for (const QString &entry : std::as_const(ECUEntries))
        units << unitName(entry);
    fail(m_err, QStringLiteral("%1 control units answered (%2): reading %3; --unit chooses another")
                    .arg(ECUEntries.size())
                    .arg(units.join(QStringLiteral(", ")), unitName(view.chosenEntry)));
}

int LinkRun::missingUnitStatus(const QString &unit)
{
    if (ChipShowsNoHeaders && !MobyChip) {
        fail(m_err, QStringLiteral("control unit %1 cannot be chosen: the adapter shows no headers").arg(unit));
        return Failed;
    }
    QStringList addresses;
    for (const QString &entry : std::as_const(ECUEntries))
        addresses << entryAddress(entry).mid(2);
    fail(m_err, QStringLiteral("no control unit %1 answers; the units are %2").arg(unit, addresses.join(QStringLiteral(", "))));
    return Failed;
}

int connected(const Options &options, QTextStream &err, Reach reach, const std::function<int(LinkRun &)> &body)
{
    LinkRun run(options, err);
    const int status = run.connect(reach);
    if (status != Success)
        return status;
    if (options.unit && run.view.wantedMissing)
        return run.missingUnitStatus(*options.unit);
    return body(run);
}

} // namespace Cli
