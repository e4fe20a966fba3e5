/*
 * Turns elapsed time into a speed by linear interpolation between the two points around it; before
 * the first point, the first speed holds.
 */
#include "sim/SpeedRamp.h"

#include <QtGlobal>
#include <utility>

namespace sim {

SpeedRamp::SpeedRamp(QList<QPair<int, int>> points)
    : m_points(std::move(points))
{
}

quint8 SpeedRamp::speedNow()
{
    if (!m_clock.isValid())
        m_clock.start();
    if (m_points.isEmpty())
        return 0;
    const qint64 now = m_clock.elapsed();
    double kmh = m_points.last().second;
    for (int i = 0; i < m_points.size(); ++i) {
        if (now >= m_points[i].first)
            continue;
        if (i == 0) {
            kmh = m_points[0].second;
        } else {
            // Here t0 <= now < t1, so the divisor is above zero. Between {2000, 0} and {8000,
            // 100}, 5000 ms gives 100 * 3000 / 6000 = 50 km/h.
            const auto &[t0, v0] = m_points[i - 1];
            const auto &[t1, v1] = m_points[i];
            kmh = v0 + double(v1 - v0) * double(now - t0) / double(t1 - t0);
        }
        break;
    }
    return quint8(qBound(0, int(kmh), 255));
}

} // namespace sim
