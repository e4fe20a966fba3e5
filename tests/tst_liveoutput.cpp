// What kelvaro-cli live writes while its readers wait: standard output into a pipe nobody reads,
// a CSV onto a FIFO whose reader paused or left. Every bound of the run holds whatever the
// readers do, and a row that did not go out is said. In-process on the simulated adapter, the
// outputs on real descriptors.
#include "Cli.h"
#include "OutputQueue.h"
#include "link/Link.h"
#include "platform/SerialPortControl.h"
#include "sim/Presets.h"
#include "sim/Simulator.h"
#include "support/CliAdapter.h"
#include "support/CoreTestEnvironment.h"
#include "support/FullPipe.h"

#include <QFile>
#include <QtTest>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

using Cli::OutputQueue;

namespace {

// A pipe of one page, the least the system makes, its write end waiting as a shell's does.
struct Pipe
{
    Pipe()
    {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return;
        read = fds[0];
        write = fds[1];
        ::fcntl(write, F_SETPIPE_SZ, 4096);
    }
    ~Pipe()
    {
        closeWrite();
        if (read >= 0)
            ::close(read);
    }
    void closeWrite()
    {
        if (write >= 0)
            ::close(write);
        write = -1;
    }
    // The read end, for a Reader, which closes it.
    int takeRead() { return std::exchange(read, -1); }
    int read = -1;
    int write = -1;
};

// The close's reset; the chip ignores blanks, such as the one that stops a request it runs.
bool resetSent(const SimulatedAdapter &adapter)
{
    const QStringList heard = adapter.sent();
    return std::any_of(heard.cbegin(), heard.cend(), [](const QString &line) { return QString(line).remove(' ') == "ATZ"; });
}

// The reader of a pipe or FIFO in a thread of its own: it takes nothing for pauseMs (or until
// resume()), then everything until the writers are gone; with leaveAfterLines, it closes its end
// once it has taken that many lines that are not empty.
class Reader
{
public:
    Reader(int fd, int pauseMs, int leaveAfterLines = -1)
        : m_thread([this, fd, pauseMs, leaveAfterLines] { run(fd, pauseMs, leaveAfterLines); })
    {
    }
    ~Reader()
    {
        resume();
        if (m_thread.joinable())
            m_thread.join();
    }
    void resume() { m_resumed = true; }
    // Everything taken, once the writers are gone (or 15 seconds after the reader began to read).
    QByteArray taken()
    {
        resume();
        if (m_thread.joinable())
            m_thread.join();
        return m_taken;
    }
    bool left() const { return m_left; }

private:
    void run(int fd, int pauseMs, int leaveAfterLines)
    {
        QElapsedTimer clock;
        clock.start();
        while (!m_resumed && clock.elapsed() < pauseMs)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        clock.restart();
        pollfd wait{fd, POLLIN, 0};
        while (clock.elapsed() < 15000) {
            if (::poll(&wait, 1, 20) <= 0)
                continue;
            char bytes[4096];
            const ssize_t n = ::read(fd, bytes, sizeof bytes);
            if (n <= 0)
                break; // the writers are gone
            m_taken.append(bytes, n);
            if (leaveAfterLines >= 0 && lines(QString::fromUtf8(m_taken)).size() >= leaveAfterLines) {
                m_left = true;
                break;
            }
        }
        ::close(fd);
    }

    std::atomic<bool> m_resumed = false;
    std::atomic<bool> m_left = false;
    QByteArray m_taken;
    std::thread m_thread;
};

// kelvaro-cli with its standard output (and error, when given) on descriptors, as a shell starts it.
CliRun runCliOnto(int outFd, const QStringList &arguments, int errFd = -1)
{
    QFile outFile, errFile;
    outFile.open(outFd, QIODevice::WriteOnly, QFileDevice::DontCloseHandle);
    CliRun run;
    QTextStream out(&outFile), errText(&run.err);
    if (errFd >= 0)
        errFile.open(errFd, QIODevice::WriteOnly, QFileDevice::DontCloseHandle);
    QTextStream errOnFile(&errFile);
    QElapsedTimer clock;
    clock.start();
    run.status = Cli::run(arguments, out, errFd >= 0 ? errOnFile : errText);
    run.ms = clock.elapsed();
    return run;
}

// The FIFO a run's CSV goes onto, its reader there before the run and its room filled.
struct FilledFifo
{
    explicit FilledFifo(const QString &path) : path(path)
    {
        const QByteArray name = QFile::encodeName(path);
        if (::mkfifo(name.constData(), 0600) != 0)
            return;
        read = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        // A writer of the test's own holds the FIFO open: its reader sees no end before the run's.
        write = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        fillPipe(write);
    }
    ~FilledFifo() { closeWrite(); }
    void closeWrite()
    {
        if (write >= 0)
            ::close(write);
        write = -1;
    }
    QString path;
    int read = -1;
    int write = -1;
};

const QRegularExpression kCsvRow(QStringLiteral("^\\d+\\.\\d\\d,50$"));
const QRegularExpression kShownRow(QStringLiteral("^\\d+\\.\\d\\d +50$"));

} // namespace

class tst_LiveOutput : public QObject
{
    Q_OBJECT
private slots:
    void queueKeepsRowsUpToItsBound();
    void boundsHoldWhileTheReaderPauses_data();
    void boundsHoldWhileTheReaderPauses();
    void stopWhileOutputWaitsEndsTheRun_data();
    void stopWhileOutputWaitsEndsTheRun();
    void readerThatLeavesEndsTheRun_data();
    void readerThatLeavesEndsTheRun();
    void csvNamingADescriptorGoesToIt_data();
    void csvNamingADescriptorGoesToIt();
    void fifoNobodyReadsIsSaid();
};

// Up to its bound the queue keeps every row for a reader that takes none, beyond it counts each
// as not written; once the reader takes them they go out whole and in order, and the next row
// after them too. The descriptor the shell gave keeps its flags.
void tst_LiveOutput::queueKeepsRowsUpToItsBound()
{
    Pipe pipe;
    QVERIFY(pipe.read >= 0);
    fillPipe(pipe.write);
    const auto row = [](int k) { return QByteArray::number(k).rightJustified(63, '0') + '\n'; };
    const int fit = int(OutputQueue::kWaitingMostBytes / row(0).size());
    QByteArray taken;
    {
        OutputQueue queue(pipe.write);
        QVERIFY(!(::fcntl(pipe.write, F_GETFL) & O_NONBLOCK));
        for (int k = 0; k < fit; ++k)
            queue.put(row(k));
        QCOMPARE(queue.rowsNotWritten(), 0);
        QVERIFY(queue.waiting());
        queue.put(row(fit));
        queue.put("a header\n", false); // no row: not counted
        QCOMPARE(queue.rowsNotWritten(), 1);

        ::fcntl(pipe.read, F_SETFL, O_NONBLOCK);
        const auto takeAll = [&] {
            char bytes[4096];
            for (ssize_t n; (n = ::read(pipe.read, bytes, sizeof bytes)) > 0;)
                taken.append(bytes, n);
        };
        QVERIFY(QTest::qWaitFor(
            [&] {
                takeAll();
                return !queue.waiting();
            },
            20000));
        queue.put(row(fit + 1));
        takeAll();
        QVERIFY(!queue.waiting());
        QCOMPARE(queue.rowsNotWritten(), 1);
        queue.abandon(); // nothing waits: nothing more is lost
        QCOMPARE(queue.rowsNotWritten(), 1);
    }
    const QList<QByteArray> got = taken.split('\n');
    QList<QByteArray> rows;
    for (const QByteArray &line : got)
        if (!line.isEmpty())
            rows << line + '\n';
    QCOMPARE(rows.size(), fit + 1);
    for (int k = 0; k < fit; ++k)
        QVERIFY2(rows[k] == row(k), qPrintable(QString::number(k)));
    QCOMPARE(rows[fit], row(fit + 1));
}

void tst_LiveOutput::boundsHoldWhileTheReaderPauses_data()
{
    QTest::addColumn<QString>("output"); // "stdout", "stdout and stderr" (one pipe), "fifo" (the CSV)
    QTest::addColumn<int>("pauseMs");    // how long the reader takes nothing
    QTest::newRow("standard output, reader paused") << "stdout" << 20000;
    QTest::newRow("standard output and error in one pipe, reader paused") << "stdout and stderr" << 20000;
    QTest::newRow("CSV onto a FIFO, reader paused") << "fifo" << 20000;
    QTest::newRow("standard output, reader back after a second") << "stdout" << 1000;
    QTest::newRow("CSV onto a FIFO, reader back after a second") << "fifo" << 1000;
}

// A reader that takes nothing (a pager left on its first page) holds neither the run's time nor
// the close of the port: the rows wait, and what the reader did not take by the end is said as
// not written; every row is either taken whole or counted. A reader that comes back takes every
// row, whole and in order.
void tst_LiveOutput::boundsHoldWhileTheReaderPauses()
{
    QFETCH(QString, output);
    QFETCH(int, pauseMs);
    CoreTestEnvironment env;
    SimulatedAdapter adapter(sim::presets::elm327v21(), output == "stdout and stderr" ? sim::presets::can11TwoUnits()
                                                                                        : sim::presets::can11());
    QVERIFY(adapter.started);
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(runCli({"info"}).status, 0);
    const qint64 connect = clock.elapsed();

    Pipe pipe;
    std::unique_ptr<FilledFifo> fifo;
    std::unique_ptr<Reader> reader;
    CliRun run;
    const QStringList live{"live", "010D", "--seconds", "2"};
    if (output == "fifo") {
        fifo = std::make_unique<FilledFifo>(env.file("live.fifo"));
        QVERIFY(fifo->write >= 0);
        reader = std::make_unique<Reader>(fifo->read, pauseMs);
        run = runCli(live + QStringList{"--csv", fifo->path});
        fifo->closeWrite();
    } else {
        fillPipe(pipe.write);
        reader = std::make_unique<Reader>(pipe.takeRead(), pauseMs);
        run = runCliOnto(pipe.write, live, output == "stdout" ? -1 : pipe.write);
        pipe.closeWrite();
    }
    // The run's two seconds, the readers' one to take what waits, for rows and for messages.
    QVERIFY2(run.ms < connect + 2000 + 2 * 1000 + 2500, qPrintable(QStringLiteral("%1 ms, the connect %2 ms").arg(run.ms).arg(connect)));
    QVERIFY(!Link::instance().Comm1->isOpen());
    const QStringList taken = lines(QString::fromUtf8(reader->taken()));
    const bool csv = output == "fifo";
    const QStringList shown = csv ? lines(run.out).mid(1) : QStringList();
    QStringList rows;
    for (const QString &line : taken)
        if (!line.startsWith("kelvaro-cli: "))
            rows << line;
    if (!rows.isEmpty()) {
        QVERIFY2(rows.first().startsWith(csv ? "time (s),010D " : "time (s)  010D "), qPrintable(rows.first()));
        rows.removeFirst();
    }
    for (const QString &row : std::as_const(rows))
        QVERIFY2((csv ? kCsvRow : kShownRow).match(row).hasMatch(), qPrintable(row));
    // The rows of the run: those shown beside the CSV, else one a cycle, the last perhaps cut short.
    const auto rowsOfTheRun = [&](qsizetype n) {
        return csv ? n == shown.size() : n == adapter.sent("010D") || n == adapter.sent("010D") - 1;
    };
    if (pauseMs < 2000) {
        QVERIFY2(run.status == 0, qPrintable(run.err));
        QCOMPARE(run.err, QString());
        QVERIFY2(rowsOfTheRun(rows.size()), qPrintable(QStringLiteral("%1 rows, %2 asked").arg(rows.size()).arg(adapter.sent("010D"))));
        if (csv)
            for (qsizetype k = 0; k < rows.size(); ++k)
                QCOMPARE(rows[k].section(',', 0, 0), shown[k].section(' ', 0, 0));
        return;
    }
    QCOMPARE(run.status, 1);
    if (output == "stdout and stderr")
        return; // its messages waited in the pipe, which takes none
    const QRegularExpression said(QStringLiteral("^kelvaro-cli: %1: (\\d+) rows? not written: its reader did not take them in time$")
                                      .arg(QRegularExpression::escape(csv ? fifo->path : QStringLiteral("standard output"))));
    const QRegularExpressionMatch match = said.match(run.err.trimmed());
    QVERIFY2(match.hasMatch(), qPrintable(run.err));
    const int notWritten = match.captured(1).toInt();
    QVERIFY(notWritten > 0);
    QVERIFY2(rowsOfTheRun(rows.size() + notWritten), qPrintable(QStringLiteral("%1 taken, %2 not written").arg(rows.size()).arg(notWritten)));
}

void tst_LiveOutput::stopWhileOutputWaitsEndsTheRun_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("Ctrl+C") << int(SIGINT);
    QTest::newRow("SIGTERM") << int(SIGTERM);
}

// The stop comes while the rows wait for a reader that takes none: the run ends within the
// close's time, its rows said as not written.
void tst_LiveOutput::stopWhileOutputWaitsEndsTheRun()
{
    QFETCH(int, signal);
    CoreTestEnvironment env;
    SimulatedAdapter adapter(sim::presets::elm327v21(), sim::presets::can11());
    QVERIFY(adapter.started);
    Pipe pipe;
    fillPipe(pipe.write);
    Reader reader(pipe.takeRead(), 30000);
    // From another thread, as a terminal's signal comes: the run may be held in a write.
    std::atomic<qint64> sentAt = -1;
    QElapsedTimer clock;
    clock.start();
    std::atomic<bool> polling = false;
    adapter.whenSent("010D", 3, [&] { polling = true; });
    std::thread stopper([&] {
        QElapsedTimer waited;
        waited.start();
        while (!polling && waited.elapsed() < 10000)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // Rows wait by now, or the run is held in its first write, which the stop must end too.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        sentAt = clock.elapsed();
        ::kill(::getpid(), signal);
    });
    // Held in its first write, the run would never ask for 010D: the stop then comes all the same.
    std::thread fallback([&] {
        QElapsedTimer waited;
        waited.start();
        while (!polling && waited.elapsed() < 6000)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        polling = true;
    });
    const CliRun run = runCliOnto(pipe.write, {"live", "010D", "010C"});
    const qint64 endedAt = clock.elapsed();
    pipe.closeWrite();
    stopper.join();
    fallback.join();
    QVERIFY(sentAt >= 0);
    QVERIFY2(endedAt - sentAt < 2000, qPrintable(QString::number(endedAt - sentAt)));
    QCOMPARE(run.status, 1);
    QVERIFY2(QRegularExpression("^kelvaro-cli: standard output: \\d+ rows? not written: its reader did not take them in time\n$")
                 .match(run.err)
                 .hasMatch(),
             qPrintable(run.err));
    QVERIFY(!Link::instance().Comm1->isOpen());
    QVERIFY2(resetSent(adapter), qPrintable(adapter.sent().mid(adapter.sent().size() - 4).join('|')));
}

void tst_LiveOutput::readerThatLeavesEndsTheRun_data()
{
    QTest::addColumn<QString>("output"); // "stdout" or "fifo"
    QTest::newRow("standard output") << "stdout";
    QTest::newRow("CSV onto a FIFO") << "fifo";
}

// A reader that leaves (| head -2) ends the run at once with a line, the port closed, rather than
// the program dying silently of SIGPIPE.
void tst_LiveOutput::readerThatLeavesEndsTheRun()
{
    QFETCH(QString, output);
    CoreTestEnvironment env;
    SimulatedAdapter adapter(sim::presets::elm327v21(), sim::presets::can11());
    QVERIFY(adapter.started);
    CliRun run;
    QString name = QStringLiteral("standard output");
    std::unique_ptr<Reader> reader;
    const QStringList live{"live", "010D", "--seconds", "30"};
    if (output == "fifo") {
        name = env.file("live.fifo");
        QCOMPARE(::mkfifo(QFile::encodeName(name).constData(), 0600), 0);
        reader = std::make_unique<Reader>(::open(QFile::encodeName(name).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC), 0, 2);
        run = runCli(live + QStringList{"--csv", name});
    } else {
        Pipe pipe;
        reader = std::make_unique<Reader>(pipe.takeRead(), 0, 2);
        run = runCliOnto(pipe.write, live);
    }
    QVERIFY(reader->left());
    QVERIFY2(run.ms < 10000, qPrintable(QString::number(run.ms)));
    QCOMPARE(run.status, 1);
    QCOMPARE(run.err, "kelvaro-cli: " + name + ": its reader went away: 1 row not written\n");
    QVERIFY(!Link::instance().Comm1->isOpen());
    QVERIFY(resetSent(adapter));
}

void tst_LiveOutput::csvNamingADescriptorGoesToIt_data()
{
    QTest::addColumn<QString>("csv"); // %1: the descriptor of a pipe of the test's own
    QTest::newRow("/dev/stdout") << "/dev/stdout";
    QTest::newRow("/proc/self/fd/1") << "/proc/self/fd/1";
    QTest::newRow("a pipe's /dev/fd") << "/dev/fd/%1";
}

// A path that names a descriptor holding a pipe (standard output into a pipe, a shell's process
// substitution) writes into that pipe; standard output by its name takes the CSV as "-" gives it.
void tst_LiveOutput::csvNamingADescriptorGoesToIt()
{
    QFETCH(QString, csv);
    CoreTestEnvironment env;
    SimulatedAdapter adapter(sim::presets::elm327v21(), sim::presets::can11());
    QVERIFY(adapter.started);
    Pipe out, other;
    for (const int fd : {out.write, other.write})
        ::fcntl(fd, F_SETPIPE_SZ, 65536);
    const bool ownPipe = csv.contains("%1");
    if (ownPipe)
        csv = csv.arg(other.write);
    const CliRun run = runCliOnto(out.write, {"live", "010D", "--count", "2", "--csv", csv});
    out.closeWrite();
    other.closeWrite();
    QVERIFY2(run.status == 0, qPrintable(run.err));
    QCOMPARE(run.err, QString());
    const QStringList shown = lines(QString::fromUtf8(Reader(out.takeRead(), 0).taken()));
    const QStringList written = lines(QString::fromUtf8(Reader(other.takeRead(), 0).taken()));
    const QStringList &csvLines = ownPipe ? written : shown;
    QCOMPARE(csvLines.size(), 3);
    QVERIFY2(csvLines.first().startsWith("time (s),010D "), qPrintable(csvLines.first()));
    for (const QString &row : csvLines.mid(1))
        QVERIFY2(kCsvRow.match(row).hasMatch(), qPrintable(row));
    // Beside a CSV of its own, standard output shows the table.
    if (ownPipe)
        QVERIFY2(shown.size() == 3 && kShownRow.match(shown.last()).hasMatch(), qPrintable(shown.join('|')));
}

// A FIFO that nothing reads is given its five seconds, then said as such, before the car is asked.
void tst_LiveOutput::fifoNobodyReadsIsSaid()
{
    CoreTestEnvironment env;
    SimulatedAdapter adapter(sim::presets::elm327v21(), sim::presets::can11());
    QVERIFY(adapter.started);
    const QString fifo = env.file("live.fifo");
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const CliRun run = runCli({"live", "010D", "--count", "1", "--csv", fifo});
    QCOMPARE(run.status, 1);
    QCOMPARE(run.err, "kelvaro-cli: " + fifo + ": nothing read it within 5 s\n");
    QVERIFY2(run.ms >= 5000 && run.ms < 9000, qPrintable(QString::number(run.ms)));
    QVERIFY(!adapter.sent().contains("010D"));
}

QTEST_MAIN(tst_LiveOutput)
#include "tst_liveoutput.moc"
