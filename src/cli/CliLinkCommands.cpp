// The commands that talk to the car, each on a link run: connected as the control panel's Connect
// does, with the CLI's view of the link installed, and closed at its end.
#include "CliCommands.h"

#include "LinkRun.h"
#include "common/General.h"
#include "link/AnswerCheck.h"
#include "link/Link.h"
#include "link/LinkState.h"
#include "link/NegativeAnswers.h"
#include "link/SendCommand.h"
#include "obd/CodeClear.h"
#include "obd/DTCText.h"
#include "obd/DTCTextSelectors.h"
#include "obd/EcuNames.h"
#include "obd/ObdState.h"
#include "obd/OnBoardTestReader.h"
#include "obd/PIDCalcs.h"
#include "platform/OutsideText.h"
#include "platform/ProgramFolder.h"
#include "platform/SerialPortControl.h"

#include <algorithm>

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
// answers is left out with a line on standard error, and sets leftOut: its results are missing.
// The list ends where the port closed.
QList<UnitResult> readUnits(LinkRun &run, const Options &options, QTextStream &err, const std::function<void()> &extra,
                            bool &leftOut)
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
        else if (!run.linkGone() && !run.stopped()) {
            fail(err, QStringLiteral("control unit %1 did not answer again; its results are left out").arg(entryAddress(entry).mid(2)));
            leftOut = true;
        }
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

// "?" for the one entry of an adapter without headers, whose units have no address.
QString address(const QString &entry)
{
    return entry.isEmpty() ? QStringLiteral("?") : entryAddress(entry).mid(2);
}

QString hexList(const std::array<bool, 257> &supported, int last)
{
    QStringList pids;
    for (int pid = 1; pid <= last; ++pid)
        if (supported[pid])
            pids << ByteToHex(quint8(pid));
    return pids.join(QLatin1Char(' '));
}

// What the answer to a request holds, as a line on standard error names it.
QString answerName(const QString &request)
{
    static const QMap<QString, QString> names{
        {QStringLiteral("0101"), QStringLiteral("monitor status (MIL and stored-code count)")},
        {QStringLiteral("0103"), QStringLiteral("fuel system status")},
        {QStringLiteral("011C"), QStringLiteral("OBD standard")},
        {QStringLiteral("0113"), QStringLiteral("oxygen-sensor layout")},
        {QStringLiteral("011D"), QStringLiteral("oxygen-sensor layout")},
        {QStringLiteral("03"), QStringLiteral("stored codes")},
        {QStringLiteral("07"), QStringLiteral("pending codes")},
        {QStringLiteral("0902"), QStringLiteral("VIN")},
        {QStringLiteral("0904"), QStringLiteral("calibration IDs")},
        {QStringLiteral("0906"), QStringLiteral("calibration verification numbers")},
    };
    if (const auto found = names.constFind(request); found != names.cend())
        return *found;
    if (request.startsWith(QLatin1String("01")))
        return QStringLiteral("supported PIDs");
    if (request.startsWith(QLatin1String("02")))
        return QStringLiteral("freeze frame");
    return QStringLiteral("answer to ") + request;
}

// A line for each of the unit's answers that came damaged when asked again, that it refused, that
// came without a header or did not come at all, and that `counts` takes. True when one of them is
// a result missing: one that could not be read, or that the unit only put off. A refusal that says
// no is the unit's answer, not a result missing.
bool tellUnreadable(QTextStream &err, const UnitResult &unit, const std::function<bool(const QString &)> &counts)
{
    bool missing = false;
    QStringList said;
    const auto tell = [&](const QString &request, const QString &line, bool missed) {
        const QString name = answerName(request);
        if (!counts(request) || said.contains(name))
            return;
        said << name;
        fail(err, line.arg(name));
        missing = missing || missed;
    };
    const UnitReadings &r = unit.readings;
    const QString unitName = unit.entry.isEmpty() ? QStringLiteral("the control unit")
                                                  : QStringLiteral("control unit ") + address(unit.entry);
    for (auto it = r.refused.cbegin(); it != r.refused.cend(); ++it)
        tell(it.key(),
             QStringLiteral("%1 refused the %2 (%3): %4")
                 .arg(unitName, QStringLiteral("%1"), NegativeAnswers::answerWords(it.key(), quint8(it.value())),
                      NegativeAnswers::englishReason(quint8(it.value()))),
             NegativeAnswers::putsOff(it.value()));
    const QString notRead = QStringLiteral("the %1 of ") + address(unit.entry) + QStringLiteral(" could not be read: ");
    for (const QString &request : r.withoutHeader)
        tell(request, notRead + QStringLiteral("its answer came without a header, which tells no control unit"), true);
    const QString within = QString::number(scaledTimeout(kRequestTimeoutMs) / 1000.0);
    for (const QString &request : r.timedOut)
        tell(request,
             notRead + (r.promptMissing.contains(request)
                            ? QStringLiteral("the answer came, the adapter's prompt did not within %1 s").arg(within)
                            : QStringLiteral("no answer within %1 s").arg(within)),
             true);
    for (const QString &request : r.unreadable) {
        const auto other = r.otherServiceRefusals.constFind(request);
        if (other == r.otherServiceRefusals.cend()) {
            tell(request, notRead + QStringLiteral("the answer came damaged when asked again"), true);
            continue;
        }
        const QString service = ByteToHex(other->first);
        const QString reason = QStringLiteral("the unit answered twice with a refusal of service %1 (%2): %3, which is no answer to it")
                                   .arg(service, NegativeAnswers::answerWords(service, other->second),
                                        NegativeAnswers::englishReason(other->second));
        tell(request, notRead + reason, true);
    }
    return missing;
}

// What an info line shows of a request's result: its value, or why there is none.
QString shownValue(const UnitReadings &r, const QString &request, const QString &value)
{
    if (const auto refused = r.refused.constFind(request); refused != r.refused.cend())
        return QStringLiteral("refused: ") + NegativeAnswers::englishReason(quint8(*refused));
    if (r.unreadable.contains(request) || r.withoutHeader.contains(request) || r.timedOut.contains(request))
        return QStringLiteral("could not be read");
    return value;
}

// The protocol an ELM320, ELM322 or ELM323 speaks, which it does not report: its chip tells.
QString oneProtocolChip()
{
    if (ChipIdReply.startsWith(QLatin1String("ELM320")))
        return QStringLiteral("SAEJ1850-PWM");
    if (ChipIdReply.startsWith(QLatin1String("ELM322")))
        return QStringLiteral("SAEJ1850-VPW");
    if (ChipIdReply.startsWith(QLatin1String("ELM323")))
        return QStringLiteral("ISO9141-2/ISO14230-4");
    return QString();
}

void printMonitor(QTextStream &out, const QString &name, const MonitorCells &cells)
{
    out << QStringLiteral("Monitor %1: %2, %3\n").arg(name, cells.supported, cells.complete);
}

void printUnitInfo(QTextStream &out, const UnitResult &unit)
{
    const UnitReadings &r = unit.readings;
    out << QStringLiteral("Control unit: ") << address(unit.entry);
    if (!unit.entry.isEmpty())
        out << QStringLiteral(" (") << entryShortName(unit.entry) << QLatin1Char(')');
    out << '\n';
    out << QStringLiteral("VIN: ") << shownValue(r, QStringLiteral("0902"), r.vin) << '\n';
    out << QStringLiteral("Calibration IDs: ")
        << shownValue(r, QStringLiteral("0904"), r.calibrationIds.join(QStringLiteral(", "))) << '\n';
    out << QStringLiteral("Calibration verification numbers: ")
        << shownValue(r, QStringLiteral("0906"), r.cvns.join(QStringLiteral(", "))) << '\n';
    out << QStringLiteral("OBD standard: ") << shownValue(r, QStringLiteral("011C"), r.obdStandardText) << '\n';
    if (!r.monitors) {
        const QString status = shownValue(r, QStringLiteral("0101"), QString());
        if (!status.isEmpty()) {
            out << QStringLiteral("MIL: ") << status << '\n';
            out << QStringLiteral("Stored codes: ") << status << '\n';
        }
    }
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

// Why the car refused the clear: the reason of its negative answer (7F 04 and a code), as the
// standard names them.
QString clearRefusal()
{
    const QString refused = QStringLiteral("the car refused the clear");
    if (DTCClearRefusal < 0)
        return refused;
    const quint8 code = quint8(DTCClearRefusal);
    QString reason = NegativeAnswers::englishReason(code);
    if (code == 0x22)
        reason += QStringLiteral(": is the engine running? Stop it, switch the ignition on and clear again");
    return refused + QStringLiteral(" (") + NegativeAnswers::answerWords(QStringLiteral("04"), code) + QStringLiteral("): ") + reason;
}

} // namespace

int showInfo(const Options &options, QTextStream &out, QTextStream &err)
{
    return connected(options, err, Reach::Car, [&](LinkRun &run) {
        Link &link = Link::instance();
        // A chip the program does not know by name ("OBDII v1.5") is shown as it named itself.
        const QString chip = MobyChip ? QStringLiteral("mOByDic ") + MobyMode
                             : ChipIdReply.isEmpty() ? ChipIdLine
                                                     : ChipIdReply;
        // Both as the adapter words them.
        out << QStringLiteral("Chip: ") << OutsideText::shown(chip, OutsideText::kLineMost) << '\n';
        const QString oneProtocol = SelIF == 0 ? oneProtocolChip() : QString();
        out << QStringLiteral("Protocol: ")
            << OutsideText::shown(oneProtocol.isEmpty() ? link.panelText(Link::stbLineFeed) : oneProtocol, OutsideText::kLineMost)
            << '\n';
        out << QStringLiteral("Control units: ")
            << (ChipShowsNoHeaders && !MobyChip ? QStringLiteral("? (the adapter shows no headers)")
                                                : ECUEntries.join(QStringLiteral(", ")))
            << '\n';
        // The discovery leaves the calibration IDs and verification numbers out.
        bool missing = false;
        const QList<UnitResult> units = readUnits(run, options, err, [] {
            SendAskingAgain(QStringLiteral("0904"));
            SendAskingAgain(QStringLiteral("0906"));
        }, missing);
        for (const UnitResult &unit : units) {
            printUnitInfo(out, unit);
            missing = tellUnreadable(err, unit, [](const QString &) { return true; }) || missing;
        }
        const int status = endStatus(run);
        return status == Success && missing ? int(NoAnswer) : status;
    });
}

int listCodes(const Options &options, QTextStream &out, QTextStream &err)
{
    return connected(options, err, Reach::Car, [&](LinkRun &run) {
        // The discovery reads the stored codes of a unit whose status counts some; one that gives
        // no count (a gearbox that does not answer 0101), or did not answer the discovery's
        // request, is asked all the same, unless it answered and its answer was no list. What
        // that request gets decides: a first request that got nothing is no result missing.
        bool missing = false;
        const QList<UnitResult> units = readUnits(run, options, err, [&run] {
            UnitReadings &r = run.view.readings;
            const QString codes = QStringLiteral("03");
            if (r.storedCodes.isEmpty() && !r.unreadable.contains(codes) && !r.refused.contains(codes)
                && !r.withoutHeader.contains(codes)) {
                r.timedOut.removeAll(codes);
                r.promptMissing.removeAll(codes);
                const auto fromTheTop = [&run] {
                    ReadCodesFromTheTop();
                    run.view.readings.storedCodes.clear();
                };
                fromTheTop();
                SendAskingAgain(QStringLiteral("03"), fromTheTop);
            }
        }, missing);
        const QString language = DTCTextSelectors::languageKey(Language);
        // Without its table a code has no title, which "No description found" would not say: the
        // first code listed says so once.
        bool tableChecked = false;
        const auto title = [&](const QString &code) {
            if (!tableChecked && !DTCTableReadable())
                fail(err, QStringLiteral("the code table %1 cannot be read; the codes are listed without their titles")
                              .arg(ProgramFolder::delivered(QStringLiteral("Codes.dbf"))));
            tableChecked = true;
            return DTCTableReadable() ? GetDTCText(code, DTCTextSelectors::kGeneric, language, DTCTextSelectors::kUnknownFuel)
                                      : QString();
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
        // Codes that could not be read are no codes: said, and the run is no success. A unit that
        // refused them said so, which is said too. A unit whose lists were read and hold no code
        // prints no row: that is said where a person reads it.
        const auto isCodes = [](const QString &request) {
            return request == QLatin1String("03") || request == QLatin1String("07");
        };
        for (const UnitResult &unit : units) {
            missing = tellUnreadable(err, unit, [&isCodes](const QString &request) {
                          return isCodes(request) || request.startsWith(QLatin1String("02"));
                      }) || missing;
            const UnitReadings &r = unit.readings;
            const auto answered = [&r, &isCodes](const QStringList &requests) {
                return std::none_of(requests.cbegin(), requests.cend(), isCodes);
            };
            const bool listsRead = answered(r.unreadable) && answered(r.withoutHeader) && answered(r.timedOut)
                                   && answered(r.refused.keys());
            const auto noCode = [](const QMap<int, QString> &codes) {
                return std::all_of(codes.cbegin(), codes.cend(), [](const QString &code) { return code.isEmpty(); });
            };
            if (listsRead && noCode(r.storedCodes) && noCode(r.pendingCodes))
                fail(err, (unit.entry.isEmpty() ? QStringLiteral("the car") : address(unit.entry))
                              + QStringLiteral(": no stored or pending codes"));
        }
        const int status = endStatus(run);
        return status == Success && missing ? int(NoAnswer) : status;
    });
}

int clearCodes(const Options &options, QTextStream &out, QTextStream &err)
{
    return connected(options, err, Reach::Car, [&](LinkRun &run) {
        const ClearOutcome outcome = ClearTroubleCodes();
        if (run.stopped() || run.linkGone())
            return endStatus(run);
        switch (outcome) {
        case ClearOutcome::NoAnswer:
            fail(err, QStringLiteral("the car did not answer the clear"));
            return int(NoAnswer);
        case ClearOutcome::Refused:
            fail(err, clearRefusal());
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
        bool timedOut = false, putOff = false;
        for (const QString &command : options.arguments) {
            run.view.trafficLines.clear();
            SendCommand(true, command);
            if (run.stopped())
                break;
            out << "> " << command << '\n';
            // A line holds what the adapter sent: a control character in it is shown, not sent on.
            for (const QString &line : std::as_const(run.view.trafficLines))
                out << OutsideText::shown(line, OutsideText::kLineMost) << '\n';
            if (TimeoutFlag) {
                out << "Connection Timeout !\n";
                timedOut = true;
            }
            // A refusal is the unit's answer, said; one that only put the answer off (busy, response
            // pending without it) leaves the answer missing.
            if (AnswerRefusal >= 0) {
                fail(err, QStringLiteral("%1 was refused by the unit (%2): %3")
                              .arg(command, NegativeAnswers::answerWords(command, quint8(AnswerRefusal)),
                                   NegativeAnswers::englishReason(quint8(AnswerRefusal))));
                putOff = putOff || NegativeAnswers::putsOff(AnswerRefusal);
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
        return int(timedOut || putOff ? NoAnswer : Success);
    });
}

int listTests(const Options &options, QTextStream &out, QTextStream &err)
{
    return connected(options, err, Reach::Car, [&](LinkRun &run) {
        // The unit asked for is the chosen one; without one every unit's answers count.
        const OnBoardTests::Reading &reading = [&]() -> const OnBoardTests::Reading & {
            const UnitChoiceKept choice(!options.unit);
            return OnBoardTests::read();
        }();
        if (run.stopped() || run.linkGone())
            return endStatus(run);
        const PIDCalcs::Units units = PIDCalcs::currentUnits();
        for (const OnBoardTests::TestResult &r : reading.results) {
            const OnBoardTests::ResultTexts t = OnBoardTests::texts(r, units, QStringLiteral("."));
            out << r.unit << '\t' << OnBoardTests::resultLabel(r, Language) << '\t'
                << OnBoardTests::testLabel(r, Language) << '\t' << t.value << '\t' << t.minimum << '\t'
                << t.maximum << '\t' << t.unit << '\t' << (r.passed ? "PASS" : "FAIL") << '\n';
        }
        // CAN names monitors, the other buses tests.
        const auto named = [](quint8 id, bool can) {
            return can ? QStringLiteral("monitor $%1 (%2)").arg(ByteToHex(id), OnBoardTests::monitorName(id, Language))
                       : QStringLiteral("test $%1").arg(ByteToHex(id));
        };
        // A refusal is the car's answer, said as such; one that only put the answer off leaves its
        // tests missing.
        bool putOff = false, listRefused = false;
        for (auto it = run.view.readings.refused.cbegin(); it != run.view.readings.refused.cend(); ++it) {
            if (!it.key().startsWith(QLatin1String("06")) || it.key().size() != 4)
                continue;
            const quint8 id = HexToByte(it.key().mid(2));
            listRefused = listRefused || id % 0x20 == 0;
            putOff = putOff || NegativeAnswers::putsOff(it.value());
            fail(err, QStringLiteral("the car refused %1 (%2): %3")
                          .arg(id % 0x20 == 0 ? QStringLiteral("its list of on-board monitoring tests")
                                              : named(id, ProtocolClass != QLatin1String("NOCAN")),
                               NegativeAnswers::answerWords(it.key(), quint8(it.value())),
                               NegativeAnswers::englishReason(quint8(it.value()))));
        }
        // Tests whose answer came cut or damaged are not left out without a word.
        for (const OnBoardTests::Unread &u : reading.unread) {
            const QString what = named(u.id, u.can);
            fail(err, u.unit.isEmpty() ? QStringLiteral("the answer to %1 came damaged when asked again; its tests are left out").arg(what)
                                       : QStringLiteral("the answer of %1 to %2 was cut short; its tests are left out").arg(u.unit, what));
        }
        if (reading.unanswered) {
            fail(err, QStringLiteral("the adapter or the car does not answer"));
            return int(NoAnswer);
        }
        bool incomplete = !reading.unread.isEmpty() || putOff;
        if (reading.listUnreadable) {
            fail(err, QStringLiteral("the car's list of on-board monitoring tests could not be read whole: its answer came "
                                     "damaged or cut short"));
            if (!reading.supported)
                return int(NoAnswer);
            incomplete = true;
        }
        if (!reading.supported) {
            if (!listRefused)
                fail(err, QStringLiteral("the car supports no on-board monitoring tests"));
            return int(putOff ? NoAnswer : Success);
        }
        if (incomplete)
            return int(NoAnswer);
        if (reading.results.isEmpty()) { // each named test answered NO DATA
            fail(err, QStringLiteral("the car named on-board monitoring tests but none answered"));
            return int(Success);
        }
        return int(Success);
    });
}

} // namespace Cli
