// The save window at the end of a logged run: it asks where to save the recording, asks before it
// replaces a file, writes the file with its progress bar, points the unit system's setting at it
// and closes itself on every path.
#pragma once

#include "livedata/RecordingFileWindow.h"
#include "platform/Forms.h"

class QProgressBar;

class frmSaveData : public RecordingFileWindow, public FirstUse<frmSaveData>
{
    Q_OBJECT
public:
    frmSaveData();
    void Form_Activate() override;

    // Shows the window modal and returns once it has closed; the next save loads it afresh.
    static void saveRecording();

    QProgressBar *SaveDataProgress = nullptr;
};
