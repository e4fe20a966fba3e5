// kelvaro-sim: a simulated interface on a pseudo-terminal for trying the program by hand.
#include "sim/Presets.h"
#include "sim/Simulator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

namespace {

// About what a car on CAN takes to answer through an ELM327.
constexpr int kCarAnswerMs = 40;

// Makes traffic readable on one line: printable ASCII stays, everything else goes into angle
// brackets. "010D" with its carriage return becomes 010D<CR>, and the byte 0x90 becomes <90>. The
// cast to quint8 matters where char is signed, as 0x90 would otherwise be formatted as a negative
// number.
QString shown(const QByteArray &bytes)
{
    QString text;
    for (char c : bytes) {
        const quint8 b = quint8(c);
        if (c == '\r')
            text += QStringLiteral("<CR>");
        else if (c == '\n')
            text += QStringLiteral("<LF>");
        else if (b < 0x20 || b >= 0x7F)
            text += QStringLiteral("<%1>").arg(b, 2, 16, QLatin1Char('0')).toUpper();
        else
            text += QLatin1Char(c);
    }
    return text;
}

} // namespace

// Reads the options, builds the simulator, opens its line, sets the quirks and then leaves all
// work to the event loop. Returns 2 for an unknown chip or car and 1 when the line cannot be
// opened.
int main(int argc, char **argv)
{
    // Has to exist before the simulator, whose timers and socket notifiers rely on its event
    // handling.
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Simulated OBD interface on a pseudo-terminal"));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("chip"), QStringLiteral("Chip: %1.").arg(sim::presets::chipNames().join(", ")),
                      QStringLiteral("name"), QStringLiteral("elm327v21")});
    parser.addOption({QStringLiteral("car"), QStringLiteral("Car: %1.").arg(sim::presets::carNames().join(", ")),
                      QStringLiteral("name"), QStringLiteral("livecan11")});
    parser.addOption({QStringLiteral("baud"), QStringLiteral("Speed the chip starts at."), QStringLiteral("rate")});
    parser.addOption({QStringLiteral("quiet"), QStringLiteral("Do not print the traffic.")});
    parser.addOption({QStringLiteral("answer-delay"),
                      QStringLiteral("Milliseconds before the answer to a service request, as a car takes."),
                      QStringLiteral("ms"), QString::number(kCarAnswerMs)});
    parser.addOption({QStringLiteral("zero-delay"), QStringLiteral("Answer every request at once (for measurements).")});
    parser.addOption({QStringLiteral("tcp"),
                      QStringLiteral("Listen on this TCP port of 127.0.0.1, as a Wi-Fi adapter, instead of a pseudo-terminal."),
                      QStringLiteral("port")});
    parser.addOption({QStringLiteral("moby"), QStringLiteral("A mOByDic in the given mode (2800, 2700, 2600) instead of the chip."),
                      QStringLiteral("mode")});
    parser.addOption({QStringLiteral("no-headers"),
                      QStringLiteral("A chip without headers: \"refused\" answers ATH1 with ?, \"ignored\" with OK."),
                      QStringLiteral("how")});
    parser.addOption({QStringLiteral("drip"), QStringLiteral("Milliseconds between two bytes to the program (1000: a byte a second)."),
                      QStringLiteral("ms")});
    parser.addOption({QStringLiteral("stray"), QStringLiteral("Bytes (hexadecimal) sent ahead of the answer to the first command."),
                      QStringLiteral("hex")});
    parser.addOption({QStringLiteral("silent-after"), QStringLiteral("Commands answered before the adapter falls silent for good."),
                      QStringLiteral("n")});
    parser.addOption({QStringLiteral("flood-after"),
                      QStringLiteral("Commands answered before the adapter floods the line without line ends."), QStringLiteral("n")});
    parser.addOption({QStringLiteral("prompt-twice-after"),
                      QStringLiteral("Commands answered before every prompt comes twice, the second late."), QStringLiteral("n")});
    parser.addOption({QStringLiteral("prompt-twice-ms"), QStringLiteral("Milliseconds from a prompt to its copy."),
                      QStringLiteral("ms"), QStringLiteral("20")});
    parser.addOption({QStringLiteral("early-prompt-after"),
                      QStringLiteral("Commands answered before the one whose prompt comes ahead of its answer."),
                      QStringLiteral("n")});
    // Ends the process itself for --help and for options it does not know, so the code below sees
    // only valid option names. The values are still plain text: toInt() makes 0 of anything that
    // is not a number.
    parser.process(app);

    QTextStream out(stdout);
    auto chip = sim::presets::chip(parser.value(QStringLiteral("chip")));
    auto car = sim::presets::car(parser.value(QStringLiteral("car")));
    if (!chip || !car) {
        QTextStream(stderr) << "Unknown chip or car; see --help\n";
        return 2;
    }
    // --zero-delay wins over --answer-delay; with neither, the option's default of kCarAnswerMs
    // applies.
    chip->answerDelayMs = parser.isSet(QStringLiteral("zero-delay")) ? 0 : parser.value(QStringLiteral("answer-delay")).toInt();
    if (parser.isSet(QStringLiteral("baud")))
        chip->bootBaud = parser.value(QStringLiteral("baud")).toInt();
    // An absent option gives an empty string, which matches neither word, so the preset's own
    // handling of headers stays.
    if (parser.value(QStringLiteral("no-headers")) == QLatin1String("refused"))
        chip->refused << QStringLiteral("ATH1");
    else if (parser.value(QStringLiteral("no-headers")) == QLatin1String("ignored"))
        chip->headersIgnored = true;

    // With --moby the simulator is built without *chip, so --chip, --baud, --no-headers and the
    // answer delay have no effect on it. An unknown chip name has still ended the program above.
    const bool moby = parser.isSet(QStringLiteral("moby"));
    sim::MobyConfig mobyConfig;
    if (moby)
        mobyConfig.mode = parser.value(QStringLiteral("moby")).toInt();
    // Both branches create the object in place, which is needed because a QObject can be neither
    // copied nor moved.
    sim::Simulator simulator = moby ? sim::Simulator(mobyConfig, *car) : sim::Simulator(*chip, *car);
    const bool network = parser.isSet(QStringLiteral("tcp"));
    // Only one of listen() and start() runs, as network decides. --tcp 0 takes a free port, which
    // the lines printed below then show.
    if (network && !simulator.listen(QHostAddress(QHostAddress::LocalHost), quint16(parser.value(QStringLiteral("tcp")).toUInt()))) {
        QTextStream(stderr) << "Cannot listen: " << simulator.errorText() << "\n";
        return 1;
    }
    if (!network && !simulator.start()) {
        QTextStream(stderr) << "Cannot open a pseudo-terminal: " << simulator.errorText() << "\n";
        return 1;
    }
    sim::LineQuirks line;
    line.dripMs = parser.value(QStringLiteral("drip")).toInt();
    // fromHex() skips characters that are not hexadecimal digits, so "41 0D" and "410D" give the
    // same two bytes.
    line.strayAtFirstCommand = QByteArray::fromHex(parser.value(QStringLiteral("stray")).toLatin1());
    if (parser.isSet(QStringLiteral("silent-after")))
        line.silentAfter = parser.value(QStringLiteral("silent-after")).toInt();
    // The counts are set only when their option is given: an absent one would read as 0 and
    // replace the default in LineQuirks. The prompt's delay needs no such test, as the parser
    // supplies 20.
    if (parser.isSet(QStringLiteral("flood-after")))
        line.floodAfter = parser.value(QStringLiteral("flood-after")).toInt();
    if (parser.isSet(QStringLiteral("prompt-twice-after")))
        line.promptTwiceAfter = parser.value(QStringLiteral("prompt-twice-after")).toInt();
    line.promptTwiceMs = parser.value(QStringLiteral("prompt-twice-ms")).toInt();
    if (parser.isSet(QStringLiteral("early-prompt-after")))
        line.earlyPromptAfter = parser.value(QStringLiteral("early-prompt-after")).toInt();
    // Set before the event loop starts, so no command has been heard yet and the counts begin with
    // the program's first one.
    simulator.setLineQuirks(line);
    const QString where = network ? simulator.network()->endpoint() : simulator.devicePath();
    if (moby)
        out << "Simulated mOByDic " << mobyConfig.mode << " at " << mobyConfig.baud << " baud on " << where << "\n";
    else
        out << "Simulated " << chip->id << " at " << chip->bootBaud << " baud on " << where << "\n";
    out << "Start the program with KELVARO_COM_PORTS=" << simulator.comPortEntry(1) << "\n";
    // The stream buffers, and exec() below does not return while the simulator serves; without the
    // flush, whoever waits for the port entry might not see it.
    out.flush();
    // Prints a line such as "<- [38400] 010D<CR>" for the program and "->" for the chip. The
    // chip's bytes appear as it sent them, before a rate mismatch makes noise of them. The lambda
    // holds a reference to out, which is declared before the simulator and so outlives it.
    if (!parser.isSet(QStringLiteral("quiet")))
        QObject::connect(&simulator, &sim::Simulator::traffic, [&out](const QByteArray &bytes, bool fromProgram, qint32 baud) {
            out << (fromProgram ? "<- " : "-> ") << "[" << baud << "] " << shown(bytes) << "\n";
            out.flush();
        });
    return app.exec();
}
