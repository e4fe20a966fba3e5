// What the link and the decoder show or ask. The windows draw it (DiagWindows); a program without
// windows installs its own view or gets the headless one, whose defaults are stated here.
#pragma once

#include "platform/MessageBoxTypes.h"

#include <QString>

class DiagView
{
public:
    virtual ~DiagView() = default;

    // Status field index (Link::Panel) has a new text or tool tip.
    virtual void panelChanged(int index, const QString &text);
    virtual void panelToolTip(int index, const QString &tip);

    // One line of the traffic list (AddTraffic).
    virtual void traffic(const QString &text);
    // The traffic list emptied at the start of a connect.
    virtual void clearTraffic();
    // The frame's caption names the interface and the serial speed.
    virtual void speedCaption(const QString &baud);
    // The busy pointer while the link works, the normal one when it waits for the user.
    virtual void pointerBusy(bool busy);
    // Numbered hint; its answer, where it has one, is in the settings as the hint stores it.
    virtual void hint(int number);
    // A message box; headless: its default button.
    virtual MessageBox::Answer message(const MessageBox::Request &request);
};

// The installed view, else the headless one.
DiagView &view();
// nullptr: back to the headless view.
void setView(DiagView *view);
