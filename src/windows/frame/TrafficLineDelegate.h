// Paints the traffic list's lines. A line is laid out once, the first time it is painted, and
// kept for the paints that follow: a list that follows a live run repaints its visible lines many
// times a second, and laying out the text anew each time would cost more than the run itself.
// The width of a line comes from a table of character advances, without laying it out.
#pragma once

#include <QCache>
#include <QFont>
#include <QStaticText>
#include <QStyledItemDelegate>
#include <array>

class TrafficLineDelegate : public QStyledItemDelegate
{
public:
    static constexpr int kTextMargin = 4; // left of the text inside its row

    explicit TrafficLineDelegate(QObject *parent = nullptr);

    // The font the lines are painted and measured in.
    void setFont(const QFont &font);
    // The width a line needs, margins included, at least as wide as its laid-out text.
    int lineWidth(const QString &line);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    qreal advance(QChar c);

    QFont m_font;
    std::array<qreal, 128> m_ascii{};
    QHash<QChar, qreal> m_other;
    // The lines laid out lately, by their text: a line scrolled back into view after many
    // others is laid out again.
    mutable QCache<QString, QStaticText> m_laidOut;
};
