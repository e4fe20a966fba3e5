// The trouble-code window (the members the control panel uses so far).
#pragma once

#include "frame/MdiChild.h"
#include "platform/Forms.h"

class QComboBox;
class QPushButton;
class QTabWidget;
class QTableWidget;

class frmDTC : public MdiChild, public FirstUse<frmDTC>
{
    Q_OBJECT
public:
    frmDTC();
    void Form_Load();
    void discard() { MdiChild::discard(); }

    void InitDTCForm();

    QTabWidget *SSTab1 = nullptr;
    QComboBox *Combo1 = nullptr; // freeze-frame choice, "Frame #" & two hex digits
    QTableWidget *fgdDTC = nullptr, *fgdPDTC = nullptr, *fgdFFData = nullptr;
    // Code-text selectors: manufacturer, language and fuel type.
    QComboBox *ManCombo = nullptr, *LanCombo = nullptr, *FuelCombo = nullptr;
    QPushButton *cmdClear = nullptr;
};
