// Where the needles of the analog gauges and the hands of the clock stand for a value, in pixels
// of the 750 x 600 gauge picture. Angles are degrees counter-clockwise from 3 o'clock, turned into
// radians with the factor 6.28 / 360 that the dial artwork was laid out with.
#pragma once

#include "obd/PIDCalcs.h"

#include <QLineF>
#include <QPoint>
#include <QPointF>
#include <QRect>

namespace GaugeGeometry {

inline constexpr double kRadiansPerDegree = 6.28 / 360;

inline constexpr QPoint kSpeedCentre{169, 161};
inline constexpr QPoint kRpmCentre{486, 157};
inline constexpr QPoint kTempCentre{102, 434};
inline constexpr QPoint kClockCentre{329, 383};
inline constexpr QPoint kMafCentre{kTempCentre.x() + 457, kTempCentre.y() - 1};

// The rectangle each painter restores from the labelled faces before it draws.
inline constexpr QRect kSpeedErase{0, 0, 328, 304};
inline constexpr QRect kRpmErase{329, 0, 328, 304};
inline constexpr QRect kTempErase{0, 301, 216, 200};
inline constexpr QRect kClockErase{227, 301, 200, 200};
inline constexpr QRect kMafErase{462, 317, 200, 200};

// Engine speeds above this are drawn at it.
inline constexpr int kRpmLimit = 10500;

// x to the nearest integer, halves to the even neighbour.
int nearest(double x);

// The outline of a triangle needle: tip 110 pixels out, two tail points 22 pixels behind the hub.
struct Triangle
{
    QPoint tip, tail1, tail2;
};
Triangle speedNeedle(int kmh);
Triangle rpmNeedle(int rpm);

// A line needle from its tail (a fifth of the tip offset behind the pivot) to its tip.
QLineF tempNeedle(int celsiusPlus40, PIDCalcs::Units units);
QLineF mafNeedle(int airFlow);

struct ClockHands
{
    QPointF hourTip, hourTail1, hourTail2; // the hour hand's triangle
    QLineF minute;                         // tail end to tip
};
// Hands for a time of day; hours 0 to 23 and 1 to 12 alike give 30 degrees an hour.
ClockHands clockHands(int hour, int minute);

} // namespace GaugeGeometry
