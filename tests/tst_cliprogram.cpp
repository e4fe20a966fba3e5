// The built kelvaro-cli as a script runs it: its exit status, standard output and standard error.
#include "sim/Presets.h"
#include "sim/Pty.h"
#include "sim/Simulator.h"
#include "support/ExampleRecording.h"
#include "support/FullPipe.h"
#include "support/SettingsFileStandIn.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>
#include <QSignalSpy>
#include <QtTest>
#include <algorithm>

namespace {

struct Outcome
{
    int status = -1;
    QString out;
    QString err;
};

Outcome runProgram(const QStringList &arguments, const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment(),
                   const std::function<void()> &childSetUp = {})
{
    QProcess process;
    process.setProcessEnvironment(environment);
    if (childSetUp)
        process.setChildProcessModifier(childSetUp);
    QSignalSpy finished(&process, &QProcess::finished);
    process.start(QStringLiteral(KELVARO_APP_DIR "/kelvaro-cli"), arguments);
    // Waiting in the event loop keeps this thread's pty answering.
    if (!process.waitForStarted() || !finished.wait(60000))
        return {};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

// What the commands of an output's test run on: a simulated car behind PORT, a recording for
// RECORDING.
struct CarAndRecording
{
    CarAndRecording() : simulator(sim::presets::elm327v21(), sim::presets::can11())
    {
        started = simulator.start();
        writeExampleRecording(recording);
    }
    QStringList filledIn(QStringList arguments) const
    {
        arguments.replaceInStrings(QStringLiteral("PORT"), simulator.devicePath());
        arguments.replaceInStrings(QStringLiteral("RECORDING"), recording);
        return arguments;
    }

    sim::Simulator simulator;
    bool started = false;
    QTemporaryDir folder;
    const QString recording = folder.filePath(QStringLiteral("Trip.obd2met"));
};

QByteArray fileContents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class tst_CliProgram : public QObject
{
    Q_OBJECT
private slots:
    void helpNamesEveryCommandAndOption();
    void badArgumentExitsFourWithOneLine();
    void listsThePortsOfTheTable();
    void infoOfASimulatedCar();
    void stopSignalEndsLiveWithTheCsvWhole_data();
    void stopSignalEndsLiveWithTheCsvWhole();
    void hangUpWhileConnectingLeavesNoFileBehind();
    void readerThatLeavesEndsLiveWithALine();
    void csvOntoStandardOutputByItsName();
    void secondSignalEndsTheProgramAtOnce();
    void toolkitDiagnosticsOnlyWhenAskedFor();
    void resultThatDoesNotReachItsOutputFails_data();
    void resultThatDoesNotReachItsOutputFails();
    void fullDiskEndsTheOutputWithItsLastWholeRow_data();
    void fullDiskEndsTheOutputWithItsLastWholeRow();
    void closedStandardOutputIsSaid();
    void settingsThatAreNoFileDoNotHoldTheStart();
};

void tst_CliProgram::helpNamesEveryCommandAndOption()
{
    const Outcome run = runProgram({"--help"});
    QCOMPARE(run.status, 0);
    QVERIFY(run.err.isEmpty());
    for (const char *word : {"ports", "info", "codes", "clear", "live", "raw", "export", "--port", "--interface", "--speed",
                             "--units", "--language", "--csv", "--seconds", "--count", "--yes", "--scan", "--version"})
        QVERIFY2(run.out.contains(QLatin1String(word)), word);
}

void tst_CliProgram::badArgumentExitsFourWithOneLine()
{
    const Outcome run = runProgram({"frobnicate"});
    QCOMPARE(run.status, 4);
    QVERIFY(run.out.isEmpty());
    QCOMPARE(run.err, QStringLiteral("kelvaro-cli: unknown command 'frobnicate'; see kelvaro-cli --help\n"));
}

void tst_CliProgram::listsThePortsOfTheTable()
{
    sim::Pty pty;
    QVERIFY2(pty.open(), qPrintable(pty.errorText()));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KELVARO_COM_PORTS"), QStringLiteral("2=%1,3=/nonexistent/tty").arg(pty.slavePath()));
    const Outcome run = runProgram({"ports"}, environment);
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out, QStringLiteral("COM2 = %1\n").arg(pty.slavePath()));
    QVERIFY(run.err.isEmpty());
}

void tst_CliProgram::infoOfASimulatedCar()
{
    sim::Simulator simulator(sim::presets::elm327v21(), sim::presets::can11());
    QVERIFY2(simulator.start(), qPrintable(simulator.errorText()));
    const Outcome run = runProgram({"info", "--port", simulator.devicePath(), "--interface", "elm327"});
    QVERIFY2(run.status == 0, qPrintable(run.err));
    QVERIFY2(run.out.startsWith("Chip: ELM327v2.1\n"), qPrintable(run.out));
    QVERIFY(run.out.contains("\nVIN: " + sim::presets::kVin + "\n"));
    QVERIFY(simulator.receivedLines().contains("0100"));
}

void tst_CliProgram::stopSignalEndsLiveWithTheCsvWhole_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<bool>("outputHeld"); // standard output into a pipe that nobody reads, full
    QTest::newRow("Ctrl+C") << int(SIGINT) << false;
    QTest::newRow("SIGTERM") << int(SIGTERM) << false;
    QTest::newRow("Ctrl+C, standard output held") << int(SIGINT) << true;
    QTest::newRow("SIGTERM, standard output held") << int(SIGTERM) << true;
}

// The signal a terminal or a service manager sends: the program closes the port and ends within
// two seconds, its CSV whole, also while its standard output takes nothing (a pager left on its
// first page), whose rows are then said as not written.
void tst_CliProgram::stopSignalEndsLiveWithTheCsvWhole()
{
    QFETCH(int, signal);
    QFETCH(bool, outputHeld);
    sim::Simulator simulator(sim::presets::elm327v21(), sim::presets::can11());
    QVERIFY2(simulator.start(), qPrintable(simulator.errorText()));
    QTemporaryDir folder;
    const QString csv = folder.filePath(QStringLiteral("live.csv"));
    QProcess process;
    int held[2] = {-1, -1};
    const auto closeHeld = qScopeGuard([&held] {
        for (const int fd : held)
            if (fd >= 0)
                ::close(fd);
    });
    if (outputHeld) {
        QCOMPARE(::pipe2(held, O_CLOEXEC), 0);
        fillPipe(held[1]);
        process.setChildProcessModifier([fd = held[1]] { ::dup2(fd, STDOUT_FILENO); });
    }
    QSignalSpy finished(&process, &QProcess::finished);
    process.start(QStringLiteral(KELVARO_APP_DIR "/kelvaro-cli"),
                  {"live", "010C", "010D", "--port", simulator.devicePath(), "--interface", "elm327", "--csv", csv});
    QVERIFY(process.waitForStarted());
    // Rows are coming: the run polls.
    QVERIFY(QTest::qWaitFor([&] { return simulator.receivedLines().count(QStringLiteral("010D")) >= 3; }, 30000));
    QElapsedTimer clock;
    clock.start();
    ::kill(pid_t(process.processId()), signal);
    QVERIFY(finished.wait(10000));
    QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), outputHeld ? 1 : 0);
    if (outputHeld)
        QVERIFY2(QRegularExpression("^kelvaro-cli: standard output: \\d+ rows? not written: its reader did not take them in time\n$")
                     .match(QString::fromUtf8(process.readAllStandardError()))
                     .hasMatch(),
                 "the rows held are said");
    // The close's reset; the chip ignores blanks, such as the one that stops a request it runs.
    const QStringList heard = simulator.receivedLines();
    const auto isReset = [](const QString &line) { return QString(line).remove(QLatin1Char(' ')) == QLatin1String("ATZ"); };
    QVERIFY2(std::any_of(heard.cbegin(), heard.cend(), isReset), qPrintable(heard.mid(heard.size() - 4).join(QLatin1Char('|'))));
    QFile file(csv);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList rows = QString::fromUtf8(file.readAll()).split('\n');
    QCOMPARE(rows.last(), QString()); // the last row ends with its line break
    QVERIFY2(rows.size() >= 3, qPrintable(rows.join('|')));
    for (const QString &row : rows.mid(1, rows.size() - 2))
        QVERIFY2(QRegularExpression("^\\d+\\.\\d\\d,1726,50$").match(row).hasMatch(), qPrintable(row));
}

// The terminal closed while the program connects: it ends as for SIGTERM, and the earlier CSV
// stays as it was, with nothing beside it.
void tst_CliProgram::hangUpWhileConnectingLeavesNoFileBehind()
{
    sim::Simulator simulator(sim::presets::elm327v21(), sim::presets::can11());
    QVERIFY2(simulator.start(), qPrintable(simulator.errorText()));
    sim::Fault slow;
    slow.delayMs = 3000; // the discovery's first request: the signal comes while it waits
    simulator.chip().setFault(QStringLiteral("0100"), slow);
    QTemporaryDir folder;
    const QString csv = folder.filePath(QStringLiteral("live.csv"));
    {
        QFile earlier(csv);
        QVERIFY(earlier.open(QIODevice::WriteOnly) && earlier.write("earlier run\n") == 12);
    }
    QProcess process;
    QSignalSpy finished(&process, &QProcess::finished);
    process.start(QStringLiteral(KELVARO_APP_DIR "/kelvaro-cli"),
                  {"live", "010C", "--port", simulator.devicePath(), "--interface", "elm327", "--csv", csv});
    QVERIFY(process.waitForStarted());
    QVERIFY(QTest::qWaitFor([&] { return simulator.receivedLines().contains(QStringLiteral("0100")); }, 30000));
    ::kill(pid_t(process.processId()), SIGHUP);
    QVERIFY(finished.wait(10000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 128 + SIGHUP);
    QCOMPARE(QString::fromUtf8(process.readAllStandardError()), QStringLiteral("kelvaro-cli: stopped by SIGHUP\n"));
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("live.csv")});
    QFile kept(csv);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("earlier run\n"));
}

// A reader that leaves after the first line (| head -1): the next row ends the run with exit
// status 1 and a line, the port closed with its reset, and no death by SIGPIPE.
void tst_CliProgram::readerThatLeavesEndsLiveWithALine()
{
    sim::Simulator simulator(sim::presets::elm327v21(), sim::presets::can11());
    QVERIFY2(simulator.start(), qPrintable(simulator.errorText()));
    int reader[2] = {-1, -1};
    QCOMPARE(::pipe2(reader, O_CLOEXEC), 0);
    QProcess process;
    process.setChildProcessModifier([fd = reader[1]] { ::dup2(fd, STDOUT_FILENO); });
    QSignalSpy finished(&process, &QProcess::finished);
    process.start(QStringLiteral(KELVARO_APP_DIR "/kelvaro-cli"),
                  {"live", "010D", "--port", simulator.devicePath(), "--interface", "elm327"});
    QVERIFY(process.waitForStarted());
    ::close(reader[1]);
    QByteArray first;
    pollfd wait{reader[0], POLLIN, 0};
    QElapsedTimer clock;
    clock.start();
    while (!first.contains('\n') && clock.elapsed() < 30000) {
        QTest::qWait(10); // the simulator answers in this thread's event loop
        char byte = 0;
        if (::poll(&wait, 1, 0) == 1 && ::read(reader[0], &byte, 1) == 1)
            first += byte;
    }
    ::close(reader[0]);
    QVERIFY2(first.startsWith("time (s)  010D "), first.constData());
    QVERIFY(finished.wait(10000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 1);
    QCOMPARE(QString::fromUtf8(process.readAllStandardError()),
             QStringLiteral("kelvaro-cli: standard output: its reader went away: 1 row not written\n"));
    const QStringList heard = simulator.receivedLines();
    QVERIFY(std::any_of(heard.cbegin(), heard.cend(), [](const QString &line) { return QString(line).remove(' ') == "ATZ"; }));
}

// --csv /dev/stdout with standard output into a pipe: the CSV on standard output, as "-" gives it.
void tst_CliProgram::csvOntoStandardOutputByItsName()
{
    sim::Simulator simulator(sim::presets::elm327v21(), sim::presets::can11());
    QVERIFY2(simulator.start(), qPrintable(simulator.errorText()));
    const Outcome run = runProgram({"live", "010D", "--count", "2", "--csv", "/dev/stdout", "--port", simulator.devicePath(),
                                    "--interface", "elm327"});
    QVERIFY2(run.status == 0, qPrintable(run.err));
    const QStringList rows = run.out.split('\n', Qt::SkipEmptyParts);
    QCOMPARE(rows.size(), 3);
    QVERIFY2(rows.first().startsWith("time (s),010D "), qPrintable(rows.first()));
    for (const QString &row : rows.mid(1))
        QVERIFY2(QRegularExpression("^\\d+\\.\\d\\d,50$").match(row).hasMatch(), qPrintable(row));
}

// Two signals that come before the program took the first, and a Ctrl+C that the program's
// starter ignores (a script's background job): the second ends it by its default action.
void tst_CliProgram::secondSignalEndsTheProgramAtOnce()
{
    sim::Simulator simulator(sim::presets::elm327v21(), sim::presets::can11());
    QVERIFY2(simulator.start(), qPrintable(simulator.errorText()));
    QProcess process;
    process.setChildProcessModifier([] { std::signal(SIGINT, SIG_IGN); });
    QSignalSpy finished(&process, &QProcess::finished);
    process.start(QStringLiteral(KELVARO_APP_DIR "/kelvaro-cli"),
                  {"live", "010C", "--port", simulator.devicePath(), "--interface", "elm327"});
    QVERIFY(process.waitForStarted());
    QVERIFY(QTest::qWaitFor([&] { return simulator.receivedLines().count(QStringLiteral("010C")) >= 2; }, 30000));
    const pid_t pid = pid_t(process.processId());
    // Held while both come, so that neither is taken before the other arrives.
    ::kill(pid, SIGSTOP);
    ::kill(pid, SIGINT);
    ::kill(pid, SIGTERM);
    ::kill(pid, SIGCONT);
    QVERIFY(finished.wait(10000));
    QCOMPARE(process.exitStatus(), QProcess::CrashExit); // killed by the one the system delivered second
    QVERIFY2(process.exitCode() == SIGINT || process.exitCode() == SIGTERM, qPrintable(QString::number(process.exitCode())));
}

// Standard error holds the program's own lines, one a message; the toolkit's come only when asked
// for, each on a line of its own.
void tst_CliProgram::toolkitDiagnosticsOnlyWhenAskedFor()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_LOGGING_RULES"));
    // A system bus that is not there, of which Qt Bluetooth speaks for itself.
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/system_bus_socket"));
    const QString ours = QStringLiteral("kelvaro-cli: no Bluetooth LE search: ");
    const Outcome quiet = runProgram({"ports", "--scan"}, environment);
    QCOMPARE(quiet.status, 3);
    QVERIFY2(quiet.err.startsWith(ours) && quiet.err.count('\n') == 1 && quiet.err.endsWith('\n'), qPrintable(quiet.err));

    const auto toolkitSpoke = [&](const Outcome &run) {
        const QStringList lines = run.err.split('\n', Qt::SkipEmptyParts);
        QVERIFY2(run.status == 3 && lines.size() > 1 && lines.last().startsWith(ours), qPrintable(run.err));
        for (const QString &line : lines)
            QVERIFY2(line.startsWith(QStringLiteral("kelvaro-cli: ")), qPrintable(line));
        QVERIFY2(run.err.contains(QStringLiteral("Bluez"), Qt::CaseInsensitive), qPrintable(run.err));
    };
    toolkitSpoke(runProgram({"ports", "--scan", "--verbose"}, environment));
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qt.bluetooth*=true"));
    toolkitSpoke(runProgram({"ports", "--scan"}, environment));
}

void tst_CliProgram::resultThatDoesNotReachItsOutputFails_data()
{
    QTest::addColumn<QStringList>("arguments"); // PORT: the simulated adapter's device, RECORDING: a recording
    QTest::addColumn<QString>("output");        // "full device" (/dev/full) or "closed pipe"
    QTest::addColumn<int>("status");
    const QStringList onTheCar{"--port", "PORT", "--interface", "elm327"};
    QTest::newRow("ports onto a full device") << QStringList{"ports"} << "full device" << 1;
    QTest::newRow("export onto a full device") << QStringList{"export", "RECORDING", "--csv", "-"} << "full device" << 1;
    QTest::newRow("info onto a full device") << QStringList{"info"} + onTheCar << "full device" << 1;
    QTest::newRow("codes onto a full device") << QStringList{"codes"} + onTheCar << "full device" << 1;
    QTest::newRow("help onto a full device") << QStringList{"--help"} << "full device" << 1;
    // The clear is done all the same: its status says so.
    QTest::newRow("clear onto a full device") << QStringList{"clear", "--yes"} + onTheCar << "full device" << 0;
    QTest::newRow("ports into a closed pipe") << QStringList{"ports"} << "closed pipe" << 1;
    QTest::newRow("codes into a closed pipe") << QStringList{"codes"} + onTheCar << "closed pipe" << 1;
}

// A result that did not reach standard output is no success: a line names the output and the
// system's reason, and the exit status is 1, as for live's rows.
void tst_CliProgram::resultThatDoesNotReachItsOutputFails()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, output);
    QFETCH(int, status);
    CarAndRecording on;
    QVERIFY2(on.started, qPrintable(on.simulator.errorText()));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KELVARO_COM_PORTS"), QStringLiteral("1=") + on.simulator.devicePath());
    int pipeEnds[2] = {-1, -1};
    int target = -1;
    if (output == "full device") {
        target = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
        if (target < 0)
            QSKIP("no /dev/full here");
    } else {
        QCOMPARE(::pipe2(pipeEnds, O_CLOEXEC), 0);
        ::close(pipeEnds[0]); // the reader went away before the first line
        target = pipeEnds[1];
    }
    const auto closeTarget = qScopeGuard([target] { ::close(target); });
    const Outcome run = runProgram(on.filledIn(arguments), environment, [target] { ::dup2(target, STDOUT_FILENO); });
    QCOMPARE(run.status, status);
    const QString reason = output == "full device" ? QString::fromLocal8Bit(std::strerror(ENOSPC)) : QStringLiteral("its reader went away");
    QVERIFY2(run.err.endsWith("kelvaro-cli: standard output: " + reason + "\n"), qPrintable(run.err));
}

void tst_CliProgram::fullDiskEndsTheOutputWithItsLastWholeRow_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QRegularExpression>("row");
    QTest::addColumn<int>("rowsKept");
    QTest::addColumn<QString>("said"); // after the system's reason
    QTest::newRow("export --csv -") << QStringList{"export", "RECORDING", "--csv", "-"}
                                    << QByteArray("time 1 (s),0C Engine RPM (U/min),time 3 (s),05 Engine coolant temperature "
                                                  "(\xC2\xB0""C),time 4 (s),FF Battery voltage (Volt)\n")
                                    << QRegularExpression("^0.10,751.25,0.30,80.5,0.40,12.34$") << 1 << "";
    // Rows enough that the disk takes the port's lock file first.
    QTest::newRow("live --csv -") << QStringList{"live", "010D", "--count", "20", "--csv", "-", "--port", "PORT",
                                                 "--interface", "elm327"}
                                  << QByteArray("time (s),010D Vehicle speed (km/h)\n") << QRegularExpression("^\\d\\.\\d\\d,50$") << 12
                                  << ": 1 row not written";
}

// Standard output onto a regular file whose disk runs full within a row: the file ends with the
// row before it, as a CSV file of its own does, and the failure is said.
void tst_CliProgram::fullDiskEndsTheOutputWithItsLastWholeRow()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, header);
    QFETCH(QRegularExpression, row);
    QFETCH(int, rowsKept);
    QFETCH(QString, said);
    CarAndRecording on;
    QVERIFY2(on.started, qPrintable(on.simulator.errorText()));
    const QString shown = on.folder.filePath(QStringLiteral("shown.csv"));
    const int target = ::open(QFile::encodeName(shown).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    QVERIFY(target >= 0);
    const auto closeTarget = qScopeGuard([target] { ::close(target); });
    // The disk takes the header, the rows kept and part of the next one ("0.10,7", "0.1").
    const rlim_t room = rlim_t(header.size() + (rowsKept == 1 ? 33 : 8 * rowsKept) + 3);
    const Outcome run = runProgram(on.filledIn(arguments), QProcessEnvironment::systemEnvironment(), [target, room] {
        ::dup2(target, STDOUT_FILENO);
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{room, room};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    });
    QVERIFY2(run.status == 1, qPrintable(run.err));
    QCOMPARE(run.err, "kelvaro-cli: standard output: " + QString::fromLocal8Bit(std::strerror(EFBIG)) + said + "\n");
    const QByteArray kept = fileContents(shown);
    QVERIFY2(kept.startsWith(header) && kept.endsWith('\n'), kept.constData());
    const QStringList rows = QString::fromUtf8(kept.mid(header.size())).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(rows.size(), rowsKept);
    for (const QString &r : rows)
        QVERIFY2(row.match(r).hasMatch(), qPrintable(r));
}

// Standard output closed by the shell (>&-): a run whose result would go there alone does not
// start, one whose rows go to a file says so and runs; nothing goes into what the program opened.
void tst_CliProgram::closedStandardOutputIsSaid()
{
    sim::Simulator simulator(sim::presets::elm327v21(), sim::presets::can11());
    QVERIFY2(simulator.start(), qPrintable(simulator.errorText()));
    const QStringList live{"live", "010D", "--count", "2", "--port", simulator.devicePath(), "--interface", "elm327"};
    const auto closed = [] { ::close(STDOUT_FILENO); };
    const Outcome shown = runProgram(live, QProcessEnvironment::systemEnvironment(), closed);
    QCOMPARE(shown.status, 1);
    QCOMPARE(shown.err, QStringLiteral("kelvaro-cli: standard output is closed: the result has nowhere to go\n"));
    QVERIFY(simulator.receivedLines().isEmpty()); // the car is not asked

    QTemporaryDir folder;
    const QString csv = folder.filePath(QStringLiteral("live.csv"));
    const Outcome toFile = runProgram(live + QStringList{"--csv", csv}, QProcessEnvironment::systemEnvironment(), closed);
    QVERIFY2(toFile.status == 0, qPrintable(toFile.err));
    QCOMPARE(toFile.err, "kelvaro-cli: standard output is closed: the rows are written to " + csv + " alone\n");
    const QStringList rows = QString::fromUtf8(fileContents(csv)).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(rows.size(), 3);
    QVERIFY2(rows.first().startsWith("time (s),010D "), qPrintable(rows.first()));
}

// A FIFO in the place of the settings file would hold the open of it until some program writes
// into it: it is not opened, and said at once as what it is.
void tst_CliProgram::settingsThatAreNoFileDoNotHoldTheStart()
{
    const SettingsFileStandIn fifo(QStringLiteral("fifo"));
    QVERIFY(fifo.made);
    QElapsedTimer clock;
    clock.start();
    const Outcome run = runProgram({"ports"});
    QVERIFY2(clock.elapsed() < SettingsFileStandIn::kReleaseMs, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(run.status, 0);
    QCOMPARE(run.err, QStringLiteral("kelvaro-cli: the settings cannot be stored in %1 (not a regular file): what the windows "
                                     "choose lasts only until they end\n")
                          .arg(Settings::fileName()));
}

QTEST_MAIN(tst_CliProgram)
#include "tst_cliprogram.moc"
