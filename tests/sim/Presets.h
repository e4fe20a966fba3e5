// Ready-made chips and cars for tests and manual runs.
#pragma once

#include "sim/Car.h"
#include "sim/Chip.h"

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

Car can11();         // CAN 11/500, engine 7E8
Car can11TwoUnits(); // CAN 11/500, engine 7E8 and transmission 7E9
Car can29();         // CAN 29/500, engine 10
Car j1850Pwm();      // engine 10
Car j1850Vpw();      // engine 10
Car iso9141();       // engine 10
Car noCar();         // ignition off

// Presets by name for the command line ("elm327v21", "can11" ...).
QStringList chipNames();
QStringList carNames();
std::optional<ChipConfig> chip(const QString &name);
std::optional<Car> car(const QString &name);

} // namespace sim::presets
