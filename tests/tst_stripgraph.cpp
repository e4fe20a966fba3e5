// The strip graph: the points it keeps, auto-move repeating the last value when none came, and
// the click it reports.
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
};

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

QTEST_MAIN(tst_StripGraph)
#include "tst_stripgraph.moc"
