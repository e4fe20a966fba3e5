// The simulated car: its protocol, its control units with their canned answers, and the
// answer lines an interface shows for them with headers on or off.
#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace sim {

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
};

struct Car
{
    bool present = true; // false: ignition off, nothing answers
    int protocol = Can11_500;
    QList<Ecu> ecus;
    quint8 canPadding = 0x00; // fills the last CAN frame of a message
};

// Bytes from hexadecimal text with or without blanks: "41 00 BE" -> {0x41, 0x00, 0xBE}.
QByteArray hex(const char *text);

// The lines an interface shows for a request on this protocol, unit after unit; empty when no
// unit answers. Headers add the frame's header (and the checksum on NOCAN).
QStringList answerLines(const Car &car, int protocol, const QString &request, bool headers, bool spaces);

// The data of one NOCAN frame with its three header bytes and its checksum.
QByteArray noCanFrame(int protocol, const QString &address, const QByteArray &data);

} // namespace sim
