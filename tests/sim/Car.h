// The simulated car: its protocol, its control units with their canned answers, and the
// answer lines an interface shows for them with headers on or off.
#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <memory>

namespace sim {

class SpeedRamp;

// Protocol numbers as "ATSP" takes them; 0 is the automatic search.
enum Protocol : int {
    Auto = 0,
    J1850Pwm = 1,
    J1850Vpw = 2,
    Iso9141 = 3,
    Kwp5Baud = 4,
    KwpFast = 5,
    Can11_500 = 6,
    Can29_500 = 7,
    Can11_250 = 8,
    Can29_250 = 9,
    J1939 = 0xA,
    User1 = 0xB,
    User2 = 0xC,
};

enum class Bus { NoCan, Can11, Can29 };

Bus busOf(int protocol);
// "ISO 15765-4 (CAN 11/500)"; empty for numbers outside 1 to C.
QString protocolName(int protocol);

// One control unit. Its address is the sender byte for NOCAN and CAN29 ("10"), the
// identifier for CAN11 ("7E8").
struct Ecu
{
    QString address;
    // Request ("0100") -> messages. NOCAN: one frame's data per message. CAN: one whole
    // message each, split into frames when longer than seven bytes.
    QMap<QString, QList<QByteArray>> answers;

    Ecu &answer(const QString &request, const QByteArray &message);
    Ecu &answer(const QString &request, const QList<QByteArray> &messages);

    // Answers every live PID without an answer of its own with moving values (LiveData.h).
    bool live = false;
    // How long this unit takes to answer a service request; -1: the car's unitLatencyMs.
    int latencyMs = -1;
    // The messages for a request at a step of the live values.
    QList<QByteArray> messages(const QString &request, quint32 liveStep) const;

    // Service 04: a unit that refuses answers 7F 04 22 and keeps its codes.
    bool refusesClear = false;
    // Requests the unit first answers with "7F <service> 78" (response pending): its answer follows
    // this many ms later; kPendingForever: it never does, the "78" coming again every
    // kPendingRepeatMs.
    QMap<QString, int> pendingFirst;
    // CAN: the length its first frames state, this many bytes off the message's own (-1: one
    // short), as a unit that counts its message wrong; the frames still carry every byte.
    int firstFrameLengthOff = 0;
    // The unit's answer to "04": 44 after forgetting its stored and pending codes, the lamp and
    // the freeze frame; or the refusal.
    void clearDiagnostics(Bus bus);
};

inline constexpr int kPendingForever = -1;
inline constexpr int kPendingRepeatMs = 40;

struct Car
{
    bool present = true; // false: ignition off, nothing answers
    bool searchable = true; // false: the interface's own search never finds the protocol
    int protocol = Can11_500;
    QList<Ecu> ecus;
    quint8 canPadding = 0x00; // fills the last CAN frame of a message
    // How long the units take to answer a service request; the chip gives up after its own
    // answer wait (AT ST) and says NO DATA.
    int unitLatencyMs = 0;
    quint32 liveStep = 0;     // advances with every service-01 request
    // When set, the first unit answers "010D" with the ramp's speed of the moment.
    std::shared_ptr<SpeedRamp> speedRamp;
};

// Bytes from hexadecimal text with or without blanks: "41 00 BE" -> {0x41, 0x00, 0xBE}.
QByteArray hex(const char *text);

// The lines an interface shows for a request on this protocol, unit after unit; empty when no
// unit answers. Headers add the frame's header (and the checksum on NOCAN).
QStringList answerLines(const Car &car, int protocol, const QString &request, bool headers, bool spaces);
// The same lines of one of the car's units.
QStringList unitLines(const Car &car, const Ecu &ecu, int protocol, const QString &request, bool headers, bool spaces);

// What a request changes in the car before it is answered ("04" clears the codes, "010D" reads
// the speed ramp).
void serviceEffects(Car &car, int protocol, const QString &request);

// The data of one NOCAN frame with its three header bytes and its checksum.
QByteArray noCanFrame(int protocol, const QString &address, const QByteArray &data);

// The ISO-TP frames of one CAN message, each starting with its PCI; a single frame unpadded. A
// first frame states the message's length plus lengthOff.
QList<QByteArray> isoTpFrames(const QByteArray &message, quint8 padding, int lengthOff = 0);

} // namespace sim
