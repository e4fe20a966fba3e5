#include "displays/PaintPacer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QScopedValueRollback>
#include <QWidget>

void PaintPacer::pace(QWidget *window)
{
    new PaintPacer(window);
}

PaintPacer::PaintPacer(QWidget *window)
    : QObject(window), m_window(window),
      m_pacer([this] { paint(); }, kFrameMs, RefreshPacer::Pace::AroundAnswers)
{
    window->installEventFilter(this);
}

bool PaintPacer::eventFilter(QObject *watched, QEvent *event)
{
    // The toolkit asks for one paint of the window and asks again only after that paint ran, so
    // a request held back here keeps everything that turns dirty meanwhile for the paced one.
    if (watched != m_window || event->type() != QEvent::UpdateRequest || m_painting)
        return false;
    m_pacer.changed();
    return true;
}

void PaintPacer::paint()
{
    const QScopedValueRollback<bool> painting(m_painting, true);
    QEvent request(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(m_window, &request);
}
