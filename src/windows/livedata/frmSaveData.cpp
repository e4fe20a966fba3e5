#include "livedata/frmSaveData.h"

#include "common/General.h"
#include "common/LogFile.h"
#include "livedata/channels/Recording.h"
#include "livedata/frmRealtime.h"
#include "livedata/recordings/RecordedDataFile.h"
#include "livedata/recordings/RecordingFiles.h"
#include "obd/PIDCalcs.h"
#include "platform/DateiAuswahlDialog.h"
#include "platform/MessageBox.h"

#include <QFileInfo>
#include <QProgressBar>

frmSaveData::frmSaveData()
    : RecordingFileWindow(LangOr(Text::SaveDataTitle, QStringLiteral("Save Data")))
    , SaveDataProgress(progressBar())
{
}

void frmSaveData::saveRecording()
{
    instance().exec();
    unload();
}

void frmSaveData::Form_Activate()
{
    const int count = Rec.sampleCount;
    SaveDataProgress->setRange(0, qMax(1, 8 * count));
    LogFile::Create_Directory(RecordingFiles::dataFolder() + QLatin1Char('/'));

    const bool metric = PIDCalcs::currentUnits() == PIDCalcs::Units::Metric;
    const QString pattern = RecordingFiles::pattern(metric);
    QString folder = RecordingFiles::dataFolder();
    bool readOnly = false;
    QString shortPath;
    quint32 error = 0;
    // The overwrite question is this window's own, so the dialog does not ask it first.
    const QString path = ShowFileDialog(pattern, pattern, folder, QString(), 0, RecordingFiles::offeredName(metric),
                                        readOnly, shortPath, error, true, false);
    if (path.isEmpty()) {
        MessageBox::show(LangOr(Text::DataWord, QStringLiteral("Data")) + QStringLiteral(" : ")
                             + Lang[Text::NothingSavedWords] + QStringLiteral(" !"),
                         MessageBox::Icon::Critical);
        done(0);
        return;
    }
    if (QFileInfo::exists(path)
        && MessageBox::show(Lang[Text::OverwriteFileQuestion], MessageBox::Icon::None, MessageBox::Buttons::YesNo)
               != MessageBox::Answer::Yes) {
        done(0);
        return;
    }

    // The old file is replaced only by a complete new one.
    const RecordedDataFile::Outcome outcome = RecordedDataFile::write(
        path, Rec, Rec.header, count, [this, count](int line) {
            // The writer does not yield to the event loop: the bar paints itself once a frame.
            if (line == 8 * count)
                setProgress(line);
            else if (frameDue())
                SaveDataProgress->setValue(line);
        },
        kLinesPerLook);
    if (outcome.ok)
        RecordingFiles::store(metric, path);
    else
        showWriteError(path, outcome.error);
    RecTableLoaded = false;
    RecChartLoaded = false;
    done(0);
}
