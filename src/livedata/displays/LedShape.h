// A round lamp filled with one colour (the channels' activity LEDs).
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

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    quint32 m_colour = 0x008000; // dark green
};
