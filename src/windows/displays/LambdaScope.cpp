/*
 * Keeps a drawing in an image and copies it to the widget on every paint, so dots once drawn
 * survive repaints. Dots go into the image only when drawReferenceDots is called, while the lamps
 * are child widgets that the two buttons recolour directly. The image follows the widget's size
 * through fitImage, which both the resize event and the drawing call use.
 */
#include "displays/LambdaScope.h"

#include "displays/LedShape.h"
#include "platform/MdiChild.h"
#include "platform/WindowHelpers.h"

#include <QPainter>
#include <QPushButton>

namespace {

// Red is the low byte, so 0x00FFFF is yellow here; the dots pass through fromBgr before Qt sees
// them.
constexpr quint32 kRed = 0x0000FF, kYellow = 0x00FFFF, kGreen = 0x00FF00;

struct Lamp
{
    int top;
    quint32 border;
    quint32 lit;
};
// By index: bottom, middle, top.
constexpr Lamp kLamps[3] = {{3480, 0x000040, kRed}, {2880, 0x004040, kYellow}, {2280, 0x004000, kGreen}};

} // namespace

// x falls as y rises, and the colours run red, yellow, green, yellow, red along the curve.
const std::array<LambdaScope::Dot, 20> LambdaScope::kDots{{
    {406.5, 50, kRed},    {375, 100, kRed},     {348, 150, kRed},     {321, 200, kRed},    {303, 250, kRed},
    {285, 300, kRed},     {271.5, 350, kRed},   {262.5, 400, kRed},   {253.5, 450, kYellow}, {240, 500, kYellow},
    {235.5, 550, kYellow}, {231, 600, kGreen},  {226.5, 650, kGreen}, {222, 700, kGreen},  {213, 750, kGreen},
    {177, 800, kGreen},   {150, 850, kYellow},  {96, 900, kYellow},   {42, 950, kYellow},  {15, 1000, kRed},
}};

LambdaScope::LambdaScope(QWidget *parent)
    : QWidget(parent)
{
    for (int i = 0; i < 3; ++i) {
        auto *lamp = placedTwips<LedShape>(this, 3000, kLamps[i].top, 3615, 495);
        lamp->setBorderColour(kLamps[i].border);
        lamp->setFillColour(kLampDark);
        Shape2[i] = lamp;
    }
    Command9 = placedTwips<QPushButton>(this, 600, 6240, 1695, 615);
    Command9->setText(QStringLiteral("Command9"));
    Command4 = placedTwips<QPushButton>(this, 2640, 6240, 1695, 615);
    Command4->setText(QStringLiteral("Command4"));
    connect(Command4, &QPushButton::clicked, this, &LambdaScope::Command4_Click);
    connect(Command9, &QPushButton::clicked, this, &LambdaScope::Command9_Click);
}

// Heights count up from the bottom edge, so the result depends on the present height: y = 50 lies
// 50 * 5.157 = 257.85 twips above it. Dots drawn before a height change stay where they were.
QPointF LambdaScope::centreOf(const Dot &dot) const
{
    const double innerHeight = Twips::fromPx(height()) / kTwipsPerUnitDown;
    return {dot.x * kTwipsPerUnitAcross / Twips::kPerPixel,
            (innerHeight - dot.y) * kTwipsPerUnitDown / Twips::kPerPixel};
}

void LambdaScope::drawReferenceDots()
{
    // No resize event may have come yet, and a painter cannot work on a null image.
    fitImage();
    QPainter p(&m_image); // without smoothing, so drawing again leaves the same picture
    const double radius = kDotRadius * kTwipsPerUnitAcross / Twips::kPerPixel;
    for (const Dot &dot : kDots) {
        const QColor c = WindowHelpers::fromBgr(dot.bgr);
        p.setPen(c);
        p.setBrush(c);
        p.drawEllipse(centreOf(dot), radius, radius);
    }
    update();
}

void LambdaScope::Command4_Click()
{
    for (int i = 0; i < 3; ++i)
        Shape2[i]->setFillColour(kLamps[i].lit);
}

void LambdaScope::Command9_Click()
{
    for (LedShape *lamp : Shape2)
        lamp->setFillColour(kLampDark);
}

void LambdaScope::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawImage(0, 0, m_image);
}

void LambdaScope::resizeEvent(QResizeEvent *)
{
    fitImage();
}

void LambdaScope::fitImage()
{
    // What was drawn stays at its place; new area is black.
    if (m_image.size() == size())
        return;
    QImage grown(size(), QImage::Format_RGB32);
    grown.fill(Qt::black);
    // The temporary painter ends with this statement, before the image is assigned. Shrinking
    // crops the drawing for good.
    QPainter(&grown).drawImage(0, 0, m_image);
    m_image = grown;
}
