// The Lambda-Scope picture: a black surface that keeps what is drawn on it, with the twenty
// reference dots of the air-fuel curve and a column of three lamps that two buttons light and
// darken.
#pragma once

#include <QImage>
#include <QWidget>
#include <array>

class LedShape;
class QPushButton;

class LambdaScope : public QWidget
{
    Q_OBJECT
public:
    explicit LambdaScope(QWidget *parent = nullptr);

    struct Dot
    {
        double x;      // units from the left edge
        double y;      // units up from the bottom edge
        quint32 bgr;   // red in the low byte
    };
    static const std::array<Dot, 20> kDots;
    // The picture's scale: twips per unit across and down.
    static constexpr double kTwipsPerUnitAcross = 20.84;
    static constexpr double kTwipsPerUnitDown = 5.157;
    static constexpr double kDotRadius = 5; // units across

    // Draws the reference dots over what the picture holds.
    void drawReferenceDots();
    // The dot's centre in pixels of the picture.
    QPointF centreOf(const Dot &dot) const;
    const QImage &image() const { return m_image; }

    // Lamps 0 (bottom, red), 1 (middle, yellow) and 2 (top, green).
    static constexpr quint32 kLampDark = 0x404040;
    void Command4_Click(); // lights the lamps
    void Command9_Click(); // darkens them

    std::array<LedShape *, 3> Shape2{};
    QPushButton *Command4 = nullptr, *Command9 = nullptr;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitImage();
    QImage m_image; // the persistent drawing
};
