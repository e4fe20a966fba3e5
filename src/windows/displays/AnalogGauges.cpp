#include "displays/AnalogGauges.h"

#include "displays/GaugeGeometry.h"
#include "platform/WindowHelpers.h"

#include <QPainter>
#include <array>
#include <cmath>

using namespace GaugeGeometry;

namespace {

constexpr QSize kPictureSize{750, 600};
// The surface around the picture: 15375 x 9135 twips.
constexpr QSize kSurfaceSize{Twips::toPx(15375), Twips::toPx(9135)};
const QColor kSurfaceGround{11, 11, 11};
const QColor kFaceGround{24, 24, 28};
const QColor kRim{96, 96, 108};
const QColor kMark{205, 205, 215};
constexpr int kNeedleWidth = 4;
const QString kLabelFont = QStringLiteral("Bolt Bd BT");

// Label positions of the two small dials: entries 1 to 5 the scale numbers, 6 the unit.
constexpr std::array<QPoint, 7> kTempLabel = {
    QPoint(), {29, 394}, {49, 352}, {90, 334}, {120, 352}, {136, 394}, {89, 450}};
constexpr std::array<QPoint, 7> kMafLabel = {
    QPoint(), {486, 393}, {494, 351}, {540, 333}, {577, 351}, {593, 393}, {541, 449}};

QPointF polar(QPointF centre, double degrees, double r)
{
    const double a = degrees * kRadiansPerDegree;
    return {centre.x() + r * std::cos(a), centre.y() - r * std::sin(a)};
}

// Pixel size of a font given in points on a 96-dpi picture.
int pixels(int points) { return points * 96 / 72; }

QFont labelFont(int points)
{
    QFont font(kLabelFont);
    font.setBold(true);
    font.setPixelSize(pixels(points));
    return font;
}

void text(QPainter &p, QPoint topLeft, const QString &s)
{
    p.drawText(QRect(topLeft, QSize(200, 60)), Qt::AlignLeft | Qt::AlignTop, s);
}

void centredText(QPainter &p, QPointF centre, const QString &s)
{
    p.drawText(QRectF(centre.x() - 40, centre.y() - 20, 80, 40), Qt::AlignCenter, s);
}

// A round face with ticks from startDeg to endDeg; major ticks carry the numbers when given.
void dial(QPainter &p, QPointF faceCentre, double faceRadius, QPointF pivot, double tickRadius,
          double startDeg, double endDeg, int majors, int minorsPerMajor, const QStringList &numbers,
          double numberRadius, int numberPx)
{
    p.setPen(QPen(kRim, 3));
    p.setBrush(kFaceGround);
    p.drawEllipse(faceCentre, faceRadius, faceRadius);
    const int steps = majors * minorsPerMajor;
    for (int i = 0; i <= steps; ++i) {
        const double a = startDeg + (endDeg - startDeg) * i / steps;
        const bool major = i % minorsPerMajor == 0;
        p.setPen(QPen(kMark, major ? 3 : 1.5, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(polar(pivot, a, tickRadius - (major ? 12 : 7)), polar(pivot, a, tickRadius));
    }
    if (numbers.isEmpty())
        return;
    QFont font(QStringLiteral("Sans Serif"));
    font.setBold(true);
    font.setPixelSize(numberPx);
    p.setFont(font);
    p.setPen(kMark);
    for (int i = 0; i <= majors; ++i)
        centredText(p, polar(pivot, startDeg + (endDeg - startDeg) * i / majors, numberRadius), numbers.value(i));
}

QImage drawBareFaces()
{
    QImage image(kPictureSize, QImage::Format_RGB32);
    image.fill(QColor(16, 16, 18));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    QStringList speed, rpm;
    for (int k = 0; k <= 10; ++k) {
        speed << QString::number(k * 30);
        rpm << QString::number(k);
    }
    // Both big dials sweep 270 degrees clockwise from down-left: 0.9 degrees per km/h, and
    // 180 / 6670 degrees per revolution per minute.
    dial(p, kSpeedCentre, 148, kSpeedCentre, 145, 225, -45, 10, 3, speed, 122, 17);
    dial(p, kRpmCentre, 148, kRpmCentre, 145, 225, 225 - 10000 / 6670.0 * 180, 10, 2, rpm, 122, 19);
    QFont small(QStringLiteral("Sans Serif"));
    small.setPixelSize(13);
    p.setFont(small);
    p.setPen(kMark);
    centredText(p, kRpmCentre + QPointF(0, 88), QStringLiteral("x1000 RPM"));

    // The small dials: ticks over the upper arc around the needle pivots, where the scale
    // numbers of GaugeInit stand.
    dial(p, kTempCentre + QPointF(0, -22), 90, kTempCentre, 72, 146 - 20 / 201.0 * 90, 146 - 220 / 201.0 * 90, 8, 1,
         {}, 0, 0);
    dial(p, kMafCentre + QPointF(0, -22), 90, kMafCentre, 72, 138, 45, 8, 1, {}, 0, 0);

    // The clock: hour marks, the four numbers and its inscription.
    p.setPen(QPen(kRim, 3));
    p.setBrush(kFaceGround);
    p.drawEllipse(QPointF(kClockCentre), 84, 84);
    for (int hour = 0; hour < 12; ++hour) {
        p.setPen(QPen(kMark, hour % 3 == 0 ? 3 : 1.5));
        p.drawLine(polar(kClockCentre, hour * 30, 74), polar(kClockCentre, hour * 30, 82));
    }
    QFont numbers(QStringLiteral("Sans Serif"));
    numbers.setBold(true);
    numbers.setPixelSize(15);
    p.setFont(numbers);
    const char *const kHours[] = {"3", "12", "9", "6"};
    for (int i = 0; i < 4; ++i)
        centredText(p, polar(kClockCentre, i * 90, 64), QString::fromLatin1(kHours[i]));
    p.setFont(small);
    centredText(p, kClockCentre + QPointF(0, 30), QStringLiteral("TIME"));
    return image;
}

} // namespace

AnalogGauges::AnalogGauges(QWidget *parent)
    : QWidget(parent), m_gauge(bareFaces()), m_background(bareFaces())
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

const QImage &AnalogGauges::bareFaces()
{
    static const QImage faces = drawBareFaces();
    return faces;
}

void AnalogGauges::restoreBareFaces()
{
    m_gauge = bareFaces();
    update();
}

void AnalogGauges::GaugeInit(PIDCalcs::Units units, const QString &tempUnit, const QString &mafUnit)
{
    const bool metric = units == PIDCalcs::Units::Metric;
    {
        QPainter p(&m_gauge);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setPen(Qt::white);
        p.setFont(labelFont(22));
        text(p, {132, 236}, metric ? QStringLiteral("KMH") : QStringLiteral("MPH"));

        p.setFont(labelFont(16));
        text(p, kTempLabel[6], tempUnit);
        text(p, kMafLabel[6] - QPoint(metric ? 0 : 4, 0), mafUnit);

        p.setFont(labelFont(12));
        const QStringList temps = metric ? QStringList{"-20", "30", "80", "130", "180"}
                                         : QStringList{"0", "100", "200", "300", "400"};
        for (int k = 1; k <= 5; ++k) {
            const bool shifted = !metric && (k == 2 || k == 3); // three digits where two stood
            text(p, kTempLabel[k] - QPoint(shifted ? 7 : 0, 0), temps[k - 1]);
        }
        const QStringList flows = {"0", "150", "300", "450", "600"};
        for (int k = 1; k <= 5; ++k)
            text(p, kMafLabel[k], flows[k - 1]);

        p.setPen(QPen(kNeedle, m_hubOutline));
        p.setBrush(kNeedle);
        p.drawEllipse(QPointF(kSpeedCentre), 10, 10);
        p.drawEllipse(QPointF(kRpmCentre), 10, 10);
        p.drawEllipse(QPointF(kTempCentre), 7, 7);
        p.drawEllipse(QPointF(kClockCentre), 7, 7);
        p.drawEllipse(QPointF(kMafCentre), 7, 7);
    }
    m_hubOutline = kNeedleWidth;
    m_background = m_gauge;
    DrawGaugeSpeed(0);
    DrawGaugeRPM(0);
    DrawGaugeTemp(-40, units);
    DrawGaugeMAF(0);
}

void AnalogGauges::erase(const QRect &rect)
{
    QPainter p(&m_gauge);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(rect.topLeft(), m_background, rect);
}

namespace {

void needlePen(QPainter &p, const QColor &colour)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour, kNeedleWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

void drawTriangleNeedle(QImage &image, const Triangle &t)
{
    QPainter p(&image);
    needlePen(p, AnalogGauges::kNeedle);
    p.drawLine(t.tail1, t.tip);
    p.drawLine(t.tail2, t.tip);
    p.drawLine(t.tail2, t.tail1);
}

void drawLineNeedle(QImage &image, const QLineF &line)
{
    QPainter p(&image);
    needlePen(p, AnalogGauges::kNeedle);
    p.drawLine(line);
}

} // namespace

void AnalogGauges::DrawGaugeSpeed(qint16 kmh)
{
    erase(kSpeedErase);
    drawTriangleNeedle(m_gauge, speedNeedle(kmh));
    update();
}

void AnalogGauges::DrawGaugeRPM(qint16 rpm)
{
    erase(kRpmErase);
    drawTriangleNeedle(m_gauge, rpmNeedle(rpm));
    update();
}

void AnalogGauges::DrawGaugeTemp(qint16 celsiusPlus40, PIDCalcs::Units units)
{
    erase(kTempErase);
    drawLineNeedle(m_gauge, tempNeedle(celsiusPlus40, units));
    update();
}

void AnalogGauges::DrawGaugeMAF(qint16 airFlow)
{
    erase(kMafErase);
    drawLineNeedle(m_gauge, mafNeedle(airFlow));
    update();
}

void AnalogGauges::drawClock(int hour, int minute)
{
    erase(kClockErase);
    const ClockHands hands = clockHands(hour, minute);
    QPainter p(&m_gauge);
    needlePen(p, kNeedle);
    p.drawLine(hands.hourTail1, hands.hourTip);
    p.drawLine(hands.hourTail2, hands.hourTip);
    p.drawLine(hands.hourTail2, hands.hourTail1);
    needlePen(p, kMinuteHand);
    p.setBrush(kNeedle);
    p.drawEllipse(QPointF(kClockCentre), 3, 3);
    p.drawLine(hands.minute);
    update();
}

QSize AnalogGauges::sizeHint() const
{
    return kSurfaceSize;
}

void AnalogGauges::paintEvent(QPaintEvent *)
{
    // The picture at the top-left corner, shrunk to fit a smaller page.
    QPainter p(this);
    p.fillRect(rect(), kSurfaceGround);
    const qreal scale = qMin<qreal>(1.0, qMin(qreal(width()) / kPictureSize.width(),
                                              qreal(height()) / kPictureSize.height()));
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.scale(scale, scale);
    p.drawImage(0, 0, m_gauge);
}
