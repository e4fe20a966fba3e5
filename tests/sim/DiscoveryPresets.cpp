// Cars for the discovery after connect: every request of the discovery answered, several units,
// and protocols the interface's own search does not find.
#include "sim/Presets.h"

namespace sim::presets {

namespace {

// NOCAN info type answers: "49 tt nn" and four bytes per frame, numbered from 1.
QList<QByteArray> numberedFrames(quint8 infoType, const QByteArray &bytes)
{
    QList<QByteArray> frames;
    for (int at = 0, n = 1; at < bytes.size(); at += 4, ++n)
        frames << QByteArray(1, char(0x49)) + char(infoType) + char(n) + bytes.mid(at, 4).leftJustified(4, '\0');
    return frames;
}

// Service 09 item lists as a bus carries them: numbered frames, or one message with its count.
void infoAnswers(Ecu &e, Bus bus, quint8 infoType, const QByteArray &bytes, int items)
{
    const QString request = QStringLiteral("09") + QStringLiteral("%1").arg(infoType, 2, 16, QLatin1Char('0')).toUpper();
    if (bus == Bus::NoCan)
        e.answer(request, numberedFrames(infoType, bytes));
    else
        e.answer(request, QByteArray(1, char(0x49)) + char(infoType) + char(items) + bytes);
}

} // namespace

Ecu fullEngineUnit(Bus bus, const QString &address)
{
    Ecu e;
    e.address = address;
    // 01 to 20: 01, 03-07, 0B-10, 11, 13-15, 1C, 1F, 20; every later bitmap announces the next
    // one up to E0.
    e.answer(QStringLiteral("0100"), hex("41 00 BE 3F B8 13"))
        .answer(QStringLiteral("0120"), hex("41 20 80 00 00 01"))
        .answer(QStringLiteral("0140"), hex("41 40 40 00 00 01"))
        .answer(QStringLiteral("0160"), hex("41 60 00 00 00 01"))
        .answer(QStringLiteral("0180"), hex("41 80 00 00 00 01"))
        .answer(QStringLiteral("01A0"), hex("41 A0 00 00 00 01"))
        .answer(QStringLiteral("01C0"), hex("41 C0 00 00 00 01"))
        .answer(QStringLiteral("01E0"), hex("41 E0 00 00 00 00"))
        // Lamp on, three codes; continuous monitors 0 to 2 complete; non-continuous 0, 2, 5, 6
        // and 7 supported, 0 and 5 of them not complete.
        .answer(QStringLiteral("0101"), hex("41 01 83 07 E5 21"))
        .answer(QStringLiteral("0103"), hex("41 03 02 00"))
        .answer(QStringLiteral("011C"), hex("41 1C 06"))
        .answer(QStringLiteral("0113"), hex("41 13 33"))
        .answer(QStringLiteral("010C"), hex("41 0C 1A F8"));
    const QByteArray vin = kVin.toLatin1();
    const QByteArray calIds = QByteArray("JM6A1234AB").leftJustified(16, '\0') + QByteArray("XYZ0000000000001");
    const QByteArray cvns = hex("1A 2B 3C 4D 00 00 12 34");
    QByteArray inUse;
    for (int counter = 0; counter < 16; ++counter) {
        const int value = counter == 0 ? 1234 : counter * 10;
        inUse.append(char(value >> 8)).append(char(value & 0xFF));
    }
    if (bus == Bus::NoCan) {
        e.answer(QStringLiteral("03"), hex("43 01 33 01 44 02 01"));
        e.answer(QStringLiteral("07"), hex("47 00 00 00 00 00 00"));
        e.answer(QStringLiteral("0902"), numberedFrames(0x02, QByteArray(3, '\0') + vin));
    } else {
        e.answer(QStringLiteral("03"), hex("43 03 01 33 01 44 02 01"));
        e.answer(QStringLiteral("07"), hex("47 00"));
        e.answer(QStringLiteral("0902"), hex("49 02 01") + vin);
    }
    infoAnswers(e, bus, 0x04, calIds, 2);
    infoAnswers(e, bus, 0x06, cvns, 2);
    infoAnswers(e, bus, 0x08, inUse, 16);
    return e;
}

Car fullCan11()
{
    Car c;
    c.protocol = Can11_500;
    c.ecus << fullEngineUnit(Bus::Can11, QStringLiteral("7E8"));
    Ecu gearbox;
    gearbox.address = QStringLiteral("7E9");
    gearbox.answer(QStringLiteral("0100"), hex("41 00 C0 00 00 00"))
        .answer(QStringLiteral("0101"), hex("41 01 01 00 00 00"))
        .answer(QStringLiteral("03"), hex("43 01 07 00"));
    c.ecus << gearbox;
    return c;
}

Car fullCan29()
{
    Car c;
    c.protocol = Can29_500;
    c.ecus << fullEngineUnit(Bus::Can29, QStringLiteral("10"));
    return c;
}

Car fullIso9141()
{
    Car c;
    c.protocol = Iso9141;
    c.ecus << fullEngineUnit(Bus::NoCan, QStringLiteral("10"));
    return c;
}

Car hiddenIso9141()
{
    Car c = fullIso9141();
    c.searchable = false;
    return c;
}

Car hiddenUser2()
{
    Car c;
    c.protocol = User2;
    c.searchable = false;
    c.ecus << fullEngineUnit(Bus::Can11, QStringLiteral("7E8"));
    return c;
}

} // namespace sim::presets
