/*
 * Builds a car whose engine unit is joined by a gearbox from two units up and by brakes from
 * three, each at its own address for the bus. The gearbox and the brakes both answer 010D, with
 * different values.
 */
#include "sim/Presets.h"

namespace sim::presets {

Car severalUnits(int protocol, const UnitsOptions &options)
{
    const bool can11 = busOf(protocol) == Bus::Can11;
    const QStringList addresses = can11 ? QStringList{"7E8", "7E9", "7EA"} : QStringList{"10", "18", "28"};
    Car c;
    c.protocol = protocol;
    c.ecus << engineUnit(busOf(protocol), addresses[0]);
    Ecu gearbox;
    gearbox.address = addresses[1];
    gearbox.answer(QStringLiteral("010D"), hex("41 0D 33")).answer(QStringLiteral("0105"), hex("41 05 7C"));
    Ecu brakes;
    brakes.address = addresses[2];
    brakes.answer(QStringLiteral("010D"), hex("41 0D 34"));
    // Unlisted units still answer 010D but are given no answer to 0100.
    if (!options.unlisted) {
        gearbox.answer(QStringLiteral("0100"), hex("41 00 98 18 80 11"));
        brakes.answer(QStringLiteral("0100"), hex("41 00 80 08 00 00"));
    }
    if (options.units >= 2)
        c.ecus << gearbox;
    if (options.units >= 3)
        c.ecus << brakes;
    return c;
}

} // namespace sim::presets
