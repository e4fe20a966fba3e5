// The load window of the recorded-data pages: it reads the unit system's current recording into
// the program's recording with its progress bar, and closes itself on every path. A file that
// cannot be read leaves no recording (information box 7).
#pragma once

#include "platform/Forms.h"

#include <QDialog>

class QProgressBar;

class frmLoadData : public QDialog, public FirstUse<frmLoadData>
{
    Q_OBJECT
public:
    frmLoadData();
    void Form_Load();
    void Form_Activate();

    // Shows the window modal and returns once it has closed: whether the file was read.
    static bool loadRecording();

    QProgressBar *DataProgress = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool m_activated = false;
    bool m_loaded = false;
};
