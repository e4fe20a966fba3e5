// The load window of the recorded-data pages: it reads the unit system's current recording into
// the program's recording with its progress bar, and closes itself on every path. A file that
// cannot be read leaves no recording (information box 7).
#pragma once

#include "livedata/RecordingFileWindow.h"
#include "platform/Forms.h"

class QProgressBar;

class frmLoadData : public RecordingFileWindow, public FirstUse<frmLoadData>
{
    Q_OBJECT
public:
    frmLoadData();
    void Form_Activate() override;

    // Shows the window modal and returns once it has closed: whether the file was read.
    static bool loadRecording();

    QProgressBar *DataProgress = nullptr;

private:
    bool m_loaded = false;
};
