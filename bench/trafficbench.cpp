// The cost of the traffic list as it fills: the time of one traffic line (a request line and
// three answer lines per request, each followed by an event pass as the receive events give, and
// the frame's update of the view once the request's lines are in, as the list's frame timer gives
// it while the next request waits) with the list holding 100 to 30,000 lines, as the main thread's
// processor time (steady on a loaded machine) and as wall time, beside a bare list view given the
// same lines and doing the same work: a QListView with uniform item sizes over a string list model,
// in a window of the list's size, that stamps each line with its time, gathers the lines of a
// frame and at the frame's end inserts them at once, selects the newest and scrolls to it. Its
// window paints at the pace of the screen as the program's windows do (the same pacer): a window
// left to the toolkit paints on every pass of the event loop, and those paints, not the list,
// would be what is measured. The paints of both views are printed beside their times. Run
// offscreen:
// QT_QPA_PLATFORM=offscreen ./build/bench/kelvaro-trafficbench
#include "BenchHome.h"

#include "common/General.h"
#include "common/TrafficText.h"
#include "frame/DiagWindows.h"
#include "frame/frmMain.h"
#include "frame/frmMDI.h"
#include "frame/TrafficListBox.h"
#include "displays/PaintPacer.h"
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

// The time of one line given to add, with an event pass after each and the frame's update after
// each request's lines.
Cost perLine(const std::function<void(const QString &)> &add, const std::function<void()> &frame)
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
        frame();
        QCoreApplication::processEvents();
    }
    constexpr int lines = kRequests * kLinesPerRequest;
    return {(threadMs() - cpuStart) / lines, clock.nsecsElapsed() / 1e6 / lines};
}

// The yardstick: the plainest list view that shows the lines as the traffic list does.
class BareList
{
public:
    explicit BareList(const TrafficListBox &like)
    {
        m_view.setUniformItemSizes(true);
        m_view.setFont(like.font());
        m_view.setModel(&m_model);
        m_view.resize(like.size());
        PaintPacer::pace(&m_view); // as frmMDI, the traffic list's window
        m_view.show();
    }
    QWidget *viewport() const { return m_view.viewport(); }
    void fill(const QStringList &lines)
    {
        m_pending.clear();
        m_model.setStringList(lines);
    }
    void add(const QString &text) { m_pending << trafficLine(QTime::currentTime(), text); }
    // The end of a frame: the lines gathered in one insert, the newest selected and in view.
    void frame()
    {
        if (m_pending.isEmpty())
            return;
        const int first = m_model.rowCount();
        m_model.insertRows(first, int(m_pending.size()));
        for (int i = 0; i < m_pending.size(); ++i)
            m_model.setData(m_model.index(first + i), m_pending[i]);
        m_pending.clear();
        m_view.setCurrentIndex(m_model.index(m_model.rowCount() - 1));
        m_view.scrollToBottom();
    }

private:
    QStringListModel m_model;
    QListView m_view;
    QStringList m_pending;
};

// The paints a view's lines get.
class PaintCount : public QObject
{
public:
    explicit PaintCount(QWidget *viewport) { viewport->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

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

    BareList bare(*list);
    PaintCount listPaints(list->viewport());
    PaintCount barePaints(bare.viewport());

    std::printf("lines in the list   ms per line: processor   wall   paints    bare list view: processor   wall   "
                "paints   processor ratio\n");
    for (int size : {100, 1600, 6100, 30000}) {
        frmMain::instance().ClearEvents_Click();
        QStringList fill;
        for (int i = 0; i < size; ++i) // added in one pass: the list as a long session leaves it
            fill << filler(i);
        for (const QString &line : fill)
            list->addLine(line);
        bare.fill(fill);
        QCoreApplication::processEvents();
        const int lines = list->count();
        // The list's frame timer runs the same update; after a request's lines it is due.
        listPaints.paints = 0;
        const Cost cost = perLine([](const QString &text) { AddTraffic(text); }, [list] { list->currentRow(); });
        barePaints.paints = 0;
        const Cost bareCost = perLine([&](const QString &text) { bare.add(text); }, [&] { bare.frame(); });
        std::printf("%17d   %22.3f   %.3f   %6d   %26.3f   %.3f   %6d   %15.2f\n", lines, cost.cpuMs, cost.wallMs,
                    listPaints.paints, bareCost.cpuMs, bareCost.wallMs, barePaints.paints,
                    cost.cpuMs / bareCost.cpuMs);
    }
    return 0;
}
