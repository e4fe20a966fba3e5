// Ready-made chips and cars for tests and manual runs.
#pragma once

#include "sim/Car.h"
#include "sim/Chip.h"
#include "sim/MobyChip.h"

#include <optional>

namespace sim::presets {

inline const QString kVin = QStringLiteral("1D4GP00R55B123456");

// ELM320 (J1850 PWM), ELM322 (J1850 VPW), ELM323 (ISO 9141-2): 9600 baud, one protocol,
// reset with ATZ only.
ChipConfig elm320();
ChipConfig elm322();
ChipConfig elm323();
// Genuine ELM327 v1.0 (no AT BRD yet) and v2.1, at 38400 baud.
ChipConfig elm327v10();
ChipConfig elm327v21();
// A clone that claims v1.5 and refuses AT BRD.
ChipConfig elm327Clone();
// An STN1110 at its own default of 115200 baud.
ChipConfig stn1110();

// The engine unit's answers on a bus: supported PIDs, a few live values, two stored codes,
// no pending code and the VIN, framed the way that bus frames them.
Ecu engineUnit(Bus bus, const QString &address);
// The VIN as the buses before CAN send it, and some CAN units too: five numbered messages of four
// bytes, three fill zeros before its first character.
QList<QByteArray> vinInNumberedMessages();
// The same for the characters of another VIN (control characters in it, say).
QList<QByteArray> vinInNumberedMessages(const QByteArray &vin);

Car can11();         // CAN 11/500, engine 7E8
Car can11TwoUnits(); // CAN 11/500, engine 7E8 and transmission 7E9
Car can29();         // CAN 29/500, engine 10
Car j1850Pwm();      // engine 10
Car j1850Vpw();      // engine 10
Car iso9141();       // engine 10
Car noCar();         // ignition off

// Cars with trouble codes and a freeze frame (frame 00, stored by P0133 with PIDs 03, 04, 05,
// 06, 0C and 0D; its fuel system in open loop, the car's now in closed loop); "04" clears them
// unless a unit's refusesClear is set.
// CAN 11/500: engine 7E8 with four stored codes in one multi-frame answer (P0133, P0011, P0420,
// U0100) and the pending code P0300; transmission 7E9 with the stored code P0700.
Car can11WithCodes();
// ISO 9141-2: engine 10 with four stored codes over two lines and the pending code P0300.
Car iso9141WithCodes();

// mOByDic interfaces reporting mode 2800, 2700 or 2600.
MobyConfig moby2800();
MobyConfig moby2700();
MobyConfig moby2600();
// Cars of several control units on the NOCAN and CAN29 buses, for the mOByDic frames.
Car j1850PwmTwoUnits(); // engine 10, transmission 18
Car can29TwoUnits();    // engine 10, transmission 18

// Cars answering every request of the discovery: bitmaps 0100 to 01E0, lamp on with three
// stored codes, monitors, fuel system, OBD standard, sensor layout, VIN, CAL IDs, CVNs and in-use
// counters, framed the way each bus frames them.
Ecu fullEngineUnit(Bus bus, const QString &address);
Car fullCan11();  // CAN 11/500: engine 7E8 and transmission 7E9 (one stored code)
Car fullCan29();  // CAN 29/500: engine 10
Car fullIso9141(); // ISO 9141-2: engine 10
// Cars the interface's own search does not find: ISO 9141-2, and USER2 CAN (protocol C).
Car hiddenIso9141();
Car hiddenUser2();

// Service 05 of one sensor: the supported-test answer (bit 15 = TID 1 ... bit 6 = TID 10) and
// one answer per result (value, minimum, maximum) keyed by TID.
void addOxygenSensorTests(Ecu &e, int sensor, quint16 supported, const QMap<int, QByteArray> &results);
// ISO 9141-2 cars of the full discovery with oxygen-sensor tests. Two banks (PID 13): sensor 1
// with all ten tests, sensor 2 with none, sensor 5 with tests 1 to 4, sensor 6 silent. Four
// banks (PID 1D): sensor 1 with tests 1 and 10, sensor 3 with tests 5 and 6, sensor 5 with none.
Car twoBankOxygenSensors();
Car fourBankOxygenSensors();
// CAN 11/500 with the speed of a car driving off in real time (for runs by hand).
Car drivingOff();

// Cars whose engine unit answers every live PID of the live-data window with values that move
// from request to request, and reports them all supported (with 01 and 13).
Ecu liveEngineUnit(Bus bus, const QString &address);
Car liveCan11();   // CAN 11/500, engine 7E8
Car liveIso9141(); // ISO 9141-2, engine 10

// Cars whose engine unit answers service 06 (on CAN 11/500 with the second unit 7E9, CAN 29/500
// and ISO 9141-2): a test over several frames, a failed test and a monitor or test it names in its
// bitmap without answering. With secondUnit the CAN 11 transmission answers a test of its own;
// with cutAnswer one answer comes without its last bytes.
struct OnBoardTestOptions
{
    bool secondUnit = false;
    bool cutAnswer = false;
};
Car onBoardTestsCan11(const OnBoardTestOptions &options = {});
Car onBoardTestsCan29(const OnBoardTestOptions &options = {});
Car onBoardTestsIso9141(const OnBoardTestOptions &options = {});

// Cars of one, two or three units on one bus (CAN 11/500: 7E8, 7E9, 7EA; CAN 29/500 and ISO 9141-2:
// 10, 18, 28): the engine unit of engineUnit, then a gearbox that answers 010D and 0105 with 51
// km/h and 84 °C after the engine's 50 km/h and 83 °C, and with three an ABS unit answering 010D
// with 52 km/h. unlisted: the others do not answer 0100, so the unit list has the engine alone.
struct UnitsOptions
{
    int units = 2;
    bool unlisted = false;
};
Car severalUnits(int protocol, const UnitsOptions &options = {});

// Presets by name for the command line ("elm327v21", "can11" ...).
QStringList chipNames();
QStringList carNames();
std::optional<ChipConfig> chip(const QString &name);
std::optional<Car> car(const QString &name);

} // namespace sim::presets
