// The simulated values of the live-value windows: one ramp climbs from 0 in steps of a hundredth
// of the master PID's maximum and drops back to 0 when it reaches it; every other window shows
// the ramp scaled to its own PID's maximum.
#pragma once

#include <QtGlobal>

namespace SimulationRamp {

// A simulated run ends after this many scans.
inline constexpr quint64 kScansPerRun = 1000;
// The pause after each simulated scan, in Delay units.
inline constexpr int kPause = 25;

// The ramp one step further: the step is masterMax / 100 to two decimals, and the sum is taken
// to a whole number (halves to even).
qint32 stepped(qint32 ramp, double masterMax);
// The ramp drops back to 0 once it has reached the master's maximum.
inline qint32 wrapped(qint32 ramp, double masterMax) { return ramp >= masterMax ? 0 : ramp; }

// The ramp shown by a window whose PID's maximum is windowMax, to the nearest whole number
// (halves to even); 0 while the master's maximum is 0.
qint32 scaled(qint32 ramp, double windowMax, double masterMax);

} // namespace SimulationRamp
