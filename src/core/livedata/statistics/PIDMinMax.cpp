#include "livedata/statistics/PIDMinMax.h"

namespace {

struct Bounds
{
    double low, high;
};

// One row per PID or range of PIDs. The US pair equals the metric one except for the nine
// PIDs whose unit changes; second-value bounds only where a second value exists.
struct Row
{
    int first, last;
    Bounds metric;
    Bounds us;
    const Bounds *second = nullptr;
};

constexpr Bounds kTrim{-100, 100};
constexpr Bounds kSensorVolt{0, 2};
constexpr Bounds kWideVolt{0, 8};
constexpr Bounds kWideCurrent{-150, 150};
constexpr Bounds kPercent{0, 100};
constexpr Bounds kTemperature{-40, 215};
constexpr Bounds kTemperatureUs{-40, 419};
constexpr Bounds kCounter{0, 65535};
constexpr Bounds kByte{0, 255};

const Row kRows[] = {
    {0x04, 0x04, kPercent, kPercent},
    {0x05, 0x05, kTemperature, kTemperatureUs},
    {0x06, 0x09, kTrim, kTrim, &kTrim},
    {0x0A, 0x0A, {0, 765}, {0, 120}},
    {0x0B, 0x0B, kByte, {0, 40}},
    {0x0C, 0x0C, {0, 16500}, {0, 16500}},
    {0x0D, 0x0D, kByte, {0, 160}},
    {0x0E, 0x0E, {-65, 65}, {-65, 65}},
    {0x0F, 0x0F, kTemperature, kTemperatureUs},
    {0x10, 0x10, {0, 656}, {0, 656}},
    {0x11, 0x11, kPercent, kPercent},
    {0x14, 0x1B, kSensorVolt, kSensorVolt, &kTrim},
    {0x1F, 0x1F, kCounter, kCounter},
    {0x21, 0x21, kCounter, kCounter},
    {0x22, 0x22, {0, 6000}, {0, 760}},
    {0x23, 0x23, {0, 660000}, {0, 100000}},
    {0x24, 0x2B, kSensorVolt, kSensorVolt, &kWideVolt},
    {0x2C, 0x2C, kPercent, kPercent},
    {0x2D, 0x2D, kTrim, kTrim},
    {0x2E, 0x2F, kPercent, kPercent},
    {0x30, 0x30, kByte, kByte},
    {0x31, 0x31, kCounter, kCounter},
    {0x32, 0x32, {-10000, 10000}, {-2, 2}},
    {0x33, 0x33, kByte, kByte},
    {0x34, 0x3B, kSensorVolt, kSensorVolt, &kWideCurrent},
    {0x3C, 0x3F, {-40, 7000}, {-40, 7000}},
    {0x42, 0x42, {0, 70}, {0, 70}},
    {0x43, 0x43, {0, 26000}, {0, 26000}},
    {0x44, 0x44, kSensorVolt, kSensorVolt},
    {0x45, 0x45, kPercent, kPercent},
    {0x46, 0x46, kTemperature, kTemperatureUs},
    {0x47, 0x4C, kPercent, kPercent},
    {0x4D, 0x4E, kCounter, kCounter},
    {0xFF, 0xFF, {0, 30}, {0, 30}},
};

} // namespace

void InitMINMAX(PIDCalcs::Units units)
{
    for (const Row &row : kRows) {
        const Bounds &first = units == PIDCalcs::Units::Metric ? row.metric : row.us;
        for (int pid = row.first; pid <= row.last; ++pid) {
            PIDMin[pid] = first.low;
            PIDMax[pid] = first.high;
            if (row.second) {
                PIDMin2[pid] = row.second->low;
                PIDMax2[pid] = row.second->high;
            }
        }
    }
}

DisplayBounds displayBounds(int pid, bool firstValue)
{
    const bool inTable = firstValue ? pid >= 1 && pid <= 255
                                    : pid >= kFirstPIDWithSecondValue && pid <= kLastPIDWithSecondValue;
    if (!inTable)
        return {};
    const double low = firstValue ? PIDMin[pid] : PIDMin2[pid];
    const double high = firstValue ? PIDMax[pid] : PIDMax2[pid];
    if (low == high)
        return {};
    return {low, high};
}
