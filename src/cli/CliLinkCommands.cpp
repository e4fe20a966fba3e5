// The commands that talk to the car, each on a link run: connected as the control panel's Connect
// does, with the CLI's view of the link installed, and closed at its end.
#include "CliCommands.h"

#include "LinkRun.h"
#include "common/General.h"
#include "link/Link.h"
#include "link/LinkState.h"
#include "link/SendCommand.h"
#include "obd/CodeClear.h"
#include "obd/DTCText.h"
#include "obd/DTCTextSelectors.h"
#include "obd/EcuNames.h"
#include "obd/ObdState.h"
#include "obd/OnBoardTestReader.h"
#include "obd/PIDCalcs.h"
#include "platform/SerialPortControl.h"

namespace Cli {

namespace {

// What one control unit gave: its discovery's readings and supported tables.
struct UnitResult
{
    QString entry; // "&H7E8-ECM"
    UnitReadings readings;
    std::array<bool, 257> pids{}, freezeFramePids{};
};

// The readings of every unit that answered, in the unit list's order: the connect's discovery
// read the unit it took, every other one gets a discovery of its own; with --unit, that unit
// alone. extra runs each unit's own requests while it is the chosen one. A unit that no longer
// answers is left out with a line on standard error; the list ends where the port closed.
QList<UnitResult> readUnits(LinkRun &run, const Options &options, QTextStream &err, const std::function<void()> &extra)
{
    QList<UnitResult> results;
    const auto take = [&](const QString &entry) {
        if (extra)
            extra();
        results.append({entry, run.view.readings, PIDSupported, FFSupported});
    };
    const QString first = run.view.chosenEntry;
    take(first);
    if (options.unit)
        return results;
    const QStringList units = ECUEntries;
    for (const QString &entry : units) {
        if (entry == first)
            continue;
        if (run.linkGone() || run.stopped())
            break;
        if (run.rediscover(entry))
            take(entry);
        else if (!run.linkGone() && !run.stopped())
            fail(err, QStringLiteral("control unit %1 did not answer again; its results are left out").arg(entryAddress(entry).mid(2)));
    }
    std::sort(results.begin(), results.end(),
              [&](const UnitResult &a, const UnitResult &b) { return units.indexOf(a.entry) < units.indexOf(b.entry); });
    return results;
}

// The status a command that read its units ends with: its own, or that of a stop or lost link.
int endStatus(LinkRun &run)
{
    if (run.stopped())
        return run.stoppedStatus();
    if (run.linkGone())
        return run.linkGoneStatus();
    return Success;
}

QString address(const QString &entry)
{
    return entryAddress(entry).mid(2);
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

void printUnitInfo(QTextStream &out, const UnitResult &unit)
{
    const UnitReadings &r = unit.readings;
    out << QStringLiteral("Control unit: ") << address(unit.entry) << QStringLiteral(" (") << entryShortName(unit.entry)
        << QStringLiteral(")\n");
    out << QStringLiteral("VIN: ") << r.vin << '\n';
    out << QStringLiteral("Calibration IDs: ") << r.calibrationIds.join(QStringLiteral(", ")) << '\n';
    out << QStringLiteral("OBD standard: ") << r.obdStandardText << '\n';
    if (r.monitors) {
        out << QStringLiteral("MIL: ") << (r.monitors->lampOn ? "on" : "off") << '\n';
        out << QStringLiteral("Stored codes: ") << r.monitors->codes << '\n';
        // The fourth continuous monitor is reserved.
        static const char *const continuous[] = {"misfire", "fuel system", "components"};
        static const char *const nonContinuous[] = {"catalyst", "heated catalyst", "evaporative system",
                                                    "secondary air system", "A/C refrigerant", "oxygen sensor",
                                                    "oxygen sensor heater", "EGR system"};
        for (int k = 0; k < 3; ++k)
            printMonitor(out, QLatin1String(continuous[k]), r.monitors->continuous[k]);
        for (int k = 0; k < 8; ++k)
            printMonitor(out, QLatin1String(nonContinuous[k]), r.monitors->nonContinuous[k]);
    }
    out << QStringLiteral("Supported PIDs: ") << hexList(unit.pids, 255) << '\n';
    out << QStringLiteral("Freeze-frame PIDs: ") << hexList(unit.freezeFramePids, 255) << '\n';
}

} // namespace

int showInfo(const Options &options, QTextStream &out, QTextStream &err)
{
    return connected(options, err, Reach::Car, [&](LinkRun &run) {
        Link &link = Link::instance();
        out << QStringLiteral("Chip: ") << (MobyChip ? QStringLiteral("mOByDic ") + MobyMode : ChipIdReply) << '\n';
        out << QStringLiteral("Protocol: ") << link.panelText(Link::stbLineFeed) << '\n';
        out << QStringLiteral("Control units: ") << ECUEntries.join(QStringLiteral(", ")) << '\n';
        // The discovery leaves the calibration IDs out; the decoder reads them on ISO 9141, KWP and J1850.
        const QList<UnitResult> units = readUnits(run, options, err, [] { SendCommand(true, QStringLiteral("0904")); });
        for (const UnitResult &unit : units)
            printUnitInfo(out, unit);
        return endStatus(run);
    });
}

int listCodes(const Options &options, QTextStream &out, QTextStream &err)
{
    return connected(options, err, Reach::Car, [&](LinkRun &run) {
        // The discovery reads the stored codes of a unit whose status counts some; one that gives
        // no count (a gearbox that does not answer 0101) is asked all the same.
        const QList<UnitResult> units = readUnits(run, options, err, [&run] {
            if (run.view.readings.storedCodes.isEmpty()) {
                DTCCount = 0;
                SendCommand(true, QStringLiteral("03"));
            }
        });
        const QString language = DTCTextSelectors::languageKey(Language);
        const auto title = [&](const QString &code) {
            return GetDTCText(code, DTCTextSelectors::kGeneric, language, DTCTextSelectors::kUnknownFuel);
        };
        for (const UnitResult &unit : units) {
            const QString head = address(unit.entry) + QLatin1Char('\t');
            const auto row = [&](const char *kind, const QString &code) {
                out << head << kind << '\t' << code << '\t' << title(code) << '\n';
            };
            const UnitReadings &r = unit.readings;
            for (const QString &code : r.storedCodes)
                if (!code.isEmpty())
                    row("stored", code);
            for (const QString &code : r.pendingCodes)
                if (!code.isEmpty())
                    row("pending", code);
            if (r.freezeFrameCause && !r.freezeFrameCause->isEmpty()) {
                row("freeze-frame", *r.freezeFrameCause);
                for (const std::array<QString, 5> &cells : r.freezeFrameRows)
                    out << head << "freeze-frame\t" << QString(cells[0]).remove(QLatin1Char('$')) << '\t' << cells[1] << '\t'
                        << cells[3] << '\t' << cells[4] << '\n';
            }
        }
        return endStatus(run);
    });
}

int clearCodes(const Options &options, QTextStream &out, QTextStream &err)
{
    return connected(options, err, Reach::Car, [&](LinkRun &run) {
        run.view.lastMessage.clear();
        const ClearOutcome outcome = ClearTroubleCodes();
        if (run.stopped() || run.linkGone())
            return endStatus(run);
        switch (outcome) {
        case ClearOutcome::NoAnswer:
            fail(err, QStringLiteral("the car did not answer the clear"));
            return int(NoAnswer);
        case ClearOutcome::Refused:
            // The car's reason where it gave one ("Please stop engine and turn ignition ON !").
            fail(err, run.view.lastMessage.isEmpty() ? QStringLiteral("the car refused the clear")
                                                     : run.view.lastMessage.simplified());
            return int(Failed);
        case ClearOutcome::Cleared: break;
        }
        out << "Codes cleared.\n";
        return int(Success);
    });
}

int sendRaw(const Options &options, QTextStream &out, QTextStream &err)
{
    return connected(options, err, Reach::AdapterAtLeast, [&](LinkRun &run) {
        // As the terminal sets them: every line of the exchange reaches the traffic list.
        const bool terminal = TerminalShown, all = ShowAllComDataOn;
        TerminalShown = ShowAllComDataOn = true;
        Link::instance().watchLineEvents();
        bool timedOut = false;
        for (const QString &command : options.arguments) {
            run.view.trafficLines.clear();
            SendCommand(true, command);
            if (run.stopped())
                break;
            out << "> " << command << '\n';
            for (const QString &line : std::as_const(run.view.trafficLines))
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
        Link::instance().watchLineEvents();
        if (run.stopped() || run.linkGone())
            return endStatus(run);
        if (timedOut)
            fail(err, QStringLiteral("a request was not answered"));
        return int(timedOut ? NoAnswer : Success);
    });
}

int listTests(const Options &options, QTextStream &out, QTextStream &err)
{
    return connected(options, err, Reach::Car, [&](LinkRun &run) {
        // The unit asked for is the chosen one; without one every unit's answers count.
        const QString chosen = ECUChoice;
        if (!options.unit)
            ECUChoice.clear();
        const OnBoardTests::Reading &reading = OnBoardTests::read();
        ECUChoice = chosen;
        if (run.stopped() || run.linkGone())
            return endStatus(run);
        if (!reading.supported) {
            fail(err, QStringLiteral("the car supports no on-board monitoring tests"));
            return int(Success);
        }
        if (reading.results.isEmpty()) { // each named test answered NO DATA or was dropped
            fail(err, QStringLiteral("the car named on-board monitoring tests but none answered"));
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

} // namespace Cli
