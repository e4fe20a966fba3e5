#include "vehicle/OxygenSensorDiagram.h"

#include "platform/WindowHelpers.h"

#include <QPainter>
#include <cmath>

namespace OxygenSensorDiagram {

namespace {

double X(double t) { return 100 + 6.28 * t; }
double V(double t, double a, double b) { return a * std::sin(0.18 * t) + b; }

// The amplitude of the trace at t: the last bound that t exceeds decides.
double amplitude(double t)
{
    struct Step { double above, a; };
    static constexpr Step kSteps[] = {{122.1, 170}, {104.7, 110}, {87.2, 180}, {69.7, 130}, {52.3, 150}, {17.4, 160}};
    for (const Step &step : kSteps)
        if (t > step.above)
            return step.a;
    return 130;
}

} // namespace

double heightUnits(int outerWidthTwips, int outerHeightTwips, double innerWidthUnits)
{
    if (outerWidthTwips <= 0)
        return 0;
    return std::floor(double(outerHeightTwips) / outerWidthTwips * innerWidthUnits) * 1.2;
}

QList<DiagramStroke> strokes(double h)
{
    const double b = h / 3;
    QList<DiagramStroke> out;
    out.reserve(12685 + 39);

    // The trace: one point per 0.01 of t, the height rounded half to even.
    const double lastT = 36.5 / 5 / 0.18 * 3.14;
    for (double t = 0.5; t <= lastT; t += 0.01) {
        DiagramStroke point;
        point.kind = DiagramStroke::Point;
        point.from = QPointF(X(t), std::nearbyint(V(t, amplitude(t), b)) - 120);
        point.colour = kTraceColour;
        point.width = 2;
        out.append(point);
    }

    const double y0 = V(43.55, 160, b);
    quint32 colour = kAxisColour;
    int width = 2;
    Qt::PenStyle style = Qt::SolidLine;
    const auto line = [&](double x1, double y1, double x2, double y2) {
        out.append({DiagramStroke::Line, QPointF(x1, y1), QPointF(x2, y2), colour, width, style});
    };
    const auto mark = [&](double t, double y) { line(X(t) - 25, y, X(t) + 25, y); };
    // An arrowhead at x on the dimension line, its two strokes ending at x + dx.
    const auto arrow = [&](double x, double dx) {
        line(x, y0 - 30, x + dx, y0 - 34);
        line(x, y0 - 30, x + dx, y0 - 26);
    };

    // Axes with their arrowheads.
    line(50, y0 - 70, 50, y0 - 470);
    line(50, y0 - 470, 46, y0 - 463);
    line(50, y0 - 470, 54, y0 - 463);
    line(50, y0 - 70, 950, y0 - 70);
    line(950, y0 - 71, 944, y0 - 75);
    line(950, y0 - 71, 944, y0 - 67);

    // Threshold lines and the marks on the trace.
    colour = kThresholdColour;
    width = 1;
    style = Qt::DashLine;
    line(50, y0 - 195, 925, y0 - 195);
    line(50, y0 - 380, 925, y0 - 380);
    style = Qt::SolidLine;
    mark(43.55, y0 - 118);
    mark(95.75, V(95.75, 180, b) - 120);
    mark(87.35, V(87.35, 140, b) - 120);
    mark(104.15, V(104.15, 140, b) - 120);

    // First interval, its dimension line shared with the second, arrows from outside.
    colour = kDimensionColour;
    style = Qt::DotLine;
    line(X(13.4), y0 - 20, X(13.4), y0 - 190);
    line(X(38), y0 - 20, X(38), y0 - 190);
    style = Qt::SolidLine;
    line(X(13.4) - 30, y0 - 30, X(38) + 30, y0 - 30);
    arrow(X(13.4) - 2, -6);
    arrow(X(38) + 2, 6);

    // Second interval.
    style = Qt::DotLine;
    line(X(21.2), y0 - 20, X(21.2), y0 - 375);
    style = Qt::SolidLine;
    arrow(X(21.2) + 1, 6);
    style = Qt::DotLine;
    line(X(31.1), y0 - 20, X(31.1), y0 - 375);
    style = Qt::SolidLine;
    arrow(X(31.1) - 2, -6);

    // Third interval.
    style = Qt::DotLine;
    line(X(49.2), y0 - 20, X(49.2), y0 - 190);
    line(X(83.4), y0 - 20, X(83.4), y0 - 190);
    style = Qt::SolidLine;
    line(X(49.2), y0 - 30, X(83.4), y0 - 30);
    arrow(X(49.2) + 2, 6);
    arrow(X(83.4) - 2, -6);

    // Fourth interval, up to the marks on the trace.
    style = Qt::DotLine;
    line(X(104.15), y0 - 20, X(104.15), V(104.15, 140, b) - 115);
    line(X(87.35), y0 - 20, X(87.35), V(87.35, 140, b) - 118);
    style = Qt::SolidLine;
    line(X(104.15), y0 - 30, X(87.35), y0 - 30);
    arrow(X(104.15) - 2, -6);
    arrow(X(87.35) + 2, 6);
    return out;
}

void paint(QPainter &painter, const QList<DiagramStroke> &strokes, double xScale, double yScale)
{
    painter.save();
    const auto at = [&](const QPointF &p) { return QPointF(p.x() * xScale, p.y() * yScale); };
    for (const DiagramStroke &s : strokes) {
        const bool point = s.kind == DiagramStroke::Point;
        QPen pen(WindowHelpers::fromBgr(s.colour), s.width, s.style, point ? Qt::SquareCap : Qt::FlatCap);
        painter.setPen(pen);
        if (point)
            painter.drawPoint(at(s.from));
        else
            painter.drawLine(at(s.from), at(s.to));
    }
    painter.restore();
}

} // namespace OxygenSensorDiagram
