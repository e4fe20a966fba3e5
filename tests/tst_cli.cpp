// The command-line program in-process on the core: its command line, the port list and the export
// of a recording, and the settings it leaves as they were.
#include "cli/Cli.h"
#include "livedata/recordings/RecordedDataFile.h"
#include "platform/Settings.h"
#include "sim/Pty.h"
#include "support/CoreTestEnvironment.h"

#include <QFile>
#include <QtTest>
#include <memory>

namespace {

struct Run
{
    int status = -1;
    QString out;
    QString err;
};

Run runCli(const QStringList &arguments)
{
    Run run;
    QTextStream out(&run.out), err(&run.err);
    run.status = Cli::run(arguments, out, err);
    return run;
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Three samples of engine speed (channel 1) and coolant temperature (channel 3), channel 2 unused,
// the interface voltage on channel 4; the coolant's second value did not come.
void writeExampleRecording(const QString &path)
{
    auto rec = std::make_unique<Recording>();
    for (int j = 1; j <= 3; ++j) {
        rec->channel(1).time[j] = 10 + 50 * (j - 1);
        rec->channel(1).value[j] = 75025 + 100 * j;
        rec->channel(3).time[j] = 30 + 50 * (j - 1);
        rec->channel(3).value[j] = 8000 + 50 * j;
        rec->channel(4).time[j] = 40 + 50 * (j - 1);
        rec->channel(4).value[j] = 1234;
    }
    rec->channel(3).value[2] = std::nullopt;
    const QString header = RecordedDataFile::header({"0C", "", "05", "FF"}, {"A", "", "A", "A"}, 3);
    QVERIFY(RecordedDataFile::write(path, *rec, header, 3).ok);
}

} // namespace

class tst_Cli : public QObject
{
    Q_OBJECT
private slots:
    void badArgumentsExitFour_data();
    void badArgumentsExitFour();
    void helpAndVersion();
    void listsPortsAsThePortList();
    void exportsARecordingRowByRow();
    void exportsInTheFilesUnitsAndTheChosenLanguage();
    void exportOfAFileThatIsNoRecordingFails_data();
    void exportOfAFileThatIsNoRecordingFails();
    void leavesTheStoredSettingsAsTheyWere();
};

void tst_Cli::badArgumentsExitFour_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("nothing") << QStringList{};
    QTest::newRow("unknown command") << QStringList{"frobnicate"};
    QTest::newRow("unknown option") << QStringList{"ports", "--verbose"};
    QTest::newRow("export without a file") << QStringList{"export"};
    QTest::newRow("export of two files") << QStringList{"export", "a.obd2met", "b.obd2met"};
    QTest::newRow("ports with an argument") << QStringList{"ports", "COM1"};
    QTest::newRow("option the command does not take") << QStringList{"ports", "--csv", "x.csv"};
    QTest::newRow("units si") << QStringList{"export", "a.obd2met", "--units", "si"};
    QTest::newRow("language without a table") << QStringList{"export", "a.obd2met", "--language", "Klingon"};
    QTest::newRow("language with a folder") << QStringList{"export", "a.obd2met", "--language", "../English"};
    QTest::newRow("csv without a value") << QStringList{"export", "a.obd2met", "--csv"};
    QTest::newRow("csv given twice") << QStringList{"export", "a.obd2met", "--csv", "x", "--csv", "y"};
}

void tst_Cli::badArgumentsExitFour()
{
    QFETCH(QStringList, arguments);
    CoreTestEnvironment env;
    const Run run = runCli(arguments);
    QCOMPARE(run.status, 4);
    QVERIFY(run.out.isEmpty());
    QVERIFY2(run.err.startsWith("kelvaro-cli: ") && run.err.count('\n') == 1 && run.err.endsWith('\n'), qPrintable(run.err));
}

void tst_Cli::helpAndVersion()
{
    CoreTestEnvironment env;
    const Run help = runCli({"export", "--help"});
    QCOMPARE(help.status, 0);
    QVERIFY(help.err.isEmpty());
    for (const char *word : {"ports", "export", "--csv", "--units", "--language", "--help", "--version", "Exit status"})
        QVERIFY2(help.out.contains(QLatin1String(word)), word);
    const Run version = runCli({"--version"});
    QCOMPARE(version.status, 0);
    QVERIFY(QRegularExpression("^kelvaro-cli \\d+\\.\\d+\\.\\d+\\n$").match(version.out).hasMatch());
}

void tst_Cli::listsPortsAsThePortList()
{
    CoreTestEnvironment env;
    sim::Pty pty;
    QVERIFY2(pty.open(), qPrintable(pty.errorText()));
    qputenv("KELVARO_COM_PORTS", QStringLiteral("1=%1,2=/nonexistent/tty,4=tcp:127.0.0.1:35000").arg(pty.slavePath()).toUtf8());
    const Run run = runCli({"ports"});
    qputenv("KELVARO_COM_PORTS", "");
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out, QStringLiteral("COM1 = %1\nCOM4 = 127.0.0.1:35000\n").arg(pty.slavePath()));
    QVERIFY(run.err.isEmpty());

    QCOMPARE(runCli({"ports"}).out, QString()); // no ports: no lines, still success
}

void tst_Cli::exportsARecordingRowByRow()
{
    CoreTestEnvironment env;
    const QString recording = env.file("Data/Trip.obd2met");
    QDir().mkpath(env.file("Data"));
    writeExampleRecording(recording);
    const QString expected = QStringLiteral(
        "time 1 (s),0C Engine RPM (U/min),time 3 (s),05 Engine coolant temperature (°C),time 4 (s),FF Battery voltage (Volt)\n"
        "0.10,751.25,0.30,80.5,0.40,12.34\n"
        "0.60,752.25,0.80,,0.90,12.34\n"
        "1.10,753.25,1.30,81.5,1.40,12.34\n");

    const Run toOut = runCli({"export", recording});
    QCOMPARE(toOut.status, 0);
    QCOMPARE(toOut.out, expected);

    const QString csv = env.file("trip.csv");
    const Run toFile = runCli({"export", recording, "--csv", csv});
    QCOMPARE(toFile.status, 0);
    QVERIFY(toFile.out.isEmpty());
    QCOMPARE(QString::fromUtf8(contents(csv)), expected);

    const Run unwritable = runCli({"export", recording, "--csv", env.file("no/such/folder/trip.csv")});
    QCOMPARE(unwritable.status, 1);
    QVERIFY(unwritable.err.startsWith("kelvaro-cli: ") && unwritable.err.count('\n') == 1);
}

void tst_Cli::exportsInTheFilesUnitsAndTheChosenLanguage()
{
    CoreTestEnvironment env;
    const QString recording = env.file("Trip.obd2us");
    writeExampleRecording(recording);
    // The file's ending decides the units whatever --units says; German names and units.
    const Run run = runCli({"export", recording, "--units", "metric", "--language", "German"});
    QCOMPARE(run.status, 0);
    const QString header = run.out.section('\n', 0, 0);
    QVERIFY2(header.contains("(°F)") && !header.contains("coolant"), qPrintable(header));
    QCOMPARE(run.out.section('\n', 1, 1), QStringLiteral("0.10,751.25,0.30,80.5,0.40,12.34"));
}

void tst_Cli::exportOfAFileThatIsNoRecordingFails_data()
{
    QTest::addColumn<QByteArray>("bytes"); // empty: no file at all
    QTest::newRow("missing") << QByteArray();
    QTest::newRow("text") << QByteArray("just some notes\r\n");
    QTest::newRow("count beyond the limit") << QByteArray("0CA---------99999\r\n");
}

void tst_Cli::exportOfAFileThatIsNoRecordingFails()
{
    QFETCH(QByteArray, bytes);
    CoreTestEnvironment env;
    const QString path = env.file("Notes.obd2met");
    if (!bytes.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    const Run run = runCli({"export", path});
    QCOMPARE(run.status, 1);
    QVERIFY(run.out.isEmpty());
    QVERIFY2(run.err.startsWith("kelvaro-cli: " + path + ": ") && run.err.count('\n') == 1, qPrintable(run.err));
}

void tst_Cli::leavesTheStoredSettingsAsTheyWere()
{
    CoreTestEnvironment env;
    // A language whose table is gone: the texts fall back to English, which the windowed program
    // would store.
    Settings::save(QStringLiteral("Language"), QStringLiteral("Gone"));
    Settings::save(QStringLiteral("US_METRIC"), QStringLiteral("us"));
    const QString recording = env.file("Trip.obd2met");
    writeExampleRecording(recording);
    const Run run = runCli({"export", recording, "--units", "metric"});
    QCOMPARE(run.status, 0);
    QVERIFY(run.out.startsWith("time 1 (s),0C Engine RPM (U/min)"));
    QCOMPARE(Settings::get(QStringLiteral("Language")), QStringLiteral("Gone"));
    QCOMPARE(Settings::get(QStringLiteral("US_METRIC")), QStringLiteral("us"));
    QCOMPARE(QLocale().decimalPoint(), QLocale::system().decimalPoint()); // the run's C locale is undone
}

QTEST_MAIN(tst_Cli)
#include "tst_cli.moc"
