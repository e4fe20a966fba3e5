// Speed of a full recording of 32000 samples: writing and reading its file, the load window,
// the recorded-data table and the chart through the live-data window, as a user opens the pages.
// Run by hand (offscreen unless a display is asked for); each figure is the best and the median
// of several runs in milliseconds.
#include "BenchHome.h"

#include "frame/frmMDI.h"
#include "livedata/channels/Recording.h"
#include "livedata/displays/RecordedChart.h"
#include "livedata/displays/RecordedTable.h"
#include "livedata/frmLoadData.h"
#include "livedata/frmRealtime.h"
#include "livedata/frmSaveData.h"
#include "livedata/recordings/RecordedDataFile.h"
#include "platform/FileDialog.h"
#include "platform/Settings.h"
#include "support/TestEnvironment.h"
#include "tools/frmUtil.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kRuns = 5;

// Four channels of a logged run: sample j of channel c at j * cycle + 2c hundredths, values
// moving between bounds, some of them below zero (the coolant).
void fill(Recording &rec, double cycle)
{
    for (int j = 1; j <= kMaxSamples; ++j)
        for (int c = 1; c <= kRecordedChannels; ++c) {
            RecordedChannel &channel = rec.channel(c);
            channel.time[j] = j * cycle + 2 * c;
            channel.value[j] = std::round(100 * (100 * c + 80 * std::sin(j / (20.0 * c)) - 40 * (c == 2)));
        }
    rec.sampleCount = kMaxSamples;
    rec.header = RecordedDataFile::header({"0C", "05", "0D", "10"}, {"A", "A", "A", "A"}, kMaxSamples);
}

void report(const char *what, const std::function<void()> &prepare, const std::function<void()> &measured)
{
    std::vector<double> ms;
    for (int run = 0; run < kRuns; ++run) {
        if (prepare)
            prepare();
        QElapsedTimer timer;
        timer.start();
        measured();
        ms.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    std::printf("%-58s best %8.1f ms   median %8.1f ms\n", what, ms.front(), ms[ms.size() / 2]);
}

void setZoom(RecordedChart &chart, int zoom)
{
    chart.HScroll2->setValue(zoom); // redraws
    QApplication::processEvents();
}

} // namespace

int main(int argc, char **argv)
{
    BenchHome home;
    QApplication app(argc, argv);
    TestEnvironment env;
    frmMDI::instance();
    frmUtil::instance().MetricOption->setChecked(true);
    frmRealtime &rt = frmRealtime::instance();
    rt.resize(rt.sizeHint().expandedTo(QSize(700, 560)));
    rt.show();
    const QString path = env.file("Data/Bench.obd2met");
    QDir().mkpath(env.file("Data"));
    Settings::save("DataFileMet", "Bench.obd2met");

    auto source = std::make_unique<Recording>();
    fill(*source, 10); // a sample every 0.1 s: 3200 s in all
    std::printf("Recording of %d samples on four channels, %d runs each\n\n", kMaxSamples, kRuns);

    report("file write (256001 lines, temporary name, rename)", {},
           [&] { RecordedDataFile::write(path, *source, source->header, kMaxSamples); });
    std::printf("%-58s %8.1f MB\n", "file size", QFileInfo(path).size() / 1e6);
    Rec = *source;
    FileDialog::setInterceptor([&](const FileDialog::Request &) { return FileDialog::Result{path}; });
    env.nextAnswer = MessageBox::Answer::Yes; // replace the file of the run before
    report("save window (progress bar once a sample)", {}, [] { frmSaveData::saveRecording(); });
    auto target = std::make_unique<Recording>();
    report("file read into the arrays", {}, [&] { RecordedDataFile::read(path, *target); });

    auto opened = [&] {
        Rec.header = RecordedDataFile::firstLine(path);
        Rec.sampleCount = kMaxSamples;
    };
    report("load window (progress bar, events every 100 lines)", opened, [] { frmLoadData::loadRecording(); });

    RecordedTable &table = *rt.MSFlexGrid1;
    RecordedChart &chart = *rt.chart;
    auto cleared = [&] {
        rt.tabRealTime->setCurrentIndex(3);
        RecTableLoaded = RecChartLoaded = false;
    };
    report("table page opened: file loaded, rows filled, painted", cleared, [&] {
        rt.tabRealTime->setCurrentIndex(frmRealtime::kTablePage);
        table.viewport()->grab();
    });
    auto tableOnly = [&] {
        rt.tabRealTime->setCurrentIndex(3);
        RecTableLoaded = false;
        RecChartLoaded = true; // the samples are in memory: no file read
    };
    report("table fill from memory and first paint", tableOnly, [&] {
        rt.tabRealTime->setCurrentIndex(frmRealtime::kTablePage);
        table.viewport()->grab();
    });
    report("table scrolled to the last sample and painted", {}, [&] {
        table.scrollToBottom();
        table.viewport()->grab();
        table.scrollToTop();
    });

    auto chartOnly = [&] {
        rt.tabRealTime->setCurrentIndex(3);
        RecChartLoaded = false;
        RecTableLoaded = true;
    };
    report("chart page opened after the table: legend, redraw, paint", chartOnly, [&] {
        rt.tabRealTime->setCurrentIndex(frmRealtime::kChartPage);
        chart.Ausgabe->grab();
    });

    auto redraw = [&](const char *what, int zoom) {
        setZoom(chart, zoom);
        report(what, {}, [&] {
            chart.Command1_Click();
            chart.Ausgabe->grab();
        });
    };
    redraw("one chart redraw and paint, zoom 10 (1000 samples shown)", 10);
    redraw("one chart redraw and paint, zoom 100 (10000 samples shown)", 100);

    // Every sample in the widest view: a sample every 0.03 s, 960 s in all.
    fill(*source, 3);
    RecordedDataFile::write(path, *source, source->header, kMaxSamples);
    cleared();
    rt.tabRealTime->setCurrentIndex(frmRealtime::kChartPage);
    redraw("one chart redraw and paint, zoom 100 (all 32000 shown)", 100);
    report("  of which the drawing commands", {}, [&] { chart.Command1_Click(); });
    report("  of which the painting", {}, [&] { chart.Ausgabe->grab(); });
    report("cursor slider moved: redraw and paint, zoom 100", {}, [&] {
        chart.HScroll3->setValue(chart.HScroll3->value() == chart.HScroll3->minimum() ? chart.HScroll3->minimum() + 1
                                                                                       : chart.HScroll3->minimum());
        chart.Ausgabe->grab();
    });
    return 0;
}
