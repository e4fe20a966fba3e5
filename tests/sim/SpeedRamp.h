// A vehicle speed that moves: "010D" answers follow a line through time points, counted from the
// first "010D" the car hears, so that an acceleration run can be driven through the simulator.
#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QPair>

namespace sim {

class SpeedRamp
{
public:
    // (milliseconds since the first request, km/h) in rising time order; between two points the
    // speed runs along the straight line, after the last one it stays.
    explicit SpeedRamp(QList<QPair<int, int>> points);

    // The speed now, 0 to 255 km/h; the first call starts the clock.
    quint8 speedNow();

private:
    QList<QPair<int, int>> m_points;
    QElapsedTimer m_clock;
};

} // namespace sim
