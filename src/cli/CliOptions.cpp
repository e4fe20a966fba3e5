/*
 * Turns the command line into a checked Options value, a request for help or the version, or one
 * error message. parse() lets QCommandLineParser split the arguments, then holds the result
 * against a table of commands and tests each value in turn; the first failure returns, so a
 * message names one problem. Error texts quote the user's input through shown(), which escapes and
 * shortens it. Option names tie the table, the parser and the help text together, so a new option
 * has to be added to all three. The tables are only read once built.
 */
#include "CliOptions.h"
#include "PackageVersion.h"

#include "common/TextLoader.h"
#include "platform/ComPortTable.h"
#include "platform/ProgramFolder.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace Cli {

namespace {

// The options every command takes.
const QSet<QString> kEveryCommand{QStringLiteral("units"), QStringLiteral("language"), QStringLiteral("verbose")};

// What each command accepts besides those.
struct Command
{
    // Compared exactly and with case, so "Live" is an unknown command.
    const char *name;
    // Long names without dashes, in the spelling the parser's optionNames() returns.
    QSet<QString> options;
    int fewest; // arguments
    int most;   // -1: any number
};

// Shared by the commands that talk to an adapter. "ports" and "export" leave it out, which is why
// parse() refuses a --port given to them.
const QSet<QString> kConnection{QStringLiteral("port"), QStringLiteral("interface"), QStringLiteral("speed"),
                                QStringLiteral("protocol")};

// Built on the first call and kept until the program ends, so the pointers commandNamed() hands
// out stay valid.
const QList<Command> &commands()
{
    // The two numbers bound the arguments after the command: 1, 1 means exactly one, as for
    // "export"; 1, -1 means at least one, as for "live"; 0, 0 means none.
    static const QList<Command> list{
        {"ports", {QStringLiteral("scan")}, 0, 0},
        {"info", kConnection, 0, 0},
        {"codes", kConnection + QSet<QString>{QStringLiteral("unit")}, 0, 0},
        {"clear", kConnection + QSet<QString>{QStringLiteral("yes")}, 0, 0},
        {"live", kConnection + QSet<QString>{QStringLiteral("csv"), QStringLiteral("seconds"), QStringLiteral("count"), QStringLiteral("unit")}, 1, -1},
        {"raw", kConnection, 1, -1},
        {"tests", kConnection + QSet<QString>{QStringLiteral("unit")}, 0, 0},
        {"export", {QStringLiteral("csv")}, 1, 1},
    };
    return list;
}

// Gives a pointer into the static list, not to be freed, or nullptr for an unknown name, which the
// caller must test before use.
const Command *commandNamed(const QString &name)
{
    for (const Command &c : commands())
        if (name == QLatin1String(c.name))
            return &c;
    return nullptr;
}

// Why a --port value is no port, or nothing when it is one.
std::optional<QString> portProblem(const QString &text)
{
    // Anchored so that the whole text has to match; without that "COM3x" would pass as a COM
    // number.
    static const QRegularExpression comNumber(QRegularExpression::anchoredPattern(QStringLiteral("COM[0-9]+")),
                                              QRegularExpression::CaseInsensitiveOption);
    // A text of this form is settled here either way, so COM0 gets the message about the range and
    // not the list of accepted forms.
    if (comNumber.match(text).hasMatch()) {
        bool ok = false;
        // Skips the three letters. toInt() clears ok when the digits overflow an int, so
        // COM99999999999 is refused by the same range message, while COM007 reads as 7 and passes.
        const int number = text.mid(3).toInt(&ok);
        if (ok && number >= 1 && number <= ComPortTable::kHighestNumber)
            return std::nullopt;
        return QStringLiteral("COM numbers run from 1 to %1").arg(ComPortTable::kHighestNumber);
    }
    // An adapter's address, as the kind its prefix names reads it.
    const Transports::Kind &kind = Transports::kindOf(text);
    // Only a kind with a prefix that also has a table path or an address is handled here; other
    // texts fall through to the device path test below. The path tablePath() returns serves just
    // as a yes or no, and on failure its reason becomes the message.
    if (!kind.prefix.isEmpty() && (kind.tablePath || kind.has.address)) {
        QString reason;
        if (ComPortTable::tablePath(text, &reason))
            return std::nullopt;
        return reason;
    }
    // A device path goes into the port table's list, where a comma or "=" would start an entry.
    if (text.startsWith(QLatin1Char('/')) && !text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('=')))
        return std::nullopt;
    // Collects the accepted forms from the transport kinds themselves, so a new kind with a prefix
    // and a cliForm appears in the message without a change here.
    QStringList forms{QStringLiteral("COM number"), Transports::devices().texts.cliForm};
    for (const Transports::Kind *other : Transports::kinds())
        if (!other->prefix.isEmpty() && !other->texts.cliForm.isEmpty())
            forms << other->texts.cliForm;
    // The last form is taken off to stand after "or": A, B and C give "no A, B or C". The list
    // starts with two entries, so one is left to join.
    const QString last = forms.takeLast();
    return QStringLiteral("no ") + forms.join(QStringLiteral(", ")) + QStringLiteral(" or ") + last;
}

// Control characters, and the line and paragraph separators that break a line as well.
bool isControl(QChar c)
{
    // Works on single UTF-16 units. A plain space has a category of its own and passes, as do the
    // surrogate halves of characters beyond the basic plane.
    const QChar::Category category = c.category();
    return category == QChar::Other_Control || category == QChar::Separator_Line || category == QChar::Separator_Paragraph;
}

} // namespace

// Quotes an argument for a message, escaped and cut to at most kShownMost characters of the
// original. The fault is an index into the argument. If kShownMost were 80, a fault at 50 would
// show the text from its start, and one at 100 would show it from 60 on.
QString shown(const QString &argument, qsizetype fault)
{
    // A long text shows its beginning, or the stretch around the fault when that lies further on.
    const qsizetype from = argument.size() <= kShownMost || fault < kShownMost * 3 / 4 ? 0 : fault - kShownMost / 2;
    // mid() stops at the end of the text, so a fault near the end gives a shorter window. The cut
    // comes before the escaping, so that no escape sequence is split.
    const QStringView window = QStringView(argument).mid(from, kShownMost);
    const QString text = OutsideText::escaped(window);
    if (argument.size() <= kShownMost)
        return QLatin1Char('\'') + text + QLatin1Char('\'');
    // Joined, not filled in: the text may hold a "%1" of its own.
    const QString cut = QStringLiteral("...");
    // Dots stand only on a side where something was left out. With 200 characters, a window of 80
    // and a start at 60, the window ends at 140, so both sides get them and the full length of 200
    // follows.
    return QLatin1Char('\'') + (from > 0 ? cut : QString()) + text + (from + window.size() < argument.size() ? cut : QString())
        + QStringLiteral("' (%1 characters)").arg(argument.size());
}

namespace {

// Gives nothing for text that is no number, for zero and negatives, and for a value too large for
// an int, such as 5000000000.
std::optional<int> positiveNumber(const QString &text)
{
    bool ok = false;
    const int n = text.toInt(&ok);
    return ok && n > 0 ? std::optional<int>(n) : std::nullopt;
}

// A path that names this program's standard output, itself or through links (/dev/stdout,
// /dev/fd/1, /proc/self/fd/1): the CSV goes to the descriptor as "-" sends it, whatever it holds,
// a pipe included, whose link names no file.
bool namesStandardOutput(QString path)
{
    // The last form covers a path written with this process's own number in place of "self".
    const QStringList names{QStringLiteral("/dev/stdout"), QStringLiteral("/dev/fd/1"), QStringLiteral("/proc/self/fd/1"),
                            QStringLiteral("/proc/%1/fd/1").arg(QCoreApplication::applicationPid())};
    constexpr int kMostLinks = 40; // the system's own bound on a chain
    // Tests the given path and the names behind up to 40 links. A ring of links therefore ends as
    // false instead of looping forever.
    for (int k = 0; k <= kMostLinks; ++k) {
        // The comparison is by text, so the path is first made absolute and tidy: from /home,
        // "../dev/stdout" becomes "/dev/stdout". The names are compared before the link is
        // followed, since the descriptor's own link may lead to a pipe.
        path = QDir::cleanPath(QDir::current().absoluteFilePath(path));
        if (names.contains(path))
            return true;
        const QFileInfo info(path);
        // An ordinary file ends the search here, and so does a name that does not exist yet, the
        // usual case for a new CSV file.
        if (!info.isSymLink())
            return false;
        const QString target = info.symLinkTarget();
        if (target.isEmpty())
            return false;
        path = target;
    }
    return false;
}

// Each refusal in parse() is built here. The message goes in without a full stop, because the hint
// at the help is joined on with a semicolon.
ParseError bad(const QString &message)
{
    return {message + QStringLiteral("; see kelvaro-cli --help")};
}

} // namespace

// Expects the arguments without the program's name. The order matters: control characters and
// parser errors come first, then help and version, then the command, its options and argument
// count, and last the values. So "--help" works without a command, but not beside an unknown
// option.
Parsed parse(const QStringList &arguments)
{
    // No argument holds a line break or other control character: the checks below need not look
    // for one at an argument's end, and a request or file name stays what it shows.
    for (const QString &argument : arguments)
        if (const auto c = std::find_if(argument.cbegin(), argument.cend(), isControl); c != argument.cend())
            return bad(QStringLiteral("the argument %1 holds a control character").arg(shown(argument, c - argument.cbegin())));
    // The descriptions below stay empty because helpText() is written by hand. A value name as the
    // third argument is what makes an option take a value; those without one are plain switches.
    QCommandLineParser parser;
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringLiteral("version"));
    const QCommandLineOption port(QStringLiteral("port"), {}, QStringLiteral("port"));
    const QCommandLineOption interface(QStringLiteral("interface"), {}, QStringLiteral("type"));
    const QCommandLineOption speed(QStringLiteral("speed"), {}, QStringLiteral("baud"));
    const QCommandLineOption units(QStringLiteral("units"), {}, QStringLiteral("system"));
    const QCommandLineOption language(QStringLiteral("language"), {}, QStringLiteral("name"));
    const QCommandLineOption csv(QStringLiteral("csv"), {}, QStringLiteral("file"));
    const QCommandLineOption seconds(QStringLiteral("seconds"), {}, QStringLiteral("n"));
    const QCommandLineOption count(QStringLiteral("count"), {}, QStringLiteral("n"));
    const QCommandLineOption yes(QStringLiteral("yes"));
    const QCommandLineOption scan(QStringLiteral("scan"));
    const QCommandLineOption unit(QStringLiteral("unit"), {}, QStringLiteral("address"));
    const QCommandLineOption protocol(QStringLiteral("protocol"), {}, QStringLiteral("number"));
    const QCommandLineOption verbose(QStringLiteral("verbose")); // main() reads it, for the toolkit's messages
    parser.addOptions({help, version, port, interface, speed, protocol, units, language, csv, seconds, count, yes, unit, scan,
                       verbose});
    // The parser skips the first entry as the program's name, so one is put in front; without it
    // the command itself would be lost. The full stop of Qt's message is removed for the hint
    // bad() adds.
    if (!parser.parse(QStringList{QStringLiteral("kelvaro-cli")} + arguments))
        return bad(parser.errorText().remove(QRegularExpression(QStringLiteral("\\.$"))));
    // Ahead of the version, so help wins when both are given.
    if (parser.isSet(help))
        return Help{};
    if (parser.isSet(version))
        return Version{};

    Options options;
    // Options may stand before or after the command: "--port COM3 info" and "info --port COM3"
    // give the same result.
    QStringList positional = parser.positionalArguments();
    if (positional.isEmpty())
        return bad(QStringLiteral("no command given"));
    // takeFirst() needs a list that is not empty, which the test above ensures. What remains are
    // the command's own arguments.
    options.command = positional.takeFirst();
    options.arguments = positional;
    const Command *command = commandNamed(options.command);
    if (!command)
        return bad(QStringLiteral("unknown command %1").arg(shown(options.command)));

    // Options given once each, and only where the command uses them.
    const QStringList found = parser.optionNames();
    // optionNames() lists an option once for each time it was given, so a count above one is a
    // repeat; value() would quietly use the last. Names come as typed, but only help has two
    // spellings and it has already returned.
    for (const QString &key : found) {
        if (found.count(key) > 1)
            return bad(QStringLiteral("--%1 given twice").arg(key));
        // Needs the command found above. Help and version are in neither set, as they never get
        // this far.
        if (!kEveryCommand.contains(key) && !command->options.contains(key))
            return bad(QStringLiteral("%1 takes no --%2").arg(options.command, key));
    }
    const int given = int(options.arguments.size());
    // Only "export" has both bounds at 1, so it is told it needs a file; "live" and "raw" are told
    // they need arguments.
    if (given < command->fewest)
        return bad(command->fewest == 1 && command->most == 1 ? QStringLiteral("%1 needs a file").arg(options.command)
                                                            : QStringLiteral("%1 needs arguments").arg(options.command));
    // The index of the first surplus argument equals the upper bound: "ports x" names x at 0,
    // "export a b" names b at 1. A bound of -1 skips the test.
    if (command->most >= 0 && given > command->most)
        return bad(QStringLiteral("%1 takes no argument %2").arg(options.command, shown(options.arguments.value(command->most))));

    if (parser.isSet(port)) {
        options.port = parser.value(port);
        // Both texts go into one arg() call, which fills the places in a single pass, so a "%2"
        // typed in the port is not filled in its turn.
        if (const std::optional<QString> problem = portProblem(*options.port))
            return bad(QStringLiteral("--port %1: %2").arg(shown(*options.port), *problem));
    }
    // Returns an error only for a value outside the list. Both an absent option and an accepted
    // one return nothing, and only the accepted one sets the target, so an empty field still means
    // "not given". Case counts: "Metric" is refused.
    const auto oneOf = [&](const QCommandLineOption &option, const QStringList &values,
                           std::optional<QString> &into) -> std::optional<ParseError> {
        if (!parser.isSet(option))
            return std::nullopt;
        const QString value = parser.value(option);
        if (!values.contains(value))
            return bad(QStringLiteral("--%1 must be %2, not %3").arg(option.names().constFirst(), values.join(QLatin1Char('|')), shown(value)));
        into = value;
        return std::nullopt;
    };
    if (auto e = oneOf(interface, {QStringLiteral("elm32x"), QStringLiteral("elm327"), QStringLiteral("moby")}, options.interface))
        return *e;
    if (auto e = oneOf(speed, {QStringLiteral("9600"), QStringLiteral("38400")}, options.speed))
        return *e;
    if (parser.isSet(protocol)) {
        // The chip's protocol numbers; 0, its automatic search, is what runs without the option.
        static const QRegularExpression number(QRegularExpression::anchoredPattern(QStringLiteral("[1-9A-C]")),
                                               QRegularExpression::CaseInsensitiveOption);
        const QString value = parser.value(protocol);
        if (!number.match(value).hasMatch())
            return bad(QStringLiteral("--protocol must be a protocol number from 1 to 9 or A to C, not %1").arg(shown(value)));
        // Either case is accepted, but one spelling is stored: "a" becomes "A". The pattern allows
        // a single character, so "10" is refused.
        options.protocol = value.toUpper();
    }
    if (auto e = oneOf(units, {QStringLiteral("metric"), QStringLiteral("us")}, options.units))
        return *e;
    if (parser.isSet(language)) {
        options.language = parser.value(language);
        // The path is put together first, but the file is looked for only after isPlainTableName()
        // has accepted the name, because || stops at the first failure.
        const QString table = ProgramFolder::delivered(*options.language + QStringLiteral(".dbf"));
        // A table that is there, whatever it is, is checked as the stored language's is, before the
        // command runs.
        if (!isPlainTableName(*options.language) || !QFileInfo::exists(table))
            return bad(QStringLiteral("no language table %1").arg(shown(*options.language)));
    }
    if (parser.isSet(csv)) {
        options.csv = parser.value(csv);
        // Reached by "--csv=" or an empty quoted argument.
        if (options.csv->isEmpty())
            return bad(QStringLiteral("--csv needs a file name, or - for standard output"));
        // The names of standard output are folded into "-", so that code using the options has one
        // spelling to test.
        if (namesStandardOutput(*options.csv))
            options.csv = QStringLiteral("-");
    }
    // Runs the same check for both options. The pairs hold pointers, so the result is written into
    // options itself although the pairs are const.
    for (const auto &[option, into] : {std::pair{&seconds, &options.seconds}, std::pair{&count, &options.count}}) {
        if (!parser.isSet(*option))
            continue;
        *into = positiveNumber(parser.value(*option));
        if (!*into)
            return bad(QStringLiteral("--%1 must be a whole number from 1 up, not %2")
                           .arg(option->names().constFirst(), shown(parser.value(*option))));
    }
    if (parser.isSet(unit)) {
        // Two to eight hex digits: a NOCAN or CAN 29-bit sender byte, a CAN 11-bit identifier.
        static const QRegularExpression address(QRegularExpression::anchoredPattern(QStringLiteral("(&H)?[0-9A-F]{2,8}")),
                                                QRegularExpression::CaseInsensitiveOption);
        const QString value = parser.value(unit);
        if (!address.match(value).hasMatch())
            return bad(QStringLiteral("--unit %1 is no control-unit address such as 7E8 or 10").arg(shown(value)));
        // Upper case comes first, so that "&h" is removed as well as "&H": "&h7e8" is stored as
        // "7E8", and "10" stays as it is.
        options.unit = value.toUpper().remove(QStringLiteral("&H"));
    }
    // The command table admits both options for "live", so the clash between them has to be caught
    // here.
    if (options.seconds && options.count)
        return bad(QStringLiteral("--seconds and --count exclude each other"));
    options.yes = parser.isSet(yes);
    options.scan = parser.isSet(scan);
    // Confirmation is required at parsing, so a "clear" without --yes never comes back as Options.
    if (options.command == QLatin1String("clear") && !options.yes)
        return bad(QStringLiteral("clear erases the stored codes and freeze frame: give --yes to confirm"));
    if (options.command == QLatin1String("live")) {
        static const QRegularExpression request(QRegularExpression::anchoredPattern(QStringLiteral("01[0-9A-F]{2}(:B)?")),
                                                QRegularExpression::CaseInsensitiveOption);
        // By reference, since accepted requests are rewritten in place: "010c" becomes "010C" and
        // "0114:b" becomes "0114:B". A request of another service, such as "0200", is refused.
        for (QString &r : options.arguments) {
            if (!request.match(r).hasMatch())
                return bad(QStringLiteral("%1 is no live request: 01 and a PID in hex, :B for its second value").arg(shown(r)));
            r = r.toUpper();
        }
    }
    if (options.command == QLatin1String("raw")) {
        // One argument is one request: a line break or other control character would send more.
        static const QRegularExpression printable(QRegularExpression::anchoredPattern(QStringLiteral("[\\x20-\\x7E]+")));
        // The pattern wants at least one character, so an empty argument is refused too. Unlike
        // live requests, these keep the case they were typed in.
        for (const QString &r : options.arguments)
            if (!printable.match(r).hasMatch())
                return bad(QStringLiteral("%1 is no request: printable ASCII characters only").arg(shown(r)));
    }
    return options;
}

// One fixed text with its columns and line breaks set by hand. Nothing derives it from commands()
// or from the checks in parse(), so a changed option, bound or accepted value has to be changed
// here as well.
QString helpText()
{
    return QStringLiteral(
        "Usage: kelvaro-cli COMMAND [ARGUMENTS] [OPTIONS]\n"
        "Reads the standard diagnostics of a car through an ELM32x, ELM327, STN or mOByDic adapter.\n"
        "\n"
        "Commands:\n"
        "  ports                    list the COM ports as the program's port list shows them\n"
        "  ports --scan             search for Bluetooth LE adapters for 8 seconds: address, name and\n"
        "                           signal strength, one a line, the likely OBD adapters first\n"
        "  info                     chip, protocol and control units, and for each unit its VIN,\n"
        "                           calibration IDs, OBD standard, monitor status and supported PIDs\n"
        "  codes [--unit ADDRESS]   each unit's stored and pending trouble codes with their titles,\n"
        "                           and its freeze frame, a row each, led by the unit's address; a\n"
        "                           unit without codes is said on standard error\n"
        "  clear --yes              clear the trouble codes and the freeze frame\n"
        "  live REQ... [--seconds N | --count N] [--csv FILE] [--unit ADDRESS]\n"
        "                           poll values (REQ as 010C, or 0114:B for a PID's second value)\n"
        "                           until N seconds or cycles have passed or Ctrl+C; the engine\n"
        "                           unit's values unless --unit names another\n"
        "  raw CMD...               send each command and print its answer lines (ATRV, 0100, ...)\n"
        "  tests [--unit ADDRESS]   on-board monitoring test results (service 06), one test a line:\n"
        "                           unit, monitor, test, value, minimum, maximum, unit, PASS or FAIL\n"
        "  export FILE [--csv OUT]  write a recorded-data file (.obd2met, .obd2us) as CSV\n"
        "\n"
        "Options:\n"
        "  --port COMn|DEVICE|tcp:HOST:PORT|ble:ADDRESS\n"
        "                           the adapter's port: a COM number of the port list, a device path\n"
        "                           (/dev/ttyUSB0), a Wi-Fi adapter's address, or a Bluetooth LE\n"
        "                           adapter's (ble:AA:BB:CC:11:22:33, as ports --scan shows it)\n"
        "  --interface elm32x|elm327|moby\n"
        "                           the adapter type: ELM320/322/323, ELM327 or STN, mOByDic\n"
        "  --speed 9600|38400       the ELM327's serial speed\n"
        "  --protocol N             the car's protocol in place of the ELM327's search, as AT SP\n"
        "                           numbers it: 1 J1850 PWM, 2 J1850 VPW, 3 ISO 9141-2, 4 KWP 5-baud,\n"
        "                           5 KWP fast, 6 CAN 11/500, 7 CAN 29/500, 8 CAN 11/250,\n"
        "                           9 CAN 29/250, A-C J1939, USER1-2\n"
        "  --units metric|us        the unit system (a recording's file ending decides for export)\n"
        "  --language NAME          the language of names and titles: English, German, Italiano,\n"
        "                           French, Czech, Rumanian\n"
        "  --csv FILE               live, export: write CSV to FILE (- or /dev/stdout is standard\n"
        "                           output)\n"
        "  --seconds N, --count N   live: stop after N seconds or N cycles\n"
        "  --yes                    clear: confirm clearing the codes (refused without it)\n"
        "  --unit ADDRESS           codes, tests, live: the control unit of that address as info\n"
        "                           shows it (7E8, 10); codes and tests read all units without it\n"
        "  --verbose                also show the toolkit's own diagnostics (Qt's, such as\n"
        "                           qt.bluetooth), left out otherwise unless QT_LOGGING_RULES is set\n"
        "  -h, --help               show this text\n"
        "  --version                show the version of the package this build makes\n"
        "\n"
        "Without an option the settings of the windowed program are used; kelvaro-cli never changes\n"
        "them. See kelvaro-cli(1) for every message and bound.\n"
        "\n"
        "Exit status: 0 when every result asked for was read or the unit answered that it has none\n"
        "(a refusal that says no, NO DATA); 2 when one is missing: nothing answered, what came could\n"
        "not be read, or the unit only put it off (in live: a value that no row of the run holds).\n"
        "  ports                    0; 3 for --scan when Bluetooth is off or missing\n"
        "  info, raw                0; 2\n"
        "  codes, tests             0; 1 the --unit did not answer; 2\n"
        "  clear                    0; 1 the car refused; 2 the car did not answer\n"
        "  live                     0, also when stopped once connected; 1 its CSV cannot be written,\n"
        "                           a row was not written, a reader went away, or the --unit did not\n"
        "                           answer; 2\n"
        "  export                   0; 1 the file cannot be read, or its CSV not written\n"
        "  every command            1 its result did not reach standard output (a full disk, a reader\n"
        "                           gone, output closed), but clear, whose status stays its own; 3 a\n"
        "                           table it reads is missing, changed, damaged or not a regular\n"
        "                           file; 4 bad arguments\n"
        "  on a port                2 the adapter or the car does not answer, or the link was lost;\n"
        "                           3 the port cannot be opened; 129, 130, 143 stopped by SIGHUP,\n"
        "                           Ctrl+C or SIGTERM before the command was done (live: while it\n"
        "                           connects)\n"
        "Errors are written to standard error in one line.\n");
}

QString versionText()
{
    // The compiler joins the two literals, so KELVARO_PACKAGE_VERSION must be defined as a quoted
    // string; a bare number would not compile.
    return QStringLiteral("kelvaro-cli " KELVARO_PACKAGE_VERSION);
}

} // namespace Cli
