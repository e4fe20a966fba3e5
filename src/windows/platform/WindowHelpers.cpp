/*
 * Sets window frames and palette colours for other windows. The colour helpers copy a widget's
 * palette, change the wanted roles and set it back, so other roles keep their values. Colours
 * given as numbers pass through fromBgr first.
 */
#include "platform/WindowHelpers.h"

#include <QPalette>
#include <QProgressBar>
#include <QTextDocument>
#include <QWidget>

namespace WindowHelpers {

QColor fromBgr(quint32 bgr)
{
    // 0x0000C000 gives red 0, green 192, blue 0; the top byte is ignored.
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

void setColour(QWidget *w, QPalette::ColorRole role, quint32 bgr)
{
    QPalette p = w->palette();
    p.setColor(role, fromBgr(bgr));
    w->setPalette(p);
}

QString plainToolTip(const QString &text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    // Escaping turns "<" into "&lt;", and the pre style keeps line breaks and runs of spaces that
    // markup would fold.
    return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

void makeFixedFrame(QWidget *window, int widthPx, int heightPx)
{
    Qt::WindowFlags flags = window->windowFlags();
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    flags &= ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint
               | Qt::WindowMinMaxButtonsHint);
    // Changing the flags hides a window already on screen, so call this before showing it.
    window->setWindowFlags(flags);
    window->setFixedSize(widthPx, heightPx);
}

void makeTopmost(QWidget *window)
{
    window->setWindowFlag(Qt::WindowStaysOnTopHint, true);
}

void setBackColour(QWidget *w, const QColor &colour, QPalette::ColorRole role)
{
    QPalette p = w->palette();
    p.setColor(role, colour);
    w->setPalette(p);
    // A Base colour is painted by the field itself, so no fill is needed.
    if (role != QPalette::Base)
        w->setAutoFillBackground(true);
}

void setProgressBarColours(QProgressBar *bar, const QColor &barColour, const QColor &background)
{
    QPalette p = bar->palette();
    p.setColor(QPalette::Highlight, barColour);
    p.setColor(QPalette::Base, background);
    p.setColor(QPalette::Window, background);
    bar->setPalette(p);
    bar->setAutoFillBackground(true);
}

} // namespace WindowHelpers

void SetProgressBarColors(QProgressBar *bar, quint32 barColour, quint32 backColour)
{
    if (!bar)
        return;
    WindowHelpers::setProgressBarColours(bar, WindowHelpers::fromBgr(barColour),
                                         WindowHelpers::fromBgr(backColour));
}
