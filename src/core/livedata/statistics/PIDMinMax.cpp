/*
 * Fills the shared bound tables for one unit system and reads them back with a fall-back range.
 * Readers see what the last InitMINMAX() call wrote, so a change of units needs another call;
 * before the first one every PID reads 0 to 255.
 */
#include "livedata/statistics/PIDMinMax.h"

#include "obd/PidTable.h"

void InitMINMAX(PIDCalcs::Units units)
{
    for (int pid = 1; pid <= 255; ++pid) {
        const PidTable::Row *row = PidTable::find(quint8(pid));
        const PidTable::Spans *spans = row ? row->spans : nullptr;
        const PidTable::Span first = !spans ? PidTable::Span{}
                                     : units == PIDCalcs::Units::Metric ? spans->metric
                                                                         : spans->us;
        PIDMin[pid] = first.low;
        PIDMax[pid] = first.high;
        // Unlike the first value, the second has one span for both unit systems.
        const PidTable::Span second = spans && spans->second ? *spans->second : PidTable::Span{};
        PIDMin2[pid] = second.low;
        PIDMax2[pid] = second.high;
    }
}

DisplayBounds displayBounds(int pid, bool firstValue)
{
    if (pid < 1 || pid > 255)
        return {};
    const double low = firstValue ? PIDMin[pid] : PIDMin2[pid];
    const double high = firstValue ? PIDMax[pid] : PIDMax2[pid];
    if (low == high)
        return {};
    return {low, high};
}
