// The strip graph: the points it keeps, auto-move repeating the last value when none came, the
// click it reports, and its paints at the screen's pace in a paced window, each of which leaves
// on the screen what a whole paint would show.
#include "displays/PaintPacer.h"
#include "displays/StripGraph.h"

#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>
#include <functional>

class tst_StripGraph : public QObject
{
    Q_OBJECT
private slots:
    void keepsTheVisiblePoints();
    void autoMoveRepeatsTheLastValueWhenNoneCame();
    void reportsClicks();
    void paintsAtTheScreensPaceWithEveryValueKept();
    void showsWhatAWholePaintWouldAfterEachChange();
};

namespace {

// Counts a widget's paints; dirty from a change until the paint that shows it.
struct PaintWatch : QObject
{
    int paints = 0;
    bool dirty = false;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
            dirty = false;
        }
        return false;
    }
};

} // namespace

void tst_StripGraph::keepsTheVisiblePoints()
{
    StripGraph graph;
    graph.setVisiblePoints(281);
    for (int i = 1; i <= 300; ++i)
        graph.append(i);
    QCOMPARE(graph.points().size(), 281);
    QCOMPARE(graph.points().first(), 20.0);
    QCOMPARE(graph.lastValue(), 300.0);
    // Narrowing drops the oldest.
    graph.setVisiblePoints(3);
    QCOMPARE(graph.points(), (QVector<double>{298, 299, 300}));
}

void tst_StripGraph::autoMoveRepeatsTheLastValueWhenNoneCame()
{
    StripGraph graph;
    graph.setMoveInterval(20);
    graph.setAutoMove(true);
    QTest::qWait(60);
    QVERIFY(graph.points().isEmpty()); // nothing to repeat yet
    graph.append(7);
    QTRY_VERIFY(graph.points().size() >= 3);
    for (double v : graph.points())
        QCOMPARE(v, 7.0);
    graph.setAutoMove(false);
    const qsizetype still = graph.points().size();
    QTest::qWait(60);
    QCOMPARE(graph.points().size(), still);
    QVERIFY(!graph.autoMove());
}

void tst_StripGraph::reportsClicks()
{
    StripGraph graph;
    graph.resize(100, 40);
    QSignalSpy clicked(&graph, &StripGraph::clicked);
    QTest::mouseClick(&graph, Qt::LeftButton);
    QCOMPARE(clicked.count(), 1);
}

void tst_StripGraph::paintsAtTheScreensPaceWithEveryValueKept()
{
    QWidget window;
    window.resize(120, 60);
    PaintPacer::pace(&window);
    auto *graph = new StripGraph(&window);
    graph->resize(100, 40);
    graph->setVisiblePoints(281);
    PaintWatch watch;
    graph->installEventFilter(&watch);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(watch.paints > 0);

    // A value and an event pass each, as a scan gives them: the values are in the graph at once,
    // the paints come once a frame at most, the last value's within a frame.
    watch.paints = 0;
    QElapsedTimer clock;
    clock.start();
    for (int i = 1; i <= 200; ++i) {
        graph->append(i);
        watch.dirty = true;
        QCoreApplication::processEvents();
    }
    const qint64 elapsed = clock.elapsed();
    QCOMPARE(graph->points().size(), 200);
    QCOMPARE(graph->lastValue(), 200.0);
    QVERIFY2(watch.paints <= 2 + elapsed / PaintPacer::kFrameMs,
             qPrintable(QStringLiteral("%1 paints in %2 ms").arg(watch.paints).arg(elapsed)));
    QTRY_VERIFY(!watch.dirty);
}

namespace {

QImage rgb(const QImage &image)
{
    return image.convertToFormat(QImage::Format_RGB32);
}

// The window as the screen shows it, after the paced paints: what its last paints left.
QImage onScreen(QWidget &window)
{
    QTest::qWait(3 * PaintPacer::kFrameMs);
    return rgb(window.screen()->grabWindow(window.winId()).toImage());
}

} // namespace

void tst_StripGraph::showsWhatAWholePaintWouldAfterEachChange()
{
    // The graph under a button that overlaps its top row, as in a live-value window.
    QWidget window;
    window.resize(300, 130);
    PaintPacer::pace(&window);
    auto *graph = new StripGraph(&window);
    graph->setGeometry(10, 16, 273, 105);
    graph->setGridSize(15);
    graph->setTraceColour(Qt::yellow);
    graph->setVisiblePoints(50);
    graph->setLower(0);
    graph->setUpper(100);
    auto *button = new QPushButton(QStringLiteral("X"), &window);
    button->setGeometry(250, 0, 17, 17);
    PaintWatch watch;
    graph->installEventFilter(&watch);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // Each step changes the chart, then the screen is compared with a whole paint of the window.
    const QList<std::pair<const char *, std::function<void()>>> steps{
        {"filling at one value", [&] { for (int i = 0; i < 30; ++i) graph->append(40); }},
        {"full at one value", [&] { for (int i = 0; i < 30; ++i) graph->append(40); }},
        {"one step down", [&] { graph->append(10); }},
        {"to the top edge and back", [&] { graph->append(100); graph->append(99.5); graph->append(40); }},
        {"beyond both ends", [&] { graph->append(250); graph->append(-80); graph->append(60); }},
        {"the step leaving on the left", [&] { for (int i = 0; i < 60; ++i) graph->append(60); }},
        {"a new range", [&] { graph->setUpper(50); graph->append(45); }},
        {"an empty range", [&] { graph->setUpper(0); graph->append(45); }},
        {"the range back", [&] { graph->setUpper(100); graph->append(20); }},
        {"fewer points shown", [&] { graph->setVisiblePoints(20); graph->append(70); }},
        {"cleared and one value", [&] { graph->clear(); graph->append(30); }},
        {"a second value", [&] { graph->append(80); }},
    };
    for (const auto &[what, change] : steps) {
        change();
        QCOMPARE_EQ(graph->lastValue(), graph->points().last());
        const QImage shown = onScreen(window);
        QVERIFY2(shown == rgb(window.grab().toImage()), what);
    }

    // A full chart of one value gets the same picture from one more of it: nothing is painted.
    for (int i = 0; i < 20; ++i)
        graph->append(55);
    const QImage flat = onScreen(window);
    watch.paints = 0;
    for (int i = 0; i < 20; ++i) {
        graph->append(55);
        QCoreApplication::processEvents();
    }
    QCOMPARE(onScreen(window), flat);
    QCOMPARE(watch.paints, 0);
    QCOMPARE(graph->points(), QVector<double>(20, 55));
}

QTEST_MAIN(tst_StripGraph)
#include "tst_stripgraph.moc"
