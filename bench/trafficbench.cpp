// The cost of the traffic list as it fills: the time of one traffic line (a request line and
// three answer lines per request, each followed by an event pass as the receive events give)
// with the list holding 100 to 30,000 lines, as the main thread's processor time (steady on a
// loaded machine) and as wall time, beside a bare list view that is given the same lines: a
// QListView with uniform item sizes over a string list model, in a window of the list's size,
// that appends each line and scrolls to it. Run offscreen:
// QT_QPA_PLATFORM=offscreen ./build/bench/kelvaro-trafficbench
#include "BenchHome.h"

#include "common/General.h"
#include "common/TrafficText.h"
#include "frame/DiagWindows.h"
#include "frame/frmMain.h"
#include "frame/frmMDI.h"
#include "frame/TrafficListBox.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QStringListModel>
#include <QTime>
#include <cstdio>
#include <ctime>
#include <functional>

namespace {

constexpr int kRequests = 200;
constexpr int kLinesPerRequest = 4;

double threadMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

struct Cost
{
    double cpuMs, wallMs;
};

// The time of one line given to add, with an event pass after each.
Cost perLine(const std::function<void(const QString &)> &add)
{
    QElapsedTimer clock;
    clock.start();
    const double cpuStart = threadMs();
    for (int r = 0; r < kRequests; ++r) {
        add(QStringLiteral("M1: Request monitor status..."));
        QCoreApplication::processEvents();
        for (int line = 1; line < kLinesPerRequest; ++line) {
            add(QStringLiteral("7E8 06 41 01 82 07 E1 00"));
            QCoreApplication::processEvents();
        }
    }
    constexpr int lines = kRequests * kLinesPerRequest;
    return {(threadMs() - cpuStart) / lines, clock.nsecsElapsed() / 1e6 / lines};
}

QString filler(int i)
{
    return QStringLiteral("12:00:00> filler line %1 of the traffic list").arg(i);
}

} // namespace

int main(int argc, char **argv)
{
    BenchHome home;
    QApplication app(argc, argv);
    DiagWindows::install(); // as the window program does at its start
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    TestEnvironment env;
    frmMDI::instance().show();
    TrafficListBox *list = frmMain::instance().lstDataTraffic;

    QStringListModel bareLines;
    QListView bare;
    bare.setUniformItemSizes(true);
    bare.setFont(list->font());
    bare.setModel(&bareLines);
    bare.resize(list->size());
    bare.show();
    auto bareAdd = [&](const QString &text) {
        const int row = bareLines.rowCount();
        bareLines.insertRows(row, 1);
        const QModelIndex index = bareLines.index(row);
        bareLines.setData(index, trafficLine(QTime::currentTime(), text));
        bare.scrollTo(index);
    };

    std::printf("lines in the list   ms per line: processor   wall    bare list view: processor   wall   "
                "processor ratio\n");
    for (int size : {100, 1600, 6100, 30000}) {
        frmMain::instance().ClearEvents_Click();
        QStringList fill;
        for (int i = 0; i < size; ++i) // added in one pass: the list as a long session leaves it
            fill << filler(i);
        for (const QString &line : fill)
            list->addLine(line);
        bareLines.setStringList(fill);
        QCoreApplication::processEvents();
        const int lines = list->count();
        const Cost cost = perLine([](const QString &text) { AddTraffic(text); });
        const Cost bareCost = perLine(bareAdd);
        std::printf("%19d   %22.3f   %.3f   %26.3f   %.3f   %15.2f\n", lines, cost.cpuMs, cost.wallMs,
                    bareCost.cpuMs, bareCost.wallMs, cost.cpuMs / bareCost.cpuMs);
    }
    return 0;
}
