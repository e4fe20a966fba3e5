/*
 * Colours dialog widgets through their own palettes: the setters read the palette, change the
 * roles in question and write it back, which leaves the other roles as they were.
 */
#include "platform/DialogLook.h"

#include "platform/WindowHelpers.h"

#include <QComboBox>
#include <QWidget>

namespace DialogLook {

void setTextColour(QWidget *w, quint32 colour)
{
    QPalette p = w->palette();
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(role, WindowHelpers::fromBgr(colour));
    w->setPalette(p);
}

void setBackground(QWidget *w, quint32 colour, std::initializer_list<QPalette::ColorRole> roles)
{
    QPalette p = w->palette();
    for (QPalette::ColorRole role : roles)
        p.setColor(role, WindowHelpers::fromBgr(colour));
    w->setPalette(p);
    // A plain child widget such as a label leaves its background to its parent; this makes it
    // paint its own Window colour.
    w->setAutoFillBackground(true);
}

void styleList(QComboBox *list, const QString &toolTip)
{
    list->setToolTip(toolTip);
    setBackground(list, kYellow, {QPalette::Window, QPalette::Base, QPalette::Button});
    setTextColour(list, kDarkGreen);
}

void blink(QWidget *label)
{
    // The label's present colour is the only blink state: whatever is not red, a first default
    // colour included, turns red next.
    const bool red = label->palette().color(QPalette::WindowText) == WindowHelpers::fromBgr(kRed);
    setTextColour(label, red ? kDarkGreen : kRed);
}

} // namespace DialogLook
