// The gauge page's picture: speedometer, tachometer, coolant and air-flow dials and the clock,
// drawn on one persistent 750 x 600 image. The bare faces are drawn once; GaugeInit adds the
// unit-dependent labels and the hubs and keeps that as the background every needle and the
// clock erase from; each painter then restores only its own dial and draws its needle.
#pragma once

#include "obd/PIDCalcs.h"

#include <QColor>
#include <QImage>
#include <QWidget>

class AnalogGauges : public QWidget
{
    Q_OBJECT
public:
    explicit AnalogGauges(QWidget *parent = nullptr);

    // Faces, labels and hubs for units, with the unit texts of coolant and air flow; the needles
    // at rest (speed 0, engine speed 0, coolant input -40, air flow 0).
    void GaugeInit(PIDCalcs::Units units, const QString &tempUnit, const QString &mafUnit);
    // Back to the bare faces, as before the first GaugeInit.
    void restoreBareFaces();

    void DrawGaugeSpeed(qint16 kmh);
    void DrawGaugeRPM(qint16 rpm);
    // The coolant temperature in the display unit plus 40.
    void DrawGaugeTemp(qint16 celsiusPlus40, PIDCalcs::Units units);
    void DrawGaugeMAF(qint16 airFlow);
    // The clock's hour and minute hands.
    void drawClock(int hour, int minute);

    // The picture as shown, without the background around it.
    const QImage &picture() const { return m_gauge; }
    // The bare dial faces, drawn the same way every time.
    static const QImage &bareFaces();

    static inline const QColor kNeedle{222, 69, 41};
    static inline const QColor kMinuteHand{255, 128, 0};

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void erase(const QRect &rect);

    QImage m_gauge;      // what is shown
    QImage m_background; // faces with labels and hubs, no needles
    int m_hubOutline = 1; // the hubs' outline: 1 pixel at the first set-up, the needle width after
};
