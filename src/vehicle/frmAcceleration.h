// The acceleration test window (loaded and shown by the control panel so far).
#pragma once

#include "frame/MdiChild.h"
#include "platform/Forms.h"

class frmAcceleration : public MdiChild, public FirstUse<frmAcceleration>
{
    Q_OBJECT
public:
    frmAcceleration();
    void Form_Load();
    void discard() { MdiChild::discard(); }
};
