// The live value, maximum, average and minimum of one live-value window since its last reset.
// The functions change the window's entry and hand back the label texts to write; a label left
// without text keeps what it shows.
#pragma once

#include "multiwindow/LiveWindows.h"

#include <QString>
#include <optional>

struct StatisticsLabels
{
    std::optional<QString> max;     // Label5
    std::optional<QString> average; // Label6
    std::optional<QString> min;     // Label7
    std::optional<QString> live;    // Label9
};

namespace WindowStatistics {

// A sum this far from zero stops the scanning.
inline constexpr double kSumLimit = 1.79e308;

// Starts the statistics afresh: the next value taken seeds the minimum and the maximum.
void reset(LiveWindowEntry &window);
// The next value is the first since the reset.
inline bool awaitsFirstValue(const LiveWindowEntry &window) { return window.count == 1; }
// What the four labels show after a reset: "---", two blanks and the unit.
QString resetText(const LiveWindowEntry &window);

// The first value after a reset: minimum and maximum become value. A value from the car shows
// with two decimals in all three labels; a simulated one in plain number form.
StatisticsLabels seed(LiveWindowEntry &window, const QString &text, double value, bool simulated);

struct Taken
{
    StatisticsLabels labels;
    bool sumOverflow = false; // the sum reached the limit: the scanning must stop
};
// One value taken: a new extreme, the sum, the average, the live value and the count. The text
// is the value as shown, value its number.
Taken take(LiveWindowEntry &window, const QString &text, double value);

// Number texts in the user's locale: two decimals (halves to even), and the general form (up to
// 15 significant digits, no trailing zeros, no group separators).
QString twoDecimals(double value);
QString generalText(double value);

} // namespace WindowStatistics
