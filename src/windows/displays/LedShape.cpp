/*
 * Paints a lamp as a filled circle with a one-pixel outline, centred and as large as the shorter
 * side less two pixels allows; the setters store a colour and request the repaint.
 */
#include "displays/LedShape.h"

#include "platform/WindowHelpers.h"

#include <QPainter>

LedShape::LedShape(QWidget *parent)
    : QWidget(parent)
{
}

void LedShape::setFillColour(quint32 bgr)
{
    m_colour = bgr;
    update();
}

void LedShape::setBorderColour(quint32 bgr)
{
    m_border = bgr;
    update();
}

void LedShape::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(WindowHelpers::fromBgr(m_border), 1));
    p.setBrush(WindowHelpers::fromBgr(m_colour));
    const int side = qMin(width(), height()) - 2;
    p.drawEllipse(QRect((width() - side) / 2, (height() - side) / 2, side, side));
}
