// A row of LED-style digit places drawn with seven segments and a diagonal. Each place shows
// one glyph: the digits, "E", "R", "X" (a blank place), "-" and "M" (both the middle bar) and one
// separator for "," and ".". A display may carry one mark in a gap between two places (a point
// or the two dots of a clock) and comes in two sizes.
//
// Every display of the program draws by one rule: the text is first fitted to the display's
// format (its overflow text when too long, its fill character in front when short), then place
// k gets the glyph of character k + 1, from the right to the left; a character without a glyph
// leaves its place as it was.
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

// How a display fits a text to its places.
struct LedFormat
{
    int length = 0;   // the longest text shown as it is
    QString overflow; // shown instead of a longer text; empty: the text is kept
    QChar fill;       // put in front of a shorter text until it has length characters; null: none

    // The text as the display lays it out, before glyphs are looked up.
    QString fitted(const QString &text) const;
    bool operator==(const LedFormat &) const = default;
};

// The six-place value display of the live data, the live-value windows and the calculator:
// right-aligned with blank places, "XXXERR" when it does not fit.
inline const LedFormat kSixPlaceValue{6, QStringLiteral("XXXERR"), QLatin1Char('X')};

class LedReadout : public QWidget
{
    Q_OBJECT
public:
    enum class Size { Normal, Large };
    enum class Mark { None, Point, Colon };
    enum class MarkState { Lit, Unlit, Hidden };

    // Normal places are 495 x 855 twips standing 480 twips apart, large ones half as big again;
    // every place starts with "8". The format starts as the plain one: no overflow text, no fill.
    explicit LedReadout(int places, QWidget *parent = nullptr, Size size = Size::Normal);
    // A six-place display with the value format.
    static LedReadout *valueDisplay(QWidget *parent = nullptr);

    int places() const { return int(m_glyphs.size()); }
    void setFormat(const LedFormat &format) { m_format = format; }
    const LedFormat &format() const { return m_format; }

    // Place p shows the glyph of c; a character without a glyph, or a place out of range, leaves
    // everything as it was. False when nothing changed for that reason.
    bool setGlyph(int place, QChar c);
    QChar glyph(int place) const;

    // Draws text by the rule above; characters beyond the last place change nothing.
    void draw(const QString &text);

    // The glyphs of all places as text, e.g. "XX12.5" ("X" a blank place).
    QString shown() const;

    // A mark in a gap after place afterPlace (from 0); the display grows by the gap. Lit at first.
    void setMark(int afterPlace, Mark mark);
    void setMarkState(MarkState state);
    MarkState markState() const { return m_markState; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int placeLeft(int place) const; // unscaled pixels
    // setGlyph without the repaint; changed becomes true when the place now shows another glyph.
    bool placeGlyph(int place, QChar c, bool &changed);
    void updateSize();

    QVector<QChar> m_glyphs;
    LedFormat m_format;
    qreal m_scale = 1.0;
    Mark m_mark = Mark::None;
    int m_markAfter = -1;
    MarkState m_markState = MarkState::Lit;
    // The text drawn last, in its format, and the count of place changes it left.
    quint64 m_glyphChanges = 0;
    bool m_drawnKnown = false;
    QString m_drawn;
    LedFormat m_drawnFormat;
    quint64 m_drawnChanges = 0;
};
