// Display bounds of every live value, by service-01 PID, in the chosen unit system: the range a
// chart axis, a legend, a live-value window's graph or the simulated ramp spans for that PID.
#pragma once

#include "obd/PIDCalcs.h"

#include <array>

// Lower and upper bound of the first (or only) value, index 1 to 255 = PID (FF: the interface
// voltage). Index 0 is never written.
inline std::array<double, 256> PIDMin{};
inline std::array<double, 256> PIDMax{};
// The same for the second value of a two-value PID (06-09, 14-1B, 24-2B and 34-3B in the shipped
// table), by PID as well, so that a two-value PID anywhere takes its bounds from its row.
inline std::array<double, 256> PIDMin2{};
inline std::array<double, 256> PIDMax2{};

// Writes the bounds of every PID for units from the PID table's spans; a PID without spans gets 0
// and 0, and so does a second value the PID has not.
void InitMINMAX(PIDCalcs::Units units);

struct DisplayBounds
{
    double low = 0;
    double high = 255;
    bool operator==(const DisplayBounds &) const = default;
};

// What a reader spans for a PID's first or second value: the tables' entry, or 0 to 255 for a
// PID without bounds (or with low equal to high), so no range is empty; PIDs outside a table
// read the fall-back too.
DisplayBounds displayBounds(int pid, bool firstValue);
