// kelvaro-scanbench: the live-value windows' scan loop over sixteen open windows against a
// simulated ELM327 that answers at once, beside the least a client can do on the same kind of
// pty. A shared machine's speed drifts from one second to the next: each view is measured right
// after the client in every round, and the figures are the median over the rounds of the view's
// rate over the client's, with the best round of each. Run by hand:
// ./build/bench/kelvaro-scanbench [--seconds 2] [--rounds 5] [--only digits|graphs] [--moving]
//                                [--base OTHER/bench/kelvaro-scanbench]
// --base measures a second build's scan loop side by side: in every round, after this build's
// views, the other build's bench runs one round of its own, each view right after its client.
#include "BenchConnection.h"
#include "BenchFigures.h"
#include "BenchHome.h"
#include "RawExchanges.h"
#include "SimulatorThread.h"

#include "common/General.h"
#include "frame/DiagWindows.h"
#include "frame/frmMDI.h"
#include "livedata/frmRealtime.h"
#include "multiwindow/frmRealtimeMin.h"
#include "multiwindow/LiveWindows.h"
#include "obd/PidCatalogue.h"
#include "platform/EventPump.h"
#include "platform/SerialPortControl.h"
#include "platform/Settings.h"
#include "sim/Presets.h"
#include "sim/Simulator.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTextStream>
#include <QTimer>

namespace {

QTextStream out(stdout);

// Sixteen PIDs that open without the value chooser, with answers of one or two data bytes.
struct LivePid
{
    quint8 pid;
    const char *data;
};
constexpr LivePid kPids[kLiveWindows] = {
    {0x04, "80"}, {0x05, "7B"},    {0x0A, "5A"},    {0x0B, "21"},    {0x0C, "1A F8"}, {0x0D, "32"},
    {0x0E, "8C"}, {0x0F, "4B"},    {0x10, "01 F4"}, {0x11, "33"},    {0x1F, "02 10"}, {0x21, "00 00"},
    {0x2F, "A0"}, {0x33, "65"},    {0x42, "37 E6"}, {0x46, "50"},
};

// The support bitmap of service 01 from PID base + 1 to base + 32.
QByteArray supportBitmap(quint8 base, const QList<quint8> &pids)
{
    QByteArray bits(4, '\0');
    for (quint8 pid : pids)
        if (pid > base && pid <= base + 32) {
            const int i = pid - base - 1;
            bits[i / 8] = char(quint8(bits[i / 8]) | (0x80 >> (i % 8)));
        }
    return bits;
}

// The engine unit of the CAN preset answering the sixteen PIDs: with the same data every time, or
// with values that move at every request, each PID on a wave of its own.
sim::Car sixteenPidCar(bool moving)
{
    sim::Car car = sim::presets::can11();
    sim::Ecu &engine = car.ecus[0];
    engine.live = moving;
    QList<quint8> supported{0x20, 0x40};
    for (const LivePid &p : kPids) {
        supported << p.pid;
        const QString request = QStringLiteral("01%1").arg(p.pid, 2, 16, QLatin1Char('0')).toUpper();
        if (!moving)
            engine.answer(request, sim::hex("41") + char(p.pid) + sim::hex(p.data));
    }
    for (quint8 base : {0x00, 0x20, 0x40}) {
        const QString request = QStringLiteral("01%1").arg(base, 2, 16, QLatin1Char('0')).toUpper();
        engine.answer(request, sim::hex("41") + char(base) + supportBitmap(base, supported));
    }
    return car;
}

bool openSixteenWindows()
{
    for (const LivePid &p : kPids) {
        const std::optional<PidCatalogue::GridCell> cell = PidCatalogue::cellOf(p.pid);
        if (!cell)
            return false;
        frmRealtime::instance().fgdSupPID_Click(cell->grid, cell->row);
    }
    return LiveWinOpenCount == kLiveWindows;
}

struct ScanFigures
{
    Rate rate;
    double scansPerSecond = 0;
};

// A view over the rounds: its best round, with the least CPU of any, and each round's ratio to the
// client measured right before it.
struct ViewFigures
{
    ScanFigures best;
    QList<double> ratios;
    void add(const ScanFigures &f, double ratio)
    {
        if (f.rate.perSecond >= best.rate.perSecond)
            best = {f.rate, f.scansPerSecond};
        best.rate.cpuUsPerExchange = best.rate.cpuUsPerExchange == 0
                                         ? f.rate.cpuUsPerExchange
                                         : qMin(best.rate.cpuUsPerExchange, f.rate.cpuUsPerExchange);
        ratios << ratio;
    }
};

// One round of another build's bench, read from what it prints: its client and its two views, each
// view's ratio that of its one pair.
struct BaseRound
{
    Rate client;
    ScanFigures digits, graphs;
    double digitRatio = 0, graphRatio = 0;
};
bool runBase(const QString &program, double seconds, bool moving, BaseRound &round, QString &error)
{
    QStringList args{QStringLiteral("--seconds"), QString::number(seconds), QStringLiteral("--rounds"),
                     QStringLiteral("1")};
    if (moving)
        args << QStringLiteral("--moving");
    QProcess bench;
    bench.start(program, args);
    // Its start and connect as well as its three measurements, on a loaded machine.
    if (!bench.waitForFinished(int(seconds * 3 * 1000) + 120000) || bench.exitCode() != 0) {
        bench.kill();
        bench.waitForFinished();
        error = program + QStringLiteral(": ") + QString::fromLocal8Bit(bench.readAllStandardError()).trimmed();
        return false;
    }
    const QString text = QString::fromLocal8Bit(bench.readAllStandardOutput());
    static const QRegularExpression clientLine(QStringLiteral(R"(^minimal client \(010C\)\s+(\S+)\s+(\S+))"),
                                               QRegularExpression::MultilineOption);
    static const QRegularExpression viewLine(
        QStringLiteral(R"(^16 windows, (digits shown|large graphs)\s+(\S+)\s+(\S+)\s+(\S+)\s+(\S+))"),
        QRegularExpression::MultilineOption);
    const QRegularExpressionMatch client = clientLine.match(text);
    if (!client.hasMatch()) {
        error = program + QStringLiteral(": no figures");
        return false;
    }
    round.client = {client.captured(1).toDouble(), client.captured(2).toDouble()};
    int views = 0;
    for (QRegularExpressionMatchIterator it = viewLine.globalMatch(text); it.hasNext(); ++views) {
        const QRegularExpressionMatch m = it.next();
        const ScanFigures f{{m.captured(2).toDouble(), m.captured(5).toDouble()}, m.captured(3).toDouble()};
        if (m.captured(1) == QLatin1String("digits shown")) {
            round.digits = f;
            round.digitRatio = m.captured(4).toDouble();
        } else {
            round.graphs = f;
            round.graphRatio = m.captured(4).toDouble();
        }
    }
    if (views != 2) {
        error = program + QStringLiteral(": no figures of the two views");
        return false;
    }
    return true;
}

// One Start All of the given length, every window at priority 1, with the digits or the large
// graphs shown. The scan under way at Stop All is not counted: at most 16 exchanges.
ScanFigures runScan(double seconds, bool largeGraphs)
{
    frmRealtimeMin &master = frmRealtimeMin::instance();
    QList<LiveWindowBase *> windows = master.openWindows();
    windows << &master;
    for (LiveWindowBase *w : windows)
        if (w->showsDigits() == largeGraphs)
            w->switchDisplay();
    QTimer::singleShot(int(seconds * 1000), &master, [&master] { master.Command6_Click(); });
    double scans = 0;
    const Rate rate = measure([&] {
        master.Command5_Click();
        scans = double(master.scan().scanCount() - 1);
        return scans * kLiveWindows;
    });
    return {rate, rate.perSecond / kLiveWindows};
}

} // namespace

int main(int argc, char **argv)
{
    BenchHome home;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kelvaro"));
    DiagWindows::install(); // as the window program does at its start
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Scan loop over sixteen live-value windows"));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("seconds"), QStringLiteral("Length of each measurement."), QStringLiteral("s"),
                      QStringLiteral("2")});
    parser.addOption({QStringLiteral("rounds"), QStringLiteral("Rounds of measurements."), QStringLiteral("n"),
                      QStringLiteral("5")});
    parser.addOption({QStringLiteral("only"),
                      QStringLiteral("One view alone, without the client, for a profiler: digits or graphs."),
                      QStringLiteral("view")});
    parser.addOption({QStringLiteral("moving"),
                      QStringLiteral("Values that move at every request, in place of the same data every time.")});
    parser.addOption({QStringLiteral("base"),
                      QStringLiteral("A second build's kelvaro-scanbench, one round of it in each round."),
                      QStringLiteral("program")});
    parser.process(app);
    const bool moving = parser.isSet(QStringLiteral("moving"));
    const QString only = parser.value(QStringLiteral("only"));
    if (!only.isEmpty() && only != QLatin1String("digits") && only != QLatin1String("graphs")) {
        QTextStream(stderr) << "--only takes digits or graphs\n";
        return 1;
    }
    const double seconds = qMax(0.5, parser.value(QStringLiteral("seconds")).toDouble());
    const int rounds = qMax(1, parser.value(QStringLiteral("rounds")).toInt());

    sim::ChipConfig chip = sim::presets::elm327v21();
    chip.answerDelayMs = 0;
    SimulatorThread simulator(chip, sixteenPidCar(moving));
    const BenchConnection connection(simulator, [] {
        // No modal hint: the master's first activation, the opener's refusals.
        for (int hint : {4, 8, 9, 10})
            Settings::save(QStringLiteral("InfoMessage") + QString::number(hint), QStringLiteral("1"));
    });
    if (!connection.error().isEmpty()) {
        QTextStream(stderr) << connection.error() << "\n";
        return 1;
    }
    const QString &path = connection.path();
    if (!openSixteenWindows()) {
        QTextStream(stderr) << "Sixteen live-value windows did not open (" << LiveWinOpenCount << ")\n";
        return 1;
    }
    // The windows' first paints, before anything is measured.
    Delay(300);

    out << "Scan loop over 16 windows at priority 1, against the simulated ELM327 answering at once"
        << (moving ? " with moving values" : "") << ": " << rounds << " rounds of " << seconds << " s\n";
    out.flush();
    if (!only.isEmpty()) {
        const bool largeGraphs = only == QLatin1String("graphs");
        ScanFigures f;
        for (int round = 1; round <= rounds; ++round)
            f = runScan(seconds, largeGraphs);
        out << only << ": " << fixed(f.rate.perSecond, 0, 0) << " exchanges/s, " << fixed(f.scansPerSecond, 1, 0)
            << " scans/s, " << fixed(f.rate.cpuUsPerExchange, 1, 0) << " us CPU each\n";
        return 0;
    }
    const QString base =
        parser.isSet(QStringLiteral("base")) ? QFileInfo(parser.value(QStringLiteral("base"))).absoluteFilePath() : QString();
    SerialPortControl *port = Link::instance().Comm1;
    Rate client, baseClient;
    ViewFigures digits, graphs, baseDigits, baseGraphs;
    QString error;
    // The view right after the client: the pair's ratio for the median.
    auto paired = [&](bool largeGraphs, ViewFigures &view) {
        const Rate c = runClient(runRawExchanges, port, path, seconds, error);
        client.keepBest(c);
        const ScanFigures f = runScan(seconds, largeGraphs);
        view.add(f, c.perSecond > 0 ? f.rate.perSecond / c.perSecond : 0);
    };
    for (int round = 1; round <= rounds && error.isEmpty(); ++round) {
        paired(false, digits);
        paired(true, graphs);
        if (!error.isEmpty() || base.isEmpty())
            continue;
        BaseRound other;
        if (!runBase(base, seconds, moving, other, error)) {
            QTextStream(stderr) << error << "\n";
            return 1;
        }
        baseClient.keepBest(other.client);
        baseDigits.add(other.digits, other.digitRatio);
        baseGraphs.add(other.graphs, other.graphRatio);
    }
    if (!error.isEmpty()) {
        QTextStream(stderr) << "Minimal client: " << error << "\n";
        return 1;
    }

    out << "                             best exchanges/s  scans/s  ratio of pairs  CPU us/exchange  own CPU us/exchange\n";
    out << "minimal client (010C)        " << fixed(client.perSecond, 0, 16) << "                          "
        << fixed(client.cpuUsPerExchange, 1, 17) << "\n";
    auto line = [&](const char *what, const ViewFigures &view, const Rate &itsClient) {
        const ScanFigures &f = view.best;
        out << what << fixed(f.rate.perSecond, 0, 16) << fixed(f.scansPerSecond, 1, 9)
            << fixed(median(view.ratios), 2, 16) << fixed(f.rate.cpuUsPerExchange, 1, 17)
            << fixed(f.rate.cpuUsPerExchange - itsClient.cpuUsPerExchange, 1, 21) << "\n";
    };
    line("16 windows, digits shown     ", digits, client);
    line("16 windows, large graphs     ", graphs, client);
    if (!base.isEmpty()) {
        out << "base minimal client (010C)   " << fixed(baseClient.perSecond, 0, 16) << "                          "
            << fixed(baseClient.cpuUsPerExchange, 1, 17) << "\n";
        line("base 16 windows, digits      ", baseDigits, baseClient);
        line("base 16 windows, graphs      ", baseGraphs, baseClient);
    }
    return 0;
}
