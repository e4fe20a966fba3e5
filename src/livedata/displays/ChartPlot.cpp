/*
 * Turns a recording and a view into a Picture of coordinates and texts; nothing is painted here.
 * plot() sets each channel's scale, lays out the grid, finds the samples in view and then walks
 * them channel by channel. Times are in hundredths of a second, so x is a sample's time less the
 * view's start. Values are subtracted from the height, so larger ones stand higher. Samples and
 * recorded channels count from 1, the view's and picture's channel arrays from 0.
 */
#include "livedata/displays/ChartPlot.h"

#include "livedata/displays/NumberText.h"

#include <algorithm>
#include <cmath>

namespace ChartPlot {

namespace {

// The first sample j from `from` to n for which test(j) holds; n when none does.
template <class Test>
int firstSample(int from, int n, Test test)
{
    for (int j = from; j <= n; ++j)
        if (test(j))
            return j;
    return n;
}

// Drawing starts at 90 % of viewStart, so that lines coming in from the left are included: for a
// view from 20 s, at 18 s. With zoom 2 the range ends at the first sample 20 s or more past the
// start. Where no sample passes a test, the last one is taken.
Range findRange(const Recording &rec, int viewStart, int zoom)
{
    const int n = rec.sampleCount;
    const auto &first = rec.channel(1).time;
    const auto &last = rec.channel(kRecordedChannels).time;
    Range r;
    r.drawFrom = firstSample(1, n, [&](int j) { return last[j] / 100 >= 0.9 * viewStart; });
    r.firstVisible = firstSample(1, n, [&](int j) { return first[j] / 100 >= viewStart; });
    r.lastVisible = firstSample(r.firstVisible, n, [&](int j) { return last[j] / 100 - viewStart >= 10.0 * zoom; });
    return r;
}

void paintGrid(Picture &p, const View &view)
{
    // With zoom 10 and gridStep 1 a column stands every 100 units, which is one second.
    const double columnStep = roundEven(view.zoom / 10.0 * view.gridStep * 100);
    const double right = roundEven(p.width);
    for (double x = 0; x <= right; x += columnStep) {
        if (view.grid)
            p.columns.push_back(x);
        // Made with the grid off too, but only at whole seconds: x = 100 in a view from 20 s reads
        // 21s.
        if (std::fmod(x, 100) == 0)
            p.timeLabels.push_back({x / (view.zoom / 10.0),
                                    QString::number(qint64(x / 100) + p.viewStart) + QLatin1Char('s')});
    }
    if (!view.grid)
        return;
    // The lower bound of 1 keeps the row loop advancing when the step rounds to 0.
    const double rowStep = std::max(1.0, roundEven(view.valueScale / 10.0 * view.gridStep * 100 * 65536 / 10000
                                                   / view.heightOverWidth));
    const double bottom = roundEven(p.height);
    for (double y = 0; y <= bottom; y += rowStep)
        p.rows.push_back(p.height - y);
}

} // namespace

// In the default rounding mode halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4.
double roundEven(double x)
{
    return std::nearbyint(x);
}

// Equal bounds give 0 instead of a division by zero, which puts all values of that channel on the
// bottom edge.
int Scale::factor() const
{
    return max == min ? 0 : int(roundEven(kFullHeight / (max - min)));
}

// The value at valueScale tenths of the span: from 0 to 200, a valueScale of 5 gives 100.
double topValue(const Scale &scale, int valueScale)
{
    return roundEven(scale.min + (scale.max - scale.min) * valueScale / 10.0);
}

QString timeReadout(double hundredths)
{
    return fixedNumber(hundredths / 100, 2) + QStringLiteral(" s");
}

QString valueReadout(std::optional<double> valueTimes100, const QString &unit)
{
    const QString number = valueTimes100 ? generalNumber(*valueTimes100 / 100) : QStringLiteral("---");
    return number + QLatin1Char(' ') + unit;
}

std::array<std::optional<double>, kRecordedChannels> zeroLabelLefts(const std::array<bool, kRecordedChannels> &shown,
                                                                     double width, double labelWidth)
{
    std::array<std::optional<double>, kRecordedChannels> lefts;
    const int count = int(std::count(shown.begin(), shown.end(), true));
    if (count <= 1) {
        lefts.fill(width / 10000 * 9541);
        return lefts;
    }
    // From the highest shown channel down: it stays, the next at two label widths left of the edge.
    int step = 1;
    for (int c = kRecordedChannels - 1; c >= 0; --c) {
        if (!shown[c])
            continue;
        // With width 10000 and labelWidth 300 the second label gets 9325 and the third 9025; the
        // first keeps no value.
        if (step > 1)
            lefts[c] = width / 10000 * 9925 - step * labelWidth;
        ++step;
    }
    return lefts;
}

Picture plot(const Recording &rec, const View &view, const Channels &channels, std::optional<Range> kept,
             int cursorSample)
{
    Picture p;
    p.width = view.width();
    p.height = view.height();
    p.viewStart = view.viewStart();
    for (int c = 0; c < kRecordedChannels; ++c) {
        const Scale &s = channels.scales[c];
        ChannelDrawing &d = p.channels[c];
        d.factor = s.factor();
        // For min -50, factor 20 and height 10000 the zero line lies at 9000.
        d.zeroY = p.height - (0 - s.min) * d.factor;
        if (s.min < 0 && view.zeroLines)
            d.zeroLine = d.zeroY;
    }
    paintGrid(p, view);

    const int n = qBound(0, rec.sampleCount, kMaxSamples);
    if (n == 0)
        return p;
    const Range range = kept.value_or(findRange(rec, p.viewStart, view.zoom));
    p.range = range;
    // A cursor sample from the caller counts only together with a kept range; a fresh range starts
    // the cursor at its first visible sample.
    if (!kept)
        cursorSample = range.firstVisible;

    // One sample cannot form a line, so it is drawn as a dot whatever the chart type.
    const bool dots = view.chartType == kLineDot || view.chartType == kDot || n == 1;
    const bool lines = n > 1 && (view.chartType == kLineDot || view.chartType == kLine);
    auto xOf = [&](int c, int j) { return roundEven(rec.channel(c).time[j] - 100.0 * p.viewStart); };
    auto yOf = [&](int c, int j) -> std::optional<double> {
        const std::optional<double> v = rec.channel(c).value[j];
        if (!v)
            return std::nullopt;
        const Scale &s = channels.scales[c - 1];
        return roundEven(p.height - (*v / 100 - s.min) * p.channels[c - 1].factor);
    };

    for (int c = 1; c <= kRecordedChannels; ++c) {
        ChannelDrawing &d = p.channels[c - 1];
        const bool drawn = view.drawn[c - 1];
        for (int j = range.drawFrom; j <= range.lastVisible; ++j) {
            const double x1 = xOf(c, j);
            const std::optional<double> y1 = yOf(c, j);
            // A missing value leaves a gap on both its sides. The sample after lastVisible is used
            // as well, so the line runs on to it.
            const std::optional<double> y2 = j < n ? yOf(c, j + 1) : std::nullopt;
            if (drawn && y1) {
                if (dots)
                    d.dots.emplace_back(x1, *y1);
                if (lines && y2)
                    d.lines.emplace_back(x1, *y1, xOf(c, j + 1), *y2);
            }
            // The cursor is worked out in channel 1's walk alone, even when that channel is not
            // drawn.
            if (c != 1 || !view.cursor || j != cursorSample)
                continue;
            Cursor cursor;
            cursor.sample = j;
            const double x4 = rec.channel(kRecordedChannels).time[j] - 100.0 * p.viewStart;
            cursor.box = QRectF(QPointF(x1, 0), QPointF(x4, 0.995 * p.height)).normalized();
            // The label stands as high as channel 1's next sample, scaled into the upper part.
            const double labelY = y2.value_or(y1.value_or(0));
            // With valueScale 10 the factor is 0.09, so a y of 5000 puts the label at 450.
            cursor.labelAt = QPointF(x1, labelY * view.valueScale * 0.009);
            cursor.labelSample = j;
            for (int k = 1; k <= kRecordedChannels; ++k) {
                cursor.times[k - 1] = timeReadout(rec.channel(k).time[j]);
                cursor.values[k - 1] = valueReadout(rec.channel(k).value[j], channels.units[k - 1]);
            }
            p.cursor = cursor;
        }
    }
    return p;
}

} // namespace ChartPlot
