// A window above the helpers, which holds another window.
#pragma once

#include "lower/Helper.h"

class frmWindow : public MdiChild, public FirstUse<frmWindow>
{
public:
    QLabel *lblOwn = nullptr;

private:
    frmOther *m_other = nullptr;
};
