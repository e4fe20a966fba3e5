#include "multiwindow/SimulationRamp.h"

#include <cmath>
#include <limits>

namespace SimulationRamp {

namespace {

// To a whole number, halves to the even neighbour, within the range of the ramp.
qint32 whole(double value)
{
    const double r = std::nearbyint(value); // the default rounding mode takes halves to even
    constexpr double lo = std::numeric_limits<qint32>::min(), hi = std::numeric_limits<qint32>::max();
    return qint32(std::isfinite(r) ? qBound(lo, r, hi) : 0);
}

} // namespace

qint32 stepped(qint32 ramp, double masterMax)
{
    // The maximum over 100 to two decimals is the maximum to a whole number over 100.
    const double step = std::nearbyint(masterMax) / 100.0;
    return whole(ramp + step);
}

qint32 scaled(qint32 ramp, double windowMax, double masterMax)
{
    if (masterMax == 0)
        return 0;
    return whole(double(ramp) * windowMax / masterMax);
}

} // namespace SimulationRamp
