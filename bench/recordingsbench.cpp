// Speed of a full recording of 32000 samples: writing and reading its file, the save and load
// windows, the recorded-data table and the chart through the live-data window, as a user opens
// the pages. Run by hand (offscreen unless a display is asked for); each figure is the best and
// the median of several runs in milliseconds.
//
// The ratios are measured in pairs, one way right after the other in each round, so that both
// see the shared machine in the same state; a ratio is the median of the pairs' ratios:
// - the save and load windows, and the writer and reader alone, over writing (reading) the same
//   bytes with one plain file call;
// - the chart's redraw and paint with all 32000 samples shown over the one with 1000 shown;
// - a cursor move over a full redraw with all 32000 shown.
//
// --only write, save, read, load, plainwrite or plainread runs that one way --runs times alone,
// for a profiler.
#include "BenchHome.h"

#include "displays/RecordedChart.h"
#include "displays/RecordedTable.h"
#include "frame/DiagWindows.h"
#include "frame/frmMDI.h"
#include "livedata/channels/Recording.h"
#include "livedata/frmLoadData.h"
#include "livedata/frmRealtime.h"
#include "livedata/frmSaveData.h"
#include "livedata/recordings/RecordedDataFile.h"
#include "platform/FileDialog.h"
#include "platform/Settings.h"
#include "support/TestEnvironment.h"
#include "tools/frmUtil.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <vector>

namespace {

constexpr int kRuns = 5;
constexpr int kPairs = 9;
constexpr int kChartPairs = 31; // a chart redraw takes milliseconds, a cursor move a fraction of one

// Four channels of a logged run: sample j of channel c at j * cycle + 2c hundredths, values
// moving between bounds, some of them below zero (the coolant) and some with decimals, as a
// formula gives them.
void fill(Recording &rec, double cycle)
{
    for (int j = 1; j <= kMaxSamples; ++j)
        for (int c = 1; c <= kRecordedChannels; ++c) {
            RecordedChannel &channel = rec.channel(c);
            channel.time[j] = j * cycle + 2 * c;
            const double value = 100 * c + 80 * std::sin(j / (20.0 * c)) - 40 * (c == 2);
            channel.value[j] = c == 3 ? value * 100 : std::round(100 * value);
        }
    rec.sampleCount = kMaxSamples;
    rec.header = RecordedDataFile::header({"0C", "05", "0D", "10"}, {"A", "A", "A", "A"}, kMaxSamples);
}

double elapsedMs(const std::function<void()> &measured)
{
    QElapsedTimer timer;
    timer.start();
    measured();
    return timer.nsecsElapsed() / 1e6;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void report(const char *what, const std::function<void()> &prepare, const std::function<void()> &measured)
{
    std::vector<double> ms;
    for (int run = 0; run < kRuns; ++run) {
        if (prepare)
            prepare();
        ms.push_back(elapsedMs(measured));
    }
    std::printf("%-62s best %8.1f ms   median %8.1f ms\n", what, *std::min_element(ms.begin(), ms.end()), median(ms));
}

// A way to measure, with what must be set up before each run of it (not measured).
struct Way
{
    std::function<void()> run;
    std::function<void()> prepare = {};
};

// One way against its reference, in pairs: the reference first, then the way, in every round.
void ratio(const char *what, const char *goal, const Way &reference, const Way &measured, int pairs = kPairs)
{
    std::vector<double> refs, ways, ratios;
    for (int round = 0; round < pairs; ++round) {
        for (const Way *way : {&reference, &measured}) {
            if (way->prepare)
                way->prepare();
            (way == &reference ? refs : ways).push_back(elapsedMs(way->run));
        }
        ratios.push_back(ways.back() / refs.back());
    }
    std::printf("%-62s %7.2f ms / %7.2f ms   ratio of pairs %6.3f  (goal %s)\n", what, median(ways), median(refs),
                median(ratios), goal);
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
    DiagWindows::install(); // as the window program does at its start
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("only"),
                      QStringLiteral("One way alone, for a profiler: write, save, read, load, plainwrite or plainread."),
                      QStringLiteral("way")});
    parser.addOption({QStringLiteral("runs"), QStringLiteral("With --only: how often it runs."), QStringLiteral("n"),
                      QStringLiteral("1")});
    parser.process(app);
    const QString only = parser.value(QStringLiteral("only"));
    TestEnvironment env;
    frmMDI::instance();
    frmUtil::instance().MetricOption->setChecked(true);
    frmRealtime &rt = frmRealtime::instance();
    rt.resize(rt.sizeHint().expandedTo(QSize(700, 560)));
    rt.show();
    const QString path = env.file("Data/Bench.obd2met");
    const QString plainPath = env.file("Data/Plain.obd2met");
    QDir().mkpath(env.file("Data"));
    Settings::save("DataFileMet", "Bench.obd2met");

    auto source = std::make_unique<Recording>();
    fill(*source, 10); // a sample every 0.1 s: 3200 s in all
    if (only.isEmpty())
        std::printf("Recording of %d samples on four channels, %d runs each, ratios of %d pairs (the chart's of %d)\n\n",
                kMaxSamples, kRuns, kPairs, kChartPairs);

    auto write = [&] { RecordedDataFile::write(path, *source, source->header, kMaxSamples); };
    if (only.isEmpty())
        report("file write (256001 lines, temporary name, rename)", {}, write);
    else
        write();
    QByteArray bytes;
    {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        bytes = file.readAll();
    }
    if (only.isEmpty())
        std::printf("%-62s %8.1f MB\n", "file size", bytes.size() / 1e6);
    auto plainWrite = [&] {
        QFile file(plainPath);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(bytes);
    };
    auto plainRead = [&] {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        file.readAll();
    };
    Rec = *source;
    FileDialog::setInterceptor([&](const FileDialog::Request &) { return FileDialog::Result{path}; });
    env.nextAnswer = MessageBox::Answer::Yes; // replace the file of the run before
    auto target = std::make_unique<Recording>();
    // What the run before left to paint (the live window's record label) is painted first, as
    // the program's own event loop would have done between two loads.
    auto opened = [&] {
        QApplication::processEvents();
        Rec.header = RecordedDataFile::firstLine(path);
        Rec.sampleCount = kMaxSamples;
    };
    auto recorded = [&] {
        QApplication::processEvents();
        Rec = *source;
    };
    if (!only.isEmpty()) {
        const std::map<QString, Way> ways = {
            {"write", {write}},
            {"save", {[] { frmSaveData::saveRecording(); }, recorded}},
            {"read", {[&] { RecordedDataFile::read(path, *target); }}},
            {"load", {[] { frmLoadData::loadRecording(); }, opened}},
            {"plainwrite", {plainWrite}},
            {"plainread", {plainRead}},
        };
        const auto way = ways.find(only);
        if (way == ways.end()) {
            std::fprintf(stderr, "--only takes write, save, read, load, plainwrite or plainread\n");
            return 1;
        }
        std::vector<double> ms;
        for (int run = 0, runs = qMax(1, parser.value(QStringLiteral("runs")).toInt()); run < runs; ++run) {
            if (way->second.prepare)
                way->second.prepare();
            ms.push_back(elapsedMs(way->second.run));
        }
        std::printf("%s: best %.3f ms, median %.3f ms of %zu runs\n", qPrintable(only),
                    *std::min_element(ms.begin(), ms.end()), median(ms), ms.size());
        return 0;
    }
    report("save window", recorded, [] { frmSaveData::saveRecording(); });
    report("file read into the arrays", {}, [&] { RecordedDataFile::read(path, *target); });
    report("load window", opened, [] { frmLoadData::loadRecording(); });
    std::printf("\n");
    ratio("file write over one plain write of its bytes", "-", {plainWrite},
          {[&] { RecordedDataFile::write(path, *source, source->header, kMaxSamples); }});
    ratio("save window over one plain write of its bytes", "<= 3", {plainWrite},
          {[] { frmSaveData::saveRecording(); }, recorded});
    ratio("file read over one plain read of its bytes", "-", {plainRead},
          {[&] { RecordedDataFile::read(path, *target); }});
    ratio("load window over one plain read of its bytes", "<= 3", {plainRead},
          {[] { frmLoadData::loadRecording(); }, opened});
    std::printf("\n");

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

    auto fullRedraw = [&] {
        chart.Command1_Click();
        chart.Ausgabe->grab();
    };
    auto redraw = [&](const char *what, int zoom) {
        setZoom(chart, zoom);
        report(what, {}, fullRedraw);
    };
    redraw("one chart redraw and paint, zoom 10 (1000 samples shown)", 10);
    redraw("one chart redraw and paint, zoom 100 (10000 samples shown)", 100);

    // Every sample in the widest view: a sample every 0.03 s, 960 s in all. The same samples
    // 1000 to a view: at zoom 3, 30 s wide.
    fill(*source, 3);
    RecordedDataFile::write(path, *source, source->header, kMaxSamples);
    cleared();
    rt.tabRealTime->setCurrentIndex(frmRealtime::kChartPage);
    redraw("one chart redraw and paint, zoom 100 (all 32000 shown)", 100);
    report("  of which the drawing commands", {}, [&] { chart.Command1_Click(); });
    report("  of which the painting", [&] { chart.Command1_Click(); }, [&] { chart.Ausgabe->grab(); });
    auto cursorMove = [&] {
        chart.HScroll3->setValue(chart.HScroll3->value() == chart.HScroll3->minimum() ? chart.HScroll3->minimum() + 1
                                                                                       : chart.HScroll3->minimum());
        chart.Ausgabe->grab();
    };
    report("cursor slider moved: redraw and paint, zoom 100", {}, cursorMove);
    std::printf("\n");
    ratio("cursor move over a full redraw, all 32000 shown", "<= 0.1", {fullRedraw}, {cursorMove}, kChartPairs);
    ratio("redraw with all 32000 shown over one with 1000 shown", "<= 1.5",
          {fullRedraw, [&] { setZoom(chart, 3); }}, {fullRedraw, [&] { setZoom(chart, 100); }}, kChartPairs);
    return 0;
}
