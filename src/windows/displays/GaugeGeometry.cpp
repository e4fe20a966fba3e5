/*
 * Turns gauge readings and a time of day into needle and hand coordinates. The four needle
 * functions map their value linearly to an angle, and a helper then places the points round a
 * fixed hub. Angles fall as values rise, so needles turn clockwise, and y offsets are subtracted
 * because y grows downwards. No state is kept between calls.
 */
#include "displays/GaugeGeometry.h"

#include <cmath>

namespace GaugeGeometry {

namespace {

double cosDeg(double degrees) { return std::cos(degrees * kRadiansPerDegree); }
double sinDeg(double degrees) { return std::sin(degrees * kRadiansPerDegree); }

// A point at angle degrees and distance r from centre, y growing downwards on the surface.
QPointF onDial(QPointF centre, double degrees, double r)
{
    return {centre.x() + r * cosDeg(degrees), centre.y() - r * sinDeg(degrees)};
}

// A sweep of 0 puts the tip at 225 degrees, lower left, with the tails at 45 plus and minus 5,
// opposite it. 100 km/h sweeps 90 degrees and brings the tip to 135.
Triangle triangle(QPoint centre, double swept)
{
    const int x1 = nearest(110 * cosDeg(225 - swept)), y1 = nearest(110 * sinDeg(225 - swept));
    const int x2 = nearest(110 * cosDeg(50 - swept) / 5), y2 = nearest(110 * sinDeg(50 - swept) / 5);
    const int x3 = nearest(110 * cosDeg(40 - swept) / 5), y3 = nearest(110 * sinDeg(40 - swept) / 5);
    return {centre + QPoint(x1, -y1), centre + QPoint(x2, -y2), centre + QPoint(x3, -y3)};
}

QLineF line(QPoint pivot, double degrees)
{
    const int x = nearest(60 * cosDeg(degrees)), y = nearest(60 * sinDeg(degrees));
    return {QPointF(pivot.x() - x / 5.0, pivot.y() + y / 5.0), QPointF(pivot.x() + x, pivot.y() - y)};
}

} // namespace

int nearest(double x)
{
    return int(std::nearbyint(x)); // the default rounding mode takes halves to even
}

Triangle speedNeedle(int kmh)
{
    return triangle(kSpeedCentre, kmh / 200.0 * 180);
}

Triangle rpmNeedle(int rpm)
{
    // The cap holds the sweep to about 283 degrees, short of a full turn.
    return triangle(kRpmCentre, qMin(rpm, kRpmLimit) / 6670.0 * 180);
}

QLineF tempNeedle(int celsiusPlus40, PIDCalcs::Units units)
{
    const double perStep = units == PIDCalcs::Units::Metric ? 90 : 45;
    return line(kTempCentre, 146 - celsiusPlus40 / 201.0 * perStep);
}

QLineF mafNeedle(int airFlow)
{
    return line(kMafCentre, 138 - airFlow / 600.0 * 93);
}

ClockHands clockHands(int hour, int minute)
{
    const QPointF c = kClockCentre;
    // 3:00 gives (15 - 3) * 30 = 360 degrees. The tails point six hours away, 0.6 hour (18
    // degrees) to either side.
    const double h = hour + minute / 60.0;
    const double m = (75 - minute) * 6;
    const double mx = 65 * cosDeg(m), my = 65 * sinDeg(m);
    return {onDial(c, (15 - h) * 30, 55), onDial(c, (9.6 - h) * 30, 10), onDial(c, (8.4 - h) * 30, 10),
            QLineF(c.x() - mx / 5, c.y() + my / 5, c.x() + mx, c.y() - my)};
}

} // namespace GaugeGeometry
