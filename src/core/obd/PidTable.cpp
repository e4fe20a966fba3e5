/*
 * Holds what the program knows about each listed PID and turns raw data bytes into numbers. A
 * Formula pairs a metric and a US calculation with their formats, unit texts and byte count; a
 * Spans gives the value ranges that charts draw. The rows in kRows point to these shared objects,
 * so changing one formula or span changes every PID that uses it. table() copies kRows on its
 * first call into an array indexed by PID, and find and rows hand out pointers into that array. An
 * Extension replaces one entry of it for as long as the object lives.
 */
#include "obd/PidTable.h"

#include "platform/TextNames.h"

namespace PidTable {

namespace {

// A is the high byte, so the result runs from 0 to 65535: bytes 1A F8 give 256 * 26 + 248 = 6904.
// The data must hold at least two bytes.
int ab(const DataBytes &d) { return 256 * d[0] + d[1]; }
// The same for the third and fourth byte, where the wide-range sensors carry their second value;
// the data must hold at least four bytes.
int cd(const DataBytes &d) { return 256 * d[2] + d[3]; }

// Used for speed and distance alike: 100 km/h become 62.137 Mph.
constexpr double kKmToMiles = 0.62137;
// This is ten times the PSI in one kPa, so each use needs its further power of ten: 100 kPa *
// 1.4503 * 0.1 = 14.503 PSI.
constexpr double kPsiFactor = 1.4503; // kPa × 1.4503 × 0.1, Pa × 1.4503 × 10^-4
// Scales a 16-bit number to a ratio around 1: 32768 gives 0.99942 and the largest, 65535, gives
// 1.9988, which is why the chart spans end at 2.
constexpr double kLambda = 3.05e-5;

// Centres the byte on 128: 0 gives -100, 128 gives 0 and 255 gives 99.22, so +100 is never quite
// reached. Dividing by 128.0 keeps the fraction that integer division would drop.
double trimOf(quint8 byte) { return byte / 128.0 * 100 - 100; }
double lambdaOf(const DataBytes &d) { return ab(d) * kLambda; }

// The initialiser order holds for every Formula here: metric and US calculation, metric and US
// format, metric and US unit, the German unit word or nullptr, and the number of data bytes needed
// from A on. Here byte 128 gives 50.196 %.
const Formula kPercent{[](const DataBytes &d) { return d[0] / 255.0 * 100; },
                       [](const DataBytes &d) { return d[0] / 255.0 * 100; },
                       Fmt::R2, Fmt::R2, "%", "%", nullptr, 1};
// The offset of 40 lets one byte reach below zero: byte 130 is 90 °C and 90 * 9 / 5.0 + 32 = 194
// °F. The 5.0 matters, since 1 °C would give 32 + 1 = 33 with integer division instead of 33.8.
const Formula kTemperature{[](const DataBytes &d) { return double(d[0] - 40); },
                           [](const DataBytes &d) { return (d[0] - 40) * 9 / 5.0 + 32; },
                           Fmt::Plain, Fmt::R1, "°C", "°F", nullptr, 1};
// The first value of a fuel-trim PID, taken from byte A; byte B belongs to the other bank and is
// left to kTrimB.
const Formula kTrimA{[](const DataBytes &d) { return trimOf(d[0]); },
                     [](const DataBytes &d) { return trimOf(d[0]); }, Fmt::Trim, Fmt::Trim, "%", "%", nullptr, 1};
// Only byte B enters the calculation, but the count is 2 because it is measured from A on. Besides
// the second trim value, this serves as the second value of the oxygen sensors 14 to 1B, next to
// kSensorVolt.
const Formula kTrimB{[](const DataBytes &d) { return trimOf(d[1]); },
                     [](const DataBytes &d) { return trimOf(d[1]); }, Fmt::Trim, Fmt::Trim, "%", "%", nullptr, 2};
// One step of the byte is 3 kPa: byte 100 gives 300 kPa or 43.509 PSI.
const Formula kFuelPressure{[](const DataBytes &d) { return double(d[0] * 3); },
                            [](const DataBytes &d) { return d[0] * 3 * kPsiFactor * 0.1; },
                            Fmt::Plain, Fmt::R3P2, "kPa", "PSI", nullptr, 1};
// One step is 1 kPa, so intake and barometric pressure share this formula: byte 101 gives 101 kPa
// or 14.648 PSI.
const Formula kPressure{[](const DataBytes &d) { return double(d[0]); },
                        [](const DataBytes &d) { return d[0] * kPsiFactor * 0.1; },
                        Fmt::Plain, Fmt::R2, "kPa", "PSI", nullptr, 1};
// The number counts quarter turns per minute: bytes 1A F8 are 6904 and give 1726. Both unit
// choices calculate alike and differ only in the unit text.
const Formula kEngineSpeed{[](const DataBytes &d) { return ab(d) / 4.0; },
                           [](const DataBytes &d) { return ab(d) / 4.0; },
                           Fmt::Plain, Fmt::Plain, "U/min", "RPM", nullptr, 2};
// The metric value is the byte itself; only the US side scales it.
const Formula kVehicleSpeed{[](const DataBytes &d) { return double(d[0]); },
                            [](const DataBytes &d) { return d[0] * kKmToMiles; },
                            Fmt::Plain, Fmt::R2, "km/h", "Mph", nullptr, 1};
// Half a degree per step with zero at byte 128: byte 148 gives 74 - 64 = 10, byte 0 gives -64 and
// byte 255 gives 63.5.
const Formula kTiming{[](const DataBytes &d) { return d[0] / 2.0 - 64; },
                      [](const DataBytes &d) { return d[0] / 2.0 - 64; }, Fmt::R1, Fmt::R1, "°", "°", nullptr, 1};
// Hundredths of a gram per second: bytes 01 F4 are 500 and give 5. The US choice keeps the value
// and only writes the unit differently.
const Formula kAirFlow{[](const DataBytes &d) { return ab(d) / 100.0; },
                       [](const DataBytes &d) { return ab(d) / 100.0; }, Fmt::R2, Fmt::R2, "g/s", "gps", nullptr, 2};
// Byte A counts steps of 5 mV: 90 gives 0.45 V, and 255 gives the largest value, 1.275 V.
const Formula kSensorVolt{[](const DataBytes &d) { return d[0] / 200.0; },
                          [](const DataBytes &d) { return d[0] / 200.0; }, Fmt::R2, Fmt::R2, "Volt", "Volt", nullptr, 1};
// The 16-bit count is shown as it is, so the largest run time is 65535 seconds. The seventh field
// carries the German unit word, which other formulas leave at nullptr unless their unit is a time.
const Formula kSeconds{[](const DataBytes &d) { return double(ab(d)); },
                       [](const DataBytes &d) { return double(ab(d)); },
                       Fmt::Plain, Fmt::Plain, "Seconds", "Seconds", "Sekunden", 2};
// Calculates like kSeconds but stays a formula of its own because the unit words differ.
const Formula kMinutes{[](const DataBytes &d) { return double(ab(d)); },
                       [](const DataBytes &d) { return double(ab(d)); },
                       Fmt::Plain, Fmt::Plain, "Minutes", "Minutes", "Minuten", 2};
const Formula kMilDistance{[](const DataBytes &d) { return double(ab(d)); },
                           [](const DataBytes &d) { return double(ab(d)); },
                           Fmt::Plain, Fmt::Plain, "km", "km", nullptr, 2};
const Formula kRailVacuum{[](const DataBytes &d) { return ab(d) * 0.079; },
                          [](const DataBytes &d) { return ab(d) * 0.079 * kPsiFactor * 0.1; },
                          Fmt::R1, Fmt::R2, "kPa", "PSI", nullptr, 2};
// Ten kPa per step: count 1000 gives 10000 kPa or 1450.3 PSI. ab returns an int, so the product,
// at most 655350, does not overflow.
const Formula kRailPressure{[](const DataBytes &d) { return double(ab(d) * 10); },
                            [](const DataBytes &d) { return ab(d) * 10 * kPsiFactor * 0.1; },
                            Fmt::Plain, Fmt::Cut, "kPa", "PSI", nullptr, 2};
// Reads only A and B. It is the first value of both wide-range sensor families, whose second value
// follows in C and D, and it also serves PID 44 alone.
const Formula kLambdaRatio{[](const DataBytes &d) { return lambdaOf(d); },
                           [](const DataBytes &d) { return lambdaOf(d); },
                           Fmt::R3, Fmt::R3, "Lambda", "Lambda", nullptr, 2};
// The value sits in C and D, so four bytes are needed although A and B are not read: a count of
// 10000 gives 1.22 V.
const Formula kWideVolt{[](const DataBytes &d) { return cd(d) * 0.000122; },
                        [](const DataBytes &d) { return cd(d) * 0.000122; },
                        Fmt::R3, Fmt::R3, "Volt", "Volt", nullptr, 4};
// Calculates like kTrimA, so byte 128 means no error.
const Formula kEgrError{[](const DataBytes &d) { return trimOf(d[0]); },
                        [](const DataBytes &d) { return trimOf(d[0]); }, Fmt::Trim, Fmt::Trim, "%", "%", nullptr, 1};
// A bare count in both unit choices; one byte limits it to 255.
const Formula kWarmUps{[](const DataBytes &d) { return double(d[0]); },
                       [](const DataBytes &d) { return double(d[0]); },
                       Fmt::Plain, Fmt::Plain, "Times", "Times", nullptr, 1};
const Formula kDistance{[](const DataBytes &d) { return double(ab(d)); },
                        [](const DataBytes &d) { return ab(d) * kKmToMiles; },
                        Fmt::Plain, Fmt::Cut, "km", "Mi", nullptr, 2};
// A and B as one signed 16-bit number, a quarter pascal each (SAE J1979).
double vapourPa(const DataBytes &d) { return qint16(quint16(ab(d))) / 4.0; }
// The cast to 16 bits signed comes before the division: FF FC is 65532, becomes -4 and gives -1
// Pa. Without the cast it would read as 16383 Pa. The US factor 1e-4 instead of 0.1 is there
// because the value is in Pa, not kPa.
const Formula kVapour{[](const DataBytes &d) { return vapourPa(d); },
                      [](const DataBytes &d) { return vapourPa(d) * kPsiFactor * 1e-4; },
                      Fmt::Plain, Fmt::R3, "Pa", "PSI", nullptr, 2};
// 0.00390625 is 1/256, so C counts whole milliamperes and D their fraction. Subtracting 128 puts
// zero at bytes 80 00; 00 00 gives -128 and FF FF gives 127.996.
const Formula kWideCurrent{[](const DataBytes &d) { return cd(d) * 0.00390625 - 128; },
                           [](const DataBytes &d) { return cd(d) * 0.00390625 - 128; },
                           Fmt::Current, Fmt::Current, "mA", "mA", nullptr, 4};
// US units show the catalyst temperatures in degrees Fahrenheit, like the other temperatures.
const Formula kCatalyst{[](const DataBytes &d) { return ab(d) / 10.0 - 40; },
                        [](const DataBytes &d) { return (ab(d) / 10.0 - 40) * 9 / 5 + 32; },
                        Fmt::R1, Fmt::R1, "°C", "°F", nullptr, 2};
// The count is in millivolts: bytes 31 38 are 12600 and give 12.6 V.
const Formula kModuleVolt{[](const DataBytes &d) { return ab(d) / 1000.0; },
                          [](const DataBytes &d) { return ab(d) / 1000.0; },
                          Fmt::R3, Fmt::R3, "Volt", "Volt", nullptr, 2};
// 255 stands for 100 %, but the count has 16 bits, so values far above 100 are regular: 510 gives
// 200 %.
const Formula kAbsoluteLoad{[](const DataBytes &d) { return ab(d) / 255.0 * 100; },
                            [](const DataBytes &d) { return ab(d) / 255.0 * 100; },
                            Fmt::Plain, Fmt::Plain, "%", "%", nullptr, 2};
// The interface's battery voltage: a unit, no formula.
const Formula kBattery{nullptr, nullptr, Fmt::Plain, Fmt::Plain, "Volt", "Volt", nullptr, 0};

// The spans of the charts, graphs and the simulated ramp: the US span differs where the unit does.
const Spans kPercentSpan{{0, 100}, {0, 100}, std::nullopt};
// These are the exact ends of the byte range: 0 - 40 = -40 and 255 - 40 = 215. In Fahrenheit 215
// becomes 387 + 32 = 419, while -40 is the same on both scales.
const Spans kTemperatureSpan{{-40, 215}, {-40, 419}, std::nullopt};
// The three spans are metric, US and that of the second value; std::nullopt is for PIDs without a
// second value. Both trims share one scale, so the third repeats the first.
const Spans kTrimSpan{{-100, 100}, {-100, 100}, Span{-100, 100}};
// The same limits as the trims, but with no third span since PID 2D has a single value.
const Spans kEgrErrorSpan{{-100, 100}, {-100, 100}, std::nullopt};
// Byte 255 gives 765 kPa, exactly the metric end, and 110.95 PSI, which the US span rounds up to
// 120.
const Spans kFuelPressureSpan{{0, 765}, {0, 120}, std::nullopt};
// The US end leaves a little room above 255 * 0.14503 = 36.98 PSI.
const Spans kIntakePressureSpan{{0, 255}, {0, 40}, std::nullopt};
// The largest count gives 65535 / 4 = 16383.75, just inside the span.
const Spans kEngineSpeedSpan{{0, 16500}, {0, 16500}, std::nullopt};
// 255 km/h are 158.45 Mph, hence 160 for the US side.
const Spans kVehicleSpeedSpan{{0, 255}, {0, 160}, std::nullopt};
// Slightly wider than the formula's range of -64 to 63.5, and symmetric about zero.
const Spans kTimingSpan{{-65, 65}, {-65, 65}, std::nullopt};
// Covers the largest count, 65535 / 100 = 655.35.
const Spans kAirFlowSpan{{0, 656}, {0, 656}, std::nullopt};
// The first value is a voltage and the second a trim in percent, so the third span differs from
// the first two and must be chosen for the second value.
const Spans kSensorSpan{{0, 2}, {0, 2}, Span{-100, 100}};
// The first two spans hold the ratio; the third holds the voltage, at most 65535 * 0.000122 =
// 7.995.
const Spans kWideVoltSpan{{0, 2}, {0, 2}, Span{0, 8}};
// The third span holds the current, which runs from -128 to just under 128 mA; the ratio uses the
// first two.
const Spans kWideCurrentSpan{{0, 2}, {0, 2}, Span{-150, 150}};
// The full range of a 16-bit count, shared by the times and distances.
const Spans kCounterSpan{{0, 65535}, {0, 65535}, std::nullopt};
// The largest count gives 5177.3 kPa or 750.9 PSI; a change to the factor 0.079 in kRailVacuum
// must be checked against both ends.
const Spans kRailVacuumSpan{{0, 6000}, {0, 760}, std::nullopt};
// Covers 655350 kPa and the same pressure as 95045 PSI.
const Spans kRailPressureSpan{{0, 660000}, {0, 100000}, std::nullopt};
// Shared by the warm-up count and the barometric pressure, which both fill one byte in metric
// units.
const Spans kByteSpan{{0, 255}, {0, 255}, std::nullopt};
const Spans kVapourSpan{{-10000, 10000}, {-2, 2}, std::nullopt};
const Spans kCatalystSpan{{-40, 7000}, {-40, 7000}, std::nullopt};
// Covers the largest count, 65.535 V.
const Spans kModuleVoltSpan{{0, 70}, {0, 70}, std::nullopt};
// Two bytes reach 65535 / 255 * 100 = 25700 %, so the span must go far beyond 100.
const Spans kAbsoluteLoadSpan{{0, 26000}, {0, 26000}, std::nullopt};
// For PID 44, which has the ratio as its single value and so needs no third span.
const Spans kLambdaSpan{{0, 2}, {0, 2}, std::nullopt};
// The battery row has a span although kBattery has no calculation, so its charts take their limits
// from the table like the others.
const Spans kBatterySpan{{0, 30}, {0, 30}, std::nullopt};

using enum Naming;

// A row's first line: the PID and its texts, nameText .. secondValueText (-1: none); its second:
// place: sensor place or bank pair; letters: value letters, "" for a PID the catalogue offers
// nowhere; first, second: formulas; answerBytes: the bytes a car's answer carries; typedBytes: the
// calculator's bytes for a value; spans: what the charts and graphs span of its values.
//   pid   name, grid, val1, val2
//         naming        place  letters  first           second         answer  typed  spans
const Row kRows[] = {
    {0x01, Text::PidMonitorStatus, -1, -1, -1,
           Plain,        0,     "",      nullptr,        nullptr,       0,      0,     nullptr},
    {0x02, Text::PidFreezeFrameCode, -1, -1, -1,
           Plain,        0,     "",      nullptr,        nullptr,       0,      0,     nullptr},
    {0x03, Text::PidFuelSystemStatus, -1, -1, -1,
           Plain,        0,     "",      nullptr,        nullptr,       0,      0,     nullptr},
    {0x04, Text::PidEngineLoad, -1, -1, -1,
           Plain,        0,     "A",     &kPercent,      nullptr,       1,      1,     &kPercentSpan},
    {0x05, Text::PidCoolantTemperature, -1, -1, -1,
           Plain,        0,     "A",     &kTemperature,  nullptr,       1,      1,     &kTemperatureSpan},
    {0x06, Text::PidShortTermTrim, -1, Text::PidShortTermTrim, -1,
           FuelTrim,     0,     "AB",    &kTrimA,        &kTrimB,       2,      1,     &kTrimSpan},
    {0x07, Text::PidLongTermTrim, -1, Text::PidLongTermTrim, -1,
           FuelTrim,     0,     "AB",    &kTrimA,        &kTrimB,       2,      1,     &kTrimSpan},
    {0x08, Text::PidShortTermTrimBanks24, -1, Text::PidShortTermTrim, -1,
           FuelTrim,     1,     "AB",    &kTrimA,        &kTrimB,       2,      1,     &kTrimSpan},
    {0x09, Text::PidLongTermTrimBanks24, -1, Text::PidLongTermTrim, -1,
           FuelTrim,     1,     "AB",    &kTrimA,        &kTrimB,       2,      1,     &kTrimSpan},
    {0x0A, Text::PidFuelPressure, -1, -1, -1,
           Plain,        0,     "A",     &kFuelPressure, nullptr,       1,      1,     &kFuelPressureSpan},
    {0x0B, Text::PidIntakePressure, -1, -1, -1,
           Plain,        0,     "A",     &kPressure,     nullptr,       1,      1,     &kIntakePressureSpan},
    {0x0C, Text::PidEngineRpm, -1, -1, -1,
           Plain,        0,     "A",     &kEngineSpeed,  nullptr,       2,      2,     &kEngineSpeedSpan},
    {0x0D, Text::PidVehicleSpeed, -1, -1, -1,
           Plain,        0,     "A",     &kVehicleSpeed, nullptr,       1,      1,     &kVehicleSpeedSpan},
    {0x0E, Text::PidTimingAdvance, -1, -1, -1,
           Plain,        0,     "A",     &kTiming,       nullptr,       1,      1,     &kTimingSpan},
    {0x0F, Text::PidIntakeTemperature, -1, -1, -1,
           Plain,        0,     "A",     &kTemperature,  nullptr,       1,      1,     &kTemperatureSpan},
    {0x10, Text::PidAirFlow, -1, -1, -1,
           Plain,        0,     "A",     &kAirFlow,      nullptr,       2,      2,     &kAirFlowSpan},
    {0x11, Text::PidThrottlePosition, -1, -1, -1,
           Plain,        0,     "A",     &kPercent,      nullptr,       1,      1,     &kPercentSpan},
    {0x12, Text::PidSecondaryAir, -1, -1, -1,
           Plain,        0,     "",      nullptr,        nullptr,       0,      0,     nullptr},
    {0x13, Text::PidOxygenSensorsTwoBanks, -1, -1, -1,
           Plain,        0,     "",      nullptr,        nullptr,       0,      0,     nullptr},
    {0x14, Text::PidOxygenSensor1, Text::OxygenSensorGridName, Text::SensorVoltageValueName, Text::PidShortTermTrim,
           OxygenSensor, 0,     "AB",    &kSensorVolt,   &kTrimB,       2,      1,     &kSensorSpan},
    {0x15, Text::PidOxygenSensor2, Text::OxygenSensorGridName, Text::SensorVoltageValueName, Text::PidShortTermTrim,
           OxygenSensor, 1,     "AB",    &kSensorVolt,   &kTrimB,       2,      1,     &kSensorSpan},
    {0x16, Text::PidOxygenSensor3, Text::OxygenSensorGridName, Text::SensorVoltageValueName, Text::PidShortTermTrim,
           OxygenSensor, 2,     "ABCD",  &kSensorVolt,   &kTrimB,       2,      1,     &kSensorSpan},
    {0x17, Text::PidOxygenSensor4, Text::OxygenSensorGridName, Text::SensorVoltageValueName, Text::PidShortTermTrim,
           OxygenSensor, 3,     "ABCD",  &kSensorVolt,   &kTrimB,       2,      1,     &kSensorSpan},
    {0x18, Text::PidOxygenSensor5, Text::OxygenSensorGridName, Text::SensorVoltageValueName, Text::PidShortTermTrim,
           OxygenSensor, 4,     "ABCD",  &kSensorVolt,   &kTrimB,       2,      1,     &kSensorSpan},
    {0x19, Text::PidOxygenSensor6, Text::OxygenSensorGridName, Text::SensorVoltageValueName, Text::PidShortTermTrim,
           OxygenSensor, 5,     "ABCD",  &kSensorVolt,   &kTrimB,       2,      1,     &kSensorSpan},
    {0x1A, Text::PidOxygenSensor7, Text::OxygenSensorGridName, Text::SensorVoltageValueName, Text::PidShortTermTrim,
           OxygenSensor, 6,     "ABCD",  &kSensorVolt,   &kTrimB,       2,      1,     &kSensorSpan},
    {0x1B, Text::PidOxygenSensor8, Text::OxygenSensorGridName, Text::SensorVoltageValueName, Text::PidShortTermTrim,
           OxygenSensor, 7,     "ABCD",  &kSensorVolt,   &kTrimB,       2,      1,     &kSensorSpan},
    {0x1C, Text::PidObdStandard, -1, -1, -1,
           Plain,        0,     "",      nullptr,        nullptr,       0,      0,     nullptr},
    {0x1D, Text::PidOxygenSensorsFourBanks, -1, -1, -1,
           Plain,        0,     "",      nullptr,        nullptr,       0,      0,     nullptr},
    {0x1E, Text::PidAuxiliaryInput, -1, -1, -1,
           Plain,        0,     "",      nullptr,        nullptr,       0,      0,     nullptr},
    {0x1F, Text::PidRunTime, -1, -1, -1,
           Plain,        0,     "A",     &kSeconds,      nullptr,       2,      2,     &kCounterSpan},
    {0x21, Text::PidMilDistance, -1, -1, -1,
           Plain,        0,     "A",     &kMilDistance,  nullptr,       2,      2,     &kCounterSpan},
    {0x22, Text::PidRailPressureRelative, -1, -1, -1,
           Plain,        0,     "A",     &kRailVacuum,   nullptr,       2,      2,     &kRailVacuumSpan},
    {0x23, Text::PidRailPressureDirect, -1, -1, -1,
           Plain,        0,     "A",     &kRailPressure, nullptr,       2,      2,     &kRailPressureSpan},
    {0x24, Text::PidWideRangeVoltage1, -1, Text::EquivalenceRatioValueName, Text::PidWideRangeVoltage1,
           OxygenSensor, 0,     "AB",    &kLambdaRatio,  &kWideVolt,    4,      2,     &kWideVoltSpan},
    {0x25, Text::PidWideRangeVoltage2, -1, Text::EquivalenceRatioValueName, Text::PidWideRangeVoltage1,
           OxygenSensor, 1,     "AB",    &kLambdaRatio,  &kWideVolt,    4,      2,     &kWideVoltSpan},
    {0x26, Text::PidWideRangeVoltage3, -1, Text::EquivalenceRatioValueName, Text::PidWideRangeVoltage1,
           OxygenSensor, 2,     "ABCD",  &kLambdaRatio,  &kWideVolt,    4,      2,     &kWideVoltSpan},
    {0x27, Text::PidWideRangeVoltage4, -1, Text::EquivalenceRatioValueName, Text::PidWideRangeVoltage1,
           OxygenSensor, 3,     "ABCD",  &kLambdaRatio,  &kWideVolt,    4,      2,     &kWideVoltSpan},
    {0x28, Text::PidWideRangeVoltage5, -1, Text::EquivalenceRatioValueName, Text::PidWideRangeVoltage1,
           OxygenSensor, 4,     "ABCD",  &kLambdaRatio,  &kWideVolt,    4,      2,     &kWideVoltSpan},
    {0x29, Text::PidWideRangeVoltage6, -1, Text::EquivalenceRatioValueName, Text::PidWideRangeVoltage1,
           OxygenSensor, 5,     "ABCD",  &kLambdaRatio,  &kWideVolt,    4,      2,     &kWideVoltSpan},
    {0x2A, Text::PidWideRangeVoltage7, -1, Text::EquivalenceRatioValueName, Text::PidWideRangeVoltage1,
           OxygenSensor, 6,     "ABCD",  &kLambdaRatio,  &kWideVolt,    4,      2,     &kWideVoltSpan},
    {0x2B, Text::PidWideRangeVoltage8, -1, Text::EquivalenceRatioValueName, Text::PidWideRangeVoltage1,
           OxygenSensor, 7,     "ABCD",  &kLambdaRatio,  &kWideVolt,    4,      2,     &kWideVoltSpan},
    {0x2C, Text::PidCommandedEgr, -1, -1, -1,
           Plain,        0,     "A",     &kPercent,      nullptr,       1,      1,     &kPercentSpan},
    {0x2D, Text::PidEgrError, -1, -1, -1,
           Plain,        0,     "A",     &kEgrError,     nullptr,       1,      1,     &kEgrErrorSpan},
    {0x2E, Text::PidEvaporativePurge, -1, -1, -1,
           Plain,        0,     "A",     &kPercent,      nullptr,       1,      1,     &kPercentSpan},
    {0x2F, Text::PidFuelLevel, -1, -1, -1,
           Plain,        0,     "A",     &kPercent,      nullptr,       1,      1,     &kPercentSpan},
    {0x30, Text::PidWarmUps, -1, -1, -1,
           Plain,        0,     "A",     &kWarmUps,      nullptr,       1,      1,     &kByteSpan},
    {0x31, Text::PidDistanceSinceClear, -1, -1, -1,
           Plain,        0,     "A",     &kDistance,     nullptr,       2,      2,     &kCounterSpan},
    {0x32, Text::PidVaporPressure, -1, -1, -1,
           Plain,        0,     "A",     &kVapour,       nullptr,       2,      2,     &kVapourSpan},
    {0x33, Text::PidBarometricPressure, -1, -1, -1,
           Plain,        0,     "A",     &kPressure,     nullptr,       1,      1,     &kByteSpan},
    {0x34, Text::PidWideRangeCurrent1, -1, Text::EquivalenceRatioValueName, Text::PidWideRangeCurrent1,
           OxygenSensor, 0,     "AB",    &kLambdaRatio,  &kWideCurrent, 4,      2,     &kWideCurrentSpan},
    {0x35, Text::PidWideRangeCurrent2, -1, Text::EquivalenceRatioValueName, Text::PidWideRangeCurrent1,
           OxygenSensor, 1,     "AB",    &kLambdaRatio,  &kWideCurrent, 4,      2,     &kWideCurrentSpan},
    {0x36, Text::PidWideRangeCurrent3, -1, Text::EquivalenceRatioValueName, Text::PidWideRangeCurrent1,
           OxygenSensor, 2,     "ABCD",  &kLambdaRatio,  &kWideCurrent, 4,      2,     &kWideCurrentSpan},
    {0x37, Text::PidWideRangeCurrent4, -1, Text::EquivalenceRatioValueName, Text::PidWideRangeCurrent1,
           OxygenSensor, 3,     "ABCD",  &kLambdaRatio,  &kWideCurrent, 4,      2,     &kWideCurrentSpan},
    {0x38, Text::PidWideRangeCurrent5, -1, Text::EquivalenceRatioValueName, Text::PidWideRangeCurrent1,
           OxygenSensor, 4,     "ABCD",  &kLambdaRatio,  &kWideCurrent, 4,      2,     &kWideCurrentSpan},
    {0x39, Text::PidWideRangeCurrent6, -1, Text::EquivalenceRatioValueName, Text::PidWideRangeCurrent1,
           OxygenSensor, 5,     "ABCD",  &kLambdaRatio,  &kWideCurrent, 4,      2,     &kWideCurrentSpan},
    {0x3A, Text::PidWideRangeCurrent7, -1, Text::EquivalenceRatioValueName, Text::PidWideRangeCurrent1,
           OxygenSensor, 6,     "ABCD",  &kLambdaRatio,  &kWideCurrent, 4,      2,     &kWideCurrentSpan},
    {0x3B, Text::PidWideRangeCurrent8, -1, Text::EquivalenceRatioValueName, Text::PidWideRangeCurrent1,
           OxygenSensor, 7,     "ABCD",  &kLambdaRatio,  &kWideCurrent, 4,      2,     &kWideCurrentSpan},
    {0x3C, Text::PidCatalystTemperatureB1S1, -1, -1, -1,
           Plain,        0,     "A",     &kCatalyst,     nullptr,       2,      2,     &kCatalystSpan},
    {0x3D, Text::PidCatalystTemperatureB2S1, -1, -1, -1,
           Plain,        0,     "A",     &kCatalyst,     nullptr,       2,      2,     &kCatalystSpan},
    {0x3E, Text::PidCatalystTemperatureB1S2, -1, -1, -1,
           Plain,        0,     "A",     &kCatalyst,     nullptr,       2,      2,     &kCatalystSpan},
    {0x3F, Text::PidCatalystTemperatureB2S2, -1, -1, -1,
           Plain,        0,     "A",     &kCatalyst,     nullptr,       2,      2,     &kCatalystSpan},
    {0x41, Text::PidDriveCycleMonitors, -1, -1, -1,
           Plain,        0,     "A",     nullptr,        nullptr,       0,      1,     nullptr},
    {0x42, Text::PidModuleVoltage, -1, -1, -1,
           Plain,        0,     "A",     &kModuleVolt,   nullptr,       2,      2,     &kModuleVoltSpan},
    {0x43, Text::PidAbsoluteLoad, -1, -1, -1,
           Plain,        0,     "A",     &kAbsoluteLoad, nullptr,       2,      2,     &kAbsoluteLoadSpan},
    {0x44, Text::PidEquivalenceRatio, -1, -1, -1,
           Plain,        0,     "A",     &kLambdaRatio,  nullptr,       2,      2,     &kLambdaSpan},
    {0x45, Text::PidRelativeThrottle, -1, -1, -1,
           Plain,        0,     "A",     &kPercent,      nullptr,       1,      1,     &kPercentSpan},
    {0x46, Text::PidAmbientTemperature, -1, -1, -1,
           Plain,        0,     "A",     &kTemperature,  nullptr,       1,      1,     &kTemperatureSpan},
    {0x47, Text::PidThrottlePositionB, -1, -1, -1,
           Plain,        0,     "A",     &kPercent,      nullptr,       1,      1,     &kPercentSpan},
    {0x48, Text::PidThrottlePositionC, -1, -1, -1,
           Plain,        0,     "A",     &kPercent,      nullptr,       1,      1,     &kPercentSpan},
    {0x49, Text::PidPedalPositionD, -1, -1, -1,
           Plain,        0,     "A",     &kPercent,      nullptr,       1,      1,     &kPercentSpan},
    {0x4A, Text::PidPedalPositionE, -1, -1, -1,
           Plain,        0,     "A",     &kPercent,      nullptr,       1,      1,     &kPercentSpan},
    {0x4B, Text::PidPedalPositionF, -1, -1, -1,
           Plain,        0,     "A",     &kPercent,      nullptr,       1,      1,     &kPercentSpan},
    {0x4C, Text::PidThrottleActuator, -1, -1, -1,
           Plain,        0,     "A",     &kPercent,      nullptr,       1,      1,     &kPercentSpan},
    {0x4D, Text::PidMilTime, -1, -1, -1,
           Plain,        0,     "A",     &kMinutes,      nullptr,       2,      2,     &kCounterSpan},
    {0x4E, Text::PidTimeSinceClear, -1, -1, -1,
           Plain,        0,     "A",     &kMinutes,      nullptr,       2,      2,     &kCounterSpan},
    {0xFF, -1, -1, -1, -1,
           Plain,        0,     "",      &kBattery,      nullptr,       0,      0,     &kBatterySpan},
};

// The rows by PID, with a test's extensions.
std::array<std::optional<Row>, 256> &table()
{
    // Filled once, on the first call, and then shared: the reference returned is to this one
    // array, so what an Extension writes is seen by every later find and rows.
    static std::array<std::optional<Row>, 256> rows = [] {
        std::array<std::optional<Row>, 256> byPid;
        // Rows are copied, so kRows itself stays unchanged. PIDs not listed keep an empty
        // optional, and of two rows with the same PID the later would win.
        for (const Row &row : kRows)
            byPid[row.pid] = row;
        return byPid;
    }();
    return rows;
}

} // namespace

const Formula *formulaOf(const Row &row, bool firstValue)
{
    // Asking a one-value PID for its second value yields the first: PID 0C gives kEngineSpeed
    // either way, while PID 06 gives kTrimA or kTrimB. The result is null for rows without
    // formulas such as 01 and 41. For FF it is kBattery, whose two calculations are null, so a
    // caller must test those as well before calling them.
    return firstValue || !row.second ? row.first : row.second;
}

const Row *find(quint8 pid)
{
    // The array has 256 elements, so any quint8 is a valid index; a PID without a row shows only
    // in the empty optional, returned as null.
    const std::optional<Row> &row = table()[pid];
    // The pointer leads into the shared table, not to a copy. It must not be kept across the start
    // or end of an Extension for the same PID, which changes or removes the row behind it.
    return row ? &*row : nullptr;
}

QList<const Row *> rows()
{
    QList<const Row *> all;
    // Walking the array by index gives ascending PIDs whatever the order in kRows; the grids count
    // their rows by this. The interface voltage FF therefore comes last.
    for (const std::optional<Row> &row : table())
        if (row)
            all << &*row;
    return all;
}

// The old entry is copied in the initialiser list, before the body overwrites it. It may be empty,
// when the PID had no row.
Extension::Extension(const Row &row) : m_before(table()[row.pid]), m_pid(row.pid)
{
    table()[row.pid] = row;
}

Extension::~Extension()
{
    // Puts back the saved entry, and an empty one removes the PID again. Extensions of the same
    // PID must end in reverse order: if the older ended first, the newer would bring the older
    // one's row back and leave it in the table.
    table()[m_pid] = m_before;
}

} // namespace PidTable
