// kelvaro-livebench: the live-data loop against a simulated ELM327 that answers at once, beside a
// minimal client on the same kind of pty, and the process's CPU use while a request waits for an
// answer that never comes, and while Delay waits. The live-data window is on screen, as a user
// has it: the fast round shows the live chart, the four-channel round the digits. A round with
// "Show all COM data" on follows each fast round, and the client and the loop run again against
// the chip answering after 1 ms, as a fast adapter on CAN does. Each measurement is repeated for
// a number of rounds. A shared machine's speed drifts from one second to the next: the figures
// are the best round of each way, and the median over the rounds of each way's rate over the
// client's, measured right before it. Run by hand: ./build/bench/kelvaro-livebench [--seconds 1]
// [--rounds 5]
#include "BenchConnection.h"
#include "BenchFigures.h"
#include "BenchHome.h"
#include "QtExchanges.h"
#include "RawExchanges.h"
#include "SimulatorThread.h"

#include "common/General.h"
#include "frame/DiagWindows.h"
#include "frame/frmMDI.h"
#include "link/LinkState.h"
#include "link/SendCommand.h"
#include "livedata/frmRealtime.h"
#include "obd/PIDCalcs.h"
#include "platform/EventPump.h"
#include "platform/SerialPortControl.h"
#include "sim/Simulator.h"
#include "tools/frmUtil.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QLabel>
#include <QLocale>
#include <QRadioButton>
#include <QTextStream>
#include <QTimer>
#include <functional>

namespace {

QTextStream out(stdout);

void pick(int channel, const QString &code)
{
    QComboBox *list = frmRealtime::instance().cboGen(channel);
    for (int i = 0; i < list->count(); ++i)
        if (list->itemText(i).startsWith(code + QLatin1Char(' '))) {
            list->setCurrentIndex(i);
            emit list->activated(i);
            return;
        }
    out << "no entry " << code << " in selector " << channel << "\n";
}

struct LoopFigures
{
    Rate rate;
    QString shownCyclesPerSecond;
    double measuredCyclesPerSecond = 0;
};

// One run of the window's own loop for the given time.
LoopFigures runLoop(bool fast, double seconds)
{
    frmRealtime &rt = frmRealtime::instance();
    rt.chkFastMode->setChecked(false);
    for (int n = 1; n <= 4; ++n)
        rt.chooseEntry(n, 0);
    if (fast) {
        pick(1, QStringLiteral("0C"));
        rt.optGraphic->setChecked(true); // the live chart, in fast mode
    } else {
        pick(1, QStringLiteral("0D"));
        pick(2, QStringLiteral("0C"));
        pick(3, QStringLiteral("05"));
        pick(4, QStringLiteral("10"));
    }
    LoopFigures f;
    QElapsedTimer clock;
    f.rate = measure([&] {
        QTimer::singleShot(int(seconds * 1000), &rt, [&rt] { rt.cmdStop_Click(); });
        clock.start();
        rt.cmdStart_Click();
        return rt.lblCount->text().toDouble() * (fast ? 1 : 4);
    });
    f.shownCyclesPerSecond = rt.lblFrequency->text();
    f.measuredCyclesPerSecond = rt.lblCount->text().toDouble() / (clock.nsecsElapsed() / 1e9);
    return f;
}

// CPU share of the whole process while f waits.
template<typename F>
double cpuWhile(F f)
{
    const double cpu = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    QElapsedTimer clock;
    clock.start();
    f();
    return (cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpu) / (clock.nsecsElapsed() / 1e9);
}

// One request waiting out its time-out on a silent chip.
double cpuWhileWaiting(SimulatorThread &sim, double seconds)
{
    sim.call([](sim::Simulator &s) { s.chip().setFault(QStringLiteral("010D"), sim::Fault(sim::Fault::Silence)); });
    TimeoutScale = seconds * 1000 / kRequestTimeoutMs;
    const double share = cpuWhile([] { SendCommand(true, QStringLiteral("010D")); });
    TimeoutScale = 1.0;
    sim.call([](sim::Simulator &s) { s.chip().clearFaults(); });
    return share;
}

// The chip's delay before each answer to a service request.
void setAnswerDelay(SimulatorThread &sim, int ms)
{
    sim.call([ms](sim::Simulator &s) { s.chip().config().answerDelayMs = ms; });
}

} // namespace

int main(int argc, char **argv)
{
    BenchHome home;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kelvaro"));
    DiagWindows::install(); // as the window program does at its start
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Live-data loop against a simulator answering at once"));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("seconds"), QStringLiteral("Length of each measurement."), QStringLiteral("s"),
                      QStringLiteral("1")});
    parser.addOption({QStringLiteral("rounds"), QStringLiteral("Rounds of measurements."), QStringLiteral("n"),
                      QStringLiteral("5")});
    parser.addOption({QStringLiteral("only"),
                      QStringLiteral("One measurement alone, for a profiler: client, qt, fast, traffic, four or link."),
                      QStringLiteral("what")});
    parser.addOption({QStringLiteral("delay"),
                      QStringLiteral("With --only: the chip's delay before each answer, in milliseconds."),
                      QStringLiteral("ms"), QStringLiteral("0")});
    parser.process(app);
    const QString only = parser.value(QStringLiteral("only"));
    const double seconds = qMax(0.5, parser.value(QStringLiteral("seconds")).toDouble());
    const int rounds = qMax(1, parser.value(QStringLiteral("rounds")).toInt());

    sim::ChipConfig chip = sim::presets::elm327v21();
    chip.answerDelayMs = only.isEmpty() ? 0 : qMax(0, parser.value(QStringLiteral("delay")).toInt());
    SimulatorThread simulator(chip, sim::presets::liveCan11());
    const BenchConnection connection(simulator);
    if (!connection.error().isEmpty()) {
        QTextStream(stderr) << connection.error() << "\n";
        return 1;
    }
    const QString &path = connection.path();
    frmRealtime::instance().showWindow();
    QCheckBox *showAll = frmUtil::instance().chkShowReply;

    out << "Live-data loop against the simulated ELM327 answering at once: " << rounds << " rounds of " << seconds
        << " s\n";
    out.flush();
    SerialPortControl *port = Link::instance().Comm1;
    auto runs = [&only](const char *what) { return only.isEmpty() || only == QLatin1String(what); };
    Rate client, qtClient, link, slowClient;
    LoopFigures fast, traffic, four, slowFast, slowFour;
    // Each way of the loop is measured right after the minimal client, so that the two see the
    // machine in the same state; the ratio of the pair, over the rounds, is the median. The round
    // with "Show all COM data" on is measured right after the fast one, over which it is taken.
    QList<double> qtRatios, fastRatios, trafficRatios, fourRatios, linkRatios, slowFastRatios, slowFourRatios;
    QString error;
    auto clientNow = [&](Rate &best) -> double {
        const Rate r = runClient(runRawExchanges, port, path, seconds, error);
        best.keepBest(r);
        return r.perSecond;
    };
    // One way right after the client: run gives the way's rate of this round.
    auto paired = [&](QList<double> &ratios, Rate &clientBest, const std::function<double()> &run) {
        const double c = only.isEmpty() ? clientNow(clientBest) : 0;
        const double r = run();
        ratios << (c > 0 ? r / c : 0);
        return r;
    };
    auto bestOf = [](Rate &best, const Rate &r) {
        best.keepBest(r);
        return r.perSecond;
    };
    auto loopRound = [&](bool fastMode, LoopFigures &best) {
        const LoopFigures f = runLoop(fastMode, seconds);
        if (f.rate.perSecond >= best.rate.perSecond)
            best = f;
        return f.rate.perSecond;
    };
    for (int round = 1; round <= rounds && error.isEmpty(); ++round) {
        if (runs("client"))
            clientNow(client);
        if (runs("qt"))
            paired(qtRatios, client,
                   [&] { return bestOf(qtClient, runClient(runQtExchanges, port, path, seconds, error)); });
        double fastNow = 0;
        if (runs("fast"))
            fastNow = paired(fastRatios, client, [&] { return loopRound(true, fast); });
        if (runs("traffic")) {
            showAll->setChecked(true);
            const double withTraffic = loopRound(true, traffic);
            showAll->setChecked(false);
            trafficRatios << (fastNow > 0 ? withTraffic / fastNow : 0);
        }
        if (runs("four"))
            paired(fourRatios, client, [&] { return loopRound(false, four); });
        if (runs("link"))
            paired(linkRatios, client, [&] { return bestOf(link, runLinkAlone(seconds)); });
    }
    if (only.isEmpty()) {
        setAnswerDelay(simulator, 1);
        for (int round = 1; round <= rounds && error.isEmpty(); ++round) {
            paired(slowFastRatios, slowClient, [&] { return loopRound(true, slowFast); });
            paired(slowFourRatios, slowClient, [&] { return loopRound(false, slowFour); });
        }
        setAnswerDelay(simulator, 0);
    }
    if (!error.isEmpty()) {
        QTextStream(stderr) << "Minimal client: " << error << "\n";
        return 1;
    }
    if (!only.isEmpty()) {
        const Rate &r = only == QLatin1String("client") ? client : only == QLatin1String("qt") ? qtClient
                        : only == QLatin1String("fast") ? fast.rate
                        : only == QLatin1String("traffic") ? traffic.rate
                        : only == QLatin1String("four") ? four.rate : link;
        out << only << ": " << fixed(r.perSecond, 0, 0) << " exchanges/s, " << fixed(r.cpuUsPerExchange, 1, 0)
            << " us CPU each\n";
        return 0;
    }
    const double waitingCpu = cpuWhileWaiting(simulator, seconds);
    const double delayCpu = cpuWhile([seconds] { Delay(int(seconds * 1000) - 1); });

    const char *heads = "best exchanges/s  ratio of bests  ratio of pairs  CPU us/exchange  own CPU us/exchange\n";
    auto line = [&](const char *what, const Rate &r, const Rate &c, const QList<double> &ratios) {
        out << what << fixed(r.perSecond, 0, 16) << fixed(r.perSecond / c.perSecond, 2, 16)
            << fixed(median(ratios), 2, 16) << fixed(r.cpuUsPerExchange, 1, 17)
            << fixed(r.cpuUsPerExchange - c.cpuUsPerExchange, 1, 21) << "\n";
    };
    auto clientLine = [&](const Rate &c) {
        out << "minimal client              " << fixed(c.perSecond, 0, 16) << "                                "
            << fixed(c.cpuUsPerExchange, 1, 17) << "\n";
    };
    out << "answering at once           " << heads;
    clientLine(client);
    line("toolkit serial port alone   ", qtClient, client, qtRatios);
    line("loop, fast mode (010C)      ", fast.rate, client, fastRatios);
    line("loop, four channels         ", four.rate, client, fourRatios);
    line("SendCommand and PIDValue    ", link, client, linkRatios);
    out << "loop over toolkit alone     " << fixed(fast.rate.perSecond / qtClient.perSecond, 2, 16)
        << fixed(median(fastRatios) / median(qtRatios), 2, 16) << "  (fast mode)\n";
    out << "                            " << fixed(four.rate.perSecond / qtClient.perSecond, 2, 16)
        << fixed(median(fourRatios) / median(qtRatios), 2, 16) << "  (four channels)\n";
    out << "Show all COM data on        " << fixed(traffic.rate.perSecond, 0, 16)
        << fixed(traffic.rate.perSecond / fast.rate.perSecond, 2, 16) << fixed(median(trafficRatios), 2, 16)
        << fixed(traffic.rate.cpuUsPerExchange, 1, 17)
        << fixed(traffic.rate.cpuUsPerExchange - fast.rate.cpuUsPerExchange, 1, 21) << "  (over fast mode off)\n";
    out << "answering after 1 ms        " << heads;
    clientLine(slowClient);
    line("loop, fast mode (010C)      ", slowFast.rate, slowClient, slowFastRatios);
    line("loop, four channels         ", slowFour.rate, slowClient, slowFourRatios);
    out << "cycles/s shown: fast " << fast.shownCyclesPerSecond << " (measured "
        << QLocale().toString(fast.measuredCyclesPerSecond, 'f', 1) << "), four channels "
        << four.shownCyclesPerSecond << " (measured " << QLocale().toString(four.measuredCyclesPerSecond, 'f', 1)
        << ")\n";
    out << "CPU while a request waits   " << fixed(waitingCpu * 100, 2, 6) << " % of a core\n";
    out << "CPU while Delay waits       " << fixed(delayCpu * 100, 2, 6) << " % of a core\n";
    return 0;
}
