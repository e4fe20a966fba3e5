// What the link and the decoder show or ask. The windows draw it (DiagWindows); a program without
// windows installs its own view or gets the headless one, whose defaults are stated here.
#pragma once

#include <QString>

class DiagView
{
public:
    virtual ~DiagView() = default;

    // Status field index (Link::Panel) has a new text or tool tip.
    virtual void panelChanged(int index, const QString &text);
    virtual void panelToolTip(int index, const QString &tip);
};

// The installed view, else the headless one.
DiagView &view();
// nullptr: back to the headless view.
void setView(DiagView *view);
