// Cars for the vehicle tests: oxygen-sensor tests (service 05) on two and on four banks, with all
// tests, some and none; and a car that drives off.
#include "sim/Presets.h"
#include "sim/SpeedRamp.h"

namespace sim::presets {

void addOxygenSensorTests(Ecu &e, int sensor, quint16 supported, const QMap<int, QByteArray> &results)
{
    const char n = char(sensor);
    e.answer(QStringLiteral("0500%1").arg(sensor, 2, 16, QLatin1Char('0')).toUpper(),
             QByteArray("\x45\x00", 2) + n + char(supported >> 8) + char(supported & 0xC0));
    for (auto it = results.begin(); it != results.end(); ++it) {
        const QString request = QStringLiteral("05%1%2")
                                    .arg(it.key(), 2, 16, QLatin1Char('0'))
                                    .arg(sensor, 2, 16, QLatin1Char('0'))
                                    .toUpper();
        e.answer(request, QByteArray(1, char(0x45)) + char(it.key()) + n + it.value());
    }
}

namespace {

// A result for every test 1 to 10 of a sensor: value, minimum and maximum.
QMap<int, QByteArray> allResults()
{
    return {{1, hex("5A 00 FF")}, {2, hex("3C 00 FF")}, {3, hex("14 00 FF")}, {4, hex("B4 00 FF")},
            {5, hex("FA 00 FF")}, {6, hex("32 00 FF")}, {7, hex("0A 00 FF")}, {8, hex("C8 00 FF")},
            {9, hex("3C 00 FF")}, {10, hex("19 00 FF")}};
}

} // namespace

Car twoBankOxygenSensors()
{
    Car c = fullIso9141();
    Ecu &engine = c.ecus[0];
    // B1S1, B1S2, B2S1 and B2S2: sensors 1, 2, 5 and 6.
    engine.answers[QStringLiteral("0113")] = {hex("41 13 33")};
    addOxygenSensorTests(engine, 1, 0xFFC0, allResults());
    addOxygenSensorTests(engine, 2, 0x0000, {});
    addOxygenSensorTests(engine, 5, 0xF000, {{1, hex("55 00 FF")}, {2, hex("28 00 FF")},
                                             {3, hex("0F 00 FF")}, {4, hex("BE 00 FF")}});
    return c; // sensor 6 does not answer
}

Car fourBankOxygenSensors()
{
    Car c = fullIso9141();
    Ecu &engine = c.ecus[0];
    // PID 1D in place of 13; B1S1, B2S1 and B3S1: sensors 1, 3 and 5.
    engine.answers[QStringLiteral("0100")] = {hex("41 00 BE 3F 98 1B")};
    engine.answers.remove(QStringLiteral("0113"));
    engine.answers[QStringLiteral("011D")] = {hex("41 1D 15")};
    addOxygenSensorTests(engine, 1, 0x8040, {{1, hex("5A 00 FF")}, {10, hex("19 00 FF")}});
    addOxygenSensorTests(engine, 3, 0x0C00, {{5, hex("FA 00 FF")}, {6, hex("32 00 FF")}});
    addOxygenSensorTests(engine, 5, 0x0000, {});
    return c;
}

Car drivingOff()
{
    Car c = can11();
    // Standing for two seconds, then 0 to 100 km/h in six and on to 180.
    c.speedRamp = std::make_shared<SpeedRamp>(QList<QPair<int, int>>{{2000, 0}, {8000, 100}, {20000, 180}});
    return c;
}

} // namespace sim::presets
