// The recorded-data chart as drawing commands: where samples land at two zooms, the dots and
// lines each chart type draws, gaps for empty values, zero lines and zero labels, the grid and
// its second labels, the visible range and the cursor with its readouts, and a long recording
// drawn with the extremes of each pixel column.
#include "displays/ChartPlot.h"

#include <QtTest>
#include <cmath>
#include <map>
#include <memory>

using namespace ChartPlot;

namespace {

// Channel c's sample j at the given time (hundredths) and value (times 100).
void put(Recording &rec, int c, int j, double time, std::optional<double> value)
{
    rec.channel(c).time[j] = time;
    rec.channel(c).value[j] = value;
}

// n samples on all four channels, one a second from second 1 on, channel c 0.1 s after c - 1;
// values 10 j + c.
std::unique_ptr<Recording> steady(int n)
{
    auto rec = std::make_unique<Recording>();
    for (int j = 1; j <= n; ++j)
        for (int c = 1; c <= 4; ++c)
            put(*rec, c, j, 100.0 * j + 10 * (c - 1), 100.0 * (10 * j + c));
    rec->sampleCount = n;
    return rec;
}

Channels kmh()
{
    Channels ch;
    ch.units.fill(QStringLiteral("km/h"));
    return ch;
}

} // namespace

class tst_ChartPlot : public QObject
{
    Q_OBJECT
private slots:
    void samplePositionsAtZoom10And1();
    void chartTypes_data();
    void chartTypes();
    void emptyValuesLeaveGaps();
    void uncheckedChannelKeepsZeroLineAndReadouts();
    void zeroLineOfANegativeRange();
    void zeroLabelPlaces_data();
    void zeroLabelPlaces();
    void grid_data();
    void grid();
    void rangeAndCursor();
    void viewStartBeyondTheLastSample();
    void topLabelValues();
    void equalBoundsDrawFlat();
    void denseSamplesKeepEachColumnsExtremes();
};

void tst_ChartPlot::samplePositionsAtZoom10And1()
{
    Recording rec;
    put(rec, 1, 1, 150, 1000);  // 1.50 s, 10.00
    put(rec, 1, 2, 275, 2550);  // 2.75 s, 25.50
    put(rec, 4, 1, 180, 0);
    put(rec, 4, 2, 300, 0);
    rec.sampleCount = 2;
    Channels ch = kmh();

    // Zoom 10: 100 s across 10000 units; 65635 / 255 rounds to a factor of 257.
    Picture p = plot(rec, View{}, ch);
    QCOMPARE(p.width, 10000.0);
    QCOMPARE(p.height, 65635.0);
    QCOMPARE(p.channels[0].factor, 257);
    QCOMPARE(p.channels[0].dots.size(), size_t(2));
    QCOMPARE(p.channels[0].dots[0], QPointF(150, 65635 - 10 * 257));
    QCOMPARE(p.channels[0].dots[1], QPointF(275, std::nearbyint(65635 - 25.5 * 257)));
    QCOMPARE(p.channels[0].lines.size(), size_t(1));
    QCOMPARE(p.channels[0].lines[0], QLineF(150, 63065, 275, 59082));

    // Zoom 1 scrolled by one step: 10 s across 1000 units from second 1 on; value scale 20
    // doubles the height, so the same value lies twice as far from the bottom in units.
    View v;
    v.zoom = 1;
    v.scroll = 1;
    v.valueScale = 20;
    p = plot(rec, v, ch);
    QCOMPARE(p.viewStart, 1);
    QCOMPARE(p.width, 1000.0);
    QCOMPARE(p.channels[0].dots[0], QPointF(50, 2 * 65635 - 10 * 257));
    QCOMPARE(p.channels[0].dots[1], QPointF(175, std::nearbyint(2 * 65635 - 25.5 * 257)));

    // The cursor stands on the first visible sample with its readouts.
    QVERIFY(p.cursor);
    QCOMPARE(p.cursor->sample, 1);
    QCOMPARE(p.cursor->times[0], QStringLiteral("1.50 s"));
    QCOMPARE(p.cursor->values[0], QStringLiteral("10 km/h"));
    QCOMPARE(p.cursor->box, QRectF(QPointF(50, 0), QPointF(80, 0.995 * 2 * 65635)));
}

void tst_ChartPlot::chartTypes_data()
{
    QTest::addColumn<int>("samples");
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("dots"); // of channel 1
    QTest::addColumn<int>("lines");
    QTest::newRow("line-dot") << 3 << kLineDot << 3 << 2; // the last sample has no line
    QTest::newRow("line") << 3 << kLine << 0 << 2;
    QTest::newRow("dot") << 3 << kDot << 3 << 0;
    QTest::newRow("other text") << 3 << "Chart type > Bars" << 0 << 0;
    QTest::newRow("one sample, line") << 1 << kLine << 1 << 0;
    QTest::newRow("one sample, other text") << 1 << "x" << 1 << 0;
}

void tst_ChartPlot::chartTypes()
{
    QFETCH(int, samples);
    QFETCH(QString, type);
    QFETCH(int, dots);
    QFETCH(int, lines);
    View v;
    v.chartType = type;
    const Picture p = plot(*steady(samples), v, kmh());
    QCOMPARE(int(p.channels[0].dots.size()), dots);
    QCOMPARE(int(p.channels[0].lines.size()), lines);
}

void tst_ChartPlot::emptyValuesLeaveGaps()
{
    auto rec = steady(5);
    rec->channel(2).value[3] = std::nullopt;
    const Picture p = plot(*rec, View{}, kmh());
    QCOMPARE(p.channels[1].dots.size(), size_t(4));
    QCOMPARE(p.channels[1].lines.size(), size_t(2)); // 1-2 and 4-5; none into or out of 3
    QCOMPARE(p.channels[1].lines[1].x1(), 410.0);
    QCOMPARE(p.channels[0].lines.size(), size_t(4));
}

void tst_ChartPlot::uncheckedChannelKeepsZeroLineAndReadouts()
{
    Channels ch = kmh();
    ch.scales[2] = {-40, 215};
    View v;
    v.drawn[2] = false;
    const Picture p = plot(*steady(3), v, ch);
    QVERIFY(p.channels[2].dots.empty());
    QVERIFY(p.channels[2].lines.empty());
    QVERIFY(p.channels[2].zeroLine);
    QCOMPARE(p.cursor->values[2], QStringLiteral("13 km/h"));
    QCOMPARE(p.cursor->times[2], QStringLiteral("1.20 s"));
}

void tst_ChartPlot::zeroLineOfANegativeRange()
{
    Channels ch = kmh();
    ch.scales[0] = {-40, 215};
    Picture p = plot(Recording{}, View{}, ch);
    QCOMPARE(p.channels[0].factor, 257);
    QCOMPARE(p.channels[0].zeroLine, std::optional<double>(65635 - 40 * 257)); // 55355
    QVERIFY(!p.channels[1].zeroLine); // bounds from 0 on have none
    View off;
    off.zeroLines = false;
    p = plot(Recording{}, off, ch);
    QVERIFY(!p.channels[0].zeroLine);
    QCOMPARE(p.channels[0].zeroY, 55355.0); // its label still sits there
}

void tst_ChartPlot::zeroLabelPlaces_data()
{
    QTest::addColumn<QList<bool>>("shown");
    QTest::addColumn<QList<double>>("lefts"); // -1: keeps its place
    const double w = 100, edge = 9925;
    QTest::newRow("channel 1 alone") << QList<bool>{true, false, false, false} << QList<double>{9541, 9541, 9541, 9541};
    QTest::newRow("none") << QList<bool>{false, false, false, false} << QList<double>{9541, 9541, 9541, 9541};
    QTest::newRow("1 and 2") << QList<bool>{true, true, false, false} << QList<double>{edge - 2 * w, -1, -1, -1};
    QTest::newRow("1, 2 and 4") << QList<bool>{true, true, false, true} << QList<double>{edge - 3 * w, edge - 2 * w, -1, -1};
    QTest::newRow("2, 3 and 4") << QList<bool>{false, true, true, true} << QList<double>{-1, edge - 3 * w, edge - 2 * w, -1};
    QTest::newRow("all four") << QList<bool>{true, true, true, true}
                              << QList<double>{edge - 4 * w, edge - 3 * w, edge - 2 * w, -1};
}

void tst_ChartPlot::zeroLabelPlaces()
{
    QFETCH(QList<bool>, shown);
    QFETCH(QList<double>, lefts);
    const auto placed = zeroLabelLefts({shown[0], shown[1], shown[2], shown[3]}, 10000, 100);
    for (int c = 0; c < 4; ++c)
        QCOMPARE(placed[c].value_or(-1), lefts[c]);
}

void tst_ChartPlot::grid_data()
{
    QTest::addColumn<int>("zoom");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("scroll");
    QTest::addColumn<bool>("lines");
    QTest::addColumn<int>("columns");
    QTest::addColumn<double>("columnStep");
    QTest::addColumn<QStringList>("someLabels"); // first, second and last
    QTest::addColumn<int>("labels");
    QTest::newRow("zoom 10, spacing 10") << 10 << 10 << 0 << true << 11 << 1000.0 << QStringList{"0s", "10s", "100s"} << 11;
    QTest::newRow("zoom 1, spacing 1") << 1 << 1 << 0 << true << 101 << 10.0 << QStringList{"0s", "1s", "10s"} << 11;
    QTest::newRow("zoom 100, scroll 5") << 100 << 10 << 5 << true << 11 << 10000.0 << QStringList{"500s", "600s", "1500s"} << 11;
    QTest::newRow("grid off") << 10 << 10 << 0 << false << 0 << 0.0 << QStringList{"0s", "10s", "100s"} << 11;
}

void tst_ChartPlot::grid()
{
    QFETCH(int, zoom);
    QFETCH(int, step);
    QFETCH(int, scroll);
    QFETCH(bool, lines);
    QFETCH(int, columns);
    QFETCH(double, columnStep);
    QFETCH(QStringList, someLabels);
    QFETCH(int, labels);
    View v;
    v.zoom = zoom;
    v.gridStep = step;
    v.scroll = scroll;
    v.grid = lines;
    const Picture p = plot(Recording{}, v, kmh());
    QCOMPARE(int(p.columns.size()), columns);
    if (columns > 1)
        QCOMPARE(p.columns[1] - p.columns[0], columnStep);
    QCOMPARE(int(p.timeLabels.size()), labels);
    QCOMPARE(p.timeLabels.front().text, someLabels[0]);
    QCOMPARE(p.timeLabels[1].text, someLabels[1]);
    QCOMPARE(p.timeLabels.back().text, someLabels[2]);
    QCOMPARE(p.timeLabels.back().stripX, 10000.0); // the last at the right edge
    if (lines && zoom == 10) {
        // Rows from the bottom up, every 11945 units for a 9870 x 5415 twip chart.
        QCOMPARE(p.rows[0], 65635.0);
        QCOMPARE(p.rows[0] - p.rows[1], 11945.0);
    }
    if (!lines)
        QVERIFY(p.rows.empty());
}

void tst_ChartPlot::rangeAndCursor()
{
    auto rec = steady(300); // samples 1 s apart from 1 s to 300 s
    View v;
    v.zoom = 1;
    v.scroll = 10; // from 10 s, 10 s wide
    Picture p = plot(*rec, v, kmh());
    QCOMPARE(p.range, std::optional<Range>(Range{9, 10, 20}));
    QCOMPARE(p.cursor->sample, 10);

    // The cursor slider moved: the range stays, the cursor goes to the slider's sample.
    p = plot(*rec, v, kmh(), Range{9, 10, 20}, 14);
    QCOMPARE(p.range, std::optional<Range>(Range{9, 10, 20}));
    QCOMPARE(p.cursor->sample, 14);
    QCOMPARE(p.cursor->labelSample, 14);
    QCOMPARE(p.cursor->times[3], QStringLiteral("14.30 s"));

    // The cursor box off: no cursor, the curves as before.
    v.cursor = false;
    p = plot(*rec, v, kmh());
    QVERIFY(!p.cursor);
    QCOMPARE(p.channels[0].dots.size(), size_t(12)); // samples 9 to 20
}

void tst_ChartPlot::viewStartBeyondTheLastSample()
{
    View v;
    v.scroll = 50; // from 500 s on
    const Picture p = plot(*steady(30), v, kmh());
    QCOMPARE(p.range, std::optional<Range>(Range{30, 30, 30}));
    QCOMPARE(p.channels[0].dots.size(), size_t(1));
    QVERIFY(p.channels[0].dots[0].x() < 0); // left of the chart
}

void tst_ChartPlot::topLabelValues()
{
    const Scale s{0, 255};
    QCOMPARE(topValue(s, 10), 255.0);
    QCOMPARE(topValue(s, 20), 510.0);
    QCOMPARE(topValue(s, 5), 128.0); // 127.5 to even
    QCOMPARE(topValue(Scale{-40, 215}, 5), 88.0); // 87.5 to even
}

void tst_ChartPlot::equalBoundsDrawFlat()
{
    Channels ch = kmh();
    ch.scales[1] = {50, 50};
    const Picture p = plot(*steady(2), View{}, ch);
    QCOMPARE(p.channels[1].factor, 0);
    QCOMPARE(p.channels[1].dots[0].y(), 65635.0);
    QCOMPARE(p.channels[0].dots.size(), size_t(2));
}

void tst_ChartPlot::denseSamplesKeepEachColumnsExtremes()
{
    // All 32000 samples in the widest view, 0.03 s apart (about 50 to a pixel column), the values
    // jumping within each column; channel 2 has no value at sample 5000.
    auto rec = std::make_unique<Recording>();
    for (int j = 1; j <= kMaxSamples; ++j)
        for (int c = 1; c <= 4; ++c)
            put(*rec, c, j, 3.0 * j, 100.0 * ((j * 37 + c * 11) % 251));
    rec->channel(2).value[5000] = std::nullopt;
    rec->sampleCount = kMaxSamples;
    View every;
    every.zoom = 100;
    View perColumn = every;
    perColumn.columns = 658;
    const Picture full = plot(*rec, every, kmh());
    const Picture fewer = plot(*rec, perColumn, kmh());
    QCOMPARE(fewer.range, full.range);
    QCOMPARE(fewer.cursor->sample, full.cursor->sample);

    // The lowest and highest y of each pixel column, over the given points.
    using Extremes = std::map<long, std::pair<double, double>>;
    auto add = [&](Extremes &e, QPointF p) {
        const long column = std::lround(p.x() * (perColumn.columns / full.width));
        auto [at, fresh] = e.try_emplace(column, p.y(), p.y());
        at->second = {std::min(at->second.first, p.y()), std::max(at->second.second, p.y())};
    };
    auto sampleOf = [](QPointF p) { return int(std::lround(p.x() / 3)); };
    for (int c = 0; c < 4; ++c) {
        const ChannelDrawing &a = full.channels[c], &b = fewer.channels[c];
        Extremes dots, keptDots, lines, keptLines;
        for (QPointF p : a.dots)
            add(dots, p);
        for (QPointF p : b.dots)
            add(keptDots, p);
        for (const QLineF &l : b.dotStrokes) {
            add(keptDots, l.p1());
            add(keptDots, l.p2());
        }
        for (const QLineF &l : a.lines) {
            add(lines, l.p1());
            add(lines, l.p2());
        }
        for (const QLineF &l : b.lines) {
            add(keptLines, l.p1());
            add(keptLines, l.p2());
            // Every line joins two samples of one run, earlier to later: none across the gap.
            const int from = sampleOf(l.p1()), to = sampleOf(l.p2());
            QVERIFY2(from < to, qPrintable(QStringLiteral("channel %1: %2 to %3").arg(c + 1).arg(from).arg(to)));
            QVERIFY(c != 1 || to <= 4999 || from >= 5001);
        }
        QCOMPARE(keptDots, dots);
        QCOMPARE(keptLines, lines);
        // At most two points a column, and the line about three segments a column.
        QVERIFY(b.dots.size() + b.dotStrokes.size() <= dots.size());
        QVERIFY(b.lines.size() <= 3 * lines.size());
    }
    QCOMPARE(full.channels[0].dots.size(), size_t(kMaxSamples)); // without a width, every sample
}

QTEST_GUILESS_MAIN(tst_ChartPlot)
#include "tst_chartplot.moc"
