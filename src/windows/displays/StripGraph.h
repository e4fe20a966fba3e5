// A strip chart of one value over time: each appended value is a new point at the right, older
// points move left and drop out once more than the visible number have come. The Y range is a
// pair of whole numbers.
//
// While auto-move is on the trace keeps moving with time: after each interval in which no value
// came, the last value is appended again, so a value polled seldom still runs across the chart.
#pragma once

#include <QColor>
#include <QPixmap>
#include <QPolygonF>
#include <QVector>
#include <QWidget>

class QTimer;

class StripGraph : public QWidget
{
    Q_OBJECT
public:
    explicit StripGraph(QWidget *parent = nullptr);

    void append(double value);
    // The value appended last; 0 before the first.
    double lastValue() const { return m_points.isEmpty() ? 0.0 : m_points.last(); }
    // The points on the chart, oldest first.
    const QVector<double> &points() const { return m_points; }
    void clear();

    void setLower(int lower);
    void setUpper(int upper);
    int lower() const { return m_lower; }
    int upper() const { return m_upper; }

    // How many of the last points the chart shows (and keeps); at least 2.
    void setVisiblePoints(int count);
    int visiblePoints() const { return m_visible; }

    void setAutoMove(bool on);
    bool autoMove() const { return m_autoMove; }
    // Milliseconds between two moves while auto-move is on.
    void setMoveInterval(int ms);
    int moveInterval() const;

    // Grid lines every size pixels; 0: no grid.
    void setGridSize(int size);
    void setTraceColour(const QColor &colour);
    QColor traceColour() const { return m_trace; }

signals:
    // A mouse button was pressed on the chart.
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void move();
    // The pixel row of a value; the range is not empty.
    double rowOf(double value) const;
    // The next paint paints the whole chart.
    void redrawAll();
    // Asks for the paint of what a value appended changes.
    void traceChanged(double value);
    // The background with its grid lines, painted once for a size and kept: a live graph
    // repaints many times a second, and its grid does not move.
    const QPixmap &background();

    QVector<double> m_points;
    int m_lower = 0;
    int m_upper = 100;
    int m_visible = 1000;
    bool m_autoMove = false;
    bool m_valueSinceMove = false;
    QTimer *m_moveTimer = nullptr;
    int m_grid = 0;
    QColor m_trace = Qt::green;
    QPixmap m_background;
    int m_backgroundGrid = -1;
    QColor m_backgroundColour;
    QPolygonF m_line; // the trace's points, kept for the next paint's
    qsizetype m_sameRun = 0; // the last points that equal the last one
    // The rows from the highest to the lowest point of the trace painted last and of the values
    // appended since, in the size it was painted in; unknown until a paint.
    bool m_rowsKnown = false;
    QSize m_size;
    double m_dirtyTop = 0;
    double m_dirtyBottom = 0;

};
