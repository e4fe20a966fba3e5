/*
 * Reads the current recording into Rec while a modal window shows the progress. loadRecording()
 * runs the dialog, Form_Activate does the whole read and ends it with done(0). That code is the
 * same for success and failure, so the result travels in m_loaded.
 */
#include "livedata/frmLoadData.h"

#include "common/ComposedText.h"
#include "common/General.h"
#include "livedata/channels/Recording.h"
#include "livedata/frmRealtime.h"
#include "livedata/recordings/RecordedDataFile.h"
#include "livedata/recordings/RecordingFiles.h"
#include "obd/PIDCalcs.h"
#include "platform/EventPump.h"
#include "platform/Hints.h"
#include "platform/MessageBox.h"

#include <QProgressBar>
#include <cmath>

frmLoadData::frmLoadData()
    : RecordingFileWindow(LangOr(Text::LoadDataTitle, QStringLiteral("Load Data")))
    , DataProgress(progressBar())
{
}

bool frmLoadData::loadRecording()
{
    frmLoadData &w = instance();
    w.exec();
    // Copied before unload(), so the result does not depend on the window still existing.
    const bool loaded = w.m_loaded;
    unload();
    return loaded;
}

void frmLoadData::Form_Activate()
{
    const bool metric = PIDCalcs::currentUnits() == PIDCalcs::Units::Metric;
    // The maximum is at least 1 because Qt shows a busy indicator for the range 0 to 0.
    DataProgress->setRange(0, qMax(1, RecHeader::sampleCount(Rec.header).value_or(0)));
    qint64 read = 0;
    // The bar counts samples, at eight lines each: 4096 lines move it to 512. The cap keeps
    // surplus lines within the range.
    auto show = [this](qint64 lines) {
        setProgress(qMin(DataProgress->maximum(), int(std::nearbyint(lines / 8.0))));
    };
    const RecordedDataFile::Loaded loaded = RecordedDataFile::read(RecordingFiles::currentFile(metric), Rec, [&](qint64 lines) {
        // Noted at every call, even when no frame is due, so that the last count can be shown
        // after the read.
        read = lines;
        if (frameDue()) {
            show(lines);
            EventPump::doEvents(); // keeps the screen painted
        }
    }, kLinesPerLook);
    m_loaded = loaded.ok;
    show(read);
    RecTableLoaded = false;
    RecChartLoaded = false;
    frmRealtime::instance().showMarkedRecords(m_loaded ? 1 : 0, m_loaded ? 1 : 0);
    if (!m_loaded)
        ShowInfo(7);
    else if (Rec.sampleCount < loaded.announced)
        // Its whole samples are shown; what the file lost is said, not passed over.
        MessageBox::show(ComposedText::fill(Lang[Text::RecordingCutShortMessage],
                                            {QString::number(Rec.sampleCount), QString::number(loaded.announced)}),
                         MessageBox::Icon::Exclamation);
    done(0);
}
