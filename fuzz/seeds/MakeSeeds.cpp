// Writes the seed corpus from the simulator's answers and from cut copies of the shipped tables:
//   kelvaro-fuzz-seeds PROGRAM_FOLDER CORPUS_FOLDER
// Seeds it writes are named "sim-..." or "cut-..."; the seeds kept for faults found are not touched.
// The input layouts are those described at the top of each fuzz_<name>.cpp.
#include "link/Link.h"
#include "link/LinkState.h"
#include "platform/DbfTable.h"
#include "sim/Car.h"
#include "sim/Chip.h"
#include "sim/LiveData.h"
#include "sim/MobyChip.h"
#include "sim/Presets.h"
#include "sim/Simulator.h"
#include "support/CoreLink.h"
#include "support/InputChoices.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <optional>

namespace {

// Turns simulated conversations, shipped tables and literal texts into starting inputs for the
// fuzz targets. The ELM, on-board, mOByDic and request builders drive a simulated chip and record
// what it sends, while the others lay out ready-made bytes; they all end in writeSeed(), which
// puts the bytes in a folder named after the target. The choices are stored as indexes into the
// lists of InputChoices.h, so a reordered list there changes what an existing seed means. main()
// has to set g_corpus, the folder they share, before the first builder runs. The chip-driven
// builders also need a running Qt application, because the answers are collected while events are
// processed.
QString g_corpus;

// Replaces a seed of the same name, so a second run refreshes the corpus rather than adding to it.
// A failure is reported on stderr and the run goes on with the next seed.
void writeSeed(const QString &target, const QString &name, const QByteArray &bytes)
{
    QDir().mkpath(g_corpus + QLatin1Char('/') + target);
    QFile file(g_corpus + QLatin1Char('/') + target + QLatin1Char('/') + name);
    // The number of bytes written is compared too, so a short write is reported like a file that
    // could not be opened.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
}

// Receive-event records of at most 255 bytes each.
QByteArray events(const QByteArray &bytes)
{
    QByteArray out;
    // A length byte goes ahead of each part: 300 bytes become 255 with its 255 bytes, then 45 with
    // its 45 bytes. Empty input gives no record at all, so a zero length never comes from here,
    // and elmSeed() and mobySeed() can use a zero byte to separate commands.
    for (qsizetype i = 0; i < bytes.size(); i += 255) {
        const QByteArray part = bytes.mid(i, 255);
        out += char(part.size());
        out += part;
    }
    return out;
}

// Keeps the event loop turning for at least the given time, so that timers and queued signals of
// the simulated chip can run. A plain sleep would block them and the recorded answer would stay
// empty.
void settle(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// ---- ELM and STN ---------------------------------------------------------------------------
template <int N>
int indexOf(const char *const (&list)[N], const QString &text)
{
    for (int i = 0; i < N; ++i)
        if (text == QLatin1String(list[i]))
            return i;
    // An unknown text falls back to the first choice. The seed is still written but then stands
    // for another command or class, so this message means that the lists and this program no
    // longer agree.
    std::fprintf(stderr, "%s is not among the choices\n", qPrintable(text));
    return 0;
}

// Both the text and the framing have to match, since they make up one entry of the command list
// together.
template <int N>
int indexOf(const fuzz::Command (&list)[N], const QString &text, bool framed)
{
    for (int i = 0; i < N; ++i)
        if (text == QLatin1String(list[i].text) && list[i].framed == framed)
            return i;
    std::fprintf(stderr, "%s is not among the commands\n", qPrintable(text));
    return 0;
}

// What one recorded conversation runs against. A fault of kind None leaves the chip's service
// answers alone; headers decides whether ATH1 is sent during the set-up.
struct ElmRun
{
    sim::ChipConfig chip;
    sim::Car car;
    bool headers;
    sim::Fault fault;
};

// A simulated chip with its car that answers one command at a time. The set-up runs in the
// constructor, and the chip's state carries over from one ask() to the next, so the order of the
// commands shapes the later answers.
class ElmSeed
{
public:
    explicit ElmSeed(const ElmRun &run) : m_car(run.car), m_chip(run.chip, &m_car)
    {
        QObject::connect(&m_chip, &sim::Chip::transmit, [this](const QByteArray &b, qint32) { m_out += b; });
        // Echo and line feeds go off before anything is recorded. The answers to these set-up
        // commands never reach a seed, because each ask() starts by emptying m_out.
        ask(QStringLiteral("ATE0"));
        ask(QStringLiteral("ATL0"));
        if (run.headers)
            ask(QStringLiteral("ATH1"));
        // Set after the set-up commands, so that the fault is not yet in place while they are
        // answered.
        if (run.fault.kind != sim::Fault::None)
            m_chip.setServiceFault(run.fault);
    }
    QByteArray ask(const QString &command)
    {
        m_out.clear();
        // The speed is read from the chip for each command, so a command that changes it does not
        // leave the next one arriving at the old speed.
        m_chip.receive(command.toLatin1() + '\r', m_chip.baud());
        // The wait covers the chip's configured reset delay plus 20 ms for every command, so the
        // answer to a reset such as ATZ is complete before it is returned.
        settle(m_chip.config().resetDelayMs + 20);
        return m_out;
    }

private:
    // Has to stay ahead of m_chip: members are initialised in the order of their declaration, and
    // the chip is constructed with a pointer to this copy.
    sim::Car m_car;
    sim::Chip m_chip;
    QByteArray m_out;
};

// Lays out a flag byte and a class byte, then for each command its index followed by the receive
// events of its answer. One ElmSeed serves the whole list, so "ATSP0", "0100", "ATDP" is a single
// conversation in which the last answer can depend on the first two.
void elmSeed(const QString &name, const ElmRun &run, quint8 flags, const QString &protocolClass,
             const QStringList &commands)
{
    ElmSeed seed(run);
    QByteArray bytes;
    bytes += char(flags);
    bytes += char(indexOf(fuzz::kElmClasses, protocolClass));
    for (int i = 0; i < commands.size(); ++i) {
        const QString &command = commands[i];
        // The zero byte stands where the next event's length would be and so ends the events of
        // the command before it. The first command has none to end.
        if (i > 0)
            bytes += '\0';
        // Texts starting with A or S, such as ATZ or STI, are the chip's own commands and count as
        // unframed. The rest, such as 0100, are requests to the car and count as framed.
        bytes += char(indexOf(fuzz::kElmCommands, command, !command.startsWith(QLatin1String("A"))
                                                               && !command.startsWith(QLatin1String("S"))));
        bytes += events(seed.ask(commands[i]));
    }
    writeSeed(QStringLiteral("elm_receive"), QStringLiteral("sim-") + name, bytes);
}

void elmSeeds()
{
    using namespace sim::presets;
    using namespace fuzz;
    constexpr quint8 Headers = ElmHeaders, ShowAll = ShowAllData, Search = ElmUnitSearch;
    const QStringList discovery = {"0100", "0101", "0103", "0113", "011C", "0120", "03", "07", "0902"};
    elmSeed("can11-discovery", {elm327v21(), fullCan11(), true, {}}, Elm327 | Headers | Search, "CAN11", discovery);
    elmSeed("can11-codes", {elm327v21(), can11WithCodes(), true, {}}, Elm327 | Headers | ShowAll | Search, "CAN11",
            {"0100", "03", "07", "0202", "0200", "04"});
    elmSeed("can29-discovery", {elm327v21(), fullCan29(), true, {}}, Elm327 | Headers | Search, "CAN29", discovery);
    elmSeed("iso9141-discovery", {elm327v21(), fullIso9141(), true, {}}, Elm327 | Headers | ShowAll | Search, "NOCAN",
            {"0100", "0101", "03", "0902", "0904", "0906", "0908"});
    elmSeed("iso9141-codes", {elm327v21(), iso9141WithCodes(), true, {}}, Elm327 | Headers | Search, "NOCAN",
            {"0100", "03", "07", "0202"});
    // ATZ returns an ELM chip to its defaults, echo included, which undoes the constructor's
    // set-up; the ATE0 after it switches the echo off again for the requests that follow.
    elmSeed("elm320-plain", {elm320(), j1850Pwm(), false, {}}, ShowAll, "NOCAN", {"ATZ", "ATE0", "0100", "010C", "03"});
    elmSeed("stn-identify", {stn1110(), can11(), false, {}}, Elm327 | ShowAll, "", {"ATZ", "STI", "ATI", "ATDP", "ATRV"});
    elmSeed("no-car", {elm327v21(), noCar(), false, {}}, Elm327 | ShowAll, "", {"ATSP0", "0100", "ATDP"});
    elmSeed("bus-busy", {elm327v21(), can11(), false, sim::Fault::BusBusy}, Elm327, "CAN11", {"0100"});
    elmSeed("can-error", {elm327v21(), can11(), true, sim::Fault::CanError}, Elm327 | Headers, "CAN11", {"0100"});
    elmSeed("no-data", {elm327v21(), can11(), true, sim::Fault::NoData}, Elm327 | Headers, "CAN11", {"0105"});
    elmSeed("garbage", {elm327v21(), can11(), false, sim::Fault::Garbage}, Elm327 | ShowAll, "CAN11", {"0100"});
    elmSeed("speed-switch", {elm327v21(), can11(), false, {}}, Elm327 | SpeedSwitch, "", {"ATBRD45"});
}

// ---- On-board monitoring tests ------------------------------------------------------------
// The chip's answer to each request of a reading, in the order the program sends them.
void onBoardSeed(const QString &name, const ElmRun &run, quint8 flags, const QString &protocolClass,
                 const QStringList &requests)
{
    // The seed holds answers but no request texts or indexes, so the position of an answer is all
    // that ties it to its request. The list given here must keep the order in which the target
    // asks.
    ElmSeed seed(run);
    QByteArray bytes;
    bytes += char(flags);
    bytes += char(indexOf(fuzz::kOnBoardClasses, protocolClass));
    for (const QString &request : requests) {
        const QByteArray answer = seed.ask(request);
        // Runs of 255 bytes carry on into the next record.
        qsizetype i = 0;
        // Takes full runs of 255 while that many bytes are left. An answer of 300 bytes gives one
        // such run here and leaves 45 for the line below.
        for (; answer.size() - i >= 255; i += 255)
            bytes += char(255) + answer.mid(i, 255);
        // Always written, even with nothing left: a length below 255 is what ends an answer. An
        // answer of exactly 255 bytes is stored as 255, its bytes and then a 0, and an empty
        // answer as a single 0. This differs from events(), which writes no zero length.
        bytes += char(answer.size() - i) + answer.mid(i);
    }
    writeSeed(QStringLiteral("onboard_tests"), QStringLiteral("sim-") + name, bytes);
}

void onBoardSeeds()
{
    using namespace sim::presets;
    using namespace fuzz;
    // In service 06, 0600 and 0620 ask which identifiers are supported, and the others ask for
    // results.
    const QStringList can = {"0600", "0620", "0601", "0602", "0603", "0621"};
    onBoardSeed("can11", {elm327v21(), onBoardTestsCan11(), true, {}}, OnBoardHeaders, "CAN11", can);
    // The same requests as in the can11 seed, so the two differ in the car's test options and in
    // the flag that shows all data.
    onBoardSeed("can11-two-units-cut", {elm327v21(), onBoardTestsCan11({true, true}), true, {}},
                OnBoardHeaders | OnBoardShowAllData, "CAN11", can);
    onBoardSeed("can29", {elm327v21(), onBoardTestsCan29(), true, {}}, OnBoardHeaders, "CAN29", can);
    onBoardSeed("can11-no-headers", {elm327v21(), onBoardTestsCan11(), false, {}}, 0, "CAN11", can);
    onBoardSeed("iso9141", {elm327v21(), onBoardTestsIso9141(), true, {}}, OnBoardHeaders, "NOCAN",
                {"0600", "0601", "0602", "0603"});
    onBoardSeed("iso9141-cut", {elm327v21(), onBoardTestsIso9141({false, true}), true, {}}, OnBoardHeaders, "NOCAN",
                {"0600", "0601", "0602", "0603"});
    onBoardSeed("no-data", {elm327v21(), can11(), true, sim::Fault::NoData}, OnBoardHeaders, "CAN11", {"0600"});
}

// ---- mOByDic -------------------------------------------------------------------------------
struct MobyCommand
{
    // The bytes to send, written as hex digits: "0902" goes out as the two bytes 09 and 02.
    QString text;
    // True for a request to the car, which is announced with a 02 byte and acknowledged before it
    // is sent; false for a command to the chip itself, which goes out at once.
    bool framed;
};

void mobySeed(const QString &name, const sim::MobyConfig &config, const sim::Car &car, quint8 flags,
              const QString &protocolClass, const QList<MobyCommand> &commands)
{
    // The chip takes a pointer to a car it may change, while the caller's car is const. The copy
    // is declared ahead of the chip so that it outlives it.
    sim::Car carCopy = car;
    sim::MobyChip chip(config, &carCopy);
    QByteArray out;
    QObject::connect(&chip, &sim::MobyChip::transmit, [&out](const QByteArray &b, qint32) { out += b; });
    // What the chip sends back to this byte is not part of the seed: out is emptied before the
    // first recorded command.
    chip.receive(QByteArray(1, '\x05'), chip.baud()); // the protocol search links the car
    settle(5);
    QByteArray bytes;
    bytes += char(flags);
    bytes += char(indexOf(fuzz::kMobyClasses, protocolClass));
    // A third choice byte that the ELM layout does not have: the chip's mode, looked up by its
    // decimal text.
    bytes += char(indexOf(fuzz::kMobyModes, QString::number(config.mode)));
    for (int i = 0; i < commands.size(); ++i) {
        const MobyCommand &c = commands[i];
        if (i > 0)
            bytes += '\0';
        bytes += char(indexOf(fuzz::kMobyCommands, c.text, c.framed));
        out.clear();
        // A framed request takes two steps. The 02 byte goes first and its answer is stored, then
        // out is emptied so that the acknowledge does not appear a second time in the events of
        // the real answer.
        if (c.framed) {
            chip.receive(QByteArray(1, '\x02'), chip.baud());
            settle(2);
            bytes += events(out); // the acknowledge, an event of its own
            out.clear();
            chip.receive(QByteArray::fromHex(c.text.toLatin1()), chip.baud());
            // The car's answer gets 40 ms, against 5 ms for a command the chip answers by itself.
            // Bytes that came later would be missing from the seed.
            settle(40);
        } else {
            chip.receive(QByteArray::fromHex(c.text.toLatin1()), chip.baud());
            settle(5);
        }
        bytes += events(out);
    }
    writeSeed(QStringLiteral("moby_receive"), QStringLiteral("sim-") + name, bytes);
}

void mobySeeds()
{
    using namespace sim::presets;
    using namespace fuzz;
    // Unframed one-byte commands, answered without a request to the car.
    const QList<MobyCommand> identify = {{"06", false}, {"03", false}, {"04", false}, {"05", false}};
    mobySeed("2800-identify", moby2800(), j1850PwmTwoUnits(), MobyShowAllData, "", identify);
    mobySeed("2700-identify", moby2700(), can11(), MobyShowAllData, "", {{"06", false}, {"03", false}, {"0B", false}, {"07", false}});
    mobySeed("2600-identify", moby2600(), can29(), MobyShowAllData, "", {{"06", false}, {"08", false}, {"07", false}});
    const QList<MobyCommand> discovery = {{"0100", true}, {"0101", true}, {"0103", true}, {"03", true},
                                          {"07", true},   {"0902", true}, {"0202", true}};
    mobySeed("nocan-discovery", moby2800(), j1850PwmTwoUnits(), MobyShowAllData | MobyUnitSearch, "NOCAN", discovery);
    mobySeed("can29-discovery", moby2800(), can29TwoUnits(), MobyShowAllData | MobyUnitSearch, "CAN29", discovery);
    mobySeed("can11-codes", moby2800(), can11WithCodes(), MobyShowAllData | MobyUnitSearch, "CAN11", {{"0100", true}, {"03", true}, {"07", true}, {"04", true}});
    mobySeed("can11-vin", moby2800(), fullCan11(), MobyShowAllData, "CAN11", {{"0902", true}, {"0113", true}, {"011C", true}});
    mobySeed("iso9141-codes", moby2800(), iso9141WithCodes(), MobyShowAllData, "NOCAN", {{"03", true}, {"0202", true}});
    // Joins both kinds of command: the search for a protocol, unframed, and then a framed request
    // with no car to answer it.
    mobySeed("no-car", moby2800(), noCar(), MobyShowAllData, "NOCAN", {{"05", false}, {"0100", true}});
}

// ---- Decoder -------------------------------------------------------------------------------
void decoderSeed(const QString &name, const sim::Car &car, const QString &protocolClass, quint8 flags)
{
    // Here the class comes before the flags, the other way round from the ELM and mOByDic layouts.
    // Records of command index, length and message follow.
    QByteArray bytes;
    bytes += char(indexOf(fuzz::kDecoderClasses, protocolClass));
    bytes += char(flags);
    // Only the first unit's answers are used, so the car must have at least one unit; a car
    // without units cannot be passed here.
    const sim::Ecu &ecu = car.ecus.first();
    // Records follow the order of kDecoderCommands, not that of the car's table. A command the
    // unit does not answer yields an empty list and adds nothing, while one with several messages
    // adds a record for each, under the same index.
    for (const char *command : fuzz::kDecoderCommands) {
        for (const QByteArray &message : ecu.answers.value(QString::fromLatin1(command))) {
            bytes += char(indexOf(fuzz::kDecoderCommands, QString::fromLatin1(command)));
            // The length and the bytes are cut at the same limit, so they agree: a message of 300
            // bytes is stored as 255 and its first 255 bytes, and the rest is dropped rather than
            // carried into another record.
            bytes += char(qMin<qsizetype>(message.size(), 255));
            bytes += message.left(255);
        }
    }
    // Added to every decoder seed, whatever the car answers. In the three bytes, 7F marks a
    // negative response, 04 is the refused service and 22 the reason, conditions not correct.
    bytes += char(indexOf(fuzz::kDecoderCommands, QStringLiteral("04")));
    bytes += char(3);
    bytes += QByteArray::fromHex("7F0422"); // a refused clear
    writeSeed(QStringLiteral("decoder"), QStringLiteral("sim-") + name, bytes);
}

// The "joined" seeds use the same cars and classes as the "full" ones and differ from them in the
// OneRequestEach flag.
void decoderSeeds()
{
    using namespace sim::presets;
    using fuzz::OddText, fuzz::OneRequestEach;
    decoderSeed("can11-full", fullCan11(), "CAN11", 0);
    decoderSeed("can29-full", fullCan29(), "CAN29", 0);
    decoderSeed("iso9141-full", fullIso9141(), "NOCAN", OddText);
    decoderSeed("can11-codes", can11WithCodes(), "CAN11", 0);
    decoderSeed("iso9141-codes", iso9141WithCodes(), "NOCAN", OddText);
    decoderSeed("iso9141-joined", fullIso9141(), "NOCAN", OddText | OneRequestEach);
    decoderSeed("can11-joined", fullCan11(), "CAN11", OneRequestEach);
}

// ---- Whole requests ------------------------------------------------------------------------
// The program's link sends the requests to the simulator on an in-memory line, as the target
// does; what the chip sent after each write of the program is that write's answer in the seed.
struct Asked
{
    QString request;
    fuzz::RequestWay way = fuzz::RequestWay::Send;
};

// requestSeeds() fills this with designated initialisers, which must follow the order of
// declaration, so moving a field breaks those calls. At least one request is needed, because
// requestSeed() reads the first one for the seed's head.
struct RequestRun
{
    sim::ChipConfig chip = sim::presets::elm327v21();
    sim::Car car;
    quint8 flags = fuzz::RequestHeaders;
    QString protocolClass;
    QList<Asked> requests;
    // Set on the simulator before the requests: faults, the line's quirks.
    std::function<void(sim::Simulator &)> prepare;
    // Bytes ahead of the first answer, as bridge firmware sends them when the line wakes.
    QByteArray greeting;
};

// Packs the request and the way of sending it into one number, which requestOf() in
// fuzz_requests.cpp takes apart again. With 20 requests, for example, index 3 sent in way 2 gives
// 3 + 2 * 20 = 43; there 43 % 20 is 3 and 43 / 20 is 2. The result is stored in one byte, so
// requests times ways must not exceed 256.
int requestChoice(const Asked &asked)
{
    constexpr int count = fuzz::countOf(fuzz::kRequests);
    return indexOf(fuzz::kRequests, asked.request) + int(asked.way) * count;
}

// Chunks of at most kChunkLength bytes, each a read of its own.
QByteArray chunks(const QByteArray &bytes)
{
    QByteArray out;
    // The target masks the length out of the record byte with this same constant, so a longer
    // piece would be read back with a wrong length and shift everything after it. Empty input adds
    // no record.
    for (qsizetype i = 0; i < bytes.size(); i += fuzz::kChunkLength) {
        const QByteArray part = bytes.mid(i, fuzz::kChunkLength);
        out += char(part.size());
        out += part;
    }
    return out;
}

// Records a real exchange between the program's link and the simulator. Two signals build the seed
// between them: a write of the program adds the marker that opens a new answer, and bytes reaching
// the program are added to the answer last opened. Their order in the seed is therefore the order
// of events on the line.
void requestSeed(const QString &name, const RequestRun &run)
{
    using namespace fuzz;
    sim::Simulator sim(run.chip, run.car);
    sim.startInMemory();
    // Faults and line quirks are in place before the port opens, so they can already act on the
    // first request.
    if (run.prepare)
        run.prepare(sim);
    QByteArray bytes;
    bytes += char(run.flags);
    bytes += char(indexOf(kRequestClasses, run.protocolClass));
    bytes += char(requestChoice(run.requests.first()));
    bool firstWrite = true;
    std::optional<int> callerChoice; // the caller's request whose write comes next
    // What reached the program, past the line's quirks, is the answer.
    QObject::connect(&sim, &sim::Simulator::lineWrote, [&](const QByteArray &b) { bytes += chunks(b); });
    // Decides what a write of the program stands for. A request sent twice by the link, for
    // example, gives kNextRequest, its choice and the first answer, then kOwnWrite and the second
    // answer.
    QObject::connect(&sim, &sim::Simulator::traffic, [&](const QByteArray &, bool fromProgram, qint32) {
        if (!fromProgram)
            return;
        // The first write needs no marker: its request is in the seed's head, and the target
        // starts with one empty answer ready for it. The greeting goes in here so that it stands
        // ahead of that answer.
        if (firstWrite) {
            firstWrite = false;
            callerChoice.reset();
            bytes += chunks(run.greeting);
        } else if (callerChoice) {
            // The first write since a new request was handed over: it opens both a request and an
            // answer in the target's script.
            bytes += char(kNextRequest);
            bytes += char(*callerChoice);
            callerChoice.reset();
        } else {
            // A write no caller asked for, such as a repeat by the send routine. It opens another
            // answer without adding a request.
            bytes += char(kOwnWrite);
        }
    });
    openPort(sim.devicePath());
    // Long enough for every answer of the chip to come within its request's wait.
    TimeoutScale = 0.05;
    setUpRequests(run.flags, run.protocolClass);
    {
        // The optional holds the live run open over the whole list of requests, and the
        // surrounding block ends it before the port is closed.
        std::optional<LiveRunScope> live;
        if (run.flags & RequestLiveRun)
            live.emplace();
        for (qsizetype i = 0; i < run.requests.size(); ++i) {
            // Set before the send, so that the first write made during it finds the choice. The
            // first request is left out because its choice is already in the head.
            if (i > 0)
                callerChoice = requestChoice(run.requests[i]);
            sendRequest(run.requests[i].request, run.requests[i].way);
            // The first write clears callerChoice, so a value still here means that none came.
            // Recording the request now keeps it in the seed, and clearing the choice keeps it
            // from being credited to the next request's write.
            if (callerChoice) { // nothing was written for it: a closed port
                bytes += char(kNextRequest);
                bytes += char(*callerChoice);
                callerChoice.reset();
            }
        }
    }
    // Both handlers are cut off before closePort(), so nothing that closing causes ends up in the
    // seed. They also refer to locals of this function that are destroyed before sim, which was
    // declared first.
    QObject::disconnect(&sim, &sim::Simulator::traffic, nullptr, nullptr);
    QObject::disconnect(&sim, &sim::Simulator::lineWrote, nullptr, nullptr);
    closePort();
    writeSeed(QStringLiteral("requests"), QStringLiteral("sim-") + name, bytes);
}

QList<Asked> asked(const QStringList &requests, fuzz::RequestWay way = fuzz::RequestWay::Send)
{
    QList<Asked> list;
    for (const QString &r : requests)
        list << Asked{r, way};
    return list;
}

void requestSeeds()
{
    using namespace sim::presets;
    using namespace fuzz;
    using Way = RequestWay;
    // Three values asked for twice over: six live requests in a row.
    const QList<Asked> live = asked({"010C", "010D", "0105", "010C", "010D", "0105"}, Way::Live);
    // The chip set up as the connect leaves it: no echo, no line feeds, headers on.
    const QList<Asked> chipSetUp = asked({"ATE0", "ATL0", "ATH1"});
    // Used by the seeds without a protocol class: they begin with a reset and ATSP0, the automatic
    // choice of protocol. The seeds that name a class start from chipSetUp instead.
    const QStringList setUp = {"ATZ", "ATE0", "ATL0", "ATH1", "ATSP0", "0100", "ATDP"};
    const QStringList discovery = {"0100", "0120", "0101", "0103", "0113", "011C", "03", "07", "0902"};
    // Makes a prepare function that puts a fault on one request. The returned lambda keeps its own
    // copies of the request and the fault, because it runs later, inside requestSeed(), when these
    // parameters are gone.
    auto fault = [](const QString &request, sim::Fault f, int times = -1) {
        f.times = times;
        return [request, f](sim::Simulator &s) { s.chip().setFault(request, f); };
    };

    requestSeed("can11-connect", {.car = fullCan11(), .protocolClass = "", .requests = asked(setUp + discovery, Way::AskingAgain)});
    requestSeed("iso9141-connect", {.car = fullIso9141(), .protocolClass = "",
                                    .requests = asked(setUp + discovery + QStringList{"0904", "0906", "0908"})});
    requestSeed("can29-discovery", {.car = fullCan29(), .protocolClass = "CAN29",
                                    .requests = chipSetUp + asked(discovery + QStringList{"0904", "0906", "0908"}, Way::AskingAgain)});
    requestSeed("can11-live", {.car = liveCan11(), .flags = RequestHeaders | RequestLiveRun | RequestUnitChosen,
                               .protocolClass = "CAN11", .requests = chipSetUp + live + asked({"ATRV"})});
    requestSeed("iso9141-live-shown", {.car = liveIso9141(), .flags = RequestHeaders | RequestLiveRun | RequestShowAllData | RequestUnitChosen,
                                       .protocolClass = "NOCAN", .requests = chipSetUp + live});
    // A live run whose adapter falls silent: three requests without a byte end it.
    requestSeed("live-falls-silent", {.car = liveCan11(), .flags = RequestHeaders | RequestLiveRun, .protocolClass = "CAN11",
                                      .requests = chipSetUp + live, .prepare = [](sim::Simulator &s) {
                                          sim::Fault silence(sim::Fault::Silence);
                                          // Two service requests pass before the silence, which
                                          // leaves four of the six live ones, one more than the
                                          // three that end a run.
                                          silence.after = 2;
                                          s.chip().setServiceFault(silence);
                                      }});
    // "Response pending" before the answer, and one that is never followed.
    requestSeed("response-pending", {.car = [] {
                                         sim::Car c = liveCan11();
                                         // The live list asks for 010C before 010D, so the run
                                         // first meets pending messages that do lead to an answer
                                         // and then the ones that do not.
                                         c.ecus[0].pendingFirst.insert(QStringLiteral("010C"), 5);
                                         c.ecus[0].pendingFirst.insert(QStringLiteral("010D"), sim::kPendingForever);
                                         return c;
                                     }(),
                                     .flags = RequestHeaders | RequestLiveRun, .protocolClass = "CAN11", .requests = chipSetUp + live});
    // A unit busy for the moment ("7F 01 21"), asked again.
    sim::Fault busy(sim::Fault::Raw);
    // 7E8 is the header of the answering unit and 03 the number of bytes that follow. A raw answer
    // has to bring its own line ends and prompt, or the request would wait for its time-out. The
    // fault is set for one time, so the repeat can get the car's real answer.
    busy.raw = "7E8 03 7F 01 21 \r\r>";
    requestSeed("busy-asked-again", {.car = fullCan11(), .protocolClass = "CAN11",
                                     .requests = chipSetUp + asked({"0101", "0101", "010C"}, Way::AskingAgain),
                                     .prepare = fault("0101", busy, 1)});
    // A line longer than any answer right before the prompt.
    sim::Fault overlong(sim::Fault::Raw);
    // 600 copies of the character 4 without a line end between them, so the reader sees a single
    // line that keeps growing until the prompt is near.
    overlong.raw = QByteArray(600, '4') + "\r\r>";
    requestSeed("overlong-line", {.car = fullCan11(), .protocolClass = "CAN11", .requests = chipSetUp + asked({"0100", "0101"}),
                                  .prepare = fault("0100", overlong, 1)});
    // Bridge firmware's bytes before the echo of the first command, and a clone that never echoes.
    requestSeed("greeting-before-echo", {.car = fullCan11(), .protocolClass = "", .requests = asked(setUp),
                                         .greeting = QByteArray("\xFF\x00\r\r> OK\r\r>", 10)});
    sim::ChipConfig neverEchoes = elm327v21();
    neverEchoes.neverEchoes = true;
    requestSeed("never-echoes", {.chip = neverEchoes, .car = fullCan11(), .protocolClass = "", .requests = asked(setUp)});
    // The chip resets itself in a live run and is set up again; bus errors in a row end the run.
    requestSeed("self-reset-live", {.car = liveCan11(), .flags = RequestHeaders | RequestLiveRun, .protocolClass = "CAN11",
                                    .requests = chipSetUp + asked({"ATSP0", "0100"}) + live,
                                    .prepare = fault("010D", sim::Fault::SelfReset, 1)});
    requestSeed("bus-errors-live", {.car = liveCan11(), .flags = RequestHeaders | RequestLiveRun, .protocolClass = "CAN11",
                                    .requests = chipSetUp + live + live, .prepare = fault("010C", sim::Fault::CanError)});
    // Damaged answers, each asked again.
    int k = 0;
    // The place in this list gives the seed its number: NoData is damaged-1 and Garbage damaged-8.
    // A kind put in the middle would rename the seeds after it.
    for (const sim::Fault::Kind kind : {sim::Fault::NoData, sim::Fault::Stopped, sim::Fault::BufferFull, sim::Fault::LineTwice,
                                        sim::Fault::LinesSwapped, sim::Fault::CutLine, sim::Fault::WrongCheckByte, sim::Fault::Garbage}) {
        // On this bus the VIN comes in several numbered messages, which gives the faults that
        // double, swap or cut lines something to work on.
        requestSeed(QStringLiteral("damaged-%1").arg(++k), {.car = fullIso9141(), .protocolClass = "NOCAN",
                                                            .requests = chipSetUp + asked({"0902", "03", "0101"}, Way::AskingAgain),
                                                            .prepare = fault("0902", kind, 1)});
    }
    // A bridge that doubles the prompt, the copy late; one that sends an answer twice; a prompt
    // ahead of its answer. Each leaves a prompt with no line before it to a later request.
    auto quirks = [](auto set) {
        // Starts from default quirks and lets the caller change the ones it needs, so a seed shows
        // one disturbance at a time.
        return [set](sim::Simulator &s) {
            sim::LineQuirks q;
            set(q);
            s.setLineQuirks(q);
        };
    };
    requestSeed("late-prompt-copies", {.car = liveCan11(), .flags = RequestHeaders | RequestLiveRun, .protocolClass = "CAN11",
                                       .requests = chipSetUp + asked({"ATDP", "0100", "0902"}) + live,
                                       .prepare = quirks([](sim::LineQuirks &q) {
                                           q.promptTwiceAfter = 3;
                                           q.promptTwiceMs = 20;
                                       })});
    requestSeed("answer-twice-live", {.car = liveCan11(), .flags = RequestHeaders | RequestLiveRun, .protocolClass = "CAN11",
                                      .requests = chipSetUp + live, .prepare = quirks([](sim::LineQuirks &q) {
                                          q.againAfter = 4;
                                          q.againMs = 0; // the in-process line is quicker than any bridge
                                      })});
    requestSeed("early-prompt-live", {.car = liveCan11(), .flags = RequestHeaders | RequestLiveRun, .protocolClass = "CAN11",
                                      .requests = chipSetUp + live,
                                      .prepare = quirks([](sim::LineQuirks &q) { q.earlyPromptAfter = 4; })});
    // Two units without headers: their answers differ.
    sim::ChipConfig noHeaders = elm327v21();
    // chipSetUp still sends ATH1, but this chip ignores it. The flags must therefore say
    // RequestNoHeaders in place of the default RequestHeaders, so that the program expects what
    // the chip really sends.
    noHeaders.headersIgnored = true;
    requestSeed("two-units-no-headers", {.chip = noHeaders, .car = fullCan11(), .flags = RequestNoHeaders, .protocolClass = "CAN11",
                                         .requests = chipSetUp + asked({"0100", "0101", "03", "0902"})});
}

// ---- Service 09 answers in numbered messages -----------------------------------------------
// The messages of the simulator's cars, and their faults: one missing, one twice, another info
// type among them, out of order, a VIN that is not text.
void numberedSeed(const QString &name, quint8 flags, quint8 infoType, const QList<QByteArray> &messages)
{
    QByteArray bytes;
    bytes += char(flags);
    // The byte is the type's position in the list, so infoType has to be one of the listed ones:
    // for another, std::find returns the end and the byte would be the length of the list.
    bytes += char(std::find(std::begin(fuzz::kNumberedInfoTypes), std::end(fuzz::kNumberedInfoTypes), infoType)
                  - std::begin(fuzz::kNumberedInfoTypes));
    // Messages follow one another without a length byte, so each must fill kNumberedMessageBytes
    // after its 49; a shorter one would shift those behind it.
    for (const QByteArray &message : messages)
        bytes += message.mid(1, fuzz::kNumberedMessageBytes); // without the service's 49
    writeSeed(QStringLiteral("numbered_messages"), QStringLiteral("sim-") + name, bytes);
}

void numberedSeeds()
{
    using namespace fuzz;
    // A copy of the unit, not a reference: the car it comes from is a temporary that is gone after
    // this statement.
    const sim::Ecu engine = sim::presets::fullIso9141().ecus.first();
    // The seeds below index messages 0 to 4, so the VIN must come in five messages.
    const QList<QByteArray> vin = engine.answers.value(QStringLiteral("0902"));
    const QList<QByteArray> calIds = engine.answers.value(QStringLiteral("0904"));
    // Bus choices: ISO 9141-2, J1850 PWM, CAN 11, CAN 29; each with headers and without.
    for (quint8 bus = 0; bus < 4; ++bus) {
        numberedSeed(QStringLiteral("vin-bus%1").arg(bus), bus, 0x02, vin);
        numberedSeed(QStringLiteral("calibration-ids-bus%1-no-headers").arg(bus), bus | NumberedNoHeaders, 0x04, calIds);
    }
    numberedSeed("cvns", 0, 0x06, engine.answers.value(QStringLiteral("0906")));
    numberedSeed("in-use", 2, 0x08, engine.answers.value(QStringLiteral("0908")));
    // Sends the messages numbered 4, 1, 5, 3, 2, so that none stands in its own place.
    numberedSeed("vin-out-of-order", 2, 0x02, {vin[3], vin[0], vin[4], vin[2], vin[1]});
    numberedSeed("vin-one-missing", 0, 0x02, vin.mid(0, 4));
    // The repeated third message comes at the very end, after the fifth, and not next to its
    // original.
    numberedSeed("vin-one-twice", 3, 0x02, vin + vin.mid(2, 1));
    numberedSeed("vin-among-calibration-ids", 0, 0x02, vin + calIds.mid(0, 1));
    QList<QByteArray> notText = vin;
    // In the third message, byte 0 is the service's 49, byte 1 the info type, byte 2 the message
    // number and the text starts at byte 3, so this replaces its second character with a control
    // character. Writing to notText detaches it, and vin stays whole for the last seed.
    notText[2][4] = '\x07';
    numberedSeed("vin-not-text", 1, 0x02, notText);
    // A calibration ID of 16 characters takes four messages of four characters, so six messages
    // stop halfway through the second ID.
    numberedSeed("calibration-ids-cut", 2, 0x04, calIds.mid(0, 6));
    numberedSeed("vin-beside-another-info-type", 0, 0x02, QList<QByteArray>{sim::hex("49 0A 01 41 42 43 44")} + vin);
}

// ---- CSV onto devices ----------------------------------------------------------------------
// kelvaro-cli live's values of the simulator's live engine (rpm, speed, coolant, throttle),
// written into each kind of target.
void csvSeed(const QString &name, quint8 target, quint8 leaveAfter, const QList<QStringList> &rows)
{
    QByteArray bytes;
    bytes += char(target);
    bytes += char(leaveAfter);
    // The number of columns less one: rows of four values give 3, and no rows give 0. Rows have no
    // end mark, so they must all be as long as the first.
    bytes += char(rows.isEmpty() ? 0 : rows.first().size() - 1);
    for (const QStringList &row : rows)
        for (const QString &value : row) {
            // Converted before it is cut, so that the limit and the length byte count bytes and
            // not characters of the original string.
            const QByteArray latin = value.toLatin1().left(255);
            bytes += char(latin.size());
            bytes += latin;
        }
    writeSeed(QStringLiteral("csv_device"), QStringLiteral("sim-") + name, bytes);
}

void csvSeeds()
{
    QList<QStringList> live;
    for (quint32 step = 0; step < 40; ++step) {
        // The quint8 casts below matter because char can be signed: a byte of F8 would otherwise
        // count as -8.
        const QByteArray rpm = sim::liveData(0x0C, step), speed = sim::liveData(0x0D, step);
        const QByteArray coolant = sim::liveData(0x05, step), throttle = sim::liveData(0x11, step);
        // Standard scalings: engine speed bytes 1A F8 give (26 * 256 + 248) / 4 = 1726, a coolant
        // byte of 123 gives 83 degrees, and a throttle byte of 51 gives 20.0 percent. Speed is
        // left empty at steps 3, 10, 17 and so on, so that the rows also hold missing values.
        live << QStringList{QString::number((quint8(rpm[0]) * 256 + quint8(rpm[1])) / 4.0),
                            step % 7 == 3 ? QString() : QString::number(quint8(speed[0])),
                            QString::number(quint8(coolant[0]) - 40), QString::number(quint8(throttle[0]) * 100 / 255.0, 'f', 1)};
    }
    // The position in this list is the target byte stored in the seed, so the order must match the
    // target's numbering. The calls below rely on it as well: 2 is the fifo and 6 the file.
    const char *const targets[] = {"null", "full", "fifo", "fifo-reader-leaves", "link-to-null", "links-to-fifo", "file", "dangling-link"};
    for (quint8 t = 0; t < 8; ++t)
        csvSeed(QStringLiteral("live-") + QLatin1String(targets[t]), t, 20, live);
    // Values a spreadsheet must read back whole: a comma, a quote, line ends, a Latin-1 letter.
    const QList<QStringList> awkward = {{"1,5", "\"quoted\"", "two\nlines", "caf\u00E9"}, {"", "\r", ",\"", "0"}};
    csvSeed("awkward-fifo", 2, 0, awkward);
    csvSeed("awkward-file", 6, 0, awkward);
    // Without rows the seed is just its three leading bytes: 6, 0 and 0.
    csvSeed("no-rows-file", 6, 0, {});
}

// ---- Tables --------------------------------------------------------------------------------
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    // A file that cannot be read gives the same result as an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A new table of the shipped one's fields holding the chosen records.
QByteArray cutTable(const QString &path, const std::function<bool(const DbfRow &)> &keep, int most)
{
    // Builds the cut table in a temporary folder and returns the bytes of the file. If the shipped
    // table cannot be opened, the result is empty, and the caller still writes a seed from it.
    DbfTable source;
    if (!source.open(path)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        return {};
    }
    QTemporaryDir dir;
    const QString cut = dir.filePath(QStringLiteral("cut.dbf"));
    DbfTable target;
    target.create(cut, source.fields());
    int kept = 0;
    // Rows that cannot be read count as none, which leaves a table with its fields and no records.
    for (const DbfRow &row : source.rows().value_or(QList<DbfRow>())) {
        // With most at 0 no record passes, which is how the empty table is made.
        if (kept >= most || !keep(row))
            continue;
        // Values are matched to their fields by position and handed over under the field's name.
        DbfValues values;
        for (int i = 0; i < row.values.size(); ++i)
            values.append({row.fields->at(i).name, row.values[i]});
        // Counts the records really added, so a refused one does not use up a place.
        if (target.addRecord(values))
            ++kept;
    }
    // Closed before it is read back, so that the whole table is in the file. The bytes are read
    // before the temporary folder is removed at the end of the function.
    target.close();
    return fileBytes(cut);
}

void tableSeeds(const QString &programFolder)
{
    const QString english = programFolder + QStringLiteral("/English.dbf");
    const QString codes = programFolder + QStringLiteral("/Codes.dbf");
    const QString vehicles = programFolder + QStringLiteral("/Vehicles.dbf");
    // Makes a filter for the records of one window, compared by the exact text of the WINDOW
    // field.
    auto window = [](const char *key) {
        return [key](const DbfRow &row) { return row.value(QStringLiteral("WINDOW")) == QLatin1String(key); };
    };
    auto all = [](const DbfRow &) { return true; };
    const QByteArray control = cutTable(english, window("Control"), 40);
    const QByteArray mdi = cutTable(english, window("MDI"), 40);
    const QByteArray languages = cutTable(english, window("Language"), 10);
    writeSeed(QStringLiteral("language_table"), QStringLiteral("cut-control"), control);
    writeSeed(QStringLiteral("language_table"), QStringLiteral("cut-mdi"), mdi);
    writeSeed(QStringLiteral("language_table"), QStringLiteral("cut-languages"), languages);
    // Cut by bytes and not by records: the header at the front still announces the full number of
    // records, but the file ends early.
    writeSeed(QStringLiteral("language_table"), QStringLiteral("cut-control-truncated"), control.left(control.size() / 2));

    // The first twelve records in table order, used for both the code table and the plain table
    // target.
    const QByteArray someCodes = cutTable(codes, all, 12);
    auto letter = [](QChar c) {
        return [c](const DbfRow &row) { return row.value(QStringLiteral("DTC")).startsWith(c); };
    };
    writeSeed(QStringLiteral("code_table"), QStringLiteral("cut-first"), someCodes);
    writeSeed(QStringLiteral("code_table"), QStringLiteral("cut-u"), cutTable(codes, letter(u'U'), 6));
    writeSeed(QStringLiteral("code_table"), QStringLiteral("cut-p"), cutTable(codes, letter(u'P'), 6));

    writeSeed(QStringLiteral("dbf_table"), QStringLiteral("cut-codes"), someCodes);
    writeSeed(QStringLiteral("dbf_table"), QStringLiteral("cut-mdi"), mdi);
    writeSeed(QStringLiteral("dbf_table"), QStringLiteral("cut-vehicles"), cutTable(vehicles, all, 8));
    // A header and fields with no record behind them.
    writeSeed(QStringLiteral("dbf_table"), QStringLiteral("cut-empty"), cutTable(codes, all, 0));
}

// ---- Settings ------------------------------------------------------------------------------
void settingsSeeds()
{
    writeSeed(QStringLiteral("settings"), QStringLiteral("sim-elm327"),
              "[Properties]\nLog=False\nLanguage=English\nCommPort=1\nSelIF=1\nMobyChip=False\n"
              "ELM327Baud=38400\nUS_METRIC=metric\nAutolink=False\n");
    // The settings shared with the seed before are written in lower case here, and its switches as
    // True and 1, so reading them tests both the case of the keys and the spelling of the values.
    writeSeed(QStringLiteral("settings"), QStringLiteral("sim-moby-us"),
              "[Properties]\nlog=True\nlanguage=English\ncommport=3\nselif=2\nmobychip=True\nus_metric=us\n"
              "autolink=1\nCalcX=1200\nCalcY=800\n");
    // Holds a port that is not a plain number, an empty unit system and a switch that is neither
    // on nor off. The second SelIF stands in another group and is therefore a different setting
    // from the one under [Properties].
    writeSeed(QStringLiteral("settings"), QStringLiteral("sim-odd-values"),
              "[Properties]\nLanguage=Deutsch\nCommPort=COM7\nSelIF=7\nELM327Baud=115200\nUS_METRIC=\n"
              "Autolink=maybe\n[Other]\nSelIF=1\n");
    // Network adapters are listed untried: none of these is connected to.
    writeSeed(QStringLiteral("settings"), QStringLiteral("sim-network-ports"),
              "[Properties]\nCommPort=2\nSelIF=1\nNetworkPorts=192.168.0.10:35000, [::1]:70000, udp:x:1, "
              "tcp:obd.local:35000, \"[fe80::1]:35000\"\n");
    writeSeed(QStringLiteral("report_header"), QStringLiteral("sim-header"),
              "[Properties]\nShopName=Garage-Nord\nUserName=Jan\nCustomerName=Meier\nBrand=Opel\nModel=Astra\n"
              "License=HH-AB-123\nYear=2004\nEngine=Z16XE\n");
    // The shop name holds a "<", which is what fuzz_report_header.cpp looks for before it compares
    // the page with a plain one. The doubled backslashes reach the file as \xe9 and \x4e9, the INI
    // escapes of QSettings for single characters.
    writeSeed(QStringLiteral("report_header"), QStringLiteral("sim-markup"),
              "[Properties]\nShopName=<b>Shop</b>\nCustomerName=\"A & B\"\nBrand=\\xe9\\x4e9\n");
}

// ---- Recorded data -------------------------------------------------------------------------
// Header and samples in the file's own layout: per sample the time and value of channels 1 to 4.
QByteArray recording(const char *header, std::initializer_list<const char *> lines)
{
    // One header line, then one line for each number, so a whole sample takes eight lines: a time
    // and a value for each of the four channels.
    QByteArray bytes = QByteArray(header) + "\r\n";
    for (const char *line : lines)
        bytes += QByteArray(line) + "\r\n";
    return bytes;
}

void recordedSeeds()
{
    const QString target = QStringLiteral("recorded_data");
    // The header has three characters per channel, a two-digit code and a letter, followed by the
    // number of samples: 0CA, 0DA, 05A, 11A and 2. Two samples of eight lines make the sixteen
    // given here.
    writeSeed(target, QStringLiteral("sim-two-samples"),
              recording("0CA0DA05A11A2", {"0", "80000", "1", "5000", "2", "9000", "3", "2500",
                                          "25", "81250", "26", "5100", "27", "9000", "28", "2600"}));
    // Decimal commas in place of points, and three channels marked as unused by dashes, whose
    // values are empty lines.
    writeSeed(target, QStringLiteral("sim-comma-unused"),
              recording("0CA---------1", {"0,5", "123,25", "0,5", "", "0,5", "", "0,5", ""}));
    writeSeed(target, QStringLiteral("sim-oxygen-letters"),
              recording("14A14B1CC15D1", {"0", "45", "0", "-12", "0", "7", "0", "1e3"}));
    // The header counts three samples, which would take 24 lines, but the file stops after ten,
    // two lines into the second sample.
    writeSeed(target, QStringLiteral("sim-ends-early"),
              recording("0CA0DA05A11A3", {"0", "80000", "1", "5000", "2", "9000", "3", "2500", "25", "81250"}));
    // The opposite case: the header counts one sample of eight lines, and eighteen follow.
    writeSeed(target, QStringLiteral("sim-longer-than-count"),
              recording("0CA0DA05A11A1", {"0", "1", "0", "1", "0", "1", "0", "1", "5", "2", "5", "2",
                                          "5", "2", "5", "2", "9", "3"}));
    writeSeed(target, QStringLiteral("sim-bad-time"), recording("0CA0DA05A11A1", {"x", "1", "0", "1"}));
    // Four unused channels of three dashes each and a count of 0, with no lines after the header.
    writeSeed(target, QStringLiteral("sim-empty-recording"), recording("------------0", {}));
}

// ---- Pictures ------------------------------------------------------------------------------
void pictureSeeds(const QString &programFolder)
{
    const QString target = QStringLiteral("picture");
    for (const char *name : {"MilOff.png", "kelvaro.gif"}) {
        QFile file(programFolder + QLatin1Char('/') + QLatin1String(name));
        // A picture that cannot be read leaves bytes empty, and both seeds are then written
        // without content.
        const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        writeSeed(target, QStringLiteral("cut-") + QLatin1String(name), bytes);
        writeSeed(target, QStringLiteral("cut-half-") + QLatin1String(name), bytes.left(bytes.size() / 2));
    }
    QImage drawn(24, 16, QImage::Format_RGB32);
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            drawn.setPixel(x, y, qRgb(10 * x, 15 * y, 128));
    for (const char *format : {"JPG", "BMP", "ICO", "PPM"}) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        drawn.save(&buffer, format);
        writeSeed(target, QStringLiteral("sim-drawn.") + QString::fromLatin1(format).toLower(), buffer.data());
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s PROGRAM_FOLDER CORPUS_FOLDER\n", argv[0]);
        return 2;
    }
    g_corpus = QString::fromLocal8Bit(argv[2]);
    elmSeeds();
    requestSeeds();
    numberedSeeds();
    csvSeeds();
    onBoardSeeds();
    mobySeeds();
    decoderSeeds();
    tableSeeds(QString::fromLocal8Bit(argv[1]));
    settingsSeeds();
    recordedSeeds();
    pictureSeeds(QString::fromLocal8Bit(argv[1]));
    return 0;
}
