// The close-port progress window: one bar that closing steps while the interface settles.
#pragma once

#include "platform/Forms.h"

#include <QWidget>

class QProgressBar;

// The close button's pause once the port is closed: 500 steps of the bar, a Delay(1) each. The
// fuzz targets shorten it; the program never does.
inline constexpr int kClosePauseSteps = 500;
inline double ClosePauseScale = 1.0;

class frmClosePort : public QWidget, public FirstUse<frmClosePort>
{
    Q_OBJECT
public:
    frmClosePort();
    void Form_Load();

    QProgressBar *ProgressBar1 = nullptr; // 1 to 500
};
