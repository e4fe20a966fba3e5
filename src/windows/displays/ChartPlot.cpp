#include "displays/ChartPlot.h"

#include "displays/NumberText.h"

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
    const double columnStep = roundEven(view.zoom / 10.0 * view.gridStep * 100);
    const double right = roundEven(p.width);
    for (double x = 0; x <= right; x += columnStep) {
        if (view.grid)
            p.columns.push_back(x);
        if (std::fmod(x, 100) == 0)
            p.timeLabels.push_back({x / (view.zoom / 10.0),
                                    QString::number(qint64(x / 100) + p.viewStart) + QLatin1Char('s')});
    }
    if (!view.grid)
        return;
    const double rowStep = std::max(1.0, roundEven(view.valueScale / 10.0 * view.gridStep * 100 * 65536 / 10000
                                                   / view.heightOverWidth));
    const double bottom = roundEven(p.height);
    for (double y = 0; y <= bottom; y += rowStep)
        p.rows.push_back(p.height - y);
}

} // namespace

int Scale::factor() const
{
    return max == min ? 0 : int(roundEven(kFullHeight / (max - min)));
}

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
        if (step > 1)
            lefts[c] = width / 10000 * 9925 - step * labelWidth;
        ++step;
    }
    return lefts;
}

namespace {

// Where a sample lies in chart units, and its y: none for an empty value.
struct Transform
{
    const Recording &rec;
    const Channels &channels;
    const Picture &p;

    double x(int c, int j) const { return roundEven(rec.channel(c).time[j] - 100.0 * p.viewStart); }
    std::optional<double> y(int c, int j) const
    {
        const std::optional<double> v = rec.channel(c).value[j];
        if (!v)
            return std::nullopt;
        const Scale &s = channels.scales[c - 1];
        return roundEven(p.height - (*v / 100 - s.min) * p.channels[c - 1].factor);
    }
};

// A channel's curve with at most the highest and the lowest sample of each pixel column: a run
// of samples joined by lines keeps its shape to the pixel, and a column of dots becomes one
// stroke. A sample's y falls as its value rises (or rises, for bounds the wrong way round), so
// the extremes are found on the values and only they are placed.
class ColumnCurve
{
public:
    ColumnCurve(const Transform &at, int c, ChannelDrawing &d, bool dots, bool lines, double pixelsPerUnit)
        : m_at(at)
        , m_c(c)
        , m_d(d)
        , m_dots(dots)
        , m_lines(lines)
        , m_scale(pixelsPerUnit)
        , m_sign(m_d.factor >= 0 ? 1 : -1)
    {
    }

    // Sample j with its value (times 100); the samples come in their order.
    void add(int j, double value)
    {
        const Extreme e{m_sign * value, j};
        const long column = columnOf(m_at.x(m_c, j));
        if (m_run.open && column == m_run.column) {
            m_run.widen(e);
            return;
        }
        closeRun();
        m_run.start(column, e);
    }
    // An empty value: the line ends here and starts afresh at the next value.
    void gap()
    {
        closeRun();
        m_lineEnd.reset();
    }
    // The end of the samples drawn; j, when it has a value, is the next one, to which the line
    // of the last one goes (beyond the right edge).
    void finish(std::optional<int> next)
    {
        closeRun();
        flushDots();
        if (m_lines && m_lineEnd && next)
            lineTo(point(*next));
    }

private:
    struct Extreme
    {
        double key; // the value, its sign turned where y rises with it
        int sample;
    };
    struct Column
    {
        bool open = false;
        long column = 0;
        Extreme high{}, low{};
        void start(long at, Extreme e)
        {
            open = true;
            column = at;
            high = low = e;
        }
        void widen(Extreme e)
        {
            if (e.key > high.key)
                high = e;
            if (e.key < low.key)
                low = e;
        }
    };

    long columnOf(double x) const
    {
        const double at = x * m_scale;
        return long(at >= 0 ? at + 0.5 : at - 0.5);
    }
    QPointF point(int j) const { return {m_at.x(m_c, j), *m_at.y(m_c, j)}; }
    void lineTo(QPointF p)
    {
        if (m_lineEnd && *m_lineEnd != p)
            m_d.lines.emplace_back(*m_lineEnd, p);
        m_lineEnd = p;
    }
    // A run's column: its line through the highest and the lowest sample in their order, and
    // both into the column's dots, which may hold other runs too.
    void closeRun()
    {
        if (!m_run.open)
            return;
        m_run.open = false;
        if (m_lines) {
            const Extreme &first = m_run.high.sample <= m_run.low.sample ? m_run.high : m_run.low;
            const Extreme &second = &first == &m_run.high ? m_run.low : m_run.high;
            lineTo(point(first.sample));
            if (second.sample != first.sample)
                lineTo(point(second.sample));
        }
        if (!m_dots)
            return;
        if (m_dotColumn.open && m_dotColumn.column == m_run.column) {
            m_dotColumn.widen(m_run.high);
            m_dotColumn.widen(m_run.low);
            return;
        }
        flushDots();
        m_dotColumn = m_run;
        m_dotColumn.open = true;
    }
    void flushDots()
    {
        if (!m_dotColumn.open)
            return;
        m_dotColumn.open = false;
        const QPointF high = point(m_dotColumn.high.sample), low = point(m_dotColumn.low.sample);
        if (high.y() == low.y())
            m_d.dots.push_back(high);
        else
            m_d.dotStrokes.emplace_back(high, low);
    }

    const Transform &m_at;
    const int m_c;
    ChannelDrawing &m_d;
    const bool m_dots, m_lines;
    const double m_scale;
    const double m_sign;
    Column m_run, m_dotColumn;
    std::optional<QPointF> m_lineEnd;
};

} // namespace

Picture plot(const Recording &rec, const View &view, const Channels &channels, std::optional<Range> kept,
             int cursorSample)
{
    Picture p;
    plot(p, rec, view, channels, kept, cursorSample);
    return p;
}

void plot(Picture &p, const Recording &rec, const View &view, const Channels &channels, std::optional<Range> kept,
          int cursorSample)
{
    p.width = view.width();
    p.height = view.height();
    p.viewStart = view.viewStart();
    p.columns.clear();
    p.rows.clear();
    p.timeLabels.clear();
    p.range.reset();
    p.cursor.reset();
    for (int c = 0; c < kRecordedChannels; ++c) {
        const Scale &s = channels.scales[c];
        ChannelDrawing &d = p.channels[c];
        d.factor = s.factor();
        d.zeroY = p.height - (0 - s.min) * d.factor;
        d.zeroLine.reset();
        if (s.min < 0 && view.zeroLines)
            d.zeroLine = d.zeroY;
        d.dots.clear();
        d.dotStrokes.clear();
        d.lines.clear();
    }
    paintGrid(p, view);

    const int n = qBound(0, rec.sampleCount, kMaxSamples);
    if (n == 0)
        return;
    const Range range = kept.value_or(findRange(rec, p.viewStart, view.zoom));
    p.range = range;
    if (!kept)
        cursorSample = range.firstVisible;

    const bool dots = view.chartType == kLineDot || view.chartType == kDot || n == 1;
    const bool lines = n > 1 && (view.chartType == kLineDot || view.chartType == kLine);
    const Transform at{rec, channels, p};
    const bool perColumn = view.columns > 0 && range.lastVisible - range.drawFrom + 1 > view.columns;
    for (int c = 1; c <= kRecordedChannels; ++c) {
        ChannelDrawing &d = p.channels[c - 1];
        if (!view.drawn[c - 1])
            continue;
        const auto &values = rec.channel(c).value;
        if (perColumn) {
            ColumnCurve curve(at, c, d, dots, lines, view.columns / p.width);
            for (int j = range.drawFrom; j <= range.lastVisible; ++j) {
                if (values[j])
                    curve.add(j, *values[j]);
                else
                    curve.gap();
            }
            const int next = range.lastVisible + 1;
            curve.finish(next <= n && values[next] ? std::optional<int>(next) : std::nullopt);
            continue;
        }
        for (int j = range.drawFrom; j <= range.lastVisible; ++j) {
            const std::optional<double> y1 = at.y(c, j);
            if (!y1)
                continue;
            const double x1 = at.x(c, j);
            if (dots)
                d.dots.emplace_back(x1, *y1);
            if (lines && j < n)
                if (const std::optional<double> y2 = at.y(c, j + 1))
                    d.lines.emplace_back(x1, *y1, at.x(c, j + 1), *y2);
        }
    }
    p.cursor = cursorAt(rec, view, channels, p, cursorSample);
}

std::optional<Cursor> cursorAt(const Recording &rec, const View &view, const Channels &channels,
                               const Picture &picture, int j)
{
    const int n = qBound(0, rec.sampleCount, kMaxSamples);
    if (!view.cursor || !picture.range || j < picture.range->drawFrom || j > picture.range->lastVisible)
        return std::nullopt;
    const Transform at{rec, channels, picture};
    Cursor cursor;
    cursor.sample = j;
    const double x1 = at.x(1, j);
    const double x4 = rec.channel(kRecordedChannels).time[j] - 100.0 * picture.viewStart;
    cursor.box = QRectF(QPointF(x1, 0), QPointF(x4, 0.995 * picture.height)).normalized();
    // The label stands as high as channel 1's next sample, scaled into the upper part.
    const std::optional<double> y2 = j < n ? at.y(1, j + 1) : std::nullopt;
    const double labelY = y2.value_or(at.y(1, j).value_or(0));
    cursor.labelAt = QPointF(x1, labelY * view.valueScale * 0.009);
    cursor.labelSample = j;
    for (int k = 1; k <= kRecordedChannels; ++k) {
        cursor.times[k - 1] = timeReadout(rec.channel(k).time[j]);
        cursor.values[k - 1] = valueReadout(rec.channel(k).value[j], channels.units[k - 1]);
    }
    return cursor;
}

} // namespace ChartPlot
