/*
 * Draws a scrolling line chart of the latest values over a grid, with the newest at the right
 * edge. append() and the setters of what is drawn change the state and ask for a repaint, and
 * paintEvent() turns the stored points into one polyline. While auto-move is on, a timer repeats
 * the last value in each interval that brought none, so the trace keeps moving.
 */
#include "livedata/displays/StripGraph.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPolygonF>
#include <QTimer>

namespace {
const QColor kGridColour(0x00, 0x50, 0x00);
}

StripGraph::StripGraph(QWidget *parent)
    : QWidget(parent), m_moveTimer(new QTimer(this))
{
    setAutoFillBackground(true);
    // The paint covers the whole chart with its background: no fill is needed beneath.
    setAttribute(Qt::WA_OpaquePaintEvent);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
    m_moveTimer->setInterval(100);
    connect(m_moveTimer, &QTimer::timeout, this, &StripGraph::move);
}

void StripGraph::append(double value)
{
    m_points.append(value);
    if (m_points.size() > m_visible)
        m_points.remove(0, m_points.size() - m_visible);
    m_valueSinceMove = true;
    update();
}

void StripGraph::clear()
{
    m_points.clear();
    update();
}

void StripGraph::setLower(int lower)
{
    m_lower = lower;
    update();
}

void StripGraph::setUpper(int upper)
{
    m_upper = upper;
    update();
}

void StripGraph::setVisiblePoints(int count)
{
    // At least 2, since paintEvent() divides the width by m_visible - 1.
    m_visible = qMax(2, count);
    if (m_points.size() > m_visible)
        m_points.remove(0, m_points.size() - m_visible);
    update();
}

void StripGraph::setAutoMove(bool on)
{
    m_autoMove = on;
    m_valueSinceMove = false;
    if (on)
        m_moveTimer->start();
    else
        m_moveTimer->stop();
}

void StripGraph::setMoveInterval(int ms)
{
    m_moveTimer->setInterval(qMax(1, ms));
}

int StripGraph::moveInterval() const
{
    return m_moveTimer->interval();
}

void StripGraph::setGridSize(int size)
{
    m_grid = qMax(0, size);
    update();
}

void StripGraph::setTraceColour(const QColor &colour)
{
    m_trace = colour;
    update();
}

// Redraws the cached grid only when size, pixel ratio, grid or colour has changed. Needs m_grid >
// 0: with a step of 0 the loops would not end.
const QPixmap &StripGraph::background()
{
    const qreal ratio = devicePixelRatioF();
    const QColor colour = palette().color(QPalette::Window);
    if (m_background.deviceIndependentSize() != QSizeF(size()) || m_background.devicePixelRatio() != ratio
        || m_backgroundGrid != m_grid || m_backgroundColour != colour) {
        m_background = QPixmap(size() * ratio);
        m_background.setDevicePixelRatio(ratio);
        m_background.fill(colour);
        QPainter p(&m_background);
        p.setPen(QPen(kGridColour, 1));
        for (int x = width() - 1; x >= 0; x -= m_grid)
            p.drawLine(x, 0, x, height());
        for (int y = height() - 1; y >= 0; y -= m_grid)
            p.drawLine(0, y, width(), y);
        m_backgroundGrid = m_grid;
        m_backgroundColour = colour;
    }
    return m_background;
}

void StripGraph::move()
{
    if (!m_valueSinceMove && !m_points.isEmpty())
        append(m_points.last());
    // Cleared last, because the append() above sets it too and the next tick would then add
    // nothing.
    m_valueSinceMove = false;
}

void StripGraph::mousePressEvent(QMouseEvent *event)
{
    emit clicked();
    event->accept();
}

void StripGraph::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (m_grid > 0)
        p.drawPixmap(0, 0, background());
    else
        p.fillRect(rect(), palette().brush(backgroundRole()));
    // One point makes no line, and an empty range would divide by zero.
    if (m_points.size() < 2 || m_upper <= m_lower)
        return;
    p.setPen(QPen(m_trace, 1));
    const double span = m_upper - m_lower;
    const double step = double(width()) / (m_visible - 1);
    // A part-filled chart starts further right: width 200, 101 visible and 51 points give step 2
    // and x0 = 100.
    const double x0 = width() - step * (m_points.size() - 1);
    m_line.resize(m_points.size());
    // Y runs downwards: for 0 to 100 and height 50, the value 25 lands at 37.5.
    for (int i = 0; i < m_points.size(); ++i)
        m_line[i] = QPointF(x0 + i * step, height() - (m_points[i] - m_lower) / span * height());
    p.drawPolyline(m_line);
}
