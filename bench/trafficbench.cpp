// The cost of the traffic list as it fills: the time of one request's traffic lines (a request
// line, three answer lines, each followed by an event pass as the receive events give) with the
// list holding 100 to 30,000 lines, as the main thread's processor time (steady on a loaded
// machine) and as wall time. Run offscreen: QT_QPA_PLATFORM=offscreen ./build/bench/kelvaro-trafficbench
#include "BenchHome.h"

#include "frame/General.h"
#include "frame/TrafficListBox.h"
#include "frame/frmMDI.h"
#include "frame/frmMain.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <ctime>

namespace {

constexpr int kRequests = 200;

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

Cost perRequest()
{
    QElapsedTimer clock;
    clock.start();
    const double cpuStart = threadMs();
    for (int r = 0; r < kRequests; ++r) {
        AddTraffic(QStringLiteral("M1: Request monitor status..."));
        QCoreApplication::processEvents();
        for (int line = 0; line < 3; ++line) {
            AddTraffic(QStringLiteral("7E8 06 41 01 82 07 E1 00"));
            QCoreApplication::processEvents();
        }
    }
    return {(threadMs() - cpuStart) / kRequests, clock.nsecsElapsed() / 1e6 / kRequests};
}

} // namespace

int main(int argc, char **argv)
{
    BenchHome home;
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    TestEnvironment env;
    frmMDI::instance().show();
    TrafficListBox *list = frmMain::instance().lstDataTraffic;
    std::printf("lines in the list   ms per request (4 lines): processor   wall\n");
    for (int size : {100, 1600, 6100, 30000}) {
        frmMain::instance().ClearEvents_Click();
        QCoreApplication::processEvents();
        for (int i = 0; i < size; ++i) // added in one pass: the list as a long session leaves it
            list->addLine(QStringLiteral("12:00:00> filler line %1 of the traffic list").arg(i));
        QCoreApplication::processEvents();
        const int lines = list->count();
        const Cost cost = perRequest();
        std::printf("%19d   %37.3f   %.3f\n", lines, cost.cpuMs, cost.wallMs);
    }
    return 0;
}
