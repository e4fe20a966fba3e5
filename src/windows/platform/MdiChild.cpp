/*
 * Wraps each child window in a QMdiSubWindow of the frame's MDI area and passes showing, caption
 * and geometry on to it. The sub-window is made hidden in the constructor and appears with
 * showWindow(). Since it owns the widget, the two live and go together. Positions come in and go
 * out in twips, while Qt is given pixels.
 */
#include "platform/MdiChild.h"

#include "platform/Shell.h"
#include "platform/WindowHelpers.h"

#include <QMdiArea>
#include <QMdiSubWindow>

MdiChild::MdiChild()
{
    // The window paints its own background, as its sub-window would: a control repainted with
    // each value then repaints no title bar and frame of the sub-window beneath it.
    setAutoFillBackground(true);
    QMdiArea *area = Shell::instance().childArea();
    m_sub = new QMdiSubWindow(area, Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // This makes the sub-window the parent of the widget, so deleting the sub-window deletes this
    // object too.
    m_sub->setWidget(this);
    // Closing must only hide the sub-window, because m_sub is used until discard().
    m_sub->setAttribute(Qt::WA_DeleteOnClose, false);
    area->addSubWindow(m_sub);
    m_sub->hide();
    connect(area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow *w) {
        // The area reports every activation, also a null pointer when no sub-window is active;
        // only the own one is passed on.
        if (w == m_sub)
            emit activated();
    });
}

void MdiChild::showWindow()
{
    m_sub->show();
    m_sub->raise();
    Shell::instance().childArea()->setActiveSubWindow(m_sub);
}

void MdiChild::hideWindow()
{
    m_sub->hide();
}

bool MdiChild::isShown() const
{
    return m_sub->isVisible();
}

void MdiChild::setCaption(const QString &caption)
{
    m_sub->setWindowTitle(caption);
}

QString MdiChild::caption() const
{
    return m_sub->windowTitle();
}

void MdiChild::setTwipsGeometry(int left, int top, int width, int height)
{
    m_sub->setGeometry(Twips::toPx(left), Twips::toPx(top), Twips::toPx(width), Twips::toPx(height));
}

void MdiChild::placeBesideControlPanel()
{
    const QSize client = Shell::instance().clientSizeTwips();
    const int left = Shell::instance().controlPanelRightTwips();
    // With a client width of 12000 twips and the panel ending at 3000, the child starts at 3000
    // and is 9000 wide.
    setTwipsGeometry(left, 0, client.width() - left, client.height());
}

int MdiChild::leftTwips() const { return Twips::fromPx(m_sub->x()); }
int MdiChild::topTwips() const { return Twips::fromPx(m_sub->y()); }
int MdiChild::widthTwips() const { return Twips::fromPx(m_sub->width()); }
int MdiChild::heightTwips() const { return Twips::fromPx(m_sub->height()); }

void MdiChild::discard()
{
    // Deleting only the widget would leave an empty sub-window in the area. The deletion waits for
    // the event loop, so a handler of this window may still finish.
    m_sub->deleteLater();
}

void placeTwips(QWidget *w, int left, int top, int width, int height)
{
    w->setGeometry(Twips::toPx(left), Twips::toPx(top), Twips::toPx(width), Twips::toPx(height));
}
