// The commands that talk to the car: each connects through the link as the control panel's
// Connect does, with the CLI's view of the link installed, and closes the port at its end.
#include "cli/CliCommands.h"

#include "cli/CliView.h"
#include "cli/LiveTable.h"
#include "common/General.h"
#include "link/Link.h"
#include "link/LinkState.h"
#include "link/SendCommand.h"
#include "livedata/channels/LiveAnswer.h"
#include "obd/CodeClear.h"
#include "obd/DTCText.h"
#include "obd/DTCTextSelectors.h"
#include "obd/EcuNames.h"
#include "obd/ObdState.h"
#include "obd/OnBoardTestReader.h"
#include "obd/PIDCalcs.h"
#include "platform/ComPortTable.h"
#include "platform/SerialPortControl.h"
#include "platform/SerialRights.h"

#include <QElapsedTimer>
#include <QFile>
#include <csignal>

namespace Cli {

namespace {

volatile std::sig_atomic_t g_stop = 0;

void requestStop(int)
{
    g_stop = 1;
}

enum class Outcome { Connected, PortNotOpened, AdapterSilent, CarSilent };

// The state part of the control panel's Connect, then the interface's initialisation and, unless
// skipped, the discovery.
Outcome connectLink(const CliView &view, bool discover)
{
    for (int pid = 1; pid <= 256; ++pid) {
        PIDSupported[pid] = false;
        FFSupported[pid] = false;
    }
    BaudSwitched = false;
    ChipIdReply.clear();
    MobyMode.clear();
    DiscoverySkipped = !discover;
    Link::instance().OpenPort();
    DiscoverySkipped = false;
    const bool chipAnswered = !ChipIdReply.isEmpty() || !MobyMode.isEmpty();
    const bool ready = discover ? LinkConnected : Link::instance().Comm1->isOpen() && chipAnswered;
    if (ready)
        return Outcome::Connected;
    if (!view.portOpen.value_or(false))
        return Outcome::PortNotOpened;
    if (!chipAnswered)
        return Outcome::AdapterSilent;
    return Outcome::CarSilent;
}

// The error line and exit status of a connect that failed.
int connectFailed(Outcome outcome, const CliView &view, QTextStream &err)
{
    const int number = BPortSelected;
    const QString port = QStringLiteral("COM%1").arg(number);
    const QString path = ComPortTable::shownPath(ComPortTable::devicePath(number));
    const QString named = path.isEmpty() ? port : port + QStringLiteral(" = ") + path;
    switch (outcome) {
    case Outcome::PortNotOpened: {
        // The network's reason follows the message's first line; a serial port's is the system's.
        QString reason = view.lastMessage.section(QLatin1Char('\n'), 1, 1).simplified();
        if (Link::instance().Comm1->error() == CommError::NoPermission)
            reason = QStringLiteral("this user may not open it; ") + SerialRights::advice(ComPortTable::devicePath(number));
        if (reason.isEmpty())
            reason = Link::instance().Comm1->errorText();
        if (reason.isEmpty() && path.isEmpty())
            reason = QStringLiteral("no such COM number");
        fail(err, QStringLiteral("%1 cannot be opened").arg(named) + (reason.isEmpty() ? QString() : QStringLiteral(": ") + reason));
        return PortNotOpened;
    }
    case Outcome::AdapterSilent:
        fail(err, QStringLiteral("no adapter answers on %1").arg(named));
        return NoAnswer;
    case Outcome::CarSilent:
        fail(err, QStringLiteral("the adapter (%1) answers on %2, the car does not").arg(ChipIdReply.isEmpty() ? MobyMode : ChipIdReply, named));
        return NoAnswer;
    case Outcome::Connected: break;
    }
    return Success;
}

// Connects, runs body while connected and closes the port; body returns the exit status.
enum class Reach { Car, AdapterAtLeast };

template<typename Body>
int connected(QTextStream &err, Reach reach, Body body)
{
    CliView view;
    Outcome outcome = connectLink(view, true);
    // The adapter's own commands need no car: without one the interface is readied alone.
    if (outcome == Outcome::CarSilent && reach == Reach::AdapterAtLeast)
        outcome = connectLink(view, false);
    int status = outcome == Outcome::Connected ? body(view) : connectFailed(outcome, view, err);
    if (Link::instance().Comm1->isOpen()) {
        ClosePortRequested = true;
        Link::instance().ClosePort();
    }
    return status;
}

QString hexList(const std::array<bool, 257> &supported, int last)
{
    QStringList pids;
    for (int pid = 1; pid <= last; ++pid)
        if (supported[pid])
            pids << ByteToHex(quint8(pid));
    return pids.join(QLatin1Char(' '));
}

void printMonitor(QTextStream &out, const QString &name, const MonitorCells &cells)
{
    out << QStringLiteral("Monitor %1: %2, %3\n").arg(name, cells.supported, cells.complete);
}

} // namespace

int showInfo(const Options &, QTextStream &out, QTextStream &err)
{
    return connected(err, Reach::Car, [&](CliView &view) {
        Link &link = Link::instance();
        // The discovery leaves the calibration IDs out; the decoder reads them on ISO 9141, KWP and J1850.
        SendCommand(true, QStringLiteral("0904"));
        out << QStringLiteral("Chip: ") << (MobyChip ? QStringLiteral("mOByDic ") + MobyMode : ChipIdReply) << '\n';
        out << QStringLiteral("Protocol: ") << link.panelText(Link::stbLineFeed) << '\n';
        out << QStringLiteral("Control units: ") << ECUEntries.join(QStringLiteral(", ")) << '\n';
        out << QStringLiteral("VIN: ") << view.vin << '\n';
        out << QStringLiteral("Calibration IDs: ") << view.calibrationIds.join(QStringLiteral(", ")) << '\n';
        out << QStringLiteral("OBD standard: ") << view.obdStandardText << '\n';
        if (view.monitors) {
            out << QStringLiteral("MIL: ") << (view.monitors->lampOn ? "on" : "off") << '\n';
            out << QStringLiteral("Stored codes: ") << view.monitors->codes << '\n';
            // The fourth continuous monitor is reserved.
            static const char *const continuous[] = {"misfire", "fuel system", "components"};
            static const char *const nonContinuous[] = {"catalyst", "heated catalyst", "evaporative system",
                                                        "secondary air system", "A/C refrigerant", "oxygen sensor",
                                                        "oxygen sensor heater", "EGR system"};
            for (int k = 0; k < 3; ++k)
                printMonitor(out, QLatin1String(continuous[k]), view.monitors->continuous[k]);
            for (int k = 0; k < 8; ++k)
                printMonitor(out, QLatin1String(nonContinuous[k]), view.monitors->nonContinuous[k]);
        }
        out << QStringLiteral("Supported PIDs: ") << hexList(PIDSupported, 255) << '\n';
        out << QStringLiteral("Freeze-frame PIDs: ") << hexList(FFSupported, 255) << '\n';
        return Success;
    });
}

int listCodes(const Options &, QTextStream &out, QTextStream &err)
{
    return connected(err, Reach::Car, [&](CliView &view) {
        const QString language = DTCTextSelectors::languageKey(Language);
        const auto title = [&](const QString &code) {
            return GetDTCText(code, DTCTextSelectors::kGeneric, language, DTCTextSelectors::kUnknownFuel);
        };
        const auto row = [&](const char *kind, const QString &code) {
            out << kind << '\t' << code << '\t' << title(code) << '\n';
        };
        for (const QString &code : std::as_const(view.storedCodes))
            if (!code.isEmpty())
                row("stored", code);
        for (const QString &code : std::as_const(view.pendingCodes))
            if (!code.isEmpty())
                row("pending", code);
        if (view.freezeFrameCause && !view.freezeFrameCause->isEmpty()) {
            row("freeze-frame", *view.freezeFrameCause);
            for (const std::array<QString, 5> &cells : std::as_const(view.freezeFrameRows))
                out << "freeze-frame\t" << QString(cells[0]).remove(QLatin1Char('$')) << '\t' << cells[1] << '\t' << cells[3]
                    << '\t' << cells[4] << '\n';
        }
        return Success;
    });
}

int clearCodes(const Options &, QTextStream &out, QTextStream &err)
{
    return connected(err, Reach::Car, [&](CliView &view) {
        view.lastMessage.clear();
        switch (ClearTroubleCodes()) {
        case ClearOutcome::NoAnswer:
            fail(err, QStringLiteral("the car did not answer the clear"));
            return int(NoAnswer);
        case ClearOutcome::Refused:
            // The car's reason where it gave one ("Please stop engine and turn ignition ON !").
            fail(err, view.lastMessage.isEmpty() ? QStringLiteral("the car refused the clear") : view.lastMessage.simplified());
            return int(Failed);
        case ClearOutcome::Cleared: break;
        }
        out << "Codes cleared.\n";
        return int(Success);
    });
}

int sendRaw(const Options &options, QTextStream &out, QTextStream &err)
{
    return connected(err, Reach::AdapterAtLeast, [&](CliView &view) {
        // As the terminal sets them: every line of the exchange reaches the traffic list.
        const bool terminal = TerminalShown, all = ShowAllComDataOn;
        TerminalShown = ShowAllComDataOn = true;
        bool timedOut = false;
        for (const QString &command : options.arguments) {
            view.trafficLines.clear();
            SendCommand(true, command);
            out << "> " << command << '\n';
            for (const QString &line : std::as_const(view.trafficLines))
                out << line << '\n';
            if (TimeoutFlag) {
                out << "Connection Timeout !\n";
                timedOut = true;
            }
            if (!Link::instance().Comm1->isOpen())
                break;
        }
        TerminalShown = terminal;
        ShowAllComDataOn = all;
        if (timedOut)
            fail(err, QStringLiteral("a request was not answered"));
        return int(timedOut ? NoAnswer : Success);
    });
}

int listTests(const Options &options, QTextStream &out, QTextStream &err)
{
    return connected(err, Reach::Car, [&](CliView &) {
        // The unit asked for becomes the chosen one; without one every unit's answers count.
        const QString chosen = ECUChoice;
        if (options.unit) {
            const QString address = QStringLiteral("&H") + *options.unit;
            const auto entry = std::find_if(ECUEntries.cbegin(), ECUEntries.cend(), [&](const QString &e) {
                return entryAddress(e).compare(address, Qt::CaseInsensitive) == 0;
            });
            if (entry == ECUEntries.cend()) {
                fail(err, QStringLiteral("no control unit %1 answers; the units are %2")
                              .arg(*options.unit, ECUEntries.join(QStringLiteral(", "))));
                return int(Failed);
            }
            ECUChoice = *entry;
        } else {
            ECUChoice.clear();
        }
        const OnBoardTests::Reading &reading = OnBoardTests::read();
        ECUChoice = chosen;
        if (!reading.supported) {
            fail(err, QStringLiteral("the car supports no on-board monitoring tests"));
            return int(Success);
        }
        const PIDCalcs::Units units = PIDCalcs::currentUnits();
        for (const OnBoardTests::TestResult &r : reading.results) {
            const OnBoardTests::ResultTexts t = OnBoardTests::texts(r, units, QStringLiteral("."));
            out << r.unit << '\t' << OnBoardTests::resultLabel(r, Language) << '\t'
                << OnBoardTests::testLabel(r, Language) << '\t' << t.value << '\t' << t.minimum << '\t'
                << t.maximum << '\t' << t.unit << '\t' << (r.passed ? "PASS" : "FAIL") << '\n';
        }
        return int(Success);
    });
}

int pollLive(const Options &options, QTextStream &out, QTextStream &err)
{
    QList<LiveRequest> requests;
    QStringList headings;
    for (const QString &argument : options.arguments) {
        requests << liveRequest(argument);
        headings << liveHeading(requests.last());
    }
    std::unique_ptr<QFile> file;
    QTextStream csvOut;
    const bool csvToStdout = options.csv == QLatin1String("-");
    if (options.csv && !csvToStdout) {
        file = std::make_unique<QFile>(*options.csv);
        if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            fail(err, QStringLiteral("%1: %2").arg(*options.csv, file->errorString()));
            return Failed;
        }
        csvOut.setDevice(file.get());
    }
    return connected(err, Reach::Car, [&](CliView &view) {
        const LiveTable shown(headings, csvToStdout), csv(headings, true);
        out << shown.header();
        out.flush();
        if (file)
            csvOut << csv.header();
        g_stop = 0;
        const auto previousInt = std::signal(SIGINT, requestStop);
        const auto previousTerm = std::signal(SIGTERM, requestStop);
        QElapsedTimer clock;
        int cycles = 0;
        while (!g_stop) {
            if (!clock.isValid())
                clock.start();
            const double at = clock.elapsed() / 1000.0; // since the first request
            if (options.seconds && at >= *options.seconds)
                break;
            QStringList values;
            for (const LiveRequest &r : requests) {
                RxString.clear(); // what the last request left is no answer to this one
                SendCommand(true, r.request);
                values << LiveAnswer::value(r.request, r.firstValue);
                if (view.lost || !Link::instance().Comm1->isOpen())
                    break;
            }
            if (view.lost || !Link::instance().Comm1->isOpen())
                break;
            out << shown.row(at, values);
            out.flush();
            if (file) {
                csvOut << csv.row(at, values);
                csvOut.flush();
            }
            ++cycles;
            if (options.count && cycles >= *options.count)
                break;
        }
        std::signal(SIGINT, previousInt);
        std::signal(SIGTERM, previousTerm);
        if (view.lost || !Link::instance().Comm1->isOpen()) {
            fail(err, QStringLiteral("the link was lost"));
            return int(NoAnswer);
        }
        return int(Success);
    });
}

} // namespace Cli
