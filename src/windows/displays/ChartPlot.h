// The recorded-data chart worked out as drawing commands, without widgets: the grid and its
// second labels, each channel's zero line, dots and lines, and the cursor with its readouts.
//
// Chart units: x runs from 0 to 1000 Z (hundredths of a second after the view start, Z the time
// zoom, so the chart shows 10 Z seconds), y from 0 at the top to 65635 V / 10 at the bottom (V the
// value scale). At value scale 10 a channel's bounds fill the height. The time-label strip above
// the chart is 10000 units wide at every zoom. Roundings go to the nearest whole number, halves to
// the even neighbour.
#pragma once

#include "livedata/channels/Recording.h"

#include <QLineF>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

namespace ChartPlot {

inline const QString kLineDot = QStringLiteral("Chart type > Line-Dot");
inline const QString kLine = QStringLiteral("Chart type > Line");
inline const QString kDot = QStringLiteral("Chart type > Dot");

inline constexpr double kFullHeight = 65635; // the height at value scale 10
inline constexpr int kStripWidth = 10000;
inline constexpr int kStripHeight = 315;

// What the setup frame, the scroll bars and the channel boxes ask for.
struct View
{
    int zoom = 10;       // Z, 1 to 100
    int valueScale = 10; // V, 1 to 100
    int gridStep = 10;   // G, 1 to 100: 100 / G grid columns across
    int scroll = 0;      // P: the view starts at Z P seconds
    bool grid = true;
    bool cursor = true;
    bool zeroLines = true;
    std::array<bool, kRecordedChannels> drawn{true, true, true, true};
    QString chartType = kLineDot;
    // The surface's height over its width, for grid cells that come out square.
    double heightOverWidth = 5415.0 / 9870.0;
    // The surface's width in pixels; when more samples are drawn than it has columns, each pixel
    // column keeps only its lowest and highest point of each channel. 0 keeps every sample.
    int columns = 0;

    double width() const { return 1000.0 * zoom; }
    double height() const { return valueScale / 10.0 * kFullHeight; }
    int viewStart() const { return zoom * scroll; } // T0 in whole seconds
    bool operator==(const View &) const = default;
};

// A channel's bounds.
struct Scale
{
    double min = 0;
    double max = 255;
    // round(65635 / (max - min)); 0 for equal bounds, which draws the channel flat at the bottom.
    int factor() const;
    bool operator==(const Scale &) const = default;
};

// Samples drawn (from drawFrom to lastVisible) and the cursor slider's range.
struct Range
{
    int drawFrom = 1;
    int firstVisible = 1;
    int lastVisible = 1;
    bool operator==(const Range &) const = default;
};

struct TimeLabel
{
    double stripX; // 0 to 10000 across the strip
    QString text;  // "120s"
};

struct ChannelDrawing
{
    int factor = 0;
    double zeroY = 0;                // where the value 0 lies; the zero label sits on it
    std::optional<double> zeroLine;  // drawn only below-zero bounds with the zero lines on
    std::vector<QPointF> dots;
    // Dots of one pixel column from its highest to its lowest point, drawn with the dot's pen.
    std::vector<QLineF> dotStrokes;
    std::vector<QLineF> lines;
};

struct Cursor
{
    int sample = 0;
    QRectF box;     // from channel 1's to channel 4's time of the sample, top to 0.995 of the height
    QPointF labelAt;
    int labelSample = 0;
    std::array<QString, kRecordedChannels> times;  // "1.50 s"
    std::array<QString, kRecordedChannels> values; // "12.5 km/h"
};

struct Picture
{
    double width = 0, height = 0;
    int viewStart = 0;
    std::vector<double> columns; // grid lines at these x
    std::vector<double> rows;    // grid lines at these y
    std::vector<TimeLabel> timeLabels;
    std::array<ChannelDrawing, kRecordedChannels> channels;
    std::optional<Range> range;   // none without samples
    std::optional<Cursor> cursor; // none while the cursor is off or outside the drawn samples
};

struct Channels
{
    std::array<Scale, kRecordedChannels> scales;
    std::array<QString, kRecordedChannels> units;
    bool operator==(const Channels &) const = default;
};

// The chart of samples 1 to rec.sampleCount. A redraw that keeps the range (the cursor slider
// moved) passes it with the slider's sample; any other finds the range anew and puts the cursor
// on the first visible sample. An empty value draws no dot and no line to or from it.
Picture plot(const Recording &rec, const View &view, const Channels &channels, std::optional<Range> kept = {},
             int cursorSample = 0);
// The same into a picture drawn before, whose storage it reuses.
void plot(Picture &picture, const Recording &rec, const View &view, const Channels &channels,
          std::optional<Range> kept = {}, int cursorSample = 0);

// The cursor on sample j of a picture plot made of the same recording, view and channels; none
// while the cursor is off or j lies outside the drawn samples.
std::optional<Cursor> cursorAt(const Recording &rec, const View &view, const Channels &channels,
                               const Picture &picture, int j);

// Left edges of the zero labels, in chart units, for the channels whose label is shown; none for
// a label that keeps its place. One label or none: all four at 0.9541 W. Two or more: the highest
// channel's label stays, the others step leftwards from 0.9925 W - 2 w.
std::array<std::optional<double>, kRecordedChannels> zeroLabelLefts(const std::array<bool, kRecordedChannels> &shown,
                                                                     double width, double labelWidth);

// The value at the chart's top edge at value scale V, as the top labels show it.
double topValue(const Scale &scale, int valueScale);

// round(x) with halves to the even neighbour, as the processor rounds by default; inline, since
// the chart rounds every sample twice.
inline double roundEven(double x)
{
    constexpr double kWhole = 4503599627370496.0; // 2^52: from here on every double is whole
    if (!(std::abs(x) < kWhole))
        return x; // whole already, or not a number
    const double r = x >= 0 ? (x + kWhole) - kWhole : (x - kWhole) + kWhole;
    return std::copysign(r, x); // -0.3 rounds to -0
}

// How the cursor readouts write a time in hundredths and a value times 100.
QString timeReadout(double hundredths);
QString valueReadout(std::optional<double> valueTimes100, const QString &unit);

} // namespace ChartPlot
