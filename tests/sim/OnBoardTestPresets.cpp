// Cars with on-board monitoring test results (service 06) on CAN 11-bit, CAN 29-bit and ISO 9141-2:
// answers over several frames, a monitor the car names but does not answer, a second unit and,
// when asked, an answer cut short.
#include "sim/Presets.h"

namespace sim::presets {

namespace {

// The engine unit's service 06 on CAN: monitors 01, 02 and 03 (03 never answers) in the first
// bitmap, whose last bit announces the second one with monitor 21.
void addCanTests(Ecu &e, const OnBoardTestOptions &options)
{
    e.answer(QStringLiteral("0600"), hex("46 00 E0 00 00 01"))
        .answer(QStringLiteral("0620"), hex("46 20 80 00 00 00"))
        // Two tests over three frames: 0.450 V within 0.400 to 0.500 V, 80 ms within 0 to 150 ms.
        .answer(QStringLiteral("0601"), hex("46 01 01 0B 01 C2 01 90 01 F4 01 05 10 00 50 00 00 00 96"))
        // The catalyst's ratio 0.602 above its maximum of 0.500: a failed test.
        .answer(QStringLiteral("0621"), hex("46 21 80 20 00 9A 00 00 00 80"));
    // Signed: -50 Pa within -125 and 0 Pa; cut: the last test's limits missing.
    e.answer(QStringLiteral("0602"), options.cutAnswer ? hex("46 02 82 FE FF 38 FE 0C")
                                                        : hex("46 02 82 FE FF 38 FE 0C 00 00"));
}

// The same on ISO 9141-2: tests 01 and 02 and 03 (never answering) in the bitmap; test 01 of two
// components, test 02 with a minimum it does not reach.
void addNoCanTests(Ecu &e, const OnBoardTestOptions &options)
{
    e.answer(QStringLiteral("0600"), hex("46 00 00 E0 00 00 00"))
        .answer(QStringLiteral("0601"), QList<QByteArray>{hex("46 01 11 00 40 00 80"), hex("46 01 12 00 90 00 80")});
    e.answer(QStringLiteral("0602"), options.cutAnswer ? hex("46 02 81 00 10 00") : hex("46 02 81 00 10 00 20"));
}

} // namespace

Car onBoardTestsCan11(const OnBoardTestOptions &options)
{
    Car c = fullCan11();
    addCanTests(c.ecus[0], options);
    if (options.secondUnit)
        c.ecus[1].answer(QStringLiteral("0600"), hex("46 00 80 00 00 00"))
            .answer(QStringLiteral("0601"), hex("46 01 01 0B 01 F4 01 90 02 58"));
    return c;
}

Car onBoardTestsCan29(const OnBoardTestOptions &options)
{
    Car c = fullCan29();
    addCanTests(c.ecus[0], options);
    return c;
}

Car onBoardTestsIso9141(const OnBoardTestOptions &options)
{
    Car c = fullIso9141();
    addNoCanTests(c.ecus[0], options);
    return c;
}

} // namespace sim::presets
