// A row of LED-style digit places drawn with seven segments and a diagonal. Each place shows
// one glyph: the digits, "E", "R", "X" (a blank place), "-" and one separator for "," and ".".
#pragma once

#include <QString>
#include <QVector>
#include <QWidget>

namespace LedGlyphs {

// The glyph that shows c ("," and "." both give "."); a null QChar when c has none.
QChar glyphFor(QChar c);

// Lit segments of a glyph: bit 0 top, 1 upper right, 2 lower right, 3 bottom, 4 lower left,
// 5 upper left, 6 middle, 7 the diagonal in the lower half.
quint8 segments(QChar glyph);

} // namespace LedGlyphs

class LedReadout : public QWidget
{
    Q_OBJECT
public:
    // Places of 495 x 855 twips standing 480 twips apart, every place starting with "8".
    explicit LedReadout(int places, QWidget *parent = nullptr);

    int places() const { return int(m_glyphs.size()); }

    // Place p shows the glyph of c; a character without a glyph, or a place out of range, leaves
    // everything as it was. False when nothing changed for that reason.
    bool setGlyph(int place, QChar c);
    QChar glyph(int place) const;

    // Character i of text goes to place i, from the left; characters beyond the last place and
    // characters without a glyph leave their places unchanged. No padding, no overflow rule.
    void draw(const QString &text);

    // The glyphs of all places as text, e.g. "12.30".
    QString shown() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVector<QChar> m_glyphs;
};
