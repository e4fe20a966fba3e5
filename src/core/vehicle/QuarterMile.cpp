/*
 * Pure calculations for a timed run: clock readings and decoded speeds go in, distances and
 * display texts come out.
 */
#include "vehicle/QuarterMile.h"

#include <QElapsedTimer>
#include <cmath>

namespace QuarterMile {

namespace {
constexpr double kMetresPerMile = 1609.344;
constexpr double kMetresPerFoot = 0.3048;
constexpr double kMilesPerKm = 0.62137;
} // namespace

double clock()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    // Divides by the factor interval() multiplies by, so both stay in step: at 0.1 a 1000 ms
    // interval lasts 100 ms and still reads as one second.
    return timer.nsecsElapsed() / 1e9 / TimeScale;
}

int interval(int ms)
{
    return qMax(1, int(std::lround(ms * TimeScale)));
}

int speedOf(const std::array<quint8, 257> &rxBuf)
{
    return rxBuf[1] == 0x41 && rxBuf[2] == 0x0D ? rxBuf[3] : 0;
}

int target(bool us)
{
    const double quarter = kMetresPerMile / 4;
    return int(std::nearbyint(us ? quarter / kMetresPerFoot : quarter));
}

double distanceStep(double speedMs, double prevSpeedMs, double seconds, bool us)
{
    // Both speeds must be in metres per second, whereas speedOf() yields km/h; 10 and 20 over 0.5
    // s give 7.5 m.
    const double metres = (speedMs + prevSpeedMs) / 2 * seconds;
    return us ? metres / kMetresPerFoot : metres;
}

QString hundredths(double seconds)
{
    return QString::number(qint64(std::trunc(seconds * 100)));
}

QString mphText(const QString &kmh)
{
    return QString::number(qint64(std::nearbyint(kmh.toInt() * kMilesPerKm)));
}

} // namespace QuarterMile
