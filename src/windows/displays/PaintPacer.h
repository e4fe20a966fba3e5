// Paints a top-level window at the pace of the screen. Widgets keep asking for their repaint
// with update() as their data changes; the window's paint of all that is dirty runs at once when
// the last one is a frame ago, otherwise once when the frame is up. Without it a window paints on
// every pass of the event loop, and a live run passes the loop with every exchange: thousands of
// paints a second of which the screen shows sixty. During a run the paint comes right after a
// request went out, not while its answer may arrive (RefreshPacer::Pace::AroundAnswers).
#pragma once

#include "livedata/channels/RefreshPacer.h"

#include <QObject>

class QWidget;

class PaintPacer : public QObject
{
public:
    static constexpr int kFrameMs = 16;

    // Paces window's painting for as long as the window lives.
    static void pace(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit PaintPacer(QWidget *window);
    void paint();

    QWidget *m_window;
    RefreshPacer m_pacer;
    bool m_painting = false;
};
