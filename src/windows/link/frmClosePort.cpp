/*
 * Shows how far closing the port has come, scaling the caller's step count to the bar's own range.
 */
#include "link/frmClosePort.h"

#include "common/General.h"
#include "platform/WindowHelpers.h"

#include <QProgressBar>
#include <QVBoxLayout>

frmClosePort::frmClosePort()
    : QWidget(nullptr, Qt::Tool)
    , ProgressBar1(new QProgressBar(this))
{
    setWindowTitle(LangOr(Text::ClosePortCaption, QStringLiteral("Close Port"))); // named as the control panel's button
    ProgressBar1->setRange(1, kClosePauseSteps);
    ProgressBar1->setTextVisible(false);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ProgressBar1);
}

void frmClosePort::Form_Load()
{
    WindowHelpers::makeTopmost(this);
    SetProgressBarColors(ProgressBar1, kProgressBarGreen, kProgressBarGrey);
}

void frmClosePort::showStarted()
{
    ProgressBar1->setValue(1);
    show();
}

void frmClosePort::showProgress(int done, int total)
{
    // Multiplying in 64 bits avoids overflow, and qMax keeps a total of 0 from dividing by zero.
    // With a maximum of 500, step 3 of 10 gives 150.
    ProgressBar1->setValue(int(qint64(ProgressBar1->maximum()) * done / qMax(1, total)));
}
