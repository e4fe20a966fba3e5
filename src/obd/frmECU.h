// The control-unit choice window (the members the link uses so far).
#pragma once

#include "platform/Forms.h"

#include <QWidget>

class QComboBox;

class frmECU : public QWidget, public FirstUse<frmECU>
{
    Q_OBJECT
public:
    frmECU();
    void Form_Load() {}

    // Entries "&H" & the unit's header digits & a name; the current one is the chosen unit.
    QComboBox *Combo1 = nullptr;
};
