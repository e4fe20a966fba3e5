// The strip graph: the points it keeps, auto-move repeating the last value when none came, the
// click it reports, and its paints at the screen's pace in a paced window.
#include "livedata/channels/PaintPacer.h"
#include "livedata/displays/StripGraph.h"

#include <QSignalSpy>
#include <QtTest>

class tst_StripGraph : public QObject
{
    Q_OBJECT
private slots:
    void keepsTheVisiblePoints();
    void autoMoveRepeatsTheLastValueWhenNoneCame();
    void reportsClicks();
    void paintsAtTheScreensPaceWithEveryValueKept();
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

QTEST_MAIN(tst_StripGraph)
#include "tst_stripgraph.moc"
