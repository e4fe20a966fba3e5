// The arithmetic of the acceleration test, without its window: the clock, the speed of an
// answer, the distance steps and the unit conversions.
#pragma once

#include <QString>
#include <array>

namespace QuarterMile {

// Seconds on a monotonic clock, with fractions; a run across midnight measures right.
double clock();
// Tests run the test's timers and its clock this many times faster than real time.
inline double TimeScale = 1.0;
// A timer interval under TimeScale, never below 1 ms.
int interval(int ms);

// The vehicle speed in km/h of the answer in the reply buffer: its third byte when the answer
// is "41 0D", else 0 (a time-out, no data and answers of any other kind).
int speedOf(const std::array<quint8, 257> &rxBuf);

// The quarter mile in whole metres (402) or, in US units, whole feet (1320).
int target(bool us);

// One trapezoid step of the distance: metres, or feet in US units.
double distanceStep(double speedMs, double prevSpeedMs, double seconds, bool us);

// A time difference as whole hundredths of a second in decimal text: 5.237 s gives "523".
QString hundredths(double seconds);

// A whole km/h value text in mph, rounded half to even: "100" gives "62".
QString mphText(const QString &kmh);

} // namespace QuarterMile
