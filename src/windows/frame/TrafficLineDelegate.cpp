/*
 * Draws the lines of a list and measures their width, keeping earlier work for speed. paint()
 * reuses laid-out texts, and lineWidth() adds up stored character advances. Both stores depend on
 * the font, so a font change has to go through setFont().
 */
#include "frame/TrafficLineDelegate.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace {
// More than a list shows at once, so that scrolling back and forth lays out only new lines.
constexpr int kLaidOutLines = 512;
} // namespace

TrafficLineDelegate::TrafficLineDelegate(QObject *parent) : QStyledItemDelegate(parent), m_laidOut(kLaidOutLines)
{
    setFont(QApplication::font());
}

void TrafficLineDelegate::setFont(const QFont &font)
{
    m_font = font;
    // Layouts and advances of the old font would give wrong drawings and widths. The low
    // characters are measured again at once, the others when advance() first meets them.
    m_laidOut.clear();
    m_other.clear();
    const QFontMetricsF metrics(font);
    for (int c = 0; c < int(m_ascii.size()); ++c)
        m_ascii[c] = metrics.horizontalAdvance(QChar(c));
}

qreal TrafficLineDelegate::advance(QChar c)
{
    if (c.unicode() < m_ascii.size())
        return m_ascii[c.unicode()];
    auto known = m_other.constFind(c);
    if (known == m_other.constEnd())
        known = m_other.insert(c, QFontMetricsF(m_font).horizontalAdvance(c));
    return *known;
}

int TrafficLineDelegate::lineWidth(const QString &line)
{
    // Pairs that kern only narrow a text, so the sum of the advances is never short of it.
    qreal width = 0;
    for (QChar c : line)
        width += advance(c);
    // Rounded up so that no fraction is cut off: 100.2 becomes 101, plus a margin on each side.
    return int(std::ceil(width)) + 2 * kTextMargin;
}

void TrafficLineDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QString line = index.data(Qt::DisplayRole).toString();
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette::ColorGroup group = !(option.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (option.state & QStyle::State_Active)   ? QPalette::Active
                                                                                 : QPalette::Inactive;
    if (selected)
        painter->fillRect(option.rect, option.palette.brush(group, QPalette::Highlight));
    // The key is the line's text, so equal lines share one layout.
    QStaticText *text = m_laidOut.object(line);
    if (!text) {
        text = new QStaticText(line);
        text->setTextFormat(Qt::PlainText);
        text->prepare(QTransform(), m_font);
        // The cache now owns the text and may delete it on a later insert, so the pointer is good
        // for this call only.
        m_laidOut.insert(line, text);
    }
    painter->setFont(m_font);
    painter->setPen(option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    // Centres the text: in a row 20 high, a text 14 high starts 3 below the top.
    const qreal top = option.rect.top() + (option.rect.height() - text->size().height()) / 2;
    painter->drawStaticText(QPointF(option.rect.left() + kTextMargin, top), *text);
    if (option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        // Copies just the base part, such as rectangle, state and palette; the background colour
        // is not in it and is set next.
        focus.QStyleOption::operator=(option);
        focus.backgroundColor = option.palette.color(group, selected ? QPalette::Highlight : QPalette::Window);
        const QWidget *widget = option.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
    }
}
