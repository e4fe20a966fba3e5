// A round lamp filled with one colour (the channels' activity LEDs, the Lambda-Scope lamps),
// centred in its box.
#pragma once

#include <QWidget>

class LedShape : public QWidget
{
    Q_OBJECT
public:
    explicit LedShape(QWidget *parent = nullptr);

    // Colours in the original layout: red in the low byte.
    void setFillColour(quint32 bgr);
    quint32 fillColour() const { return m_colour; }
    void setBorderColour(quint32 bgr);
    quint32 borderColour() const { return m_border; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    quint32 m_colour = 0x008000; // dark green
    quint32 m_border = 0x000000;
};
