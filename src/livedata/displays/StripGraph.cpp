#include "livedata/displays/StripGraph.h"

#include <QPainter>
#include <QPolygonF>

namespace {
constexpr int kMaxPoints = 1000; // older points scroll out at the left
}

StripGraph::StripGraph(QWidget *parent)
    : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
}

void StripGraph::append(double value)
{
    m_points.append(value);
    if (m_points.size() > kMaxPoints)
        m_points.remove(0, m_points.size() - kMaxPoints);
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

void StripGraph::paintEvent(QPaintEvent *)
{
    if (m_points.size() < 2 || m_upper <= m_lower)
        return;
    QPainter p(this);
    p.setPen(QPen(Qt::green, 1));
    const double span = m_upper - m_lower;
    const double step = double(width()) / (kMaxPoints - 1);
    const double x0 = width() - step * (m_points.size() - 1);
    QPolygonF line;
    for (int i = 0; i < m_points.size(); ++i)
        line << QPointF(x0 + i * step, height() - (m_points[i] - m_lower) / span * height());
    p.drawPolyline(line);
}
