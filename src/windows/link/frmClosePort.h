// The close-port progress window: one bar that closing steps while the interface settles.
#pragma once

#include "link/LinkState.h" // kClosePauseSteps
#include "platform/Forms.h"

#include <QWidget>

class QProgressBar;

class frmClosePort : public QWidget, public FirstUse<frmClosePort>
{
    Q_OBJECT
public:
    frmClosePort();
    void Form_Load();

    // Shown with the bar at its start, then stepped: `done` of `total` steps.
    void showStarted();
    void showProgress(int done, int total);

    QProgressBar *ProgressBar1 = nullptr; // 1 to 500
};
