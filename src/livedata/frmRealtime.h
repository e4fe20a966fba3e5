// The live-data window (the members the frame and the control panel use so far).
#pragma once

#include "frame/MdiChild.h"
#include "platform/Forms.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;

class frmRealtime : public MdiChild, public FirstUse<frmRealtime>
{
    Q_OBJECT
public:
    frmRealtime();
    void Form_Load();
    void discard() { MdiChild::discard(); }

    void InitRealTimeForm();
    void UpdatePIDSupported();
    void DrawGauge2(); // the analog clock gauge with the current time
    void Calibrate_Click(); // the voltage calibration, modal, only while the port is open

    QTabWidget *tabRealTime = nullptr;
    QCheckBox *CheckGauge = nullptr;
    QComboBox *cboGen1 = nullptr; // channel 1: the PID as two hex digits first, "FF" for the voltage
    QPushButton *Calibrate = nullptr; // shown while channel 1 is the interface voltage
    // Headings that name the chosen control unit after its choice.
    QLabel *Label7 = nullptr, *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr;
};
