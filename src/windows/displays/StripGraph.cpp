#include "displays/StripGraph.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPolygonF>
#include <QTimer>
#include <cmath>
#include <limits>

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
    // A full chart of one value shows the same picture after one more of it: every point keeps
    // its place.
    const bool samePicture =
        m_points.size() == m_visible && m_sameRun >= m_points.size() && value == m_points.last();
    m_sameRun = !m_points.isEmpty() && value == m_points.last() ? m_sameRun + 1 : 1;
    m_points.append(value);
    if (m_points.size() > m_visible)
        m_points.remove(0, m_points.size() - m_visible);
    m_sameRun = qMin(m_sameRun, m_points.size());
    m_valueSinceMove = true;
    if (!samePicture)
        traceChanged(value);
}

void StripGraph::clear()
{
    m_points.clear();
    m_sameRun = 0;
    update();
}

void StripGraph::setLower(int lower)
{
    m_lower = lower;
    redrawAll();
}

void StripGraph::setUpper(int upper)
{
    m_upper = upper;
    redrawAll();
}

void StripGraph::setVisiblePoints(int count)
{
    m_visible = qMax(2, count);
    if (m_points.size() > m_visible)
        m_points.remove(0, m_points.size() - m_visible);
    m_sameRun = qMin(m_sameRun, m_points.size());
    update();
}

double StripGraph::rowOf(double value) const
{
    return height() - (value - m_lower) / double(m_upper - m_lower) * height();
}

void StripGraph::redrawAll()
{
    m_rowsKnown = false;
    update();
}

void StripGraph::traceChanged(double value)
{
    // The new trace's points are the painted trace's and the values since: only the rows between
    // their highest and lowest change, and a value far from the top edge leaves the widgets that
    // overlap it there unpainted.
    const double row = m_upper > m_lower ? rowOf(value) : 0;
    if (!m_rowsKnown || m_size != size() || !std::isfinite(row)) {
        redrawAll();
        return;
    }
    m_dirtyTop = qMin(m_dirtyTop, row);
    m_dirtyBottom = qMax(m_dirtyBottom, row);
    // The pen's pixels lie within a row of a point's; one more for the rounding.
    const double top = qMax(-2.0, std::floor(m_dirtyTop) - 2);
    const double bottom = qMin(double(height() + 2), std::ceil(m_dirtyBottom) + 2);
    update(QRect(0, int(top), width(), int(bottom - top) + 1));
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
    // What a later value may change is measured from the points painted now.
    m_size = size();
    m_rowsKnown = m_upper > m_lower;
    m_dirtyTop = std::numeric_limits<double>::infinity();
    m_dirtyBottom = -m_dirtyTop;
    if (!m_rowsKnown)
        return;
    const double step = double(width()) / (m_visible - 1);
    const double x0 = width() - step * (m_points.size() - 1);
    m_line.resize(m_points.size());
    for (int i = 0; i < m_points.size(); ++i) {
        const double y = rowOf(m_points[i]);
        m_line[i] = QPointF(x0 + i * step, y);
        m_dirtyTop = qMin(m_dirtyTop, y);
        m_dirtyBottom = qMax(m_dirtyBottom, y);
        if (!std::isfinite(y))
            m_rowsKnown = false;
    }
    if (m_points.size() < 2)
        return;
    p.setPen(QPen(m_trace, 1));
    p.drawPolyline(m_line);
}
