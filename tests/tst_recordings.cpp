// Recordings through the live-data window with the English table: saving a logged run, loading
// the current recording into the chart and table pages, choosing another file, the chart's legend,
// cursor and setup frame, how both pages fit their page, the table's record marking, and the
// Lambda-Scope page.
#include "common/General.h"
#include "displays/LambdaScope.h"
#include "displays/LedShape.h"
#include "displays/RecordedChart.h"
#include "displays/RecordedTable.h"
#include "displays/StripGraph.h"
#include "frame/frmMDI.h"
#include "livedata/channels/LiveChannel.h"
#include "livedata/channels/Recording.h"
#include "livedata/frmRealtime.h"
#include "livedata/statistics/PIDMinMax.h"
#include "platform/FileDialog.h"
#include "platform/Settings.h"
#include "support/FileSizeLimit.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"
#include "tools/frmUtil.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QApplication>
#include <QtTest>
#include <cerrno>
#include <cstring>

namespace {

// Drives the one shared live-data window as a user would: a test writes a recording into the Data
// folder or fills Rec, names the file in the settings, switches the tab page and reads the widgets
// back. Switching to the chart or table page is what makes the window load, and RecTableLoaded and
// RecChartLoaded tell whether that has happened. File dialogs and message boxes are answered and
// logged by the test environment instead of being shown. The window outlives each test, so init()
// returns the shared state to a known start, and tests that change other controls put some of them
// back themselves.
frmRealtime &rt() { return frmRealtime::instance(); }

using namespace TestFiles;

// Two samples on 0C (engine speed), 05 (coolant, below zero), 0D and FF; the second value of
// channel 2 is missing and its time written with a comma.
QByteArray twoSamples()
{
    // After the header come time and value for channels 1 to 4, sample by sample, so two samples
    // take 2 x 4 x 2 = 16 lines. Times and values are in hundredths: 150 is shown as 1.50 s, 85000
    // as 850 U/min and -1250 as -12.5 °C.
    return fileOf("0CA05A0DAFFA2", {"150", "85000", "160", "-1250", "170", "5000", "0", "1234",
                                    "250", "90000", "260,2", "", "270", "5200", "0", "1250"});
}

void selectPage(int page)
{
    // QTabWidget signals a change only if the index differs, so selecting the page already on view
    // does nothing. Tests that want a page opened again go through page 3 first.
    rt().tabRealTime->setCurrentIndex(page);
}

QString range(int first, int last)
{
    // The caption of the marked records, built from the same two language entries as the window's
    // label; range(0, 0) is what an empty table shows.
    return Lang[561] + QStringLiteral(" %1 ").arg(first) + Lang[562] + QStringLiteral(" %1").arg(last);
}

// A press and release on the grid rows: row 0 is the header row.
void markRows(int pressRow, int releaseRow)
{
    RecordedTable *table = rt().MSFlexGrid1;
    // Turns a grid row into a widget and a point inside it. The header is a widget of its own, and
    // the model does not count it, so grid row 3 is model row 2.
    auto at = [table](int row) -> std::pair<QWidget *, QPoint> {
        if (row == 0)
            return {table->horizontalHeader()->viewport(), QPoint(5, 5)};
        return {table->viewport(), table->visualRect(table->model()->index(row - 1, 0)).center()};
    };
    // Both points are worked out before the press, so nothing the press changes in the view can
    // move the place of the release.
    const auto [pressIn, pressAt] = at(pressRow);
    const auto [releaseIn, releaseAt] = at(releaseRow);
    QTest::mousePress(pressIn, Qt::LeftButton, {}, pressAt);
    QTest::mouseRelease(releaseIn, Qt::LeftButton, {}, releaseAt);
}

} // namespace

// Qt Test runs the slots in the order declared here, with init() before each of them and before
// each row of a _data table. They share one window, so a control left changed by one test is still
// changed in the next unless init() covers it.
class tst_Recordings : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanupTestCase();

    void loggedRunIsSavedAndShown();
    void saveOverAnExistingFile_data();
    void saveOverAnExistingFile();
    void cancelledSaveWritesNothing();
    void loads_data();
    void loads();
    void refusedNameInTheSettingsOpensTheDefault();
    void missingFileLeavesThePagesUnbuilt();
    void chartLegendAndCursor();
    void chartBuiltOnceAndSharedWithTheTable();
    void cursorMoveDrawsOverTheKeptCurves();
    void zeroLabelsLieInsideTheChart_data();
    void zeroLabelsLieInsideTheChart();
    void pagesFitTheWindow();
    void tableCellsAndColumns();
    void tableContextMenuExportsCsv();
    void markingRecordRanges_data();
    void markingRecordRanges();
    void loadFileButton_data();
    void loadFileButton();
    void setupFrame();
    void setupResetRedrawsOnlyWhatChanged();
    void lastChannelBoxStaysTicked();
    void liveChartTimeBaseAndReset();
    void lambdaScopeDotsAndLamps();

private:
    // Made by the first init() and kept until cleanupTestCase(); holds the temporary files, the
    // logged messages and the answer given to the next message box.
    std::unique_ptr<TestEnvironment> env;
    // The file dialogs asked for since the last init(), in order, so a test can check both how
    // many there were and what each one proposed.
    QList<FileDialog::Request> dialogs;
    // The full path handed back by the next file dialog. Left empty, it stands for a cancelled
    // dialog.
    QString dialogAnswer;
    QString data(const QString &name) const { return env->file("Data/" + name); }
};

// Puts back what the tests share: page, settings, units, Data folder, load flags, recording in
// memory, dialogs and messages. The order matters at the top, where the recorded pages are left
// before their files and settings vanish.
void tst_Recordings::init()
{
    // Environment and main window are made once only; the environment comes first because the
    // window is built on top of it.
    if (!env) {
        env = std::make_unique<TestEnvironment>();
        frmMDI::instance();
    }
    // Page 3 is neither the chart nor the table, so the first selectPage() of a test is a real
    // page change and triggers a load.
    rt().tabRealTime->setCurrentIndex(3);
    Settings::clearAll();
    // setChecked() does not emit clicked(), unlike the click() used on the US option elsewhere, so
    // the metric value ranges are set by the call that follows.
    frmUtil::instance().MetricOption->setChecked(true);
    InitMINMAX(PIDCalcs::Units::Metric);
    QDir(env->file("Data")).removeRecursively();
    // With both flags down, the next visit to either page has to read a file rather than keep what
    // an earlier test left there.
    RecTableLoaded = false;
    RecChartLoaded = false;
    Rec.sampleCount = 0;
    Rec.header = kNoRecording;
    dialogs.clear();
    dialogAnswer.clear();
    // Takes the place of the real dialog: it logs the request and returns dialogAnswer as it
    // stands at that moment, so a test may set the answer at any time before the dialog opens.
    FileDialog::setInterceptor([this](const FileDialog::Request &r) {
        dialogs << r;
        return FileDialog::Result{dialogAnswer};
    });
    // Cleared near the end, so a message raised by the resets above is not counted against the
    // test.
    env->messages.clear();
    env->nextAnswer = MessageBox::Answer::Ok;
}

void tst_Recordings::cleanupTestCase()
{
    // The interceptor holds a pointer to this object, so it is taken out before the object goes;
    // the environment follows last.
    FileDialog::setInterceptor({});
    env.reset();
}

// Follows a run from the samples in memory through the save dialog and the written file to the
// table page, which has to read that file back.
void tst_Recordings::loggedRunIsSavedAndShown()
{
    // What a logged run of two samples on 0D, 11, 14 (B1S1) and 06 (B3) leaves.
    const char *codes[] = {"0D", "11", "14", "06"}, *letters[] = {"A", "A", "A", "B"};
    // The numbers tell sample and channel apart: sample 2 of channel 4 has time 200 + 40 = 240 and
    // value 2000 + 4 = 2004, so a swapped line in the file would be noticed.
    for (int c = 1; c <= 4; ++c) {
        Channel[c].pid = codes[c - 1];
        Channel[c].valueSel = letters[c - 1];
        for (int j = 1; j <= 2; ++j) {
            Rec.channel(c).time[j] = 100.0 * j + 10 * c;
            Rec.channel(c).value[j] = 1000.0 * j + c;
        }
    }
    Rec.sampleCount = 2;
    // Raised by hand so that the check further down proves the save lowers them; left down, it
    // would pass without the save doing anything.
    RecTableLoaded = RecChartLoaded = true;
    dialogAnswer = data("Run.obd2met");
    rt().finishLoggedRun();

    QCOMPARE(dialogs.size(), 1);
    const FileDialog::Request &asked = dialogs.first();
    QCOMPARE(asked.mode, FileDialog::Mode::Save);
    QCOMPARE(asked.folder, env->file("Data"));
    QCOMPARE(asked.fileName, QStringLiteral("DataNew.obd2met"));
    QCOMPARE(asked.defaultSuffix, QStringLiteral("obd2met"));
    QVERIFY(!asked.confirmOverwrite); // the window asks its own question
    // Code and letter of the four channels followed by the sample count: 0D A, 11 A, 14 A, 06 B
    // and 2.
    QCOMPARE(Rec.header, QStringLiteral("0DA11A14A06B2"));
    const QList<QByteArray> lines = contents(data("Run.obd2met")).split('\n');
    // split() leaves an empty piece after the last LF, hence 18 pieces for the header and 16
    // number lines.
    QCOMPARE(lines.size(), 18); // 17 lines, each ended with CR LF
    QCOMPARE(lines.first(), QByteArray("0DA11A14A06B2\r"));
    QCOMPARE(lines.at(1), QByteArray("110\r"));
    QCOMPARE(lines.at(2), QByteArray("1001\r"));
    // The last line of all: sample 2, channel 4, value.
    QCOMPARE(lines.at(16), QByteArray("2004\r"));
    // The setting keeps the bare file name without its folder, and this is the name the table page
    // opens next.
    QCOMPARE(Settings::get("DataFileMet"), QStringLiteral("Run.obd2met"));
    QVERIFY(!RecTableLoaded && !RecChartLoaded);
    QVERIFY(env->messages.isEmpty());

    // The table page now lists the saved run under its names.
    selectPage(frmRealtime::kTablePage);
    // Two samples and the header row. In text(2, 7) row 2 is the second sample and column 7 the
    // value of channel 4, 2004 hundredths.
    QCOMPARE(rt().MSFlexGrid1->rowCount(), 3);
    QCOMPARE(rt().MSFlexGrid1->text(2, 7), QStringLiteral("20.04%"));
    // The names depend on the value letter too: 14 with A is listed as B1S1 and 06 with B as B3.
    QCOMPARE(rt().Text5[2]->text(), Lang[821] + " (B1S1)");
    QCOMPARE(rt().Text5[3]->text(), Lang[484] + " (B3)");
    QCOMPARE(rt().lblFile->text(), Lang[578] + " : Run.obd2met");
}

void tst_Recordings::saveOverAnExistingFile_data()
{
    QTest::addColumn<MessageBox::Answer>("answer");
    QTest::addColumn<bool>("diskFull");
    QTest::addColumn<bool>("replaced");
    QTest::newRow("No keeps it") << MessageBox::Answer::No << false << false;
    QTest::newRow("Yes, disk full") << MessageBox::Answer::Yes << true << false;
    QTest::newRow("Yes replaces it") << MessageBox::Answer::Yes << false << true;
}

// The existing file has to survive both a No and a write that fails half way, byte for byte, and
// the setting may name the new file only after a complete save.
void tst_Recordings::saveOverAnExistingFile()
{
    QFETCH(MessageBox::Answer, answer);
    QFETCH(bool, diskFull);
    QFETCH(bool, replaced);
    // A header with count 0 and no samples, so the old contents cannot be mistaken for the 4000
    // samples about to be saved.
    const QByteArray old = fileOf("0CA0DA05A10A0", {});
    writeFile(data("Trip.obd2met"), old);
    Settings::save("DataFileMet", "Old.obd2met");
    for (int c = 1; c <= 4; ++c) {
        Channel[c].pid = "0C";
        Channel[c].valueSel = "A";
        // Each number has six digits, eight bytes with its line end: 4000 x 8 x 8 = 256000 bytes,
        // far beyond the 16384 allowed in the disk-full row. The write therefore fails after it
        // has begun, not at its first byte.
        for (int j = 1; j <= 4000; ++j) {
            Rec.channel(c).time[j] = 100000 + j;
            Rec.channel(c).value[j] = 250000 + j;
        }
    }
    Rec.sampleCount = 4000;
    dialogAnswer = data("Trip.obd2met");
    env->nextAnswer = answer;
    {
        // The limit lives only in this block, so it is gone before the checks below read files;
        // the optional leaves the other two rows without a limit.
        std::optional<FileSizeLimit> limit;
        if (diskFull)
            limit.emplace(16 * 1024);
        rt().finishLoggedRun();
    }
    // The question whether to replace the file comes first in all three rows; the disk-full row
    // adds the error box as a second message.
    QVERIFY(env->messages.size() >= 1);
    QCOMPARE(env->messages.first().text, Lang[791]);
    QCOMPARE(env->messages.first().buttons, MessageBox::Buttons::YesNo);
    // Compares equality with a bool rather than the two byte arrays, because the same line serves
    // both outcomes: the contents must differ exactly when the file was replaced.
    QCOMPARE(contents(data("Trip.obd2met")) == old, !replaced);
    QCOMPARE(Settings::get("DataFileMet"), replaced ? QStringLiteral("Trip.obd2met") : QStringLiteral("Old.obd2met"));
    if (diskFull) {
        QCOMPARE(env->messages.size(), 2);
        // The heading, the file and the system's reason, also before the print window gave the heading.
        QCOMPARE(env->messages.at(1).text,
                 "An error occurred : " + QDir::toNativeSeparators(data("Trip.obd2met")) + " : " + QString::fromLocal8Bit(std::strerror(EFBIG)));
        QCOMPARE(env->messages.at(1).title, Lang[79] + "...");
        QCOMPARE(env->messages.at(1).icon, MessageBox::Icon::Critical);
    } else {
        QCOMPARE(env->messages.size(), 1);
    }
    // Hidden files are listed as well, so a temporary file left by the failed or refused save
    // would show up here.
    QCOMPARE(QDir(env->file("Data")).entryList(QDir::Files | QDir::Hidden), QStringList{"Trip.obd2met"});
}

// dialogAnswer is still empty from init(), which counts as Cancel. The run stays in memory, and
// neither the folder, the setting nor the load flags may change.
void tst_Recordings::cancelledSaveWritesNothing()
{
    Settings::save("DataFileUS", "Old.obd2us");
    // With US units the proposed name ends in obd2us, and DataFileUS is the setting that must keep
    // its old name.
    Settings::save("US_METRIC", "us");
    for (int c = 1; c <= 4; ++c) {
        Channel[c].pid = c == 1 ? "0C" : "0D";
        Channel[c].valueSel = "A";
    }
    Rec.sampleCount = 1;
    RecTableLoaded = RecChartLoaded = true;
    rt().finishLoggedRun();
    // Unsaved, the header still describes the samples in memory.
    QCOMPARE(Rec.header, QStringLiteral("0CA0DA0DA0DA1"));
    QCOMPARE(dialogs.size(), 1);
    QCOMPARE(dialogs.first().fileName, QStringLiteral("DataNew.obd2us"));
    QCOMPARE(env->messages.size(), 1);
    QCOMPARE(env->messages.first().text, "Data : " + Lang[77] + " !");
    QCOMPARE(env->messages.first().icon, MessageBox::Icon::Critical);
    QVERIFY(QDir(env->file("Data")).entryList(QDir::Files).isEmpty());
    QCOMPARE(Settings::get("DataFileUS"), QStringLiteral("Old.obd2us"));
    // Nothing was saved, so the pages still show their former recording and must not be marked for
    // loading again.
    QVERIFY(RecTableLoaded && RecChartLoaded);
}

void tst_Recordings::loads_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("rows"); // of the table, the header row counted
    QTest::addColumn<bool>("failed");
    QTest::addColumn<QStringList>("cut"); // the samples loaded and announced of a file cut short
    QTest::newRow("two samples") << twoSamples() << 3 << false << QStringList{};
    // 13 of the 16 number lines: 8 make up sample 1, and the 5 left over do not complete sample 2.
    // Although the header promises 5 samples, only 1 loads, and the message names 1 and 5.
    QStringList cut = QString::fromLatin1(twoSamples()).split("\r\n").mid(1, 13);
    QTest::newRow("truncated") << fileOf("0CA05A0DAFFA5", cut) << 2 << false << QStringList{"1", "5"};
    // Cut inside the last line: "1250" read as "125" would be a value the car never sent.
    QTest::newRow("cut inside the last value") << twoSamples().chopped(3) << 2 << false << QStringList{"1", "2"};
    // From here on the whole file is refused, apart from nothing being wrong with the channel
    // codes: the table keeps just its header row and one message appears.
    QTest::newRow("count abc") << fileOf("0CA05A0DAFFAabc", {"1", "2"}) << 1 << true << QStringList{};
    QTest::newRow("count 99999") << fileOf("0CA05A0DAFFA99999", {"1", "2"}) << 1 << true << QStringList{};
    QTest::newRow("count -1") << fileOf("0CA05A0DAFFA-1", {"1", "2"}) << 1 << true << QStringList{};
    QTest::newRow("time not a number") << fileOf("0CA05A0DAFFA1", {"1,5s", "2"}) << 1 << true << QStringList{};
    QStringList longLine = QString::fromLatin1(twoSamples()).split("\r\n").mid(1, 16);
    // 70 zeros and five digits make 75 characters. As a number it would be valid, so the length
    // alone is what gets the file refused.
    longLine[1] = QString(70, '0') + "85000"; // the same number, longer than a line may be
    QTest::newRow("line too long") << fileOf("0CA05A0DAFFA2", longLine) << 1 << true << QStringList{};
}

// Loads through the table page first and the chart page second. Both must show the same result,
// whether that is a full recording, the whole samples of a shortened one, or none.
void tst_Recordings::loads()
{
    QFETCH(QByteArray, file);
    QFETCH(int, rows);
    QFETCH(bool, failed);
    QFETCH(QStringList, cut);
    // A recording shown before, so that a failed load must not leave it on the pages.
    writeFile(data("Before.obd2met"), twoSamples());
    Settings::save("DataFileMet", "Before.obd2met");
    selectPage(frmRealtime::kChartPage);
    QCOMPARE(rt().chart->Text1[0]->text(), QStringLiteral("1.50 s"));

    writeFile(data("Trip.obd2met"), file);
    Settings::save("DataFileMet", "Trip.obd2met");
    // The chart page has just loaded Before.obd2met; lowering the flags makes the next page change
    // read the newly named file.
    RecTableLoaded = RecChartLoaded = false;
    selectPage(frmRealtime::kTablePage);
    QCOMPARE(rt().MSFlexGrid1->rowCount(), rows);
    QCOMPARE(rt().lblRecordNumber->text(), failed ? range(0, 0) : range(1, 1));
    // A refused file and a shortened one each bring a single message; a complete file brings none.
    const int said = failed || !cut.isEmpty() ? 1 : 0;
    QCOMPARE(env->messages.size(), said);
    if (failed) {
        QCOMPARE(env->messages.first().text, Lang[782]); // information box 7
        // After a failure the recording in memory is the empty one, which is why the chart below
        // falls back to NoData and PID1.
        QCOMPARE(Rec.header, kNoRecording);
    }
    if (!cut.isEmpty()) {
        QCOMPARE(env->messages.first().text, Lang[670].arg(cut[0], cut[1]));
        QCOMPARE(env->messages.first().icon, MessageBox::Icon::Exclamation);
        QVERIFY(!Lang[670].isEmpty());
    }
    selectPage(frmRealtime::kChartPage);
    QCOMPARE(rt().chart->Text1[0]->text(), failed ? QStringLiteral("NoData") : QStringLiteral("1.50 s"));
    QCOMPARE(rt().chart->Label21[0]->text(), failed ? QStringLiteral("PID1") : Lang[490]);
    QCOMPARE(env->messages.size(), said); // the file was read once
}

// A name that leads out of the Data folder is not followed. The two files differ so that the page
// tells which was read: Outside has two samples and 0C first, Data no samples and 0D first, giving
// one row and the name in Lang[491].
void tst_Recordings::refusedNameInTheSettingsOpensTheDefault()
{
    writeFile(env->file("Outside.obd2met"), twoSamples());
    writeFile(data("Data.obd2met"), fileOf("0DA0DA0DA0DA0", {}));
    Settings::save("DataFileMet", "../Outside.obd2met");
    selectPage(frmRealtime::kTablePage);
    QCOMPARE(rt().lblFile->text(), Lang[578] + " : Data.obd2met");
    QCOMPARE(rt().MSFlexGrid1->rowCount(), 1);
    QCOMPARE(rt().Text5[0]->text(), Lang[491]);
}

// No file name is set, so the default name of the current unit system is used. After the change to
// US units that file does not exist, and the page must say so without a message box and drop the
// old picture.
void tst_Recordings::missingFileLeavesThePagesUnbuilt()
{
    writeFile(data("Data.obd2met"), twoSamples());
    selectPage(frmRealtime::kChartPage);
    QVERIFY(RecChartLoaded && rt().Ausgabe->picture());
    selectPage(3);
    // click() emits clicked() and so runs the handler behind the option, which a plain
    // setChecked() would not.
    frmUtil::instance().USOption->click(); // the reset; no DataFileUS: Data.obd2us is looked for
    selectPage(frmRealtime::kChartPage);
    QCOMPARE(rt().lblFile->text(), Lang[578] + " : ?");
    QVERIFY(!RecChartLoaded);
    QVERIFY(!rt().Ausgabe->picture()); // the metric recording is no longer drawn
    QVERIFY(env->messages.isEmpty());
    // Since the flags stayed down, the next page change tries again and finds the file that has
    // appeared meanwhile.
    writeFile(data("Data.obd2us"), twoSamples());
    selectPage(frmRealtime::kTablePage);
    QCOMPARE(rt().lblFile->text(), Lang[578] + " : Data.obd2us");
    QVERIFY(RecTableLoaded);
}

// Checks texts first, then geometry, then the cursor and value scale, and last a pixel on screen,
// all on the two samples with one channel that reaches below zero.
void tst_Recordings::chartLegendAndCursor()
{
    writeFile(data("Trip.obd2met"), twoSamples());
    Settings::save("DataFileMet", "Trip.obd2met");
    selectPage(frmRealtime::kChartPage);
    RecordedChart &chart = *rt().chart;
    QVERIFY(RecChartLoaded);
    const QString rpm = Lang[490], coolant = Lang[483];
    QCOMPARE(chart.Label21[0]->text(), rpm);
    QCOMPARE(chart.Label21[1]->text(), coolant);
    QCOMPARE(chart.Label21[3]->text(), Lang[580]);
    QCOMPARE(chart.Label21[1]->toolTip(), QStringLiteral("PID2-H05"));
    QCOMPARE(chart.Text2[1]->toolTip(), QStringLiteral("PID2-H05"));
    const QString degrees = QString::fromUtf8("°C");
    // Top, zero and bottom labels: the bounds and "0" with the unit, no blank between.
    QCOMPARE(chart.Label25[1]->text(), "215" + degrees);
    QCOMPARE(chart.Label25[5]->text(), "0" + degrees);
    QCOMPARE(chart.Label25[9]->text(), "-40" + degrees);
    QCOMPARE(chart.Label25[0]->text(), QString::number(PIDMax[0x0C]) + "U/min");
    // Only the below-zero channel shows its zero label, on its zero line.
    QVERIFY(chart.Label25[5]->isVisibleTo(&chart));
    QVERIFY(!chart.Label25[4]->isVisibleTo(&chart));
    const double zeroY = chart.picture().channels[1].zeroY;
    // In the picture's units zero degrees lies 40 x 257 = 10280 above 65635, at 55355; y grows
    // downward.
    QCOMPARE(zeroY, 65635.0 - 40 * 257);
    // QRect::bottom() is the last row inside the label, so one is added to get the edge that rests
    // on the zero line.
    QCOMPARE(chart.Label25[5]->geometry().bottom() + 1,
             qRound(chart.Ausgabe->toPixels({0, zeroY}).y()));

    // The cursor on sample 1, then moved to sample 2 by its slider.
    QCOMPARE(chart.HScroll3->minimum(), 1);
    QCOMPARE(chart.HScroll3->maximum(), 2);
    QCOMPARE(chart.Text1[0]->text(), QStringLiteral("1.50 s"));
    QCOMPARE(chart.Text2[0]->text(), QStringLiteral("850 U/min"));
    QCOMPARE(chart.Text2[1]->text(), "-12.5 " + degrees);
    chart.HScroll3->setValue(2);
    // The time was written as 260,2 with a comma: 2.602 s, shown with two decimals.
    QCOMPARE(chart.Text1[1]->text(), QStringLiteral("2.60 s"));
    QCOMPARE(chart.Text2[1]->text(), "--- " + degrees); // no value came
    QCOMPARE(chart.HScroll3->maximum(), 2);

    // Value scale 20 puts twice the range under the top edge.
    chart.VScroll1->setValue(20);
    // The range -40 to 215 spans 255 degrees. At scale 20 it is 510, and counted up from the
    // unchanged bottom that gives -40 + 510 = 470.
    QCOMPARE(chart.Label25[1]->text(), "470" + degrees);
    QCOMPARE(chart.Text1[0]->text(), QStringLiteral("1.50 s")); // any other redraw: the first sample

    // Drawn on screen: channel 1's second dot in red where the transform puts it.
    chart.VScroll1->setValue(10);
    const QImage image = chart.Ausgabe->grab().toImage();
    const QPointF dot = chart.Ausgabe->toPixels(chart.picture().channels[0].dots[1]);
    QCOMPARE(image.pixelColor(dot.toPoint()), QColor(255, 0, 0));
}

// The file is deleted between the two pages, so the chart can only be built from the recording
// already in memory.
void tst_Recordings::chartBuiltOnceAndSharedWithTheTable()
{
    writeFile(data("Trip.obd2met"), twoSamples());
    Settings::save("DataFileMet", "Trip.obd2met");
    selectPage(frmRealtime::kTablePage);
    QVERIFY(RecTableLoaded);
    QFile::remove(data("Trip.obd2met"));
    // The chart takes what the table read; opening it again changes nothing.
    selectPage(frmRealtime::kChartPage);
    QVERIFY(RecChartLoaded);
    QCOMPARE(rt().chart->Text1[0]->text(), QStringLiteral("1.50 s"));
    rt().chart->HScroll3->setValue(2);
    // Leaving and coming back must not redraw in full, as that would put the cursor back on sample
    // 1.
    selectPage(3);
    selectPage(frmRealtime::kChartPage);
    QCOMPARE(rt().chart->HScroll3->value(), 2);
    QVERIFY(env->messages.isEmpty());
}

// A cursor move has to draw the cursor at its new place and remove it from the old one while the
// curve's dots stay the same.
void tst_Recordings::cursorMoveDrawsOverTheKeptCurves()
{
    QStringList lines;
    // 40 samples with values running from 0 to 4000 in steps of 500 and starting over, so the
    // curve is not a flat line. Sample 5 of channel 1 has time 500, shown as 5.00 s.
    for (int j = 1; j <= 40; ++j)
        for (int c = 0; c < 4; ++c)
            lines << QString::number(100 * j + c) << QString::number(500 * (j % 9));
    writeFile(data("Trip.obd2met"), fileOf("0CA0DA05A10A40", lines));
    Settings::save("DataFileMet", "Trip.obd2met");
    rt().show();
    selectPage(frmRealtime::kChartPage);
    RecordedChart &chart = *rt().chart;
    const QColor cyan(0, 255, 255);
    // The pixel column of the cursor box's left edge, asked for anew each time because the box
    // moves with the slider.
    auto boxColumn = [&] { return qRound(chart.Ausgabe->toPixels(chart.picture().cursor->box.topLeft()).x()); };
    // Looks for pure cyan half way down the image, one column to either side as well, since
    // rounding may shift the line by a pixel.
    auto cyanAt = [&](const QImage &image, int x) {
        for (int at = x - 1; at <= x + 1; ++at)
            if (image.pixelColor(at, image.height() / 2) == cyan)
                return true;
        return false;
    };

    const int before = boxColumn();
    QVERIFY(cyanAt(chart.Ausgabe->grab().toImage(), before));
    const std::vector<QPointF> dots = chart.picture().channels[0].dots;
    chart.HScroll3->setValue(5);
    QCOMPARE(chart.Text1[0]->text(), QStringLiteral("5.00 s"));
    QCOMPARE(chart.picture().channels[0].dots, dots);
    const QImage moved = chart.Ausgabe->grab().toImage();
    QVERIFY(cyanAt(moved, boxColumn()));
    QVERIFY(!cyanAt(moved, before)); // no cursor left behind in the kept picture

    // A chart type set without a redraw is drawn with the cursor's next move.
    QVERIFY(!chart.picture().channels[0].lines.empty());
    chart.ChartType->setEditText(ChartPlot::kDot);
    chart.HScroll3->setValue(6);
    QVERIFY(chart.picture().channels[0].lines.empty());
    // Drawing the new chart type along with the move leaves the cursor on sample 6 instead of
    // sending it to the first sample.
    QCOMPARE(chart.HScroll3->value(), 6);
    // The chart is shared with later tests, so its starting type is put back.
    chart.ChartType->setEditText(ChartPlot::kLineDot);
}

void tst_Recordings::zeroLabelsLieInsideTheChart_data()
{
    QTest::addColumn<QString>("header"); // of one sample
    QTest::newRow("coolant alone") << "0CA05A0DAFFA1";
    QTest::newRow("coolant and timing") << "0CA05A0DA0EA1";
    QTest::newRow("all four below zero") << "05A0EA05A0EA1";
}

// Each row changes how many zero labels are on view and so how they must share the space. A label
// has to lie wholly inside the chart and still be wide enough for its text.
void tst_Recordings::zeroLabelsLieInsideTheChart()
{
    QFETCH(QString, header);
    writeFile(data("Trip.obd2met"), fileOf(header, {"100", "0", "101", "0", "102", "0", "103", "0"}));
    Settings::save("DataFileMet", "Trip.obd2met");
    selectPage(frmRealtime::kChartPage);
    RecordedChart &chart = *rt().chart;
    for (int c = 0; c < 4; ++c) {
        // Entries 4 to 7 are the zero labels of channels 1 to 4; a channel that does not go below
        // zero keeps its label hidden and is passed over.
        QLabel *zero = chart.Label25[4 + c];
        if (!zero->isVisibleTo(&chart))
            continue;
        QVERIFY2(chart.Ausgabe->rect().contains(zero->geometry()), qPrintable(zero->text()));
        QVERIFY(zero->width() >= zero->sizeHint().width()); // the whole caption
    }
}

void tst_Recordings::pagesFitTheWindow()
{
    // A recording long enough for the table's scroll bar, on the window as the program shows it.
    QStringList lines;
    // 300 rows do not fit on the page, so the table needs its vertical scroll bar, which takes
    // width from the columns. Values run from -200 to 290.
    for (int j = 1; j <= 300; ++j)
        for (int c = 0; c < 4; ++c)
            lines << QString::number(100 * j + c) << QString::number(1000 * (j % 50) - 20000);
    writeFile(data("Trip.obd2met"), fileOf("0CA05A0DA0EA300", lines));
    Settings::save("DataFileMet", "Trip.obd2met");
    frmMDI::instance().show();
    rt().showWindow();
    selectPage(frmRealtime::kChartPage);
    // Layout and resize events wait in the queue; without handling them the checks would measure
    // the sizes from before the window was shown.
    QApplication::processEvents();
    RecordedChart &chart = *rt().chart;
    const QWidget *page = rt().tabRealTime->currentWidget();
    // right() is the last column inside the chart, so it may be at most the page's width less one.
    QVERIFY(chart.geometry().right() < page->width());
    for (QLabel *label : chart.Label25)
        if (label->isVisibleTo(&chart))
            QVERIFY2(chart.Ausgabe->rect().contains(label->geometry()), qPrintable(label->text()));
    // "100s" is written at the strip's right end, where nothing else is.
    const QImage strip = chart.XScale->grab().toImage();
    bool lastLabel = false;
    // Any pixel that is not black within the last 12 columns is taken as part of the label.
    for (int x = strip.width() - 12; x < strip.width(); ++x)
        for (int y = 0; y < strip.height(); ++y)
            lastLabel = lastLabel || strip.pixelColor(x, y) != QColor(Qt::black); // text, smoothed or not
    QVERIFY(lastLabel);

    selectPage(frmRealtime::kTablePage);
    QApplication::processEvents();
    RecordedTable &table = *rt().MSFlexGrid1;
    QVERIFY(table.verticalScrollBar()->isVisible());
    QVERIFY(table.geometry().right() < rt().tabRealTime->currentWidget()->width());
    // The right edge of the last column, measured in the viewport, must not pass the viewport's
    // own width, which already leaves out the vertical scroll bar.
    QVERIFY(table.columnViewportPosition(7) + table.columnWidth(7) <= table.viewport()->width());
    QCOMPARE(table.horizontalScrollBar()->maximum(), 0);
}

// Channel c uses columns 2c - 2 for its time and 2c - 1 for its value, so channel 2 is found in
// columns 2 and 3.
void tst_Recordings::tableCellsAndColumns()
{
    writeFile(data("Trip.obd2met"),
              fileOf("0CAFFA0DA05A2", {"0", "1234", "1234", "1234", "5", "1250", "7", "-4000",
                                      "100", "85000", "101", "1299", "102", "", "103", "9050"}));
    Settings::save("DataFileMet", "Trip.obd2met");
    selectPage(frmRealtime::kTablePage);
    RecordedTable &table = *rt().MSFlexGrid1;
    QCOMPARE(table.rowCount(), 3);
    QCOMPARE(table.text(0, 0), QString()); // the header row stays empty
    QCOMPARE(table.text(1, 0), QStringLiteral("0.00s"));
    QCOMPARE(table.text(1, 1), QStringLiteral("12.34U/min"));
    QCOMPARE(table.text(1, 2), QStringLiteral("12.34s"));
    QCOMPARE(table.text(1, 3), QStringLiteral("12.3Volt")); // the voltage with one decimal
    QCOMPARE(table.text(1, 5), QStringLiteral("12.5km/h"));
    QCOMPARE(table.text(1, 7), QString::fromUtf8("-40°C"));
    // 1299 is 12.99 V, which one decimal rounds to 13.0.
    QCOMPARE(table.text(2, 3), QStringLiteral("13.0Volt"));
    QCOMPARE(table.text(2, 5), QString()); // no value came
    QCOMPARE(rt().Text5[1]->text(), Lang[580]);
    QCOMPARE(rt().Text5[1]->toolTip(), QStringLiteral("PID2-HFF"));
    QVERIFY(!rt().ProgressLoadTable->isVisible());

    // Eighths of the inside of the frame, which they never overflow: no sideways scroll bar.
    const int eighth = qRound((table.width() - 2 * table.frameWidth()) * 15 / 8.0);
    // Less than 15 twips of difference means less than a pixel, which is what rounding to whole
    // pixels can cost.
    QVERIFY(qAbs(table.columnWidthTwips(0) - qRound(eighth * 0.99)) < 15);
    QVERIFY(qAbs(table.columnWidthTwips(7) - eighth) < 15);
    QVERIFY(table.horizontalHeader()->length() <= table.viewport()->width());
    QVERIFY(!table.horizontalScrollBar()->isVisibleTo(&table));
    QCOMPARE(table.model()->index(0, 3).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignHCenter | Qt::AlignTop));

    // Under a comma locale the same cells use the comma.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QCOMPARE(table.text(1, 2), QStringLiteral("12,34s"));
    // The default locale holds for the whole program, so it goes back to C before other tests
    // compare numbers.
    QLocale::setDefault(QLocale::c());
}

// Covers when the export can be used, what its dialog proposes, the exact text of the file, and
// the message when writing fails.
void tst_Recordings::tableContextMenuExportsCsv()
{
    QAction *exportCsv = rt().ExportCsv;
    QVERIFY(rt().MSFlexGrid1->actions().contains(exportCsv));
    QCOMPARE(rt().MSFlexGrid1->contextMenuPolicy(), Qt::ActionsContextMenu);
    QCOMPARE(exportCsv->text(), QStringLiteral("Export as CSV..."));
    rt().resetRecordedPages();
    QVERIFY(!exportCsv->isEnabled()); // no recording listed

    writeFile(data("Trip.obd2met"), twoSamples());
    Settings::save("DataFileMet", "Trip.obd2met");
    selectPage(frmRealtime::kTablePage);
    QVERIFY(exportCsv->isEnabled());
    // A new run fills the program's recording; the export writes the one the table lists.
    Rec.channel(1).value[1] = 0;
    dialogAnswer = env->file("trip.csv");
    exportCsv->trigger();

    QCOMPARE(dialogs.size(), 1);
    QCOMPARE(dialogs.first().mode, FileDialog::Mode::Save);
    QCOMPARE(dialogs.first().folder, env->file("Data"));
    QCOMPARE(dialogs.first().fileName, QStringLiteral("Trip.csv"));
    QCOMPARE(dialogs.first().defaultSuffix, QStringLiteral("csv"));
    QVERIFY(dialogs.first().confirmOverwrite);
    // Numbers keep the decimal point, as the comma separates the fields. The missing coolant value
    // of sample 2 leaves an empty field, so the columns after it stay in place.
    QCOMPARE(QString::fromUtf8(contents(env->file("trip.csv"))),
             QString::fromUtf8("time 1 (s),0C Engine RPM (U/min),time 2 (s),05 Engine coolant temperature (°C),"
                               "time 3 (s),0D Vehicle speed (km/h),time 4 (s),FF Battery voltage (Volt)\n"
                               "1.50,850,1.60,-12.5,1.70,50,0.00,12.34\n"
                               "2.50,900,2.60,,2.70,52,0.00,12.5\n"));
    QVERIFY(env->messages.isEmpty());

    // A file that cannot be written: the error box, as for a recording.
    dialogAnswer = env->file("no/such/folder/trip.csv");
    exportCsv->trigger();
    QCOMPARE(env->messages.size(), 1);
    // Only the beginning is compared; the rest is the system's own reason and depends on the
    // platform.
    QVERIFY2(env->messages.first().text.startsWith("An error occurred : " + QDir::toNativeSeparators(dialogAnswer) + " : "),
             qPrintable(env->messages.first().text));
}

void tst_Recordings::markingRecordRanges_data()
{
    QTest::addColumn<int>("press");
    QTest::addColumn<int>("release");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::newRow("7 to 3") << 7 << 3 << 3 << 7;
    QTest::newRow("4 to 4") << 4 << 4 << 4 << 4;
    QTest::newRow("header to 2") << 0 << 2 << 1 << 2;
    QTest::newRow("5 to header") << 5 << 0 << 1 << 5;
    QTest::newRow("2 to 9") << 2 << 9 << 2 << 9;
}

// Whichever way the mouse is dragged, the label names the lower record first, and the header row
// counts as record 1: a press on 5 released on the header gives 1 to 5.
void tst_Recordings::markingRecordRanges()
{
    QFETCH(int, press);
    QFETCH(int, release);
    QFETCH(int, first);
    QFETCH(int, last);
    QStringList lines;
    for (int j = 1; j <= 10; ++j)
        for (int c = 0; c < 8; ++c)
            lines << QString::number(100 * j + c);
    writeFile(data("Trip.obd2met"), fileOf("0CA0DA05A10A10", lines));
    Settings::save("DataFileMet", "Trip.obd2met");
    selectPage(frmRealtime::kTablePage);
    rt().show();
    markRows(press, release);
    QCOMPARE(rt().lblRecordNumber->text(), range(first, last));
}

void tst_Recordings::loadFileButton_data()
{
    QTest::addColumn<bool>("metric");
    QTest::addColumn<QString>("chosen"); // in the Data folder
    QTest::addColumn<int>("info");       // -1: taken
    // Each unit system takes only its own file endings, and .MET in capitals is refused where .met
    // is taken. The number picks the message: 4 stands for Lang[779], 3 for Lang[778].
    QTest::newRow("metric, .obd2us") << true << "x.obd2us" << 4;
    QTest::newRow("metric, .MET") << true << "x.MET" << 4;
    QTest::newRow("metric, .met") << true << "x.met" << -1;
    QTest::newRow("US, .obd2met") << false << "x.obd2met" << 3;
    QTest::newRow("US, .obd2us") << false << "x.obd2us" << -1;
}

// A refused choice must leave both setting and page alone; an accepted one is stored and loaded at
// once, without another page change.
void tst_Recordings::loadFileButton()
{
    QFETCH(bool, metric);
    QFETCH(QString, chosen);
    QFETCH(int, info);
    Settings::save("US_METRIC", metric ? "metric" : "us");
    writeFile(data(chosen), twoSamples());
    // The chosen file lies in the folder, but no setting names it yet, so opening the page finds
    // nothing to load.
    selectPage(frmRealtime::kTablePage); // no file yet: nothing built
    QVERIFY(!RecTableLoaded);
    dialogAnswer = data(chosen);
    // Emitting the signal runs the connected handlers directly, with no need for the button to be
    // visible.
    emit rt().LoadFileBut->clicked();

    QCOMPARE(dialogs.size(), 1);
    QCOMPARE(dialogs.first().mode, FileDialog::Mode::Open);
    QCOMPARE(dialogs.first().folder, env->file("Data"));
    QCOMPARE(dialogs.first().fileName, QString());
    const QString key = metric ? "DataFileMet" : "DataFileUS";
    if (info >= 0) {
        QCOMPARE(env->messages.size(), 1);
        QCOMPARE(env->messages.first().text, Lang[775 + info]);
        QCOMPARE(Settings::get(key), QString());
        QVERIFY(!RecTableLoaded);
    } else {
        QVERIFY(env->messages.isEmpty());
        QCOMPARE(Settings::get(key), chosen);
        QVERIFY(RecTableLoaded); // the page on view read the chosen file
        QCOMPARE(rt().MSFlexGrid1->rowCount(), 3);
        QCOMPARE(rt().lblFile->text(), Lang[578] + " : " + chosen);
    }
}

void tst_Recordings::setupFrame()
{
    RecordedChart &chart = *rt().chart;
    selectPage(frmRealtime::kChartPage);
    // isVisible() is false as long as a parent is hidden, so the window must be shown before the
    // frame's state can be checked.
    rt().show();
    QVERIFY(!chart.FRMSetup->isVisible());
    QCOMPARE(chart.Label24->text(), QStringLiteral("\"Setup\""));
    QCOMPARE(chart.Label24->toolTip(), Lang[570]);
    QTest::mousePress(chart.Label24, Qt::LeftButton);
    QCOMPARE(chart.Label24->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    QVERIFY(!chart.FRMSetup->isVisible()); // the click opens it, not the press
    QTest::mouseRelease(chart.Label24, Qt::LeftButton);
    QCOMPARE(chart.Label24->palette().color(QPalette::WindowText), QColor(0, 255, 255));
    QVERIFY(chart.FRMSetup->isVisible());
    for (int c = 1; c <= 4; ++c)
        QVERIFY(chart.drawBox(c)->isVisible());
    // Moved off its starting value of 10, so that closing and opening the frame can be told apart
    // from a reset.
    chart.HScroll4->setValue(20);
    emit chart.Command8->clicked();
    QVERIFY(!chart.FRMSetup->isVisible());
    QVERIFY(!chart.Check5->isVisible());
    chart.Label24_Click();
    QCOMPARE(chart.HScroll4->value(), 20); // options stay as they were
    chart.RestoreSetup_Click();
    QCOMPARE(chart.HScroll4->value(), 10);
    // The reset changes the options only and leaves the frame open; the next call closes it for
    // the tests that follow.
    QVERIFY(chart.FRMSetup->isVisible());
    chart.Command8_Click();
}

// The cursor slider serves as the witness: a full redraw sends it back to sample 1, so a value
// still at 5 means none took place.
void tst_Recordings::setupResetRedrawsOnlyWhatChanged()
{
    QStringList lines;
    for (int j = 1; j <= 20; ++j)
        for (int c = 0; c < 4; ++c)
            lines << QString::number(100 * j + c) << QString::number(1000 * j);
    writeFile(data("Trip.obd2met"), fileOf("0CA0DA05A10A20", lines));
    Settings::save("DataFileMet", "Trip.obd2met");
    selectPage(frmRealtime::kChartPage);
    RecordedChart &chart = *rt().chart;

    // The cursor moved by its slider stays where it is unless something redraws in full.
    chart.HScroll3->setValue(5);
    chart.RestoreSetup_Click();
    QCOMPARE(chart.HScroll3->value(), 5);

    // Only the chart type off its start: the list shows the start at once, the chart draws it
    // with the next redraw.
    chart.ChartType->setEditText(ChartPlot::kDot);
    // Draws the chart with the type just set, so the picture has dots and no lines before the
    // reset is tried.
    chart.Command1_Click();
    QVERIFY(chart.picture().channels[0].lines.empty());
    chart.RestoreSetup_Click();
    QCOMPARE(chart.ChartType->currentText(), ChartPlot::kLineDot);
    QVERIFY(chart.picture().channels[0].lines.empty());

    // The cursor box and the zoom off their start: each redraws, the last with lines again.
    chart.Cursor->setChecked(false);
    chart.ChartType->setEditText(ChartPlot::kDot);
    chart.HScroll2->setValue(5);
    chart.RestoreSetup_Click();
    QVERIFY(chart.Cursor->isChecked());
    QCOMPARE(chart.HScroll2->value(), 10);
    // The slider at 1 shows that the full redraw ran, and it picked up the line type that the
    // reset had put back first.
    QCOMPARE(chart.HScroll3->value(), 1);
    QVERIFY(!chart.picture().channels[0].lines.empty());

    // A key released on the chart-type list puts the start type back.
    chart.ChartType->setEditText(ChartPlot::kLine);
    QTest::keyRelease(chart.ChartType, Qt::Key_Down);
    QCOMPARE(chart.ChartType->currentText(), ChartPlot::kLineDot);
}

void tst_Recordings::lastChannelBoxStaysTicked()
{
    RecordedChart &chart = *rt().chart;
    // Three boxes can be cleared without a word; the fourth is the last channel drawn, and
    // clearing it brings the message and ticks it again.
    for (QCheckBox *box : {chart.Check2, chart.Check3, chart.Check4})
        box->setChecked(false);
    QVERIFY(env->messages.isEmpty());
    chart.Check5->setChecked(false);
    QCOMPARE(env->messages.size(), 1);
    QCOMPARE(env->messages.first().text, Lang[785]); // information box 10
    QVERIFY(chart.Check5->isChecked());
    chart.RestoreSetup_Click();
    for (int c = 1; c <= 4; ++c)
        QVERIFY(chart.drawBox(c)->isChecked());
    // Still the one message from before: ticking the boxes through the reset must not raise
    // another.
    QCOMPARE(env->messages.size(), 1);
}

void tst_Recordings::lambdaScopeDotsAndLamps()
{
    LambdaScope &scope = *rt().Lambdapicture;
    QVERIFY(!rt().tabRealTime->isTabEnabled(frmRealtime::kLambdaScopePage));
    // Colours are held with red in the lowest byte, so these are red, yellow and green; the
    // expected dot colours below are taken apart in the same way.
    std::array<quint32, 3> lit{0x0000FF, 0x00FFFF, 0x00FF00};
    scope.drawReferenceDots();
    const QImage once = scope.image();
    for (int dot : {0, 8, 11, 19}) {
        const LambdaScope::Dot &d = LambdaScope::kDots[dot];
        const QColor expected(d.bgr & 0xFF, (d.bgr >> 8) & 0xFF, (d.bgr >> 16) & 0xFF);
        QCOMPARE(once.pixelColor(scope.centreOf(d).toPoint()), expected);
    }
    // Dot 1 lies near the bottom, dot 20 near the left edge.
    QVERIFY(scope.centreOf(LambdaScope::kDots[0]).y() > scope.height() * 0.9);
    QVERIFY(scope.centreOf(LambdaScope::kDots[19]).x() < scope.width() * 0.05);

    // The second click must leave the lamps lit, so the button sets them rather than switching
    // them over.
    for (int click = 0; click < 2; ++click) {
        emit scope.Command4->clicked();
        for (int i = 0; i < 3; ++i)
            QCOMPARE(scope.Shape2[i]->fillColour(), lit[i]);
    }
    scope.drawReferenceDots();
    QCOMPARE(scope.image(), once); // drawing again leaves the same dots
    QCOMPARE(scope.Shape2[2]->fillColour(), lit[2]);
    QCOMPARE(scope.Shape2[2]->borderColour(), 0x004000u);
    // The same for the button that darkens them: a second click changes nothing.
    for (int click = 0; click < 2; ++click) {
        emit scope.Command9->clicked();
        for (LedShape *lamp : scope.Shape2)
            QCOMPARE(lamp->fillColour(), LambdaScope::kLampDark);
    }
}

void tst_Recordings::liveChartTimeBaseAndReset()
{
    frmRealtime &w = rt();
    StripGraph &graph = *w.SuperGraph1;
    // The starting time base in ms; the slider is set to this value again at the end.
    QCOMPARE(graph.moveInterval(), 50);
    w.Check1->setChecked(false);
    w.optGraphic->setChecked(true);
    for (QWidget *shown : std::initializer_list<QWidget *>{w.HScroll1, w.Label18, w.Command7})
        QVERIFY(shown->isVisibleTo(&w));

    w.HScroll1->setValue(120);
    QCOMPARE(w.Label18->text(), Lang[447] + QStringLiteral(" 120 ms"));
    QCOMPARE(graph.moveInterval(), 120);

    // The reset pushes zeros across the whole chart and runs again at the slider's time base.
    for (int i = 1; i <= 900; ++i)
        graph.append(i);
    // An interval unlike the slider's 120, so the check after the reset proves that the slider's
    // value was taken and not simply kept.
    graph.setMoveInterval(7);
    emit w.Command7->clicked();
    // Every point the chart holds must be zero, so none of the 900 values appended above may
    // remain.
    QCOMPARE(graph.points(), QVector<double>(frmRealtime::kLiveChartPoints, 0.0));
    QCOMPARE(graph.moveInterval(), 120);

    // Back to the digital view, then fast mode off: the slider goes with the chart.
    w.optDigital->setChecked(true);
    QVERIFY(!w.HScroll1->isVisibleTo(&w));
    w.optGraphic->setChecked(true);
    w.chkFastMode->setChecked(false);
    QVERIFY(!w.HScroll1->isVisibleTo(&w) && !w.SuperGraph1->isVisibleTo(&w));
    w.HScroll1->setValue(50);
}

// Widgets need a QApplication, which this macro creates before the tests run.
QTEST_MAIN(tst_Recordings)
#include "tst_recordings.moc"
