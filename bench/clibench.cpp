// kelvaro-clibench: kelvaro-cli live 010C against a simulated ELM327 that answers at once, beside
// the least a client can do on the same pty (write the request, read to the prompt with plain
// system calls). The program runs as a user runs it, a process of its own; its requests are
// counted by the rows it writes, and its processor time, all threads, by the kernel's account of
// them, both over a stretch of the run that starts once its rows come, so the start-up and the
// connect are left out. The program is killed at the stretch's end, which leaves the chip as it
// set it up; the client runs right after it on that chip, and each pair gives a ratio. Run by hand
// from the build tree:
// ./build/bench/kelvaro-clibench [--seconds 2] [--rounds 5] [--base OTHER/app/kelvaro-cli]
// --base measures a second build's kelvaro-cli side by side, in the same rounds.
#include "BenchFigures.h"
#include "BenchHome.h"
#include "RawExchanges.h"
#include "SimulatorThread.h"

#include "sim/Presets.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QTextStream out(stdout);

// The time from the first row to the stretch measured: the first requests still warm the
// program's caches.
constexpr int kSettleMs = 200;
// The longest the connect may take before the first row.
constexpr int kFirstRowMs = 30000;

// Nanoseconds on the processor of every thread of the process, as the scheduler counts them.
qint64 processCpuNs(pid_t pid)
{
    qint64 total = 0;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(tasks.filePath(task) + QStringLiteral("/schedstat"));
        if (stat.open(QIODevice::ReadOnly))
            total += stat.readLine().split(' ').value(0).toLongLong();
    }
    return total;
}

// The rows written so far: the lines after the heading.
qint64 rowsIn(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return qMax<qint64>(0, f.readAll().count('\n') - 1);
}

class CliRun
{
public:
    CliRun(const QString &program, const QString &device, double seconds) : m_rows(m_dir.filePath("rows"))
    {
        const QString errors = m_dir.filePath(QStringLiteral("errors"));
        m_errors = errors;
        // Runs past the stretch: the kill ends it.
        const QByteArray length = QByteArray::number(int(seconds) + kFirstRowMs / 1000 + 10);
        const QByteArray path = QFile::encodeName(program);
        const QByteArray port = QFile::encodeName(device);
        const QByteArray rows = QFile::encodeName(m_rows);
        const QByteArray err = QFile::encodeName(errors);
        m_pid = fork();
        if (m_pid == 0) {
            const int o = ::open(rows.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int e = ::open(err.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(o, STDOUT_FILENO);
            ::dup2(e, STDERR_FILENO);
            execl(path.constData(), path.constData(), "live", "010C", "--port", port.constData(), "--interface",
                  "elm327", "--speed", "38400", "--seconds", length.constData(), static_cast<char *>(nullptr));
            _exit(127);
        }
    }
    ~CliRun() { end(); }

    // Waits for the first row; false, with error() saying why, when none comes.
    bool waitForRows()
    {
        QElapsedTimer clock;
        clock.start();
        while (rowsIn(m_rows) < 1) {
            if (m_pid < 0 || exited() || clock.elapsed() > kFirstRowMs) {
                m_error = QStringLiteral("no rows: ") + QString::fromLocal8Bit(readErrors()).trimmed();
                return false;
            }
            QThread::msleep(10);
        }
        return true;
    }

    struct Mark
    {
        double wall;
        qint64 cpuNs, rows;
    };
    Mark mark() const
    {
        const qint64 cpu = processCpuNs(m_pid);
        return {cpuSeconds(CLOCK_MONOTONIC), cpu, rowsIn(m_rows)};
    }

    void end()
    {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }
    const QString &error() const { return m_error; }

private:
    bool exited()
    {
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) != m_pid)
            return false;
        m_pid = -1;
        return true;
    }
    QByteArray readErrors() const
    {
        QFile f(m_errors);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
    QString m_rows;
    QString m_errors;
    QString m_error;
    pid_t m_pid = -1;
};

// kelvaro-cli's requests a second over the stretch, and its processor time per request.
Rate runCli(const QString &program, const QString &device, double seconds, QString &error)
{
    CliRun run(program, device, seconds);
    if (!run.waitForRows()) {
        error = program + QStringLiteral(": ") + run.error();
        return {};
    }
    QThread::msleep(kSettleMs);
    const CliRun::Mark start = run.mark();
    QThread::msleep(ulong(seconds * 1000));
    const CliRun::Mark stop = run.mark();
    run.end();
    const double requests = double(stop.rows - start.rows);
    if (requests <= 0) {
        error = program + QStringLiteral(": no rows in the stretch");
        return {};
    }
    return {requests / (stop.wall - start.wall), (stop.cpuNs - start.cpuNs) / 1e3 / requests};
}

struct Column
{
    QString name;
    QString program;
    Rate best;
    QList<double> ratios;
    QList<double> cpu;
};

} // namespace

int main(int argc, char **argv)
{
    BenchHome home;
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("kelvaro-cli live beside a minimal client"));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("seconds"), QStringLiteral("Length of each measurement."), QStringLiteral("s"),
                      QStringLiteral("2")});
    parser.addOption({QStringLiteral("rounds"), QStringLiteral("Rounds of measurements."), QStringLiteral("n"),
                      QStringLiteral("5")});
    parser.addOption({QStringLiteral("base"), QStringLiteral("A second build's kelvaro-cli, measured in the same rounds."),
                      QStringLiteral("program")});
    parser.process(app);
    const double seconds = qMax(0.5, parser.value(QStringLiteral("seconds")).toDouble());
    const int rounds = qMax(1, parser.value(QStringLiteral("rounds")).toInt());

    QList<Column> columns{{QStringLiteral("kelvaro-cli live 010C"),
                           QDir(app.applicationDirPath()).absoluteFilePath(QStringLiteral("../app/kelvaro-cli")),
                           {}, {}, {}}};
    if (parser.isSet(QStringLiteral("base")))
        columns << Column{QStringLiteral("base kelvaro-cli live 010C"),
                          QFileInfo(parser.value(QStringLiteral("base"))).absoluteFilePath(), {}, {}, {}};

    sim::ChipConfig chip = sim::presets::elm327v21();
    chip.answerDelayMs = 0;
    SimulatorThread simulator(chip, sim::presets::can11());
    const QString device = simulator.startSimulator();
    if (device.isEmpty()) {
        QTextStream(stderr) << "Cannot open a pseudo-terminal\n";
        return 1;
    }

    out << "kelvaro-cli live 010C against the simulated ELM327 answering at once: " << rounds << " rounds of "
        << seconds << " s\n";
    out.flush();
    Rate client;
    QString error;
    for (int round = 1; round <= rounds && error.isEmpty(); ++round) {
        for (Column &c : columns) {
            const Rate r = runCli(c.program, device, seconds, error);
            if (!error.isEmpty())
                break;
            // The chip as the program left it, at the rate it left it at.
            qint32 baud = 0;
            simulator.call([&baud](sim::Simulator &s) { baud = s.chip().baud(); });
            RawExchanges exchanges;
            const Rate cr = measure([&] {
                exchanges = runRawExchanges(device, baud, QByteArrayLiteral("010C"), seconds);
                return double(exchanges.count);
            });
            if (!exchanges.error.isEmpty()) {
                error = QStringLiteral("Minimal client: ") + exchanges.error;
                break;
            }
            client.keepBest(cr);
            c.best.keepBest(r);
            c.ratios << r.perSecond / cr.perSecond;
            c.cpu << r.cpuUsPerExchange;
            out << "round " << round << ", " << c.name << ": " << fixed(r.perSecond, 0, 0) << " requests/s, "
                << fixed(r.cpuUsPerExchange, 1, 0) << " us CPU each; client " << fixed(cr.perSecond, 0, 0)
                << " exchanges/s at " << baud << " baud\n";
            out.flush();
        }
    }
    if (!error.isEmpty()) {
        QTextStream(stderr) << error << "\n";
        return 1;
    }
    out << "                             best requests/s  ratio of pairs  CPU us/request: best  median\n";
    out << "minimal client (010C)        " << fixed(client.perSecond, 0, 15) << "                "
        << fixed(client.cpuUsPerExchange, 1, 22) << "\n";
    for (const Column &c : columns)
        out << c.name.leftJustified(29) << fixed(c.best.perSecond, 0, 15) << fixed(median(c.ratios), 2, 16)
            << fixed(c.best.cpuUsPerExchange, 1, 22) << fixed(median(c.cpu), 1, 8) << "\n";
    return 0;
}
