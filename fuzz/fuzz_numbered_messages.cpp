// Service 09 answers in numbered messages, sent by the simulated chip as it shows them on each bus
// (with headers and check bytes, or without headers on a clone that ignores "ATH1") and read
// through the send routine. What the program joins is compared with a reference of the joining
// rules written here on their own; the input aborts on a difference.
//
// The rules: the messages of the info type asked for (02 the VIN, 04 calibration IDs, 06
// calibration verification numbers, 08 in-use counters) are joined by their number, whatever
// order they came in; messages of an info type the decoder does not read are none of it. The
// answer is no answer ("damaged", nothing shown) when the messages are of several of those info
// types, a number is missing or came twice, the numbers do not start at 1, the VIN is not in five
// messages, the calibration IDs not in four messages each, or their text holds a character no
// VIN or calibration ID holds. An answer without any such message shows nothing and is not
// damaged.
//
// Input: a flag byte (NumberedFlag), the info type asked for, then messages of
// kNumberedMessageBytes bytes: info type, number, four data bytes.
#include "link/LinkState.h"
#include "link/SendCommand.h"
#include "obd/DecodedResults.h"
#include "obd/ObdState.h"
#include "obd/Views.h"
#include "sim/Presets.h"
#include "sim/Simulator.h"
#include "support/CoreLink.h"
#include "support/CoreTestEnvironment.h"
#include "support/FuzzInput.h"
#include "support/InputChoices.h"

#include <QMap>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

using namespace fuzz;

constexpr int kMostMessages = 40;
constexpr double kGenerousTimeoutScale = 0.05;

struct Message
{
    quint8 infoType;
    quint8 number;
    std::array<quint8, 4> data;
};

// ---- The reference --------------------------------------------------------------------------

struct Joined
{
    std::optional<QString> vin;
    QStringList items; // the list's items
};

bool decoded(quint8 infoType)
{
    return std::find(std::begin(kNumberedInfoTypes), std::end(kNumberedInfoTypes), infoType)
           != std::end(kNumberedInfoTypes);
}

bool printable(quint8 byte)
{
    return byte >= 0x20 && byte <= 0x7E;
}

QString hexByte(quint8 byte)
{
    return QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
}

// The bytes of the messages in number order; nothing when their numbers are not 1 to n, each once.
std::optional<QByteArray> inNumberOrder(const QList<Message> &messages)
{
    QMap<int, Message> byNumber;
    for (const Message &m : messages) {
        if (byNumber.contains(m.number))
            return std::nullopt;
        byNumber.insert(m.number, m);
    }
    QByteArray bytes;
    for (int number = 1; number <= messages.size(); ++number) {
        if (!byNumber.contains(number))
            return std::nullopt;
        for (quint8 byte : byNumber[number].data)
            bytes += char(byte);
    }
    return bytes;
}

std::optional<QString> vinOf(const QByteArray &bytes)
{
    // The fill before the VIN is left out; what follows is the VIN: 17 characters, each printable.
    const qsizetype first = std::find_if(bytes.cbegin(), bytes.cend(), [](char c) { return c != 0; }) - bytes.cbegin();
    QString vin;
    for (qsizetype i = first; i < bytes.size(); ++i) {
        if (!printable(quint8(bytes[i])))
            return std::nullopt;
        vin += QLatin1Char(bytes[i]);
    }
    if (vin.size() != 17)
        return std::nullopt;
    return vin;
}

std::optional<QStringList> calibrationIds(const QByteArray &bytes)
{
    QStringList ids;
    for (qsizetype at = 0; at < bytes.size(); at += 16) {
        QString id = QStringLiteral("#%1: ").arg(at / 16 + 1);
        for (qsizetype i = at; i < at + 16; ++i) {
            const quint8 byte = quint8(bytes[i]);
            if (byte != 0 && !printable(byte))
                return std::nullopt;
            if (byte != 0)
                id += QLatin1Char(char(byte));
        }
        ids << id;
    }
    return ids;
}

QStringList verificationNumbers(const QByteArray &bytes)
{
    QStringList numbers;
    for (qsizetype at = 0; at + 4 <= bytes.size(); at += 4) {
        QStringList four;
        for (qsizetype i = at; i < at + 4; ++i)
            four << hexByte(quint8(bytes[i]));
        numbers << QStringLiteral("#%1 [%2]").arg(at / 4 + 1).arg(four.join(QLatin1Char(' ')));
    }
    return numbers;
}

QStringList inUseCounters(const QByteArray &bytes)
{
    static const char *const names[] = {"OBDCOND",  "IGNCNTR",  "CATCOMP1", "CATCOND1", "CATCOMP2", "CATCOND2",
                                        "O2SCOMP1", "O2SCOND1", "O2SCOMP2", "O2SCOND2", "EGRCOMP",  "EGRCOND",
                                        "AIRCOMP",  "AIRCOND",  "EVACOMP",  "EVACOND"};
    QStringList counters;
    for (qsizetype at = 0; at + 2 <= bytes.size() && counters.size() < 16; at += 2) {
        const int value = quint8(bytes[at]) * 256 + quint8(bytes[at + 1]);
        counters << QStringLiteral("%1 %2 counts").arg(QLatin1String(names[counters.size()])).arg(value);
    }
    return counters;
}

// Nothing: the answer is no answer. No messages of a decoded info type: an empty Joined.
std::optional<Joined> reference(const QList<Message> &received)
{
    QList<Message> messages;
    for (const Message &m : received)
        if (decoded(m.infoType))
            messages << m;
    if (messages.isEmpty())
        return Joined{};
    const quint8 infoType = messages.first().infoType;
    for (const Message &m : messages)
        if (m.infoType != infoType)
            return std::nullopt;
    const std::optional<QByteArray> bytes = inNumberOrder(messages);
    if (!bytes)
        return std::nullopt;
    switch (infoType) {
    case 0x02: {
        if (messages.size() != 5)
            return std::nullopt;
        const std::optional<QString> vin = vinOf(*bytes);
        return vin ? std::optional<Joined>(Joined{vin, {}}) : std::nullopt;
    }
    case 0x04: {
        if (messages.size() % 4 != 0)
            return std::nullopt;
        const std::optional<QStringList> ids = calibrationIds(*bytes);
        return ids ? std::optional<Joined>(Joined{std::nullopt, *ids}) : std::nullopt;
    }
    case 0x06:
        return Joined{std::nullopt, verificationNumbers(*bytes)};
    default:
        return Joined{std::nullopt, inUseCounters(*bytes)};
    }
}

// ---- What the program showed ---------------------------------------------------------------

class Shown : public DecodedResults
{
public:
    void vehicleIdFrame(bool first, const QString &characters) override
    {
        vins << characters;
        whole = whole && first;
    }
    void infoListFrame(InfoList, bool first, const QStringList &completed, const QString &) override
    {
        lists << completed;
        whole = whole && first;
    }

    QStringList vins;
    QList<QStringList> lists;
    bool whole = true; // every report started its VIN or list afresh
};

[[noreturn]] void difference(const char *what, const QList<Message> &messages)
{
    std::fprintf(stderr, "%s; the messages (info type, number, data):\n", what);
    for (const Message &m : messages)
        std::fprintf(stderr, "  %02X %02X %02X %02X %02X %02X\n", m.infoType, m.number, m.data[0], m.data[1],
                     m.data[2], m.data[3]);
    std::abort();
}

void compare(const QList<Message> &messages, bool damaged, const Shown &shown)
{
    const std::optional<Joined> expected = reference(messages);
    if (!shown.whole)
        difference("a VIN or list was continued from an earlier answer", messages);
    if (!expected) {
        if (!damaged)
            difference("no answer by the joining rules, yet the answer is not damaged", messages);
        if (!shown.vins.isEmpty() || !shown.lists.isEmpty())
            difference("no answer by the joining rules, yet a VIN or list was shown", messages);
        return;
    }
    if (damaged)
        difference("an answer by the joining rules, yet the answer is damaged", messages);
    const QStringList vins = expected->vin ? QStringList{*expected->vin} : QStringList();
    const QList<QStringList> lists = expected->items.isEmpty() ? QList<QStringList>() : QList<QStringList>{expected->items};
    if (shown.vins != vins)
        difference("the VIN shown is not the one joined", messages);
    if (shown.lists != lists)
        difference("the list shown is not the one joined", messages);
}

// ---- The car and the chip -------------------------------------------------------------------

sim::Simulator &simulator()
{
    static sim::Simulator *simulator = [] {
        startCoreLink();
        auto *made = new sim::Simulator(sim::presets::elm327v21(), sim::Car());
        made->startInMemory();
        return made;
    }();
    return *simulator;
}

sim::Car carOf(int protocol, const QString &request, const QList<Message> &messages)
{
    sim::Car car;
    car.protocol = protocol;
    sim::Ecu engine;
    engine.address = sim::busOf(protocol) == sim::Bus::Can11 ? QStringLiteral("7E8") : QStringLiteral("10");
    QList<QByteArray> answers;
    for (const Message &m : messages)
        answers << QByteArray(1, char(0x49)) + char(m.infoType) + char(m.number)
                       + QByteArray(reinterpret_cast<const char *>(m.data.data()), 4);
    engine.answer(request, answers);
    car.ecus << engine;
    return car;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    sim::Simulator &sim = simulator();
    Input input(data, size);
    const uint8_t flags = input.byte();
    const int protocol = kNumberedProtocols[(flags & NumberedBus) % countOf(kNumberedProtocols)];
    const bool noHeaders = flags & NumberedNoHeaders;
    const quint8 asked = kNumberedInfoTypes[input.choice(countOf(kNumberedInfoTypes))];
    const QString request = QStringLiteral("09") + hexByte(asked);
    QList<Message> messages;
    while (input.left() >= size_t(kNumberedMessageBytes) && messages.size() < kMostMessages) {
        Message m{input.byte(), input.byte(), {}};
        for (quint8 &byte : m.data)
            byte = input.byte();
        messages << m;
    }
    sim.clearRecord();
    sim.car() = carOf(protocol, request, messages);
    sim.chip().config().headersIgnored = noHeaders;
    Shown shown;
    try {
        openPort(sim.devicePath());
        // The simulated chip answers at once; a time-out here would be a loaded machine's, not
        // the link's.
        TimeoutScale = kGenerousTimeoutScale;
        // The set-up of a connect, as far as the answers' layout needs it.
        for (const QString &setUp : {QStringLiteral("ATE0"), QStringLiteral("ATH1"),
                                     QStringLiteral("ATSP") + QString::number(protocol, 16).toUpper(), QStringLiteral("ATDP")})
            if (SendCommand(true, setUp).timedOut) {
                std::fprintf(stderr, "the simulated chip did not answer %s\n", qPrintable(setUp));
                std::abort();
            }
        HeadersOn = true;
        ChipShowsNoHeaders = noHeaders; // as the unit search finds such a chip
        Views::install(&shown);
        const Answer answer = SendCommand(true, request);
        Views::remove(&shown);
        if (answer.timedOut) {
            std::fprintf(stderr, "the simulated chip did not answer %s\n", qPrintable(request));
            std::abort();
        }
        compare(messages, answer.damaged, shown);
        closePort();
    } catch (const ProgramEnded &) {
    }
    Views::remove(&shown);
    return 0;
}
