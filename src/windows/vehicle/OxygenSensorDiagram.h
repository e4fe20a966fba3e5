// The fixed illustration behind the oxygen-sensor test fields: an idealised sensor voltage trace,
// two axes, two threshold lines, four marks and four dimensioned time intervals. Built as a list
// of strokes in drawing units (x to the right, y downwards), then painted once into a picture.
#pragma once

#include <QList>
#include <QPointF>
#include <Qt>

class QPainter;

struct DiagramStroke
{
    enum Kind { Point, Line };
    Kind kind = Line;
    QPointF from, to; // a point has only from
    quint32 colour = 0; // blue in the highest byte, red in the lowest
    int width = 1;      // pixels
    Qt::PenStyle style = Qt::SolidLine;
};

namespace OxygenSensorDiagram {

// Horizontal drawing unit in twips.
constexpr double kUnitTwips = 9.795;
constexpr quint32 kTraceColour = 0x919900;
constexpr quint32 kAxisColour = 0x000000;
constexpr quint32 kThresholdColour = 0x0000FF;
constexpr quint32 kDimensionColour = 0xFF0000;

// Inner height in drawing units for a window whose outer size is given (twips) and whose inner
// width is innerWidthUnits: Int(outer height / outer width * W) * 1.2.
double heightUnits(int outerWidthTwips, int outerHeightTwips, double innerWidthUnits);

// The trace points first, then the 39 lines, in drawing order, for an inner height of h units.
QList<DiagramStroke> strokes(double h);

// Paints strokes with xScale and yScale pixels per unit; pens are in pixels whatever the scale.
void paint(QPainter &painter, const QList<DiagramStroke> &strokes, double xScale, double yScale);

} // namespace OxygenSensorDiagram
