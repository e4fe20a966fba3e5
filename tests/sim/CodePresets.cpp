// The preset cars with trouble codes and a freeze frame.
#include "sim/Presets.h"

namespace sim::presets {

namespace {

// Lamp on with four stored codes, the fuel system, the OBD standard and freeze frame 00. The
// fuel system is in closed loop now and was frozen in open loop under load.
void addCodesAndFreezeFrame(Ecu &e)
{
    e.answers[QStringLiteral("0101")] = {hex("41 01 84 07 E1 00")};
    e.answer(QStringLiteral("0103"), hex("41 03 02 00"))
        .answer(QStringLiteral("011C"), hex("41 1C 06"))
        .answer(QStringLiteral("020200"), hex("42 02 00 01 33"))
        .answer(QStringLiteral("020000"), hex("42 00 00 7C 18 00 00")) // 02 to 06, 0C, 0D
        .answer(QStringLiteral("020300"), hex("42 03 00 04 00"))
        .answer(QStringLiteral("020400"), hex("42 04 00 80"))
        .answer(QStringLiteral("020500"), hex("42 05 00 7B"))
        .answer(QStringLiteral("020600"), hex("42 06 00 84 7C"))
        .answer(QStringLiteral("020C00"), hex("42 0C 00 1A F8"))
        .answer(QStringLiteral("020D00"), hex("42 0D 00 32"));
}

} // namespace

Car can11WithCodes()
{
    Car c = can11();
    Ecu &engine = c.ecus[0];
    addCodesAndFreezeFrame(engine);
    engine.answers[QStringLiteral("03")] = {hex("43 04 01 33 00 11 04 20 C1 00")};
    engine.answers[QStringLiteral("07")] = {hex("47 01 03 00")};

    Ecu gearbox;
    gearbox.address = QStringLiteral("7E9");
    gearbox.answer(QStringLiteral("0100"), hex("41 00 98 18 80 11"))
        .answer(QStringLiteral("0101"), hex("41 01 81 00 00 00"))
        .answer(QStringLiteral("03"), hex("43 01 07 00"))
        .answer(QStringLiteral("07"), hex("47 00"));
    c.ecus << gearbox;
    return c;
}

Car iso9141WithCodes()
{
    Car c = iso9141();
    Ecu &engine = c.ecus[0];
    addCodesAndFreezeFrame(engine);
    engine.answers[QStringLiteral("03")] = {hex("43 01 33 00 11 04 20"), hex("43 C1 00 00 00 00 00")};
    engine.answers[QStringLiteral("07")] = {hex("47 03 00 00 00 00 00")};
    return c;
}

} // namespace sim::presets
