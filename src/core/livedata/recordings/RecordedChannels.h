// What the recorded-data pages show of a recorded channel, from its PID code and value letter in
// the header: its name and tool tip, its unit and its scale bounds. The same rules serve the chart
// legend and the table, so a channel carries one name on both pages.
//
// Letters "A" and "C" are a PID's first value, "B" and "D" its second; "A"/"B" name oxygen
// sensors in the two-bank layout, "C"/"D" in the four-bank layout.
#pragma once

#include "livedata/statistics/PIDMinMax.h"
#include "obd/PIDCalcs.h"

#include <QString>
#include <optional>

namespace RecordedChannels {

// The PID of a two-hex-digit code; none for the unused group ("--") and other codes.
std::optional<quint8> pidOf(const QString &code);

// The name of channel 1 to 4 recording code with letter. A PID without a name of its own (and an
// unused channel) is called as the empty legend calls it, "PID" and the channel number. None for
// an oxygen-sensor PID with a letter other than "A" to "D": the name field keeps what it showed.
std::optional<QString> name(int channel, const QString &code, const QString &letter);
// "PID" & channel & "-H" & code: "PID1-H0C".
QString toolTip(int channel, const QString &code);

// The unit of the recorded value, with "s" and "min" for the time units in either language.
QString unit(const QString &code, const QString &letter, PIDCalcs::Units units, bool german);
// The unit as the live-data window's PIDUnit gives it now: its unit system and language.
QString unit(const QString &code, const QString &letter);

// The chart's scale bounds: the display bounds of the value, 0 to 255 where there are none.
DisplayBounds bounds(const QString &code, const QString &letter);

} // namespace RecordedChannels
