// The on-board monitoring test window (service 06): the test results of the chosen control unit
// in a grid, each with its limits and a pass or fail mark, read again on request. Shown in the
// place of the oxygen-sensor window, whose button opens it.
#pragma once

#include "platform/FlexGrid.h"
#include "platform/Forms.h"
#include "platform/MdiChild.h"

class QLabel;
class QPushButton;

class frmMode6 : public MdiChild, public FirstUse<frmMode6>
{
    Q_OBJECT
public:
    frmMode6();
    void discard() { MdiChild::discard(); }

    void Form_Load();
    // The grid from the core's last reading; the status line says what there is to see.
    void ShowResults();
    // Empty grid and the prompt, as after a close of the port.
    void InitMode6Form();

    // What the window shows when it is opened: the results, read first while there are none.
    void showAndRead();

    void cmdRead_Click();
    void Form_Activate();

    QLabel *lblUnit = nullptr;
    QPushButton *cmdRead = nullptr;
    FlexGrid *MSFlexGrid1 = nullptr;
    QLabel *lblStatus = nullptr;

    // Grid columns.
    enum Column { Monitor, Test, Value, Minimum, Maximum, Unit, Result, Columns };

private:
    void layOut();
    // The grid, the status line and the read button, with the link ready or not.
    void showResults(bool ready);
    void setStatus(const QString &text, bool fault);
    bool m_reading = false;
};
