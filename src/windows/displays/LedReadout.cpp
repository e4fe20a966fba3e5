/*
 * Shows text as rows of segment glyphs, with an optional point or colon between two places. A text
 * is first fitted to the format, then split into one glyph per place, and a repaint is requested
 * only if a place changed. Painting turns the stored glyphs into segment bits and copies a cached
 * picture for each. A counter of glyph changes, shared by setGlyph and draw, lets draw skip a text
 * that is still on display.
 */
#include "displays/LedReadout.h"

#include "platform/WindowHelpers.h"

#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QtMath>

namespace {

constexpr int kPlaceWidth = Twips::toPx(495);
constexpr int kPlaceHeight = Twips::toPx(855);
// Places are 495 twips wide but start 480 apart, so neighbouring places overlap and only the last
// one adds its full width to the widget.
constexpr int kPitch = Twips::toPx(480);
constexpr int kMarkGap = 10;
constexpr qreal kLargeScale = 1.5;

enum Segment : quint8 {
    Top = 1 << 0,
    UpperRight = 1 << 1,
    LowerRight = 1 << 2,
    Bottom = 1 << 3,
    LowerLeft = 1 << 4,
    UpperLeft = 1 << 5,
    Middle = 1 << 6,
    Diagonal = 1 << 7,
};

const QColor kLit(0x5A, 0xC8, 0xFF);
const QColor kUnlit(0x2E, 0x2E, 0x34);
const QColor kGround(0x08, 0x08, 0x0C);

// One glyph of 31 x 57 pixels at the top-left corner of its place.
void paintGlyph(QPainter &p, int left, quint8 lit)
{
    p.fillRect(left, 0, 31, kPlaceHeight, kGround);
    const auto colour = [lit](quint8 segment) { return (lit & segment) ? kLit : kUnlit; };
    const struct {
        quint8 segment;
        QRect rect;
    } bars[] = {
        {Top, QRect(7, 3, 17, 4)},         {UpperRight, QRect(25, 7, 4, 19)},
        {LowerRight, QRect(25, 31, 4, 19)}, {Bottom, QRect(7, 50, 17, 4)},
        {LowerLeft, QRect(2, 31, 4, 19)},  {UpperLeft, QRect(2, 7, 4, 19)},
        {Middle, QRect(7, 27, 17, 4)},
    };
    // Unlit segments are painted too, in the dim colour, so a blank place still shows its bars.
    p.setPen(Qt::NoPen);
    for (const auto &bar : bars) {
        p.setBrush(colour(bar.segment));
        p.drawRoundedRect(bar.rect.translated(left, 0), 1.5, 1.5);
    }
    p.setPen(QPen(colour(Diagonal), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(left + 9, 34, left + 22, 47);
}

struct PictureKey
{
    quint8 lit;
    qreal scale;
    qreal pixelRatio;
    bool operator==(const PictureKey &) const = default;
};

// QHash finds this by argument-dependent lookup, so it has to stay in the namespace of PictureKey.
// It must use no field that operator== ignores.
size_t qHash(const PictureKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.lit, key.scale, key.pixelRatio);
}

// A glyph's place as paintGlyph paints it on black at a scale, painted once and kept: live
// displays repaint their places many times a second, and the rounded, smoothed bars cost far more
// than copying their picture.
const QPixmap &glyphPicture(quint8 lit, qreal scale, qreal pixelRatio)
{
    // Entries are never removed; there is one for each combination of segments, scale and pixel
    // ratio used. The returned reference points into the hash and a later insert may move it, so
    // use it at once.
    static QHash<PictureKey, QPixmap> pictures;
    const PictureKey key{lit, scale, pixelRatio};
    auto known = pictures.constFind(key);
    if (known == pictures.constEnd()) {
        // Sizes are in device pixels, rounded up so that no edge is cut: scale 1.5 at ratio 1
        // gives 46.5, hence 47. The ratio is set before painting so that the painter works in
        // logical units.
        QPixmap picture(qCeil(31 * scale * pixelRatio), qCeil(kPlaceHeight * scale * pixelRatio));
        picture.setDevicePixelRatio(pixelRatio);
        picture.fill(Qt::black);
        QPainter p(&picture);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(scale, scale);
        paintGlyph(p, 0, lit);
        p.end();
        known = pictures.insert(key, picture);
    }
    return *known;
}

} // namespace

namespace LedGlyphs {

// A null QChar means the character cannot be shown. "X" needs its own test because its segment set
// is 0, the same as for an unknown character; a space is refused.
QChar glyphFor(QChar c)
{
    if (c == QLatin1Char(','))
        return QLatin1Char('.');
    return segments(c) || c == QLatin1Char('X') ? c : QChar();
}

quint8 segments(QChar glyph)
{
    switch (glyph.unicode()) {
    case '0': return Top | UpperRight | LowerRight | Bottom | LowerLeft | UpperLeft;
    case '1': return UpperRight | LowerRight;
    case '2': return Top | UpperRight | Middle | LowerLeft | Bottom;
    case '3': return Top | UpperRight | Middle | LowerRight | Bottom;
    case '4': return UpperLeft | Middle | UpperRight | LowerRight;
    case '5': return Top | UpperLeft | Middle | LowerRight | Bottom;
    case '6': return Top | UpperLeft | Middle | LowerLeft | LowerRight | Bottom;
    case '7': return Top | UpperRight | LowerRight;
    case '8': return Top | UpperRight | LowerRight | Bottom | LowerLeft | UpperLeft | Middle;
    case '9': return Top | UpperRight | LowerRight | Bottom | UpperLeft | Middle;
    case 'E': return Top | Middle | Bottom | UpperLeft | LowerLeft;
    case 'R': return Top | Middle | UpperLeft | LowerLeft | UpperRight | Diagonal;
    case '-': case 'M': return Middle;
    case '.': return Diagonal;
    default: return 0; // "X" is the blank place
    }
}

} // namespace LedGlyphs

// With length 6 and fill "X", "12.5" becomes "XX12.5". Without a fill, a short text starts at the
// left and later places keep their glyphs. Without an overflow text, a long one is returned uncut,
// and draw drops the characters beyond the last place.
QString LedFormat::fitted(const QString &text) const
{
    if (text.size() > length && !overflow.isEmpty())
        return overflow;
    if (fill.isNull() || text.size() >= length)
        return text;
    return QString(length - text.size(), fill) + text;
}

LedReadout::LedReadout(int places, QWidget *parent, Size size)
    : QWidget(parent)
    , m_glyphs(qMax(places, 1), QLatin1Char('8'))
    , m_scale(size == Size::Large ? kLargeScale : 1.0)
{
    // The member is meant, not the parameter of the same name, which may be below 1.
    m_format.length = this->places();
    updateSize();
    // Qt no longer clears the background, so paintEvent has to cover the whole widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// The last place always lies behind a mark, since setMark accepts none after it, so its left edge
// already includes the gap.
void LedReadout::updateSize()
{
    const int width = placeLeft(places() - 1) + kPlaceWidth;
    setFixedSize(qCeil(width * m_scale), qCeil(kPlaceHeight * m_scale));
}

// Unscaled pixels. With a mark after place 1, places 0 and 1 stay and those from 2 on move right
// by kMarkGap.
int LedReadout::placeLeft(int place) const
{
    const bool afterMark = m_mark != Mark::None && place > m_markAfter;
    return place * kPitch + (afterMark ? kMarkGap : 0);
}

LedReadout *LedReadout::valueDisplay(QWidget *parent)
{
    auto *display = new LedReadout(kSixPlaceValue.length, parent);
    display->setFormat(kSixPlaceValue);
    return display;
}

bool LedReadout::setGlyph(int place, QChar c)
{
    bool changed = false;
    const bool shown = placeGlyph(place, c, changed);
    if (changed)
        update();
    return shown;
}

// Sets changed but never clears it, so draw can pass one flag through all places. Returns true for
// a glyph that was already there, false for a bad place or character, which leaves the place as it
// was.
bool LedReadout::placeGlyph(int place, QChar c, bool &changed)
{
    const QChar glyph = LedGlyphs::glyphFor(c);
    if (place < 0 || place >= places() || glyph.isNull())
        return false;
    if (m_glyphs[place] != glyph) {
        m_glyphs[place] = glyph;
        ++m_glyphChanges;
        changed = true;
    }
    return true;
}

QChar LedReadout::glyph(int place) const
{
    return place >= 0 && place < places() ? m_glyphs[place] : QChar();
}

void LedReadout::draw(const QString &text)
{
    // Drawing a text again changes nothing unless a place changed since.
    if (m_drawnKnown && m_drawnChanges == m_glyphChanges && text == m_drawn && m_drawnFormat == m_format)
        return;
    const QString laidOut = m_format.fitted(text);
    bool changed = false;
    for (int i = int(laidOut.size()); i >= 1; --i)
        placeGlyph(i - 1, laidOut.at(i - 1), changed);
    if (changed)
        update(); // one paint for all the places
    // The text is kept as given, not as fitted, which is why the format is remembered beside it.
    // The count is taken after the loop, so only later glyph changes make the same text be laid
    // out again.
    m_drawn = text;
    m_drawnFormat = m_format;
    m_drawnChanges = m_glyphChanges;
    m_drawnKnown = true;
}

QString LedReadout::shown() const
{
    return QString(m_glyphs.constData(), m_glyphs.size());
}

void LedReadout::setMark(int afterPlace, Mark mark)
{
    // With six places, marks after 0 to 4 are accepted; others remove the mark and its gap.
    m_mark = afterPlace >= 0 && afterPlace < places() - 1 ? mark : Mark::None;
    m_markAfter = afterPlace;
    m_markState = MarkState::Lit;
    updateSize();
    update();
}

// Hiding the mark keeps its gap, so blinking it does not shift the digits.
void LedReadout::setMarkState(MarkState state)
{
    if (m_markState != state) {
        m_markState = state;
        update();
    }
}

void LedReadout::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    // The cached pictures are already scaled, so only their positions are multiplied here; the
    // painter itself is scaled afterwards, for the mark alone.
    for (int i = 0; i < places(); ++i)
        p.drawPixmap(QPointF(placeLeft(i) * m_scale, 0),
                     glyphPicture(LedGlyphs::segments(m_glyphs[i]), m_scale, devicePixelRatioF()));
    if (m_mark == Mark::None || m_markState == MarkState::Hidden)
        return;
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(m_scale, m_scale);
    p.setPen(Qt::NoPen);
    p.setBrush(m_markState == MarkState::Lit ? kLit : kUnlit);
    // Halfway between the right edge of the glyph, 31 pixels into its place, and the start of the
    // next place, kPitch + kMarkGap from the same origin.
    const qreal centre = placeLeft(m_markAfter) + 31 + (kPitch - 31 + kMarkGap) / 2.0;
    if (m_mark == Mark::Point) {
        p.drawEllipse(QPointF(centre, 51), 2.5, 2.5);
    } else {
        p.drawEllipse(QPointF(centre, 19), 2.5, 2.5);
        p.drawEllipse(QPointF(centre, 40), 2.5, 2.5);
    }
}
