// kelvaro-livebench: the live-data loop against a simulated ELM327 that answers at once, beside a
// minimal client on the same kind of pty, and the process's CPU use while a request waits for an
// answer that never comes, and while Delay waits. Each measurement is repeated for a number of
// rounds. A shared machine's speed drifts from one second to the next: the figures are the best
// round of each way, and the median over the rounds of each way's rate over the client's, measured
// right before it. Run by hand: ./build/bench/kelvaro-livebench [--seconds 1] [--rounds 5]
#include "BenchConnection.h"
#include "BenchHome.h"
#include "QtExchanges.h"
#include "RawExchanges.h"
#include "SimulatorThread.h"

#include "frame/General.h"
#include "frame/frmMDI.h"
#include "link/LinkState.h"
#include "link/SendCommand.h"
#include "livedata/frmRealtime.h"
#include "obd/PIDCalcs.h"
#include "platform/EventPump.h"
#include "platform/SerialPortControl.h"
#include "sim/Simulator.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QLabel>
#include <QLocale>
#include <QTextStream>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <ctime>

namespace {

QTextStream out(stdout);

double cpuSeconds(clockid_t clock)
{
    timespec t{};
    ::clock_gettime(clock, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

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

// What one way of talking to the chip reached: exchanges a second, and the CPU time this thread
// spent on each exchange.
struct Rate
{
    double perSecond = 0;
    double cpuUsPerExchange = 0;
    // The best of several rounds: the highest rate, the least CPU.
    void keepBest(const Rate &r)
    {
        perSecond = qMax(perSecond, r.perSecond);
        cpuUsPerExchange = cpuUsPerExchange == 0 ? r.cpuUsPerExchange : qMin(cpuUsPerExchange, r.cpuUsPerExchange);
    }
};

// Times f, which returns how many exchanges it made.
template<typename F>
Rate measure(F f)
{
    const double cpu = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    QElapsedTimer clock;
    clock.start();
    const double exchanges = f();
    const double wall = clock.nsecsElapsed() / 1e9;
    const double used = cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - cpu;
    return {exchanges / wall, exchanges > 0 ? used / exchanges * 1e6 : 0};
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
        rt.chkFastMode->setChecked(true);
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

// Requests through the link and their values, without the window.
Rate runLinkAlone(double seconds)
{
    return measure([seconds] {
        QElapsedTimer clock;
        clock.start();
        qint64 n = 0;
        while (clock.nsecsElapsed() < qint64(seconds * 1e9)) {
            SendCommand(true, QStringLiteral("010C"));
            PIDValue(QStringLiteral("010C"));
            ++n;
        }
        return double(n);
    });
}

using Exchanges = RawExchanges (*)(const QString &devicePath, int baud, const QByteArray &request, double seconds);

// A client of its own (the minimal one, or the toolkit's serial port alone) on the program's pty,
// with the chip as the program left it; the program lets go of the port meanwhile.
Rate runClient(Exchanges exchanges, SerialPortControl *port, const QString &path, double seconds, QString &error)
{
    const qint32 baud = port->baudRate();
    port->close();
    RawExchanges client;
    const Rate r = measure([&] {
        client = exchanges(path, baud, QByteArrayLiteral("010C"), seconds);
        return double(client.count);
    });
    error = client.error;
    if (port->open() != CommError::None)
        error = port->errorText();
    return r;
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

double median(QList<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const qsizetype mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

QString fixed(double value, int decimals, int width)
{
    return QString::number(value, 'f', decimals).rightJustified(width);
}

} // namespace

int main(int argc, char **argv)
{
    BenchHome home;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kelvaro"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Live-data loop against a simulator answering at once"));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("seconds"), QStringLiteral("Length of each measurement."), QStringLiteral("s"),
                      QStringLiteral("1")});
    parser.addOption({QStringLiteral("rounds"), QStringLiteral("Rounds of measurements."), QStringLiteral("n"),
                      QStringLiteral("5")});
    parser.addOption({QStringLiteral("only"), QStringLiteral("One measurement alone, for a profiler: client, qt, fast, four or link."),
                      QStringLiteral("what")});
    parser.process(app);
    const QString only = parser.value(QStringLiteral("only"));
    const double seconds = qMax(0.5, parser.value(QStringLiteral("seconds")).toDouble());
    const int rounds = qMax(1, parser.value(QStringLiteral("rounds")).toInt());

    sim::ChipConfig chip = sim::presets::elm327v21();
    chip.answerDelayMs = 0;
    SimulatorThread simulator(chip, sim::presets::liveCan11());
    const BenchConnection connection(simulator);
    if (!connection.error().isEmpty()) {
        QTextStream(stderr) << connection.error() << "\n";
        return 1;
    }
    const QString &path = connection.path();

    out << "Live-data loop against the simulated ELM327 answering at once: " << rounds << " rounds of " << seconds
        << " s\n";
    out.flush();
    SerialPortControl *port = frmMDI::instance().Comm1;
    auto runs = [&only](const char *what) { return only.isEmpty() || only == QLatin1String(what); };
    Rate client, qtClient, link;
    LoopFigures fast, four;
    // Each way of the loop is measured right after the minimal client, so that the two see the
    // machine in the same state; the ratio of the pair, over the rounds, is the median.
    QList<double> qtRatios, fastRatios, fourRatios, linkRatios;
    for (int round = 1; round <= rounds; ++round) {
        QString error;
        auto clientNow = [&]() -> double {
            const Rate r = runClient(runRawExchanges, port, path, seconds, error);
            client.keepBest(r);
            return r.perSecond;
        };
        if (runs("client"))
            clientNow();
        // One way right after the client: run gives the way's rate of this round.
        auto paired = [&](QList<double> &ratios, const std::function<double()> &run) {
            const double c = only.isEmpty() ? clientNow() : 0;
            const double r = run();
            ratios << (c > 0 ? r / c : 0);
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
        if (runs("qt"))
            paired(qtRatios, [&] { return bestOf(qtClient, runClient(runQtExchanges, port, path, seconds, error)); });
        if (runs("fast"))
            paired(fastRatios, [&] { return loopRound(true, fast); });
        if (runs("four"))
            paired(fourRatios, [&] { return loopRound(false, four); });
        if (runs("link"))
            paired(linkRatios, [&] { return bestOf(link, runLinkAlone(seconds)); });
        if (!error.isEmpty()) {
            QTextStream(stderr) << "Minimal client: " << error << "\n";
            return 1;
        }
    }
    if (!only.isEmpty()) {
        const Rate &r = only == QLatin1String("client") ? client : only == QLatin1String("qt") ? qtClient
                        : only == QLatin1String("fast") ? fast.rate
                        : only == QLatin1String("four") ? four.rate : link;
        out << only << ": " << fixed(r.perSecond, 0, 0) << " exchanges/s, " << fixed(r.cpuUsPerExchange, 1, 0)
            << " us CPU each\n";
        return 0;
    }
    const double waitingCpu = cpuWhileWaiting(simulator, seconds);
    const double delayCpu = cpuWhile([seconds] { Delay(int(seconds * 1000) - 1); });

    out << "                            best exchanges/s  ratio of bests  ratio of pairs  CPU us/exchange  own CPU us/exchange\n";
    out << "minimal client              " << fixed(client.perSecond, 0, 16) << "                                "
        << fixed(client.cpuUsPerExchange, 1, 15) << "\n";
    auto line = [&](const char *what, const Rate &r, const QList<double> &ratios) {
        out << what << fixed(r.perSecond, 0, 16) << fixed(r.perSecond / client.perSecond, 2, 16)
            << fixed(median(ratios), 2, 16) << fixed(r.cpuUsPerExchange, 1, 17)
            << fixed(r.cpuUsPerExchange - client.cpuUsPerExchange, 1, 21) << "\n";
    };
    line("toolkit serial port alone   ", qtClient, qtRatios);
    line("loop, fast mode (010C)      ", fast.rate, fastRatios);
    line("loop, four channels         ", four.rate, fourRatios);
    line("SendCommand and PIDValue    ", link, linkRatios);
    out << "cycles/s shown: fast " << fast.shownCyclesPerSecond << " (measured "
        << QLocale().toString(fast.measuredCyclesPerSecond, 'f', 1) << "), four channels "
        << four.shownCyclesPerSecond << " (measured " << QLocale().toString(four.measuredCyclesPerSecond, 'f', 1)
        << ")\n";
    out << "CPU while a request waits   " << fixed(waitingCpu * 100, 2, 6) << " % of a core\n";
    out << "CPU while Delay waits       " << fixed(delayCpu * 100, 2, 6) << " % of a core\n";
    return 0;
}
