/*
 * Builds simulated chips and cars as plain values, so each call gives a fresh one that a test may
 * change freely. carOn() joins a protocol with one unit, engineUnit() supplies the fixed answers,
 * and the richer presets start from these and add units or replace answers. The bus kind decides
 * how codes and VIN are laid out, so a unit must be made for the bus of its car. At the end,
 * chip() and car() turn command-line names into presets.
 */
#include "sim/Presets.h"

#include "sim/LiveData.h"

#include <algorithm>

namespace sim::presets {

namespace {

ChipConfig elm32x(ChipKind kind, const char *id, int protocol)
{
    ChipConfig c;
    c.kind = kind;
    c.id = QString::fromLatin1(id);
    c.bootBaud = 9600;
    c.lineFeedsAfterReset = true;
    c.storedProtocol = protocol;
    return c;
}

// A car whose one unit is made by unit(bus, address), the plain engine unit unless told.
Car carOn(int protocol, const QString &address, Ecu (*unit)(Bus, const QString &) = engineUnit)
{
    // The unit's bus is derived from the protocol here, so the layout of its answers fits the car.
    Car c;
    c.protocol = protocol;
    c.ecus << unit(busOf(protocol), address);
    return c;
}

} // namespace

ChipConfig elm320() { return elm32x(ChipKind::Elm320, "ELM320 v2.0", J1850Pwm); }
ChipConfig elm322() { return elm32x(ChipKind::Elm322, "ELM322 v2.0", J1850Vpw); }
ChipConfig elm323() { return elm32x(ChipKind::Elm323, "ELM323 v2.0", Iso9141); }

ChipConfig elm327v10()
{
    ChipConfig c;
    c.id = QStringLiteral("ELM327 v1.0");
    c.lineFeedsAfterReset = true;
    // Both commands of the speed change are refused, the divisor (BRD) and its timeout (BRT).
    c.refused = {QStringLiteral("ATBRD"), QStringLiteral("ATBRT")};
    return c;
}

ChipConfig elm327v21()
{
    ChipConfig c;
    c.id = QStringLiteral("ELM327 v2.1");
    c.lineFeedsAfterReset = true;
    return c;
}

ChipConfig elm327Clone()
{
    ChipConfig c;
    c.id = QStringLiteral("ELM327 v1.5");
    c.refused = {QStringLiteral("ATBRD"), QStringLiteral("ATBRT")};
    return c;
}

ChipConfig stn1110()
{
    ChipConfig c;
    c.kind = ChipKind::Stn;
    c.id = QStringLiteral("ELM327 v1.3a");
    c.description = QStringLiteral("OBDLink SX");
    c.stnId = QStringLiteral("STN1110 v4.2.0");
    c.stnDeviceId = QStringLiteral("OBDLink r1.7");
    c.bootBaud = 115200;
    return c;
}

QList<QByteArray> vinInNumberedMessages()
{
    return vinInNumberedMessages(kVin.toLatin1());
}

QList<QByteArray> vinInNumberedMessages(const QByteArray &vin)
{
    // Three zeros and 17 characters make 20 bytes, five pieces of four. For kVin the first message
    // is 49 02 01 00 00 00 31 and the second 49 02 02 44 34 47 50 ("D4GP"). Characters after the
    // 17th are not sent.
    const QByteArray padded = QByteArray(3, '\0') + vin;
    QList<QByteArray> messages;
    for (int frame = 0; frame < 5; ++frame)
        messages << hex("49 02") + char(frame + 1) + padded.mid(frame * 4, 4);
    return messages;
}

Ecu engineUnit(Bus bus, const QString &address)
{
    Ecu e;
    e.address = address;
    // The last bit of the first bitmap announces 0120. The values decode to lamp on with two codes
    // (82), 0x7B - 40 = 83 °C, 0x1AF8 / 4 = 1726 rpm, 50 km/h and 0x33 / 255 = 20 % throttle.
    e.answer(QStringLiteral("0100"), hex("41 00 BE 3F A8 13"))
        .answer(QStringLiteral("0120"), hex("41 20 80 00 00 00"))
        .answer(QStringLiteral("0101"), hex("41 01 82 07 E1 00"))
        .answer(QStringLiteral("0105"), hex("41 05 7B"))
        .answer(QStringLiteral("010C"), hex("41 0C 1A F8"))
        .answer(QStringLiteral("010D"), hex("41 0D 32"))
        .answer(QStringLiteral("0111"), hex("41 11 33"));
    const QByteArray vin = kVin.toLatin1();
    if (bus == Bus::NoCan) {
        // Three codes per frame, padded; the VIN in five numbered frames of four bytes.
        e.answer(QStringLiteral("03"), hex("43 01 33 01 44 00 00"));
        e.answer(QStringLiteral("07"), hex("47 00 00 00 00 00 00"));
        e.answer(QStringLiteral("0902"), vinInNumberedMessages());
    } else {
        // On CAN a count comes before the codes and nothing is padded: 02, then P0133 and P0144.
        // No pending code is just the count 00.
        e.answer(QStringLiteral("03"), hex("43 02 01 33 01 44"));
        e.answer(QStringLiteral("07"), hex("47 00"));
        // Here 01 is the number of data items, not a message number; the whole VIN follows in one
        // message of 20 bytes.
        e.answer(QStringLiteral("0902"), hex("49 02 01") + vin);
    }
    return e;
}

Car can11() { return carOn(Can11_500, QStringLiteral("7E8")); }

Ecu liveEngineUnit(Bus bus, const QString &address)
{
    Ecu e = engineUnit(bus, address);
    e.live = true;
    QList<quint8> supported = livePids();
    // Appended at the end, so the list is sorted again to stay ascending as livePids() gives it.
    supported << 0x01 << 0x13;
    std::sort(supported.begin(), supported.end());
    for (const char *pid : {"0105", "010C", "010D", "0111"})
        e.answers.remove(QLatin1String(pid)); // their values move now
    for (quint8 base : {0x00, 0x20, 0x40}) {
        // Base 0x40 gives the request "0140" and an answer of 41 40 and four bitmap bytes.
        // Assigning replaces the fixed bitmaps that engineUnit() set for 0100 and 0120, which
        // would not match the live PIDs.
        const QString request = QStringLiteral("01%1").arg(base, 2, 16, QLatin1Char('0')).toUpper();
        e.answers[request] = {QByteArray(1, char(0x41)) + char(base) + supportBitmap(base, supported)};
    }
    e.answer(QStringLiteral("0113"), hex("41 13 FF")); // eight sensors, two banks
    return e;
}

Car liveCan11() { return carOn(Can11_500, QStringLiteral("7E8"), liveEngineUnit); }
Car liveIso9141() { return carOn(Iso9141, QStringLiteral("10"), liveEngineUnit); }

Car can11TwoUnits()
{
    Car c = can11();
    Ecu gearbox;
    gearbox.address = QStringLiteral("7E9");
    // This gearbox has an answer for 0100 alone; gearboxUnit() makes one that also reports a code.
    gearbox.answer(QStringLiteral("0100"), hex("41 00 98 18 80 11"));
    c.ecus << gearbox;
    return c;
}

Car can29() { return carOn(Can29_500, QStringLiteral("10")); }
Car j1850Pwm() { return carOn(J1850Pwm, QStringLiteral("10")); }
Car j1850Vpw() { return carOn(J1850Vpw, QStringLiteral("10")); }
Car iso9141() { return carOn(Iso9141, QStringLiteral("10")); }

Car noCar()
{
    Car c = can11();
    // The units stay in the car, but with present off a mOByDic search reports 00 00 and its data
    // frame holds one zero byte.
    c.present = false;
    return c;
}

namespace {

MobyConfig mobyMode(int mode)
{
    MobyConfig c;
    c.mode = mode;
    return c;
}

// A transmission unit with one stored code, P0700.
Ecu gearboxUnit(Bus bus, const QString &address)
{
    Ecu gearbox;
    gearbox.address = address;
    gearbox.answer(QStringLiteral("0100"), hex("41 00 98 18 80 11"));
    // P0700 is 07 00 in both; before CAN two empty code places fill the message, on CAN the count
    // 01 leads.
    gearbox.answer(QStringLiteral("03"), bus == Bus::NoCan ? hex("43 07 00 00 00 00 00") : hex("43 01 07 00"));
    return gearbox;
}

} // namespace

MobyConfig moby2800() { return mobyMode(2800); }
MobyConfig moby2700() { return mobyMode(2700); }
MobyConfig moby2600() { return mobyMode(2600); }

Car j1850PwmTwoUnits()
{
    Car c = j1850Pwm();
    // The bus is given by hand here, not derived as in carOn(), and must match the protocol of the
    // car.
    c.ecus << gearboxUnit(Bus::NoCan, QStringLiteral("18"));
    return c;
}

Car can29TwoUnits()
{
    Car c = can29();
    c.ecus << gearboxUnit(Bus::Can29, QStringLiteral("18"));
    return c;
}

QStringList chipNames()
{
    // The order must be that of kMakers in chip(), which uses the position found here as its
    // index. The names must be lower case, since chip() lowers its input before it searches.
    return {"elm320", "elm322", "elm323", "elm327v10", "elm327v21", "elm327clone", "stn1110"};
}

namespace {

struct NamedCar
{
    const char *name;
    Car (*make)();
};

// Each entry needs a function without parameters. The service 06 cars take options, even if
// defaulted, so lambdas wrap them; testscan11 asks for the second unit and no cut answer.
const NamedCar kCars[] = {
    {"can11", can11},           {"can11x2", can11TwoUnits},      {"can29", can29},
    {"pwm", j1850Pwm},          {"vpw", j1850Vpw},               {"iso9141", iso9141},
    {"none", noCar},            {"can11codes", can11WithCodes},  {"isocodes", iso9141WithCodes},
    {"pwmx2", j1850PwmTwoUnits}, {"can29x2", can29TwoUnits},     {"fullcan11", fullCan11},
    {"fullcan29", fullCan29},   {"fulliso9141", fullIso9141},    {"hiddeniso9141", hiddenIso9141},
    {"hiddenuser2", hiddenUser2}, {"o2twobanks", twoBankOxygenSensors}, {"o2fourbanks", fourBankOxygenSensors},
    {"drivingoff", drivingOff}, {"livecan11", liveCan11}, {"liveiso9141", liveIso9141},
    {"testscan11", [] { return onBoardTestsCan11({true, false}); }},
    {"testscan29", [] { return onBoardTestsCan29(); }},
    {"testsiso9141", [] { return onBoardTestsIso9141(); }},
};

} // namespace

QStringList carNames()
{
    QStringList names;
    for (const NamedCar &car : kCars)
        names << QString::fromLatin1(car.name);
    return names;
}

std::optional<ChipConfig> chip(const QString &name)
{
    using Make = ChipConfig (*)();
    static const Make kMakers[] = {elm320, elm322, elm323, elm327v10, elm327v21, elm327Clone, stn1110};
    // An unknown name gives -1 and so no chip; the maker runs only for a name that was found.
    const qsizetype i = chipNames().indexOf(name.toLower());
    return i < 0 ? std::nullopt : std::optional<ChipConfig>(kMakers[i]());
}

std::optional<Car> car(const QString &name)
{
    // Compared without regard to case, so a name in the table may have capitals. Only the matching
    // car is built.
    for (const NamedCar &car : kCars)
        if (name.compare(QLatin1String(car.name), Qt::CaseInsensitive) == 0)
            return car.make();
    return std::nullopt;
}

} // namespace sim::presets
