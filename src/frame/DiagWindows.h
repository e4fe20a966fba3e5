// The windows' view of the link and the decoder: each event drawn where the windows show it.
#pragma once

#include "link/DiagView.h"

class DiagWindows : public DiagView
{
public:
    void panelChanged(int index, const QString &text) override;
    void panelToolTip(int index, const QString &tip) override;
};
