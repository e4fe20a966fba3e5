// The oxygen-sensor test window (the members the frame and the control panel use so far).
#pragma once

#include "frame/MdiChild.h"
#include "platform/Forms.h"

class QComboBox;
class QProgressBar;
class QTableWidget;

class frmMode5 : public MdiChild, public FirstUse<frmMode5>
{
    Q_OBJECT
public:
    frmMode5();
    void Form_Load();
    void discard() { MdiChild::discard(); }

    void InitMode5Grid();
    void UpdateTIDSupported();

    QComboBox *O2Sensor = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QTableWidget *MSFlexGrid1 = nullptr;
};
