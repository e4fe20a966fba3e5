// The live-data window's recordings: the end of a logged run, the header line of a file, the
// choice of the file the logged-data pages show, opening it, the chart page with its legend, the
// table page with its record marking, and the Lambda-Scope page.
#include "livedata/frmRealtime.h"
#include "platform/Hints.h"

#include "common/General.h"
#include "common/LogFile.h"
#include "displays/LambdaScope.h"
#include "displays/RecordedChart.h"
#include "displays/RecordedTable.h"
#include "livedata/channels/LiveChannel.h"
#include "livedata/channels/Recording.h"
#include "livedata/frmLoadData.h"
#include "livedata/frmSaveData.h"
#include "livedata/recordings/RecordedChannels.h"
#include "livedata/recordings/RecordedDataFile.h"
#include "livedata/recordings/RecordingCsv.h"
#include "livedata/recordings/RecordingFiles.h"
#include "obd/PIDCalcs.h"
#include "platform/DateiAuswahlDialog.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QTabWidget>

namespace {

// Asks for the units on each call instead of keeping them, because they decide which stored file
// name and which file ending apply.
bool metricUnits()
{
    return PIDCalcs::currentUnits() == PIDCalcs::Units::Metric;
}

// The copy of the recording that a page shows.
std::shared_ptr<const Recording> shownRecording()
{
    // A separate copy keeps a page's content steady when Rec is filled again by a later run or
    // another file.
    return std::make_shared<const Recording>(Rec);
}

} // namespace

void frmRealtime::finishLoggedRun()
{
    // The header describes the samples now in memory, whether they are saved or not.
    std::array<QString, kRecordedChannels> codes, letters;
    // Channels count from 1 and the arrays from 0, so channel 1 goes into element 0.
    for (int c = 1; c <= kRecordedChannels; ++c) {
        codes[c - 1] = Channel[c].pid;
        letters[c - 1] = Channel[c].valueSel;
    }
    Rec.header = RecordedDataFile::header(codes, letters, Rec.sampleCount);
    // A run in which no value came (an adapter silent from the start, a car that refused every
    // channel) offers no file of empty samples.
    if (Rec.holdsAValue())
        frmSaveData::saveRecording();
}

// Returns the header line only, or kNoRecording if the name leads to no file. The samples are read
// separately by frmLoadData.
QString frmRealtime::LoadINI(const QString &FileName, const QString &Folder)
{
    const QString path = RecordingFiles::resolve(FileName, Folder);
    return path.isEmpty() ? kNoRecording : RecordedDataFile::firstLine(path);
}

// Stores the chosen file and marks both recorded pages as outdated; the reading itself happens in
// the page builders.
void frmRealtime::LoadFileBut_Click()
{
    LogFile::Create_Directory(RecordingFiles::dataFolder() + QLatin1Char('/'));
    const bool metric = metricUnits();
    const QString pattern = RecordingFiles::pattern(metric);
    QString folder = RecordingFiles::dataFolder();
    bool readOnly = false;
    QString shortPath;
    quint32 error = 0;
    const QString path =
        ShowFileDialog(pattern, pattern, folder, QString(), 0, QString(), readOnly, shortPath, error, false);
    if (path.isEmpty())
        return;
    // A file whose ending does not fit the current units is turned down before anything is stored,
    // so the earlier choice and the built pages remain.
    if (!RecordingFiles::hasUnitEnding(path, metric)) {
        ShowInfo(metric ? 4 : 3);
        return;
    }
    RecordingFiles::store(metric, path);
    // Both flags have to fall together. Each builder takes the other's flag as proof that Rec
    // already holds the file, so one left set would show the old samples under the new choice.
    RecTableLoaded = false;
    RecChartLoaded = false;
    // Rebuilds only the page in view; the other follows when it is opened.
    recordingPageOpened();
}

// Fills the header and sample count of Rec from the stored file and names the file on the page. It
// must succeed before loadRecording is called. On failure the header is kNoRecording.
bool frmRealtime::openRecording()
{
    const QString name = RecordingFiles::storedName(metricUnits());
    Rec.header = LoadINI(name, QStringLiteral("Data"));
    if (Rec.header == kNoRecording) {
        lblFile->setText(Lang[Text::FileWord] + QStringLiteral(" : ?"));
        return false;
    }
    // The count comes from a file, so it is forced into 0 to kMaxSamples: a missing or negative
    // count becomes 0, a larger one kMaxSamples.
    Rec.sampleCount = qBound(0, RecHeader::sampleCount(Rec.header).value_or(0), kMaxSamples);
    lblFile->setText(Lang[Text::FileWord] + QStringLiteral(" : ") + name);
    return true;
}

// Builds the chart page once per chosen file. If the table page was built first, its data in Rec
// is used and the file is not read again.
void frmRealtime::buildChartPage()
{
    if (RecChartLoaded)
        return;
    chart->clearChart();
    if (!RecTableLoaded) {
        if (!openRecording())
            return;
        frmLoadData::loadRecording();
    }
    const int count = Rec.sampleCount;
    // Samples count from 1, but an empty recording needs the range 0 to 0; qMin gives 1 to 500 for
    // 500 samples and 0 to 0 for none.
    chart->HScroll3->setRange(qMin(1, count), count);
    chart->setSampleWord(Lang[Text::SampleWord]);
    if (count == 0) {
        chart->showNoData();
    } else {
        // When the table was already built, openRecording was not called here, so the header is
        // checked before it is parsed.
        if (Rec.header == kNoRecording)
            return;
        ChartPlot::Channels channels;
        for (int c = 1; c <= kRecordedChannels; ++c) {
            const QString code = RecHeader::pidCode(Rec.header, c), letter = RecHeader::valueLetter(Rec.header, c);
            const DisplayBounds bounds = RecordedChannels::bounds(code, letter);
            channels.scales[c - 1] = {bounds.low, bounds.high};
            channels.units[c - 1] = RecordedChannels::unit(code, letter);
        }
        chart->setChannels(channels);
        for (int c = 1; c <= kRecordedChannels; ++c) {
            const QString code = RecHeader::pidCode(Rec.header, c);
            const std::optional<QString> name = RecordedChannels::name(c, code, RecHeader::valueLetter(Rec.header, c));
            // A channel without a known name keeps the text its label already has.
            chart->showChannel(c, name.value_or(chart->Label21[c - 1]->text()), RecordedChannels::toolTip(c, code));
        }
    }
    chart->setRecording(shownRecording());
    chart->Command1_Click();
    // Set last, so a build that returned early is tried again the next time the page opens.
    RecChartLoaded = true;
}

void frmRealtime::buildTablePage()
{
    // Runs on every opening, even when the table is already filled.
    MSFlexGrid1->applyColumnLayout();
    if (RecTableLoaded)
        return;
    if (!RecChartLoaded) {
        if (!openRecording())
            return;
        frmLoadData::loadRecording();
    }
    const int count = Rec.sampleCount;
    // The extra step keeps the maximum above zero. With no samples the range is 0 to 1, whereas 0
    // to 0 would make QProgressBar show its busy animation.
    ProgressLoadTable->setRange(0, count + 1);
    ProgressLoadTable->setValue(0);
    ProgressLoadTable->show();
    std::array<RecordedTableModel::Column, kRecordedChannels> columns;
    for (int c = 1; c <= kRecordedChannels; ++c) {
        const QString code = RecHeader::pidCode(Rec.header, c), letter = RecHeader::valueLetter(Rec.header, c);
        columns[c - 1] = {RecordedChannels::unit(code, letter), code == QLatin1String("FF")};
        QLineEdit *name = Text5[c - 1];
        name->setToolTip(RecordedChannels::toolTip(c, code));
        name->setText(RecordedChannels::name(c, code, letter).value_or(name->text()));
        name->setCursorPosition(0); // a long name shows its beginning
    }
    MSFlexGrid1->setRecording(shownRecording(), columns);
    ExportCsv->setEnabled(true);
    ProgressLoadTable->setValue(count + 1);
    ProgressLoadTable->hide();
    RecTableLoaded = true;
}

void frmRealtime::MSFlexGrid1_MouseDown(int row)
{
    // Row 0 is the header row; a press there counts as record 1.
    RecordSelStart = row == 0 ? 1 : row;
}

// Orders the two ends, since the mouse may move upwards: pressed on 12 and released on 5 gives 5
// to 12. A release on the header row extends the range to record 1.
void frmRealtime::MSFlexGrid1_MouseUp(int row)
{
    const int s = RecordSelStart;
    if (row == 0)
        showMarkedRecords(1, s);
    else if (row > s)
        showMarkedRecords(s, row);
    else
        showMarkedRecords(row, s);
}

void frmRealtime::showMarkedRecords(int first, int last)
{
    lblRecordNumber->setText(Lang[Text::SelectedRecordCaption] + QStringLiteral(" %1 ").arg(first)
                             + Lang[Text::RecordToWord] + QStringLiteral(" %1").arg(last));
}

void frmRealtime::ExportCsv_Click()
{
    // Takes the table's own copy, not Rec, so the export matches what is on view. The shared
    // pointer keeps it alive while the dialog is open.
    const std::shared_ptr<const Recording> recording = MSFlexGrid1->recording();
    if (!recording)
        return;
    FileDialog::Request request;
    request.mode = FileDialog::Mode::Save;
    request.title = Lang[Text::SaveFileAsTitle];
    request.folder = RecordingFiles::dataFolder();
    // Only the last ending is replaced: a stored name "trip.1.dat" would suggest "trip.1.csv".
    request.fileName = QFileInfo(RecordingFiles::storedName(metricUnits())).completeBaseName() + QStringLiteral(".csv");
    request.types = {{Lang[Text::CsvFileType], {QStringLiteral("*.csv")}}};
    request.defaultSuffix = QStringLiteral("csv");
    const QString path = FileDialog::run(request).path;
    if (path.isEmpty())
        return;
    // The units and names the table shows.
    const QString error = RecordingCsv::write(path, *recording, PIDCalcs::currentUnits(), Language == QLatin1String("German"));
    if (!error.isEmpty())
        RecordingFileWindow::showWriteError(path, error);
}

// Empties both recorded pages and puts the design captions PID1 to PID4 back. The loaded flags are
// left as they are, so a caller that wants a rebuild has to clear them itself.
void frmRealtime::resetRecordedPages()
{
    chart->showNoData();
    MSFlexGrid1->clear();
    ExportCsv->setEnabled(false);
    for (int c = 0; c < kRecordedChannels; ++c) {
        Text5[c]->setToolTip(QString());
        Text5[c]->setText(QStringLiteral("PID%1").arg(c + 1));
    }
}

// Runs on each page change and after a file is chosen. Repeated calls are cheap, since the
// builders return early once their page is loaded.
void frmRealtime::recordingPageOpened()
{
    switch (tabRealTime->currentIndex()) {
    case kLambdaScopePage: Lambdapicture->drawReferenceDots(); break;
    case kChartPage: buildChartPage(); break;
    case kTablePage: buildTablePage(); break;
    default: break;
    }
}
