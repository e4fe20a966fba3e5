// The command-line program in-process on the core: its command line, the port list and the export
// of a recording, and the settings it leaves as they were.
#include "Cli.h"
#include "CliSession.h"
#include "link/Link.h"
#include "link/LinkState.h"
#include "livedata/recordings/RecordedDataFile.h"
#include "obd/DTCText.h"
#include "obd/ObdState.h"
#include "platform/ComPortTable.h"
#include "platform/ProgramFolder.h"
#include "platform/SerialPortControl.h"
#include "platform/Settings.h"
#include "platform/transport/BleTransport.h"
#include "platform/transport/TcpTransport.h"
#include "sim/Presets.h"
#include "sim/Pty.h"
#include "sim/Simulator.h"
#include "support/CliAdapter.h"
#include "support/CoreTestEnvironment.h"
#include "support/ExampleRecording.h"
#include "support/FileSizeLimit.h"
#include "support/LineOrder.h"
#include "support/LoopbackEndpoints.h"
#include "support/OtherUser.h"
#include "support/SettingsFileStandIn.h"
#include "support/TestParts.h"

#include <QElapsedTimer>
#include <QFile>
#include <QtTest>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <poll.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <tuple>
#include <unistd.h>

namespace {

// A file that is missing or cannot be opened gives the same empty array as a file of no bytes.
// Where that difference matters the caller asks QFile::exists as well, as
// liveEndsInTimeWhileARequestWaits does.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The CSV an earlier run left, which a run's new file must replace only once it holds a row.
bool writeEarlierRun(const QString &csv)
{
    // The text with its line feed is 12 bytes, and a short write counts as failure. The QFile
    // closes as the function returns, so the bytes are on disk before the run under test looks at
    // them.
    QFile earlier(csv);
    return earlier.open(QIODevice::WriteOnly) && earlier.write("earlier run\n") == 12;
}

// A device on a pty that answers every line it is sent with the same bytes: no adapter the
// program knows, but not a silent one either.
class SameAnswerDevice : public QObject
{
public:
    // The constructor cannot report a failure, so the outcome of opening the pty is kept in
    // opened, which the caller checks before it uses the slave path.
    explicit SameAnswerDevice(const QByteArray &reply)
    {
        opened = pty.open();
        // Replies are counted by carriage returns and not by chunks of input: a line that arrives
        // in two pieces gets one reply, two lines in one piece get two, and bytes without a
        // carriage return get none. The reply is captured by value because the constructor's
        // argument is gone when the bytes arrive.
        QObject::connect(&pty, &sim::Pty::received, this, [this, reply](const QByteArray &bytes) {
            for (char c : bytes)
                if (c == '\r')
                    pty.write(reply);
        });
    }
    sim::Pty pty;
    bool opened = false;
};

// The lines of one unit's part of info's output: from its "Control unit:" line to the next.
QStringList unitSection(const QString &out, const QString &unit)
{
    // Returns an empty list when the output has no heading for the unit, so a caller's contains()
    // then fails instead of matching a line of another unit.
    QStringList section;
    bool in = false;
    for (const QString &line : lines(out)) {
        // Each heading decides anew whether its lines belong to the unit, which is how the next
        // unit's heading ends the section. The blank after the unit is part of the match, so an
        // address that merely begins with the one asked for is not taken. The heading itself is
        // kept in the result.
        if (line.startsWith("Control unit: "))
            in = line.startsWith("Control unit: " + unit + " ");
        if (in)
            section << line;
    }
    return section;
}

// Files in a folder other than those named.
QStringList otherFiles(const QString &folder, const QStringList &known)
{
    // A name in known that the folder does not hold is no error, so an empty result says that
    // nothing else stands there, not that the known files do. A folder that does not exist gives
    // an empty list too.
    QStringList found = QDir(folder).entryList(QDir::Files);
    for (const QString &k : known)
        found.removeAll(k);
    return found;
}

} // namespace

// QTest::addColumn and QFETCH carry the values of a row through QVariant, which needs these types
// known to Qt's meta-type system. The declarations must stand at global scope and before the first
// use as a column.
Q_DECLARE_METATYPE(LoopbackEndpoint::Kind)
Q_DECLARE_METATYPE(sim::Car)

class tst_Cli : public QObject
{
    Q_OBJECT
private slots:
    // QtTest pairs a slot with the slot of the same name ending in _data: that one fills a table,
    // and the test then runs once for each row, fetching the columns by name with QFETCH. A
    // column's type in addColumn and in QFETCH must agree, or the test stops.
    void badArgumentsExitFour_data();
    void badArgumentsExitFour();
    void helpAndVersion();
    void listsPortsAsThePortList();
    void longPortLineIsCut_data();
    void longPortLineIsCut();
    void exportsARecordingRowByRow();
    void exportOfARecordingCutShortSaysSo();
    void exportsInTheFilesUnitsAndTheChosenLanguage();
    void exportOfAFileThatIsNoRecordingFails_data();
    void exportOfAFileThatIsNoRecordingFails();
    void leavesTheStoredSettingsAsTheyWere();
    void settingsThatCannotBeStoredAreSaid_data();
    void settingsThatCannotBeStoredAreSaid();
    void portOptionChoosesATableEntry_data();
    void portOptionChoosesATableEntry();

    void infoOfACar_data();
    void infoOfACar();
    void codesWithGermanTitles();
    void adapterWithoutHeaders();
    void codesInEveryLanguage_data();
    void codesInEveryLanguage();
    void changedTableIsRefused_data();
    void changedTableIsRefused();
    void clearRefusedDoneAndDeclined();
    void livePollsThroughTheFormulas();
    void liveEndsAfterItsSeconds();
    void rawPrintsEachRequestAndItsAnswer();
    void testsOfEveryUnitOrTheOneAskedFor();
    void testsInGermanAndUsUnits();
    void testsOfACarWithoutThemExitZero_data();
    void testsOfACarWithoutThemExitZero();
    void refusedTestsAreSaidAsRefused_data();
    void refusedTestsAreSaidAsRefused();
    void testsThatCouldNotBeReadAreSaid_data();
    void testsThatCouldNotBeReadAreSaid();
    void answersDamagedTwiceAreSaid_data();
    void answersDamagedTwiceAreSaid();
    void infoNamesChipProtocolAndUnits_data();
    void infoNamesChipProtocolAndUnits();
    void portThatCannotBeOpenedExitsThree_data();
    void portThatCannotBeOpenedExitsThree();
    void refusedTableEntryIsShownOnOneLine_data();
    void refusedTableEntryIsShownOnOneLine();
    void networkAdapterThatFailsExitsThree_data();
    void networkAdapterThatFailsExitsThree();
    void failedConnectSaysWhy_data();
    void failedConnectSaysWhy();
    void adapterClosingTheConnectionIsSaid();
    void storedChoiceIsUsedAndKept();
    void firstConnectFindsTheInterface_data();
    void firstConnectFindsTheInterface();
    void codesOfEveryUnitOrTheOneAskedFor_data();
    void codesOfEveryUnitOrTheOneAskedFor();
    void liveReadsTheEngineUnitOrTheOneAskedFor();
    void liveReadsTheAnswerAfterAnEarlyPrompt();
    void liveEndsInTimeWhileARequestWaits();
    void liveCsvReplacesAnEarlierFileOnlyWithARow();
    void csvIntoWhatIsNoFileWritesThrough_data();
    void csvIntoWhatIsNoFileWritesThrough();
    void csvOntoAFileTheUserMayNotWriteIsRefused();
    void liveCsvOnAFullDiskEndsTheRun_data();
    void liveCsvOnAFullDiskEndsTheRun();
    void stopSignalEndsTheRun_data();
    void stopSignalEndsTheRun();
    void rawAfterACarThatDoesNotAnswerWaitsForTheReset();
    void protocolOptionSetsTheProtocol();

    void liveReadsTheChosenUnit_data();
    void liveReadsTheChosenUnit();
    void liveLeavesDamagedAnswersBlank_data();
    void liveLeavesDamagedAnswersBlank();
    void liveGoesOnAfterTheChipResetItself_data();
    void liveGoesOnAfterTheChipResetItself();
    void codesSurviveAPassingStatusWord_data();
    void codesSurviveAPassingStatusWord();
    void codesOfTheSecondAnswerAlone();
    void unitWithoutCodesIsSaid_data();
    void unitWithoutCodesIsSaid();
    void rawKeepsLateAnswersFromTheNextRequest();
    void hungUpLineEndsTheRunAtOnce();
    void adaptersAndCarsAsRealOnesBehave_data();
    void adaptersAndCarsAsRealOnesBehave();
    void answersReadAsTheUnitsSentThem_data();
    void answersReadAsTheUnitsSentThem();
};

// Each row is a command line to be refused before any work is done. Most give no message, which
// leaves the wording open; a message is spelled out where the text must name the fault or show an
// odd argument in readable form.
void tst_Cli::badArgumentsExitFour_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message"); // the whole error line; empty: any one line
    QTest::newRow("nothing") << QStringList{} << "";
    QTest::newRow("unknown command") << QStringList{"frobnicate"} << "";
    QTest::newRow("unknown option") << QStringList{"ports", "--frobnicate"} << "";
    QTest::newRow("export without a file") << QStringList{"export"} << "";
    QTest::newRow("export of two files") << QStringList{"export", "a.obd2met", "b.obd2met"} << "";
    QTest::newRow("ports with an argument") << QStringList{"ports", "COM1"} << "";
    QTest::newRow("option the command does not take") << QStringList{"ports", "--csv", "x.csv"} << "";
    QTest::newRow("units si") << QStringList{"export", "a.obd2met", "--units", "si"} << "";
    QTest::newRow("language without a table") << QStringList{"export", "a.obd2met", "--language", "Klingon"} << "";
    QTest::newRow("language with a folder") << QStringList{"export", "a.obd2met", "--language", "../English"} << "";
    QTest::newRow("csv without a value") << QStringList{"export", "a.obd2met", "--csv"} << "";
    QTest::newRow("csv given twice") << QStringList{"export", "a.obd2met", "--csv", "x", "--csv", "y"} << "";
    QTest::newRow("port option for export") << QStringList{"export", "a.obd2met", "--port", "COM1"} << "";
    QTest::newRow("port without a value") << QStringList{"info", "--port"} << "";
    // The rows COM0 and COM256 stand one step outside each end of the range, which the message of
    // the second names as 1 to 255.
    QTest::newRow("port COM0") << QStringList{"info", "--port", "COM0"} << "";
    QTest::newRow("port COM256") << QStringList{"info", "--port", "COM256"}
                                 << "--port 'COM256': COM numbers run from 1 to 255";
    QTest::newRow("port relative path") << QStringList{"info", "--port", "ttyUSB0"} << "";
    // A comma parts the entries of the port table and an equals sign parts number and path. Put
    // into the table as entry 1, this path would read as two entries, COM1 = /dev/a and COM2 =
    // /dev/b, so it is refused.
    QTest::newRow("port path with a comma") << QStringList{"info", "--port", "/dev/a,2=/dev/b"} << "";
    QTest::newRow("port tcp without a port") << QStringList{"info", "--port", "tcp:127.0.0.1"}
                                             << "--port 'tcp:127.0.0.1': no port number";
    QTest::newRow("port tcp URL without a port") << QStringList{"info", "--port", "tcp://127.0.0.1"}
                                                 << "--port 'tcp://127.0.0.1': no port number";
    // The zone holds an equals sign, which also parts number and path in a table entry. The
    // address is refused as a whole and shown as it was given, not shortened to the part before
    // the zone.
    QTest::newRow("zone that is no interface name") << QStringList{"info", "--port", "tcp:[fe80::1%e=1]:35000"}
                                                    << "--port 'tcp:[fe80::1%e=1]:35000': no valid host name or IP address";
    QTest::newRow("blank before a zone") << QStringList{"info", "--port", "tcp:[fe80:: %eth0]:35000"}
                                         << "--port 'tcp:[fe80:: %eth0]:35000': no valid host name or IP address";
    QTest::newRow("interface foo") << QStringList{"info", "--interface", "foo"} << "";
    QTest::newRow("speed 115200") << QStringList{"info", "--speed", "115200"} << "";
    QTest::newRow("protocol 0") << QStringList{"info", "--protocol", "0"} << "";
    QTest::newRow("protocol D") << QStringList{"codes", "--protocol", "D"} << "";
    // The value 6 is one that info takes in protocolOptionSetsTheProtocol, so what is refused here
    // is the option on this command and not its value. The rows for clear with --unit 7E8 and
    // export with --port COM1 work the same way.
    QTest::newRow("protocol for export") << QStringList{"export", "a.obd2met", "--protocol", "6"} << "";
    QTest::newRow("clear without --yes") << QStringList{"clear"} << "";
    QTest::newRow("yes for codes") << QStringList{"codes", "--yes"} << "";
    QTest::newRow("unit for clear") << QStringList{"clear", "--yes", "--unit", "7E8"} << "";
    QTest::newRow("unit no address") << QStringList{"tests", "--unit", "engine"} << "";
    QTest::newRow("tests argument") << QStringList{"tests", "0601"} << "";
    QTest::newRow("live without requests") << QStringList{"live"} << "";
    QTest::newRow("live 01ZZ") << QStringList{"live", "010C", "01ZZ"} << "";
    QTest::newRow("live of another service") << QStringList{"live", "0902"} << "";
    QTest::newRow("live count 0") << QStringList{"live", "010C", "--count", "0"} << "";
    QTest::newRow("live seconds and count") << QStringList{"live", "010C", "--count", "2", "--seconds", "2"} << "";
    QTest::newRow("raw without requests") << QStringList{"raw"} << "";
    // A carriage return ends a command on the adapter's line, so this one argument would reach the
    // chip as two commands, ATZ and ATE1. The message shows the character as the two letters \r,
    // which keeps the error on one line.
    QTest::newRow("raw with a line break") << QStringList{"raw", "ATZ\rATE1"} << "the argument 'ATZ\\rATE1' holds a control character";
    // A check anchored at the end lets a final line feed through; every argument is refused.
    QTest::newRow("live request ending in a line feed") << QStringList{"live", "0114:B\n"}
                                                        << "the argument '0114:B\\n' holds a control character";
    QTest::newRow("raw request ending in a line feed") << QStringList{"raw", "ATRV\n"} << "";
    QTest::newRow("raw request with a line separator") << QStringList{"raw", QString::fromUtf8("ATRV\u2028ATZ")}
                                                       << "the argument 'ATRV\\u2028ATZ' holds a control character";
    QTest::newRow("host name ending in a line feed") << QStringList{"info", "--port", "tcp:obd.local:35000\n"} << "";
    QTest::newRow("unit ending in a line feed") << QStringList{"tests", "--unit=7E8\n"}
                                                << "the argument '--unit=7E8\\n' holds a control character";
    QTest::newRow("csv name with an escape") << QStringList{"export", "a.obd2met", "--csv", "x\x1b[2J.csv"}
                                             << "the argument 'x\\x1B[2J.csv' holds a control character";
    // A long argument is shown by its beginning, or around its fault, with its length.
    QTest::newRow("huge unit") << QStringList{"tests", "--unit", QString(1 << 20, 'E')}
                               << "--unit '" + QString(64, 'E')
                                      + "...' (1048576 characters) is no control-unit address such as 7E8 or 10";
    // The argument is 100000 letters, the carriage return and three more characters: 100004. The
    // message shows the 32 characters before the fault and what follows it. The %1 at the end must
    // come out unchanged, which it would not if the argument were put into a text that is filled
    // in by a later arg().
    QTest::newRow("control character far into a request")
        << QStringList{"raw", QString(100000, 'A') + "\rB%1"}
        << "the argument '..." + QString(32, 'A') + "\\rB%1' (100004 characters) holds a control character";
}

// Status 4 stands for a command line that cannot be run. Standard output must stay empty, so that
// a script reading it gets no half result.
void tst_Cli::badArgumentsExitFour()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    CoreTestEnvironment env;
    const CliRun run = runCli(arguments);
    QCOMPARE(run.status, 4);
    QVERIFY(run.out.isEmpty());
    // One line feed in the text, and that one at its end, means exactly one line: an argument with
    // a line break in it cannot split the message in two.
    QVERIFY2(run.err.startsWith("kelvaro-cli: ") && run.err.count('\n') == 1 && run.err.endsWith('\n'), qPrintable(run.err));
    if (!message.isEmpty())
        QCOMPARE(run.err, "kelvaro-cli: " + message + "; see kelvaro-cli --help\n");
}

void tst_Cli::helpAndVersion()
{
    CoreTestEnvironment env;
    // The command export without a file is itself an error, as a row above shows, but --help comes
    // first and the run succeeds. The help is the whole program's: the words checked below belong
    // to all commands, not just to export.
    const CliRun help = runCli({"export", "--help"});
    QCOMPARE(help.status, 0);
    QVERIFY(help.err.isEmpty());
    for (const char *word : {"ports", "info", "codes", "clear --yes", "live", "raw", "export", "--port", "--interface", "--speed",
                             "--csv", "--units", "--language", "--seconds", "--count", "--unit", "--protocol", "--verbose", "--help",
                             "--version", "Exit status"})
        QVERIFY2(help.out.contains(QLatin1String(word)), word);
    const CliRun version = runCli({"--version"});
    QCOMPARE(version.status, 0);
    // The package's version: a git checkout's numbered after its commit's time and hash.
    QVERIFY2(QRegularExpression("^kelvaro-cli \\d+\\.\\d+\\.\\d+(\\+git\\d{8}\\.\\d{6}\\.[0-9a-f]{4,})?\\n$").match(version.out).hasMatch(),
             qPrintable(version.out));
}

// Fills the port table from its two sources, the environment variable and the stored adapters,
// with entries of which some must be refused. The listing goes to standard output and the refusals
// to standard error, in the order variable, network adapters, Bluetooth adapters; refused entries
// do not change the exit status.
void tst_Cli::listsPortsAsThePortList()
{
    CoreTestEnvironment env;
    // COM1 and COM39 get ptys of their own because a serial port has to exist to be listed: the
    // entries 2 and 33 name a device that does not exist, and they appear neither in the listing
    // nor among the refusals.
    sim::Pty pty;
    QVERIFY2(pty.open(), qPrintable(pty.errorText()));
    sim::Pty high;
    QVERIFY2(high.open(), qPrintable(high.errorText()));
    // Network adapters and serial ports beyond COM32 are listed as the serial ports before them;
    // an entry the table leaves out is said, with its reason. Of a number given twice the first
    // entry is kept.
    qputenv("KELVARO_COM_PORTS", QStringLiteral("1=%1,2=/nonexistent/tty,4=tcp:127.0.0.1:35000,4=tcp:127.0.0.1:9,40=tcp://127.0.0.1:35001,"
                                                "5=tcp:127.0.0.1,2147483647=/dev/ttyUSB1,39=%2,33=/nonexistent/tty")
                                     .arg(pty.slavePath(), high.slavePath())
                                     .toUtf8());
    // Stored adapters the table cannot take are said as the variable's are, and stay stored; a
    // long one is shown by its beginning.
    const QString huge = QStringLiteral("192.168.0.12:") + QString(1 << 20, QLatin1Char('9'));
    // One address that is taken, one without a port number and one with an endless port number.
    // The last is 13 characters up to its colon plus 1048576 digits, which makes the 1048589
    // characters that the message gives beside the first 64.
    const QStringList network{QStringLiteral("[fe80::1%lo]:35002"), QStringLiteral("192.168.0.11"), huge};
    const QStringList ble{QStringLiteral("AA:BB:CC:11:22:33 OBDII"), QStringLiteral("AA:BB:CC:11:22 Short")};
    Settings::saveList(TcpTransport::kind().stored.key, network);
    Settings::saveList(BleTransport::kind().stored.key, ble);
    const CliRun run = runCli({"ports"});
    qputenv("KELVARO_COM_PORTS", "");
    QCOMPARE(Settings::getList(TcpTransport::kind().stored.key), network);
    QCOMPARE(Settings::getList(BleTransport::kind().stored.key), ble);
    // The utilities window's Add keeps them too.
    ComPortTable::setStoredAddresses(TcpTransport::kind(), ComPortTable::storedAddresses(TcpTransport::kind()) << QStringLiteral("192.168.0.10:35000"));
    ComPortTable::setStoredAdapters(BleTransport::kind(), ComPortTable::storedAdapters(BleTransport::kind()) << Transports::StoredAdapter{"AA:BB:CC:11:22:44", "Other"});
    // storedAddresses returned just the entries the table can take, so writing back that list with
    // the new one added would lose the others. The expected order shows how they are kept: the
    // usable entries with the new one first, then the refused ones behind them.
    QCOMPARE(Settings::getList(TcpTransport::kind().stored.key),
             (QStringList{"[fe80::1%lo]:35002", "192.168.0.10:35000", "192.168.0.11", huge}));
    QCOMPARE(Settings::getList(BleTransport::kind().stored.key),
             (QStringList{"AA:BB:CC:11:22:33 OBDII", "AA:BB:CC:11:22:44 Other", "AA:BB:CC:11:22 Short"}));
    // Both lists are emptied here and the variable was emptied after the run, which the last check
    // of this test relies on: it expects a run that finds no port at all.
    Settings::saveList(TcpTransport::kind().stored.key, {});
    Settings::saveList(BleTransport::kind().stored.key, {});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out, QStringLiteral("COM1 = %1\nCOM4 = 127.0.0.1:35000\nCOM39 = %2\nCOM40 = 127.0.0.1:35001\n"
                                     "COM41 = [fe80::1%lo]:35002\nCOM42 = BLE OBDII AA:BB:CC:11:22:33\n")
                          .arg(pty.slavePath(), high.slavePath()));
    QCOMPARE(lines(run.err),
             (QStringList{"kelvaro-cli: KELVARO_COM_PORTS entry '4=tcp:127.0.0.1:9' left out: COM4 is taken by an earlier entry",
                          "kelvaro-cli: KELVARO_COM_PORTS entry '5=tcp:127.0.0.1' left out: no port number",
                          "kelvaro-cli: KELVARO_COM_PORTS entry '2147483647=/dev/ttyUSB1' left out: no COM number from 1 to 255",
                          "kelvaro-cli: stored network adapter '192.168.0.11' left out: no port number (kept in the setting NetworkPorts)",
                          "kelvaro-cli: stored network adapter '" + huge.left(64) + "...' (1048589 characters) left out: the port "
                          "number is not from 1 to 65535 (kept in the setting NetworkPorts)",
                          "kelvaro-cli: stored Bluetooth adapter 'AA:BB:CC:11:22 Short' left out: no Bluetooth address (six pairs "
                          "of hex digits, AA:BB:CC:11:22:33) before its name (kept in the setting BlePorts)"}));

    QCOMPARE(runCli({"ports"}).out, QString()); // no ports: no lines, still success
}

// The two rows sit on either side of the bound: a line of 1024 characters is printed whole, one of
// 1025 is cut.
void tst_Cli::longPortLineIsCut_data()
{
    QTest::addColumn<int>("length"); // of the line "COM1 = path"
    QTest::newRow("1024 characters: whole") << 1024;
    QTest::newRow("1025 characters: cut") << 1025;
}

void tst_Cli::longPortLineIsCut()
{
    // A path given is printed as it is given, up to a bound: slashes the system reads as one
    // make it as long as the row asks.
    QFETCH(int, length);
    CoreTestEnvironment env;
    sim::Pty pty;
    QVERIFY2(pty.open(), qPrintable(pty.errorText()));
    const QString head = QStringLiteral("COM1 = ");
    // The head COM1 = takes 7 characters with its blanks, and the slashes fill what the head and
    // the real path leave. With a slave path of 10 characters the 1024 row needs 1007 slashes. The
    // path still names the pty, so the port exists and is listed.
    const QString path = QString(length - head.size() - pty.slavePath().size(), u'/') + pty.slavePath();
    qputenv("KELVARO_COM_PORTS", ("1=" + path).toUtf8());
    const CliRun run = runCli({"ports"});
    qputenv("KELVARO_COM_PORTS", "");
    QCOMPARE(run.status, 0);
    const QString line = head + path;
    // The bound applies to the whole line, head included, and the number in brackets is the line's
    // full length: the 1025 row prints its first 1024 characters, three dots and (1025
    // characters).
    QCOMPARE(run.out, (length <= 1024 ? line : line.left(1024) + QStringLiteral("... (%1 characters)").arg(length)) + '\n');
}

// Exports one recording to standard output, to standard output by its device name, to a file, to a
// folder that does not exist and to a disk that runs full. The good ways must give the same bytes;
// the failing ones must leave status 1, and the full disk must leave the earlier file as it was.
void tst_Cli::exportsARecordingRowByRow()
{
    CoreTestEnvironment env;
    const QString recording = env.file("Data/Trip.obd2met");
    QDir().mkpath(env.file("Data"));
    writeExampleRecording(recording);
    // Every value has a time column of its own before it, since the values of one sample are read
    // one after the other: 0.10, 0.30 and 0.40 are one sample and the next starts half a second
    // later. The second sample has no coolant temperature: its time stays and the field is empty,
    // so the columns keep their places.
    const QString expected = QStringLiteral(
        "time 1 (s),0C Engine RPM (U/min),time 3 (s),05 Engine coolant temperature (°C),time 4 (s),FF Battery voltage (Volt)\n"
        "0.10,751.25,0.30,80.5,0.40,12.34\n"
        "0.60,752.25,0.80,,0.90,12.34\n"
        "1.10,753.25,1.30,81.5,1.40,12.34\n");

    const CliRun toOut = runCli({"export", recording});
    QCOMPARE(toOut.status, 0);
    QCOMPARE(toOut.out, expected);
    // Standard output by its name, whatever it holds (a pipe, whose link names no file).
    const CliRun toStdout = runCli({"export", recording, "--csv", "/dev/stdout"});
    QCOMPARE(toStdout.status, 0);
    QCOMPARE(toStdout.out, expected);

    // With a file as the target, standard output stays empty, so the CSV is not given twice.
    const QString csv = env.file("trip.csv");
    const CliRun toFile = runCli({"export", recording, "--csv", csv});
    QCOMPARE(toFile.status, 0);
    QVERIFY(toFile.out.isEmpty());
    QCOMPARE(QString::fromUtf8(contents(csv)), expected);

    // A target that cannot be written is a failure of the run, status 1, and not a bad command
    // line, which would be 4.
    const CliRun unwritable = runCli({"export", recording, "--csv", env.file("no/such/folder/trip.csv")});
    QCOMPARE(unwritable.status, 1);
    QVERIFY(unwritable.err.startsWith("kelvaro-cli: ") && unwritable.err.count('\n') == 1);

    // A disk that runs full part-way: the system's reason, the earlier file whole.
    CliRun full;
    {
        // The limit of 40 bytes is passed within the header line, so the write fails part-way and
        // the system answers EFBIG. The inner block ends the limit before the checks go on and
        // before anything else in this process has to write.
        const FileSizeLimit limit(40);
        full = runCli({"export", recording, "--csv", csv});
    }
    QCOMPARE(full.status, 1);
    QCOMPARE(full.err, "kelvaro-cli: " + csv + ": " + QString::fromLocal8Bit(std::strerror(EFBIG)) + "\n");
    QCOMPARE(QString::fromUtf8(contents(csv)), expected);
    // The pattern asks for names that begin with trip.csv and go on for at least one character,
    // hidden ones included: a half-written file beside the target would show up here.
    QCOMPARE(QDir(env.programFolder()).entryList({"trip.csv?*"}, QDir::Files | QDir::Hidden), QStringList{});
}

void tst_Cli::exportOfARecordingCutShortSaysSo()
{
    CoreTestEnvironment env;
    const QString recording = env.file("Trip.obd2met");
    writeExampleRecording(recording);
    // Cut inside the last line of the last sample: its battery voltage "1234" became "12".
    QFile file(recording);
    // Four bytes are the digits 34 and the two bytes of the line end. What is left, 12, still
    // reads as a number and would come out as 0.12 volts, so the reader has to notice the missing
    // line end and drop the whole third sample.
    QVERIFY(file.resize(file.size() - 4));
    const CliRun run = runCli({"export", recording});
    // A recording cut short is still a success, since the whole samples are exported. The loss is
    // told on standard error with both counts, 2 of 3.
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out, QStringLiteral("time 1 (s),0C Engine RPM (U/min),time 3 (s),05 Engine coolant temperature (°C),"
                                     "time 4 (s),FF Battery voltage (Volt)\n"
                                     "0.10,751.25,0.30,80.5,0.40,12.34\n"
                                     "0.60,752.25,0.80,,0.90,12.34\n"));
    QCOMPARE(run.err, "kelvaro-cli: " + recording + ": the file ends early, cut short: its first 2 of 3 samples are exported\n");
}

// The file name's ending stands for the units the values were recorded in, so it wins over the
// option, which would put a wrong unit beside the numbers.
void tst_Cli::exportsInTheFilesUnitsAndTheChosenLanguage()
{
    CoreTestEnvironment env;
    const QString recording = env.file("Trip.obd2us");
    writeExampleRecording(recording);
    // The file's ending decides the units whatever --units says; German names and units.
    const CliRun run = runCli({"export", recording, "--units", "metric", "--language", "German"});
    QCOMPARE(run.status, 0);
    const QString header = run.out.section('\n', 0, 0);
    QVERIFY2(header.contains("(°F)") && !header.contains("coolant"), qPrintable(header));
    // The numbers are the same as those of the .obd2met copy in exportsARecordingRowByRow: export
    // changes the unit named in the header with the ending and does not convert the values.
    QCOMPARE(run.out.section('\n', 1, 1), QStringLiteral("0.10,751.25,0.30,80.5,0.40,12.34"));
}

void tst_Cli::exportOfAFileThatIsNoRecordingFails_data()
{
    QTest::addColumn<QByteArray>("bytes"); // empty: no file at all
    QTest::newRow("missing") << QByteArray();
    QTest::newRow("text") << QByteArray("just some notes\r\n");
    QTest::newRow("count beyond the limit") << QByteArray("0CA---------99999\r\n");
}

// The file is written just for rows that have bytes; with none the path names nothing. In all
// cases the message must start with the path, so that a script that exports several files can tell
// which one failed, and nothing may be printed as if it were data.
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
    const CliRun run = runCli({"export", path});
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
    // The stored value is us and the run asks for metric. A run that saved its option would leave
    // metric behind, so the check further down can tell the two apart.
    Settings::save(QStringLiteral("US_METRIC"), QStringLiteral("us"));
    const QString recording = env.file("Trip.obd2met");
    writeExampleRecording(recording);
    const CliRun run = runCli({"export", recording, "--units", "metric"});
    QCOMPARE(run.status, 0);
    QVERIFY(run.out.startsWith("time 1 (s),0C Engine RPM (U/min)"));
    QCOMPARE(Settings::get(QStringLiteral("Language")), QStringLiteral("Gone"));
    QCOMPARE(Settings::get(QStringLiteral("US_METRIC")), QStringLiteral("us"));
    QCOMPARE(QLocale().decimalPoint(), QLocale::system().decimalPoint()); // the run's C locale is undone
}

void tst_Cli::settingsThatCannotBeStoredAreSaid_data()
{
    // The settings are root's and the run another user's; else their folder is a file, or their
    // file is no regular file.
    QTest::addColumn<QString>("cause");
    QTest::addColumn<QString>("reason");
    // The expected reasons come from strerror and not from fixed text, because the system words
    // them in its own language. The two rows for what is no regular file have the program's own
    // words, as no system call fails there.
    const auto system = [](int error) { return QString::fromLocal8Bit(std::strerror(error)); };
    QTest::newRow("their folder is a file") << "folder a file" << system(ENOTDIR);
    QTest::newRow("another user's settings") << "other user" << system(EACCES);
    QTest::newRow("a folder in their place") << "folder" << system(EISDIR);
    QTest::newRow("a FIFO in their place") << "fifo" << "not a regular file";
    QTest::newRow("a link to /dev/zero in their place") << "link to /dev/zero" << "not a regular file";
}

// What the windows choose would be lost: said once, on standard error, with the system's reason;
// the run goes on as ever, at once, and nothing is written to find that out.
void tst_Cli::settingsThatCannotBeStoredAreSaid()
{
    QFETCH(QString, cause);
    QFETCH(QString, reason);
    CoreTestEnvironment env;
    // Saving a value first makes the settings file and its folder exist, which the cases below
    // then take away, replace or keep from the user.
    Settings::save(QStringLiteral("US_METRIC"), QStringLiteral("metric"));
    const QString file = Settings::fileName();
    const QString folder = QFileInfo(file).absolutePath();
    // QVERIFY and QCOMPARE leave the function at once when they fail. The guard still removes the
    // file that stands in the folder's place, so that the settings of later tests find a path
    // where a folder can be made.
    const auto mended = qScopeGuard([&] {
        if (QFileInfo(folder).isFile())
            QFile::remove(folder);
    });
    QTemporaryDir tables;
    std::optional<SettingsFileStandIn> standIn;
    const bool otherUser = cause == "other user";
    if (otherUser) {
        if (!OtherUser::available())
            QSKIP("the tests run as a user who may not become another");
        // The user reads the tables as from an installation, also when the build lies in root's home.
        QVERIFY(QFile::setPermissions(tables.path(), QFileDevice::Permissions(0x7555)));
        QVERIFY(QFile::copy(ProgramFolder::delivered(QStringLiteral("English.dbf")), tables.filePath("English.dbf")));
        ProgramFolder::setPath(env.programFolder(), tables.path());
    } else if (cause == "folder a file") {
        // The folder is replaced by a file of the same name, so the path of the settings file
        // leads through something that is no folder and the system answers ENOTDIR.
        QVERIFY(QDir(folder).removeRecursively());
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    } else {
        Settings::clearAll(); // as at a program's start: nothing read of the file yet
        standIn.emplace(cause);
        QVERIFY(standIn->made);
    }
    // What stands there is left as it was: a file's contents, or what is no file by its kind.
    const QString kept = otherUser ? file : standIn ? QString() : folder;
    const QByteArray before = kept.isEmpty() ? QByteArray() : contents(kept);
    CliRun run;
    {
        // The other user's rights last for the run alone. The optional is empty in the other
        // cases, and its end gives the test its own rights back before it reads files and cleans
        // up.
        std::optional<OtherUser::Scope> user;
        if (otherUser)
            user.emplace();
        run = runCli({"ports"});
    }
    // Opening a FIFO for reading waits for a writer, and /dev/zero has no end. A run that tried to
    // read what stands there would therefore show up in its time.
    QVERIFY2(run.ms < SettingsFileStandIn::kReleaseMs, qPrintable(QString::number(run.ms)));
    QCOMPARE(run.status, 0);
    QCOMPARE(run.err, QStringLiteral("kelvaro-cli: the settings cannot be stored in %1 (%2): what the windows choose lasts only "
                                     "until they end\n")
                          .arg(file, reason));
    if (!kept.isEmpty())
        QCOMPARE(contents(kept), before);
    // One entry must be left, the one that was there before: the program may not try out the
    // folder by writing something into it. Where the folder itself is a file, the folder above is
    // looked at.
    const QString shownFolder = cause == "folder a file" ? QFileInfo(folder).absolutePath() : folder;
    QCOMPARE(QDir(shownFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
             QStringList{QFileInfo(cause == "folder a file" ? folder : file).fileName()});
}

void tst_Cli::portOptionChoosesATableEntry_data()
{
    // A port that is in the table, by number or by path, keeps the table and picks its entry. One
    // that is not in it replaces the variable's part with a single entry, COM1, for the length of
    // the session.
    QTest::addColumn<QString>("port");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("table"); // the serial part of the table within the run
    QTest::newRow("COM number") << "com3" << 3 << "2=/dev/pts/71,3=/dev/pts/72";
    QTest::newRow("device in the table") << "/dev/pts/72" << 3 << "2=/dev/pts/71,3=/dev/pts/72";
    QTest::newRow("device not in the table") << "/dev/pts/99" << 1 << "1=/dev/pts/99";
    QTest::newRow("stored adapter") << "tcp:127.0.0.1:35000" << 4 << "2=/dev/pts/71,3=/dev/pts/72";
    QTest::newRow("adapter not stored") << "tcp:127.0.0.2:35001" << 1 << "1=tcp:127.0.0.2:35001";
    QTest::newRow("stored adapter as a URL") << "tcp://127.0.0.1:35000" << 4 << "2=/dev/pts/71,3=/dev/pts/72";
    // The scheme is read without regard to case, and the entry made from it has the short form
    // tcp: without the slashes.
    QTest::newRow("adapter as a URL, not stored") << "TCP://127.0.0.2:35001" << 1 << "1=tcp:127.0.0.2:35001";
}

void tst_Cli::portOptionChoosesATableEntry()
{
    QFETCH(QString, port);
    QFETCH(int, number);
    QFETCH(QString, table);
    CoreTestEnvironment env;
    // The stored port is 2, a number that no row expects within the session, so a session that
    // left the setting alone would fail in all rows.
    Settings::save(QStringLiteral("CommPort"), QStringLiteral("2"));
    Settings::saveList(TcpTransport::kind().stored.key, {QStringLiteral("127.0.0.1:35000")});
    qputenv(ComPortTable::kVariable, "2=/dev/pts/71,3=/dev/pts/72");
    Cli::Options options;
    options.port = port;
    {
        // The session changes the port setting and the table while it lives. The block ends it,
        // and the checks after the block see that its end has put back both.
        const Cli::Session session(options);
        QCOMPARE(Settings::get(QStringLiteral("CommPort")), QString::number(number));
        // The column gives the variable's part alone. The stored adapter is added to it here,
        // since the session keeps it in the table also when the chosen port replaced the serial
        // entries.
        QCOMPARE(ComPortTable::current(),
                 ComPortTable::withStoredAdapters(ComPortTable::parse(table), TcpTransport::kind(), {{QStringLiteral("127.0.0.1:35000"), QString()}}));
    }
    QCOMPARE(qgetenv(ComPortTable::kVariable), QByteArray("2=/dev/pts/71,3=/dev/pts/72"));
    QCOMPARE(Settings::get(QStringLiteral("CommPort")), QStringLiteral("2"));
    qputenv(ComPortTable::kVariable, "");
}

// The rows list whole lines that must be in the output, in no fixed order. The kind picks the pair
// of adapter and car in infoOfACar.
void tst_Cli::infoOfACar_data()
{
    QTest::addColumn<int>("kind"); // 0 ELM327 on CAN, 1 mOByDic, 2 ELM327 on ISO 9141-2
    QTest::addColumn<QStringList>("expected"); // lines the output holds
    QTest::newRow("ELM327 on CAN")
        << 0 << QStringList{"Chip: ELM327v2.1", "Protocol: ISO15765-4(CAN11/500)", "Control units: &H7E8-ECM, &H7E9-TCM",
                                "Calibration IDs: #1: JM6A1234AB, #2: XYZ0000000000001",
                                "Calibration verification numbers: #1 [1A 2B 3C 4D], #2 [00 00 12 34]",
                                "Control unit: 7E8 (ECM)", "Control unit: 7E9 (TCM)", "VIN: " + sim::presets::kVin, "OBD standard: EOBD (Europe)", "MIL: on", "Stored codes: 3",
                                "Monitor misfire: Yes, Yes", "Monitor catalyst: Yes, No", "Monitor EGR system: Yes, Yes",
                                "Supported PIDs: 01 03 04 05 06 07 0B 0C 0D 0E 0F 10 11 13 14 15 1C 1F 20 21 40 42 60 80 A0 C0 E0"};
    QTest::newRow("mOByDic") << 1 << QStringList{"Chip: mOByDic 2800", "Control units: &H10-ECM, &H18-TCM",
                                                 "Control unit: 10 (ECM)", "Control unit: 18 (TCM)"};
    QTest::newRow("calibration IDs on ISO 9141-2") << 2 << QStringList{"Calibration IDs: #1: KV-ECU-0042, #2: TRANS77"};
}

void tst_Cli::infoOfACar()
{
    QFETCH(int, kind);
    QFETCH(QStringList, expected);
    CoreTestEnvironment env;
    sim::Car iso = sim::presets::fullIso9141();
    // Two identifiers of sixteen bytes, four a frame, zeros left out.
    QList<QByteArray> frames;
    // Each identifier is filled up to 16 bytes with zeros, which makes 32 bytes in a row for the
    // frames below.
    const QByteArray ids = QByteArray("KV-ECU-0042").leftJustified(16, '\0') + QByteArray("TRANS77").leftJustified(16, '\0');
    // A message on this bus carries four data bytes, so 32 bytes take eight messages, numbered
    // from 1. The first is 49 04 01 with the letters KV-E. The zeros between the two identifiers
    // must end the first one and not be printed.
    for (int f = 0; f < 8; ++f)
        frames << QByteArray::fromHex("4904") + char(f + 1) + ids.mid(4 * f, 4);
    iso.ecus[0].answers[QStringLiteral("0904")] = frames;
    SimulatedAdapter adapter = kind == 1 ? SimulatedAdapter(sim::presets::moby2800(), sim::presets::can29TwoUnits())
                               : kind == 0 ? SimulatedAdapter(sim::presets::elm327v21(), sim::presets::fullCan11())
                                           : SimulatedAdapter(sim::presets::elm327v21(), iso);
    QVERIFY2(adapter.started, qPrintable(adapter.simulator->errorText()));
    const CliRun run = runCli({"info"});
    QVERIFY2(run.status == 0, qPrintable(run.err));
    for (const QString &line : expected)
        QVERIFY2(lines(run.out).contains(line), qPrintable(run.out));
    QVERIFY2(run.out.contains("\nSupported PIDs: 01 "), qPrintable(run.out));
    // The program runs inside this process, so the port object is still there after the run and
    // can be asked whether it was closed.
    QVERIFY(!Link::instance().Comm1->isOpen());
    if (kind == 0) {
        // Each unit's own results: the gearbox has its lamp off, one code and two PIDs.
        const QStringList gearbox = unitSection(run.out, "7E9");
        // The line with VIN and nothing behind it is matched as a whole: the gearbox sends no
        // number, and the engine's must not be printed for it.
        QVERIFY2(gearbox.contains("MIL: off") && gearbox.contains("Stored codes: 1")
                     && gearbox.contains("Supported PIDs: 01 02") && gearbox.contains("VIN: "),
                 qPrintable(gearbox.join('\n')));
        // The engine's count stays 3 beside the gearbox's 1, so the counts of the two units are
        // not added up or overwritten by the later answer.
        QVERIFY(unitSection(run.out, "7E8").contains("Stored codes: 3"));
    }
}

// Rows are fields parted by tabs: unit, kind, code and title. In a freeze frame the code is
// followed by rows that give a PID, its name, the value and the value's unit.
void tst_Cli::codesWithGermanTitles()
{
    CoreTestEnvironment env;
    SimulatedAdapter adapter(sim::presets::elm327v21(), sim::presets::can11WithCodes());
    QVERIFY(adapter.started);
    const CliRun german = runCli({"codes", "--language", "German"});
    QVERIFY2(german.status == 0, qPrintable(german.err));
    const QStringList rows = lines(german.out);
    const QString title = GetDTCText("P0133", "GENERIC", "GERMAN", "UNKNOWN");
    // Should the German table lack this code, the title could be the English one on both sides and
    // the next check would pass for nothing. This makes sure that the two differ.
    QVERIFY(title != GetDTCText("P0133", "GENERIC", "ENGLISH", "UNKNOWN"));
    QVERIFY2(rows.contains("7E8\tstored\tP0133\t" + title), qPrintable(german.out));
    QVERIFY(rows.contains("7E8\tpending\tP0300\t" + GetDTCText("P0300", "GENERIC", "GERMAN", "UNKNOWN")));
    QVERIFY(rows.contains("7E8\tfreeze-frame\tP0133\t" + title));
    QVERIFY2(rows.contains(QString::fromUtf8("7E8\tfreeze-frame\t05\tKühlmitteltemperatur\t83\t°C")), qPrintable(german.out));
    QVERIFY(rows.contains("7E8\tfreeze-frame\t0C\tMotordrehzahl\t1726\tU/min"));
}

// The titles are written out here, unlike in the German test, which gets them from GetDTCText. A
// fault in the lookup itself would be on both sides there; here the printed text is held against
// fixed words, accents included.
void tst_Cli::codesInEveryLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("stored");  // P0133
    QTest::addColumn<QString>("pending"); // P0300
    QTest::newRow("English") << "English" << "O2 Sensor Circuit Slow Response (Bank 1 Sensor 1)"
                             << "Random/Multiple Cylinder Misfire Detected";
    QTest::newRow("French") << "French" << "Sonde lambda - réponse lente du circuit (Banc 1 Capteur 1)"
                            << "Ratés d'allumage aléatoires/multiples détectés";
    QTest::newRow("Italiano") << "Italiano" << "Sonda lambda - risposta lenta del circuito (Banco 1 Sensore 1)"
                              << "Rilevata mancata accensione casuale/multipla dei cilindri";
    QTest::newRow("Czech") << "Czech" << "Lambda sonda - pomalá odezva obvodu (řada 1, snímač 1)"
                           << "Zjištěno náhodné/vícenásobné vynechávání zapalování";
    QTest::newRow("Rumanian") << "Rumanian" << "Circuit senzor O2 - răspuns lent (Bancul 1 Senzorul 1)"
                              << "Rateuri de aprindere aleatorii/la mai mulţi cilindri detectate";
}

void tst_Cli::codesInEveryLanguage()
{
    QFETCH(QString, language);
    QFETCH(QString, stored);
    QFETCH(QString, pending);
    CoreTestEnvironment env;
    SimulatedAdapter adapter(sim::presets::elm327v21(), sim::presets::can11WithCodes());
    QVERIFY(adapter.started);
    const CliRun run = runCli({"codes", "--language", language});
    QVERIFY2(run.status == 0, qPrintable(run.err));
    const QStringList rows = lines(run.out);
    QVERIFY2(rows.contains("7E8\tstored\tP0133\t" + stored), qPrintable(run.out));
    QVERIFY2(rows.contains("7E8\tpending\tP0300\t" + pending), qPrintable(run.out));
}

// Asks for the test results of both units, then of one, then of a unit that does not exist. The
// whole output is compared in order, so an extra or repeated row fails as well.
void tst_Cli::testsOfEveryUnitOrTheOneAskedFor()
{
    CoreTestEnvironment env;
    // The first option brings the gearbox, whose row closes the expected list;
    // testsThatCouldNotBeReadAreSaid leaves it out and sets the second one to cut an answer short.
    SimulatedAdapter adapter(sim::presets::elm327v21(), sim::presets::onBoardTestsCan11({true, false}));
    QVERIFY(adapter.started);
    const CliRun all = runCli({"tests"});
    QVERIFY2(all.status == 0, qPrintable(all.err));
    // The three numbers are the value and its lower and upper limit. The catalyst's 0.6016 is
    // above 0.5000 and fails, while -50.00 lies between -125.00 and 0.00 and passes. A ratio has
    // no unit, and its field stays empty so that the verdict keeps its column.
    const QStringList expected{
        "7E8\tO2 Sensor Monitor Bank 1 - Sensor 1\t$01 Rich to lean sensor threshold voltage\t0.450\t0.400\t0.500\tV\tPASS",
        "7E8\tO2 Sensor Monitor Bank 1 - Sensor 1\t$05 Rich to lean sensor switch time\t80\t0\t150\tms\tPASS",
        "7E8\tO2 Sensor Monitor Bank 1 - Sensor 2\t$82\t-50.00\t-125.00\t0.00\tPa\tPASS",
        "7E8\tCatalyst Monitor Bank 1\t$80\t0.6016\t0.0000\t0.5000\t\tFAIL",
        "7E9\tO2 Sensor Monitor Bank 1 - Sensor 1\t$01 Rich to lean sensor threshold voltage\t0.500\t0.400\t0.600\tV\tPASS",
    };
    QCOMPARE(lines(all.out), expected);
    QVERIFY(all.err.isEmpty());

    // The unit is typed in lower case and printed in capitals: the address is compared as a number
    // would be, not by its letters' case.
    const CliRun one = runCli({"tests", "--unit", "7e9"});
    QVERIFY2(one.status == 0, qPrintable(one.err));
    QCOMPARE(lines(one.out), QStringList{expected.last()});

    // Naming a unit that does not answer is a failure with status 1 and no rows, unlike a car
    // without tests, which is a success.
    const CliRun none = runCli({"tests", "--unit", "7E1"});
    QCOMPARE(none.status, 1);
    QVERIFY2(none.err.contains("no control unit 7E1 answers"), qPrintable(none.err));
    QVERIFY(none.out.isEmpty());
}

void tst_Cli::testsInGermanAndUsUnits()
{
    CoreTestEnvironment env;
    SimulatedAdapter adapter(sim::presets::elm327v21(), sim::presets::onBoardTestsCan29());
    QVERIFY(adapter.started);
    // Language and units are chosen apart from each other: German names with US units. The volts
    // and the ratio have nothing to convert and keep their numbers.
    const CliRun german = runCli({"tests", "--language", "German", "--units", "us"});
    QVERIFY2(german.status == 0, qPrintable(german.err));
    const QStringList rows = lines(german.out);
    QCOMPARE(rows.size(), 4);
    QCOMPARE(rows[0], QString::fromUtf8("10\tLambdasonde Bank 1 - Sonde 1\t$01 Schwellspannung der Sonde fett nach mager\t0.450\t0.400\t0.500\tV\tPASS"));
    // Pascal in US units: pounds per square inch.
    QCOMPARE(rows[2], QString::fromUtf8("10\tLambdasonde Bank 1 - Sonde 2\t$82\t-0.00725\t-0.01813\t0.00000\tPSI\tPASS"));
    QCOMPARE(rows[3], QString::fromUtf8("10\tKatalysator Bank 1\t$80\t0.6016\t0.0000\t0.5000\t\tFAIL"));
}

void tst_Cli::testsOfACarWithoutThemExitZero_data()
{
    QTest::addColumn<sim::Car>("car");
    QTest::addColumn<QString>("said");
    QTest::newRow("none supported") << sim::presets::fullCan11() << "supports no on-board monitoring tests";
    // Monitors 01 and 02 named, both answer NO DATA.
    sim::Car silent = sim::presets::fullCan11();
    // The bits of the first data byte stand for the monitors from the highest bit down: C0 is 1100
    // 0000, which names 01 and 02. No answer is given for either, so the program asks and gets
    // nothing.
    silent.ecus[0].answer("0600", sim::hex("46 00 C0 00 00 00"));
    QTest::newRow("none answers") << silent << "the car named on-board monitoring tests but none answered";
}

// Neither case is a fault of the run, so the status is 0, but the empty output is explained in one
// line on standard error. The two reasons must stay apart: a car that names no tests and one that
// names them and then stays silent.
void tst_Cli::testsOfACarWithoutThemExitZero()
{
    QFETCH(sim::Car, car);
    QFETCH(QString, said);
    CoreTestEnvironment env;
    SimulatedAdapter adapter(sim::presets::elm327v21(), car);
    QVERIFY(adapter.started);
    const CliRun run = runCli({"tests"});
    QCOMPARE(run.status, 0);
    QVERIFY(run.out.isEmpty());
    QCOMPARE(lines(run.err).size(), 1);
    QVERIFY2(run.err.contains(said), qPrintable(run.err));
}

void tst_Cli::refusedTestsAreSaidAsRefused_data()
{
    QTest::addColumn<QByteArray>("refusal");
    QTest::addColumn<QString>("said");
    QTest::addColumn<int>("status");
    // The three bytes are 7F for a negative answer, 06 for the service refused and the reason. The
    // reason decides the status: 12 is final and the run succeeds without rows, 21 asks for a
    // later try and leaves the run incomplete, status 2.
    QTest::newRow("refused") << sim::hex("7F 06 12")
                             << "the car refused its list of on-board monitoring tests (7F 06 12): sub-function not "
                                "supported or invalid format"
                             << 0;
    // Busy when asked again: the list is put off, not refused.
    QTest::newRow("busy") << sim::hex("7F 06 21")
                          << "the car refused its list of on-board monitoring tests (7F 06 21): busy, repeat the request" << 2;
}

// A car that refuses its list of tests has answered, and its reason is said, not that it supports
// none; one that only puts the list off leaves the tests missing.
void tst_Cli::refusedTestsAreSaidAsRefused()
{
    QFETCH(QByteArray, refusal);
    QFETCH(QString, said);
    QFETCH(int, status);
    CoreTestEnvironment env;
    sim::Car car = sim::presets::onBoardTestsCan11();
    // The refusal takes the place of the first list of tests and of nothing else. The car still
    // has its results, so a program that asked for them in spite of the refusal would print rows.
    car.ecus[0].answers[QStringLiteral("0600")] = {refusal};
    SimulatedAdapter adapter(sim::presets::elm327v21(), car);
    QVERIFY(adapter.started);
    const CliRun run = runCli({"tests"});
    QVERIFY2(run.status == status, qPrintable(QString::number(run.status) + ": " + run.err));
    QVERIFY(run.out.isEmpty());
    QCOMPARE(lines(run.err), QStringList{"kelvaro-cli: " + said});
}

void tst_Cli::changedTableIsRefused_data()
{
    QTest::addColumn<QString>("table");
    // removed; cut in half, as a broken copy leaves it; one byte more, still readable; a FIFO or a
    // link to /dev/zero in its place; or an English table under the name
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("said"); // the error line after "kelvaro-cli: ", %1 the table's path; empty: none
    // These texts are filled in two steps. The two-argument arg() replaces both marks in one pass,
    // %2 by the kind of table and %1 by the text %1 itself, so that mark is still there when the
    // test puts in the path, which is not known before it runs.
    const QString missing = QStringLiteral("the %2 %1 is missing: install Kelvaro again");
    const QString changed = QStringLiteral("the %2 %1 is not the one delivered (it was changed or is damaged): install Kelvaro again");
    const QString noFile = QStringLiteral("the %2 %1 is not a regular file: install Kelvaro again");
    const QString code = QStringLiteral("code table"), language = QStringLiteral("language table");
    QTest::newRow("code table missing") << "Codes.dbf" << "removed" << QStringList{"codes"} << 3 << missing.arg("%1", code);
    QTest::newRow("code table damaged") << "Codes.dbf" << "cut" << QStringList{"codes"} << 3 << changed.arg("%1", code);
    QTest::newRow("code table with a byte more") << "Codes.dbf" << "byte" << QStringList{"codes"} << 3 << changed.arg("%1", code);
    // Nothing is read from what is no file: a FIFO would hold the run, /dev/zero never end it.
    QTest::newRow("code table a FIFO") << "Codes.dbf" << "fifo" << QStringList{"codes"} << 3 << noFile.arg("%1", code);
    QTest::newRow("code table a link to /dev/zero") << "Codes.dbf" << "zero" << QStringList{"codes"} << 3 << noFile.arg("%1", code);
    QTest::newRow("language table a FIFO") << "German.dbf" << "fifo" << QStringList{"info", "--language", "German"} << 3
                                           << noFile.arg("%1", language);
    QTest::newRow("stored language table a link to /dev/zero") << "German.dbf" << "zero" << QStringList{"codes"} << 3
                                                                << noFile.arg("%1", language);
    // A command that reads no code title does not need the table.
    QTest::newRow("code table changed, info") << "Codes.dbf" << "byte" << QStringList{"info"} << 0 << "";
    // A language named on the command line whose table is missing is a wrong argument, status 4.
    // The same table present but damaged is a fault of the installation, status 3, and a missing
    // table of the stored language leaves the run going, status 0.
    QTest::newRow("language table missing") << "German.dbf" << "removed" << QStringList{"codes", "--language", "German"} << 4
                                            << "no language table 'German'; see kelvaro-cli --help";
    QTest::newRow("language table damaged") << "German.dbf" << "cut" << QStringList{"codes", "--language", "German"} << 3
                                            << changed.arg("%1", language);
    QTest::newRow("language table with a byte more") << "German.dbf" << "byte" << QStringList{"info", "--language", "German"} << 3
                                                     << changed.arg("%1", language);
    // The stored language, no option: a missing table leaves the run in English and says so.
    QTest::newRow("stored language table missing") << "German.dbf" << "removed" << QStringList{"codes"} << 0
                                                   << "the stored language 'German' has no table; names and titles are in English";
    QTest::newRow("stored language table damaged") << "German.dbf" << "cut" << QStringList{"codes"} << 3 << changed.arg("%1", language);
    QTest::newRow("stored language table with a byte more, ports") << "German.dbf" << "byte" << QStringList{"ports"} << 3
                                                                   << changed.arg("%1", language);
    // The file is a good English table under a name that is not delivered, so reading it would
    // work. It is refused because no expected value exists for that name.
    QTest::newRow("stored language Kelvaro delivers no table for") << "Spanish.dbf" << "English" << QStringList{"codes"} << 3
                                                                   << "the language table %1 is none Kelvaro delivers: choose "
                                                                      "English, German, Italiano, French, Czech or Rumanian";
}

// A table the windows' start refuses is refused here too, before the port is opened.
void tst_Cli::changedTableIsRefused()
{
    QFETCH(QString, table);
    QFETCH(QString, change);
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, said);
    CoreTestEnvironment env;
    env.ownDeliveredFiles({table});
    SimulatedAdapter adapter(sim::presets::elm327v21(), sim::presets::can11WithCodes());
    QVERIFY(adapter.started);
    const QString path = env.delivered(table);
    // A row without --language that changes a language table is about the stored language, which
    // is then set to the table's name: German.dbf gives German. The code table has no such
    // setting.
    const bool stored = !arguments.contains(QStringLiteral("--language")) && table != QLatin1String("Codes.dbf");
    if (stored)
        Settings::save(QStringLiteral("Language"), QFileInfo(table).completeBaseName());
    if (change == QLatin1String("removed")) {
        QVERIFY(QFile::remove(path));
    } else if (change == QLatin1String("cut")) {
        QFile file(path);
        QVERIFY(file.resize(file.size() / 2));
    } else if (change == QLatin1String("byte")) {
        QFile file(path);
        // One byte more leaves the table readable, so a reader that just looks at the records
        // would not notice. The run has to compare the whole file.
        QVERIFY(file.open(QIODevice::Append) && file.write("x") == 1);
    } else if (change == QLatin1String("fifo")) {
        QVERIFY(QFile::remove(path));
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
    } else if (change == QLatin1String("zero")) {
        QVERIFY(QFile::remove(path));
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    } else {
        // QFile::copy does not overwrite, so this also fails when a table of that name is already
        // there.
        QVERIFY(QFile::copy(env.delivered(QStringLiteral("English.dbf")), path));
    }
    const CliRun run = runCli(arguments);
    QCOMPARE(run.status, status);
    // The path is put in where the text has a place for it. Some messages have none, and arg() on
    // a text without a mark would warn.
    QCOMPARE(run.err, said.isEmpty() ? QString() : "kelvaro-cli: " + (said.contains("%1") ? said.arg(path) : said) + '\n');
    if (status == 3) {
        QVERIFY(run.out.isEmpty());
        QCOMPARE(adapter.sent(), QStringList{}); // refused before the port is opened
    }
    // What remains here is the row with the missing stored table. The run must have gone on with
    // real titles and may not have stored the English it fell back to.
    if (stored && status == 0) {
        // The codes with their English titles, and the stored choice left as it was.
        const QString english = GetDTCText("P0133", "GENERIC", "ENGLISH", "UNKNOWN");
        QVERIFY2(lines(run.out).contains("7E8\tstored\tP0133\t" + english), qPrintable(run.out));
        QCOMPARE(Settings::get(QStringLiteral("Language")), QStringLiteral("German"));
    }
}

// Goes through the three ends of clear: not confirmed, done and refused by the car. The block
// gives the first adapter up before the second one is made with a car that refuses.
void tst_Cli::clearRefusedDoneAndDeclined()
{
    CoreTestEnvironment env;
    {
        SimulatedAdapter adapter(sim::presets::elm327v21(), sim::presets::can11WithCodes());
        QVERIFY(adapter.started);
        QCOMPARE(runCli({"clear"}).status, 4);
        // Without --yes nothing may reach the car, so the adapter's record is checked and not just
        // the status: a 04 that was sent cannot be taken back.
        QVERIFY(!adapter.sent().contains("04"));
        const CliRun done = runCli({"clear", "--yes"});
        QVERIFY2(done.status == 0, qPrintable(done.err));
        QCOMPARE(done.out, QStringLiteral("Codes cleared.\n"));
        QVERIFY(adapter.sent().contains("04"));
        // The simulated car drops its codes at the 04, so reading them again shows that the clear
        // took effect and was not merely reported.
        const CliRun after = runCli({"codes"});
        QCOMPARE(after.status, 0);
        QVERIFY2(!after.out.contains("stored\t"), qPrintable(after.out));
    }
    sim::Car refusing = sim::presets::can11WithCodes();
    refusing.ecus[0].refusesClear = true;
    SimulatedAdapter adapter(sim::presets::elm327v21(), refusing);
    QVERIFY(adapter.started);
    const CliRun refused = runCli({"clear", "--yes"});
    QCOMPARE(refused.status, 1);
    QVERIFY(refused.out.isEmpty());
    // The reason of the car's negative answer, 22: conditions not correct.
    QCOMPARE(refused.err, QStringLiteral("kelvaro-cli: the car refused the clear (7F 04 22): conditions not correct: is the "
                                         "engine running? Stop it, switch the ignition on and clear again\n"));
}

// Polls three values three times through the same formulas as the rest of the program, once into a
// file and once as CSV on standard output in US units.
void tst_Cli::livePollsThroughTheFormulas()
{
    CoreTestEnvironment env;
    SimulatedAdapter adapter(sim::presets::elm327v21(), sim::presets::can11());
    QVERIFY(adapter.started);
    const QString csv = env.file("live.csv");
    const CliRun run = runCli({"live", "010C", "010D", "0105", "--count", "3", "--csv", csv});
    QVERIFY2(run.status == 0, qPrintable(run.err));
    const QStringList rows = lines(QString::fromUtf8(contents(csv)));
    QCOMPARE(rows.size(), 4);
    QCOMPARE(rows[0], QString::fromUtf8("time (s),010C Engine RPM (U/min),010D Vehicle speed (km/h),0105 Engine coolant temperature (°C)"));
    double last = -1;
    for (int r = 1; r <= 3; ++r) {
        const QStringList fields = rows[r].split(',');
        QCOMPARE(fields.mid(1), (QStringList{"1726", "50", "83"}));
        const double at = fields[0].toDouble();
        // Times are printed in hundredths of a second, so two quick cycles may show the same one.
        // They may not go backwards.
        QVERIFY(at >= last);
        last = at;
    }
    // With a file named, the rows are shown on standard output as well, as a table with aligned
    // columns: a heading and three rows. The name - in the second run puts the CSV itself there.
    QCOMPARE(lines(run.out).size(), 4); // the aligned table on standard output
    QVERIFY(lines(run.out).at(0).startsWith("time (s)  010C Engine RPM (U/min)  "));

    const CliRun us = runCli({"live", "010D", "0105", "--count", "1", "--units", "us", "--csv", "-"});
    QCOMPARE(us.status, 0);
    QCOMPARE(lines(us.out).at(0), QString::fromUtf8("time (s),010D Vehicle speed (Mph),0105 Engine coolant temperature (°F)"));
    // The converted values are 50 km/h times 0.6214, which is 31.07, and 83 times 1.8 plus 32,
    // which is 181.4. The header names the matching units.
    QVERIFY2(lines(us.out).value(1).endsWith(",31.07,181.4"), qPrintable(us.out + us.err));
}

void tst_Cli::liveEndsAfterItsSeconds()
{
    CoreTestEnvironment env;
    SimulatedAdapter adapter(sim::presets::elm327v21(), sim::presets::can11());
    QVERIFY(adapter.started);
    const CliRun run = runCli({"live", "010C", "--seconds", "1", "--csv", "-"});
    QCOMPARE(run.status, 0);
    const QStringList rows = lines(run.out);
    QVERIFY(rows.size() >= 2);
    // The time of the last row is compared, not the length of the whole run: connecting and
    // closing take time that the seconds do not cover.
    QVERIFY2(rows.last().section(',', 0, 0).toDouble() <= 1.0, qPrintable(run.out.right(200)));
}

// Sends the requests as they are typed and prints each behind a > sign with the answer under it.
// The car's answer comes without the address of the unit and without blanks.
void tst_Cli::rawPrintsEachRequestAndItsAnswer()
{
    CoreTestEnvironment env;
    SimulatedAdapter adapter(sim::presets::elm327v21(), sim::presets::can11());
    QVERIFY(adapter.started);
    const CliRun run = runCli({"raw", "ATRV", "0100"});
    QVERIFY2(run.status == 0, qPrintable(run.err));
    const QStringList out = lines(run.out);
    QCOMPARE(out.value(0), QStringLiteral("> ATRV"));
    QVERIFY2(out.contains("12.6V"), qPrintable(run.out));
    QVERIFY(out.contains("> 0100"));
    QVERIFY2(std::any_of(out.cbegin(), out.cend(), [](const QString &l) { return l == "4100BE3FA813"; }), qPrintable(run.out));

    // A request that gets no answer gives a line in the output, status 2 and one line on standard
    // error, and the requests behind it are still sent.
    adapter.simulator->chip().setFault("0902", sim::Fault::Silence);
    const CliRun silent = runCli({"raw", "0902", "ATRV"});
    QCOMPARE(silent.status, 2);
    QVERIFY(lines(silent.out).contains("Connection Timeout !"));
    QVERIFY(lines(silent.out).contains("> ATRV")); // the rest is still sent
    QCOMPARE(silent.err.count('\n'), 1);
}

// Each row fails at a different step: the number has no entry, the device does not exist, the
// connection is refused, or the device opens but takes no serial settings, as /dev/null does. A
// path or address that is not in the table is used as COM1, which is why the last two name it.
void tst_Cli::portThatCannotBeOpenedExitsThree_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("message");
    QTest::newRow("COM number not in the table") << "COM7" << "COM7 is not in the port table";
    QTest::newRow("missing device") << "/nonexistent/ttyUSB9" << "no such device: /nonexistent/ttyUSB9";
    QTest::newRow("refusing adapter") << "tcp:127.0.0.1:1" << "COM1 (127.0.0.1:1) cannot be opened: ";
    // The port's own reason names it already: the line names it once.
    QTest::newRow("no serial device") << "/dev/null" << "COM1 (/dev/null) cannot be opened: it refused the settings \"";
}

void tst_Cli::portThatCannotBeOpenedExitsThree()
{
    QFETCH(QString, port);
    QFETCH(QString, message);
    CoreTestEnvironment env;
    SimulatedAdapter adapter(sim::presets::elm327v21());
    QVERIFY(adapter.started);
    const CliRun run = runCli({"info", "--port", port});
    QCOMPARE(run.status, 3);
    QVERIFY(run.out.isEmpty());
    QVERIFY2(run.err.startsWith("kelvaro-cli: " + message) && run.err.count('\n') == 1, qPrintable(run.err));
    // The simulated adapter is in the table all the while. Its empty record shows that a port that
    // fails is not replaced by another one that would work.
    QVERIFY(adapter.sent().isEmpty());

    // A table entry the table refused says why its number is missing.
    qputenv(ComPortTable::kVariable, "1=tcp:127.0.0.1");
    // No --port here: the run uses COM1, whose entry in the variable was refused for want of a
    // port number. The message gives that reason, so the user learns why the number is missing.
    const CliRun refused = runCli({"info"});
    QCOMPARE(refused.status, 3);
    QCOMPARE(refused.err, QStringLiteral("kelvaro-cli: COM1 is not in the port table: '1=tcp:127.0.0.1' was left out: no port number\n"));
}

// What the variable holds comes from outside and may carry control characters, which could break
// the error line or steer the terminal. They are printed as escapes, so a line feed shows as \n
// and an escape as \x1B.
void tst_Cli::refusedTableEntryIsShownOnOneLine_data()
{
    QTest::addColumn<QString>("variable");
    QTest::addColumn<QString>("portsError"); // what "ports" says after "kelvaro-cli: "
    QTest::addColumn<QString>("infoError");  // what "info --port COM1" says
    // Each entry as the error shows it.
    const QString reason = QStringLiteral("left out: a control character in the path");
    for (const auto &[name, entry, shown] : {std::tuple{"line break", "1=/dev/a\nb", "'1=/dev/a\\nb'"},
                                             std::tuple{"terminal escape", "1=/dev/\x1b[2Jtty", "'1=/dev/\\x1B[2Jtty'"}})
        QTest::newRow(name) << entry << QStringLiteral("KELVARO_COM_PORTS entry %1 %2").arg(QLatin1String(shown), reason)
                            << QStringLiteral("COM1 is not in the port table: %1 was %2").arg(QLatin1String(shown), reason);
    // An address is kept whole or refused: never listed as what is left of it.
    QTest::newRow("blank in an IPv6 address") << "1=tcp:[fe80:: %eth0]:35000"
                                              << "KELVARO_COM_PORTS entry '1=tcp:[fe80:: %eth0]:35000' left out: no valid host "
                                                 "name or IP address"
                                              << "COM1 is not in the port table: '1=tcp:[fe80:: %eth0]:35000' was left out: no "
                                                 "valid host name or IP address";
    // An entry without its "=" is the variable's, not a stored network adapter.
    QTest::newRow("no number") << "/dev/tty\x1b]0;x\x07"
                               << "KELVARO_COM_PORTS entry '/dev/tty\\x1B]0;x\\x07' left out: no \"=\" between the COM number and the path"
                               << "COM1 is not in the port table";
}

void tst_Cli::refusedTableEntryIsShownOnOneLine()
{
    QFETCH(QString, variable);
    QFETCH(QString, portsError);
    QFETCH(QString, infoError);
    CoreTestEnvironment env;
    qputenv(ComPortTable::kVariable, variable.toUtf8());
    const CliRun ports = runCli({"ports"});
    // Both runs see the same variable. The command ports goes on without the refused entry and
    // succeeds, while info needs that very port and ends with 3.
    const CliRun info = runCli({"info", "--port", "COM1"});
    qputenv(ComPortTable::kVariable, "");
    QCOMPARE(ports.status, 0);
    QCOMPARE(ports.err, "kelvaro-cli: " + portsError + '\n');
    QCOMPARE(info.status, 3);
    QCOMPARE(info.err, "kelvaro-cli: " + infoError + '\n');
}

void tst_Cli::networkAdapterThatFailsExitsThree_data()
{
    QTest::addColumn<LoopbackEndpoint::Kind>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("refused") << LoopbackEndpoint::Kind::Refusing << "refused the connection";
    QTest::newRow("never answers") << LoopbackEndpoint::Kind::Unanswered << "does not answer";
}

// A Wi-Fi adapter out of reach is a port that cannot be opened, named with the system's reason.
void tst_Cli::networkAdapterThatFailsExitsThree()
{
    QFETCH(LoopbackEndpoint::Kind, kind);
    QFETCH(QString, reason);
    CoreTestEnvironment env;
    // The endpoint has to live until the run is over: it is what refuses the connection or leaves
    // it unanswered. Whether the system let it behave so is checked first, as the test would say
    // nothing otherwise.
    const LoopbackEndpoint endpoint(kind);
    QVERIFY(endpoint.works());
    const CliRun run = runCli({"info", "--port", "tcp:" + endpoint.endpoint()});
    QCOMPARE(run.status, 3);
    QVERIFY(run.out.isEmpty());
    QVERIFY2(run.err.contains(endpoint.endpoint()) && run.err.contains(reason) && run.err.count('\n') == 1,
             qPrintable(run.err));
}

// Four kinds of device stand behind the port: one that is silent, one that gives the same words to
// everything, an adapter that ignores its set-up, and a working adapter without a car. The loops
// make twelve rows of the second kind: two choices of interface, three answers and two commands.
void tst_Cli::failedConnectSaysWhy_data()
{
    QTest::addColumn<QString>("device"); // what is behind COM1
    QTest::addColumn<QString>("interface"); // empty: none given and none stored
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("message"); // after "kelvaro-cli: ", up to the port's name
    QTest::newRow("nothing answers") << "silent" << "elm327" << "info" << "no adapter answers on COM1 (";
    QTest::newRow("nothing answers, nothing stored") << "silent" << "" << "codes" << "no adapter answers on COM1 (";
    // An answer to every request that is no answer is no adapter: not "no codes" or an empty chip.
    for (const QString &interface : {QString(), QStringLiteral("elm327")})
        for (const char *answer : {"?", "OK", "prompt"})
            for (const char *command : {"codes", "info"})
                QTest::addRow("%s to every request, %s, %s", answer, interface.isEmpty() ? "nothing stored" : "ELM327", command)
                    << answer << interface << command << "the device on COM1 (";
    QTest::newRow("no set-up") << "no set-up" << "elm327" << "codes" << "the adapter on COM1 (";
    QTest::newRow("no car") << "no car" << "elm327" << "codes" << "the adapter on COM1 (";
    QTest::newRow("no car, nothing stored") << "no car" << "" << "live" << "the adapter on COM1 (";
}

void tst_Cli::failedConnectSaysWhy()
{
    QFETCH(QString, device);
    QFETCH(QString, interface);
    QFETCH(QString, command);
    QFETCH(QString, message);
    CoreTestEnvironment env;
    std::unique_ptr<SameAnswerDevice> same;
    std::unique_ptr<sim::Pty> silent;
    std::unique_ptr<sim::Simulator> adapter;
    QString path;
    // One of the three pointers is set by the branches and holds the device until the test ends;
    // path is what the port table gets in all cases.
    if (device == "silent") {
        silent = std::make_unique<sim::Pty>();
        QVERIFY(silent->open());
        path = silent->slavePath();
    } else if (device == "no car" || device == "no set-up") {
        sim::ChipConfig chip = sim::presets::elm327v21();
        // A search tries 38400 first and 9600 second. With nothing stored the chip therefore waits
        // at the second speed and has to be found; with the interface named it starts at 38400.
        chip.bootBaud = interface.isEmpty() ? 9600 : 38400;
        adapter = std::make_unique<sim::Simulator>(chip, sim::presets::noCar());
        QVERIFY(adapter->start());
        if (device == "no set-up")
            adapter->chip().setFault("ATE0", sim::Fault::Silence);
        path = adapter->devicePath();
    } else {
        // A prompt alone comes without line ends. The other answers are followed by two carriage
        // returns and the prompt, the way a real chip ends its answer, so the program does not see
        // a time-out but a finished answer without sense.
        same = std::make_unique<SameAnswerDevice>(device == "prompt" ? QByteArray(">") : device.toLatin1() + "\r\r>");
        QVERIFY(same->opened);
        path = same->pty.slavePath();
    }
    qputenv(ComPortTable::kVariable, "1=" + path.toUtf8());
    forgetLinkState();
    QStringList arguments{command};
    if (command == "live")
        arguments << "010C";
    if (!interface.isEmpty())
        arguments << "--interface" << interface;
    const CliRun run = runCli(arguments);
    // The scale and the variable are put back before the first check, because a check that fails
    // leaves the function and would hand them on to the next test.
    TimeoutScale = 1.0;
    qputenv(ComPortTable::kVariable, "");
    QCOMPARE(run.status, 2);
    // The live command may have printed something before it failed, so empty output is asked of
    // the others alone.
    QVERIFY2(run.out.isEmpty() || command == "live", qPrintable(run.out));
    const QString expected = "kelvaro-cli: " + message + path + ")";
    // With nothing stored the adapter that answers was found first, and said so.
    const bool found = interface.isEmpty() && device == "no car";
    // The adapter without a car is found by the search first, which gives a line of its own; the
    // failure is the second line. The other rows have the failure alone.
    QCOMPARE(run.err.count('\n'), found ? 2 : 1);
    QVERIFY2(lines(run.err).constLast().startsWith(expected), qPrintable(run.err));
    // A search that found nothing says what it tried, and how to name the adapter.
    const bool searched = interface.isEmpty() && !found;
    QCOMPARE(run.err.contains("; tried ELM327/STN: 38400, 9600, 56000, 57600, 115200, 128000, 230400, 256000, 500000 Baud, "
                              "ELM320/ELM322/ELM323: 9600 Baud, mOByDic: 9600 Baud; --interface elm32x|elm327|moby names the adapter\n"),
             searched);
    // Only an adapter that answered its set-up tells the car apart.
    QCOMPARE(run.err.contains("answers, the car does not"), device == "no car");
    QCOMPARE(run.err.contains("answers, but not to its set-up"), device == "no set-up");
}

// An adapter that drops the connection while the connect runs says so, not that nothing answers.
void tst_Cli::adapterClosingTheConnectionIsSaid()
{
    // The simulator listens on the network here, since a dropped connection is what this test is
    // about. The program reaches it by --port and no table entry is needed.
    CoreTestEnvironment env;
    sim::Simulator simulator(sim::presets::elm327v21(), sim::presets::can11());
    QVERIFY(simulator.listen());
    // The connection is cut after the adapter has received the first request to the car. The timer
    // with zero delay puts that off until the signal's handlers have returned, so the connection
    // is not taken away while its own data is being handled.
    QObject::connect(&simulator, &sim::Simulator::traffic, &simulator, [&](const QByteArray &bytes, bool fromProgram) {
        if (fromProgram && bytes.contains("0100"))
            QTimer::singleShot(0, &simulator, [&] { simulator.network()->dropClient(); });
    });
    forgetLinkState();
    const CliRun run = runCli({"codes", "--port", "tcp:" + simulator.network()->endpoint(), "--interface", "elm327"});
    TimeoutScale = 1.0;
    QCOMPARE(run.status, 2);
    QCOMPARE(run.err, "kelvaro-cli: the adapter at " + simulator.network()->endpoint() + " closed the connection\n");
}

void tst_Cli::storedChoiceIsUsedAndKept()
{
    CoreTestEnvironment env;
    sim::ChipConfig chip = sim::presets::elm327v21();
    // The stored choice is an interface that is spoken to at 9600 baud, so the chip must start
    // there for the connect to meet it without a change of speed.
    chip.bootBaud = 9600; // where an ELM320/322/323 talks
    SimulatedAdapter adapter(chip, sim::presets::fullCan11());
    QVERIFY(adapter.started);
    // As the windowed program stores them: an ELM320/322/323 chosen, German, US units.
    Settings::save("SelIF", "0");
    Settings::save("CommPort", "1");
    Settings::save("Language", "German");
    Settings::save("US_METRIC", "us");
    // The run names no port, no units and no interface, so they come from the settings. The
    // header's Mph shows that the stored units were used.
    const CliRun run = runCli({"live", "010D", "--count", "1", "--csv", "-"});
    QVERIFY2(run.status == 0, qPrintable(run.err));
    QVERIFY2(lines(run.out).at(0).endsWith("(Mph)"), qPrintable(run.out));
    QVERIFY(adapter.sent().contains("ATZ"));
    // The ELM327 found where an ELM320/322/323 was chosen would be stored by the windows.
    QCOMPARE(Settings::get("SelIF"), QStringLiteral("0"));
}

// The rows differ in how far the search has to go before the chip answers. The wire column lists
// commands in the order they must reach the chip; the time limit keeps the search from running
// through speeds it need not try.
void tst_Cli::firstConnectFindsTheInterface_data()
{
    QTest::addColumn<int>("kind"); // 0 a chip on a pty, 1 a mOByDic, 2 a Wi-Fi adapter that never answers
    QTest::addColumn<QString>("chip"); // the preset
    QTest::addColumn<int>("baud");     // the chip's boot speed; 0: the preset's
    QTest::addColumn<double>("scale"); // of the link's time-outs
    QTest::addColumn<QStringList>("err"); // the lines standard error begins with
    QTest::addColumn<QStringList>("wireHas");
    QTest::addColumn<int>("withinMs");
    const QString found = QStringLiteral("kelvaro-cli: no interface stored: found ");
    QTest::newRow("ELM327 at 38400") << 0 << "elm327v21" << 38400 << 0.05
                                     << QStringList{found + "ELM327v2.1 at 38400 baud on COM1 ("} << QStringList{"ATWS", "ATWS", "STI"}
                                     << 10000;
    // One warm start more than in the row above: the first goes out at 38400, which this chip does
    // not understand, and the next at 9600, where it answers.
    QTest::newRow("ELM327 at 9600") << 0 << "elm327v21" << 9600 << 0.05
                                    << QStringList{found + "ELM327v2.1 at 9600 baud on COM1 ("} << QStringList{"ATWS", "ATWS", "ATWS", "STI"}
                                    << 10000;
    // A speed of 0 leaves the preset's own, which is 115200 for this chip. It is fifth in the
    // order of speeds, so the limit is longer.
    QTest::newRow("STN at 115200") << 0 << "stn1110" << 0 << 0.05 << QStringList{found + "ELM327v1.3a at 115200 baud on COM1 ("}
                                   << QStringList{"ATWS", "STI"} << 20000;
    // Its "?" to the warm start at 9600 has it asked next, not after the raised speeds.
    QTest::newRow("ELM323") << 0 << "elm323" << 0 << 0.05 << QStringList{found + "ELM323v2.0 at 9600 baud on COM1 ("}
                            << QStringList{"ATWS", "ATWS", "ATZ", "ATZ", "0100"} << 10000;
    QTest::newRow("mOByDic") << 1 << "" << 0 << 0.05 << QStringList{found + "a mOByDic (mode 2800) at 9600 baud on COM1 ("}
                             << QStringList{} << 20000;
    // At the real time-outs: no speeds to try, and a Wi-Fi adapter that does not answer is given up
    // within 3 s.
    QTest::newRow("Wi-Fi adapter that never answers")
        << 2 << "elm327v21" << 0 << 1.0 << QStringList{"kelvaro-cli: no adapter answers on COM1 (127.0.0.1:"} << QStringList{"ATWS"}
        << 3000;
}

// Nothing stored and no --interface: the interface is found on the port, said on standard error,
// and stored nowhere.
void tst_Cli::firstConnectFindsTheInterface()
{
    QFETCH(int, kind);
    QFETCH(QString, chip);
    QFETCH(int, baud);
    QFETCH(double, scale);
    QFETCH(QStringList, err);
    QFETCH(QStringList, wireHas);
    QFETCH(int, withinMs);
    CoreTestEnvironment env;
    std::unique_ptr<sim::Simulator> simulator;
    QStringList port;
    if (kind == 1) {
        simulator = std::make_unique<sim::Simulator>(sim::presets::moby2800(), sim::presets::can11());
    } else {
        // Three presets are known here; a name other than the first two gives the ELM327. The
        // older ELM323 gets a car on its own bus below, since it cannot talk to a CAN car.
        sim::ChipConfig config = chip == "elm323" ? sim::presets::elm323()
                                 : chip == "stn1110" ? sim::presets::stn1110()
                                                     : sim::presets::elm327v21();
        if (baud)
            config.bootBaud = baud;
        simulator = std::make_unique<sim::Simulator>(config, chip == "elm323" ? sim::presets::iso9141() : sim::presets::can11());
    }
    if (kind == 2) {
        QVERIFY(simulator->listen());
        // Without power the simulator still accepts the network connection but says nothing, which
        // is how the connect can succeed and the adapter stay silent.
        simulator->chip().setPowered(false);
        port = QStringList{"--port", "tcp:" + simulator->network()->endpoint()};
    } else {
        QVERIFY(simulator->start());
        qputenv(ComPortTable::kVariable, simulator->comPortEntry(1).toUtf8());
    }
    forgetLinkState();
    // The scale is set after the link's state was dropped and just before the clock starts, so the
    // limit measures the run with the time-outs of this row.
    TimeoutScale = scale;
    QElapsedTimer clock;
    clock.start();
    const CliRun run = runCli(QStringList{"codes"} + port);
    const qint64 ms = clock.elapsed();
    TimeoutScale = 1.0;
    qputenv(ComPortTable::kVariable, "");
    QCOMPARE(run.status, kind == 2 ? 2 : 0);
    const QStringList errLines = lines(run.err);
    // The number of lines is fixed as well, so the note about the interface found comes once and
    // with nothing beside it.
    QCOMPARE(errLines.size(), err.size());
    for (qsizetype i = 0; i < err.size(); ++i)
        QVERIFY2(errLines[i].startsWith(err[i]), qPrintable(run.err));
    QVERIFY(inOrder(simulator->receivedLines(), wireHas));
    QVERIFY2(ms < withinMs, qPrintable(QString::number(ms)));
    // The line names the option that skips the search next time; nothing was stored.
    if (kind != 2)
        QVERIFY2(run.err.contains("skips the search"), qPrintable(run.err));
    QVERIFY(!run.err.contains("tried"));
    // The find is for this run alone: neither the interface nor the speed may be left in the
    // settings, where the windowed program would take them as the user's choice.
    QVERIFY(Settings::get("SelIF").isEmpty() && Settings::get("ELM327Baud").isEmpty());
}

// The same two units on three buses. Their addresses are longer on the 11-bit bus, and the rows
// must print the form that the bus uses.
void tst_Cli::codesOfEveryUnitOrTheOneAskedFor_data()
{
    QTest::addColumn<int>("bus"); // 0 CAN 11-bit, 1 CAN 29-bit, 2 J1850 PWM
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("gearbox");
    QTest::newRow("CAN 11-bit") << 0 << "7E8" << "7E9";
    QTest::newRow("CAN 29-bit") << 1 << "10" << "18";
    QTest::newRow("J1850 PWM") << 2 << "10" << "18";
}

// The gearbox's P0700 comes with the engine's codes, each row led by its unit; the gearbox of
// the CAN 29-bit and J1850 cars gives no code count in its status, and its codes are read still.
void tst_Cli::codesOfEveryUnitOrTheOneAskedFor()
{
    QFETCH(int, bus);
    QFETCH(QString, engine);
    QFETCH(QString, gearbox);
    CoreTestEnvironment env;
    const sim::Car car = bus == 0 ? sim::presets::can11WithCodes()
                         : bus == 1 ? sim::presets::can29TwoUnits()
                                    : sim::presets::j1850PwmTwoUnits();
    SimulatedAdapter adapter(sim::presets::elm327v21(), car);
    QVERIFY(adapter.started);
    // The tail of the gearbox's row, put behind its address below. The title is looked up, as this
    // test is about the units and not the texts.
    const QString p0700 = "\tstored\tP0700\t" + GetDTCText("P0700", "GENERIC", "ENGLISH", "UNKNOWN");
    const CliRun all = runCli({"codes"});
    QVERIFY2(all.status == 0, qPrintable(all.err));
    const QStringList rows = lines(all.out);
    QVERIFY2(rows.contains(engine + "\tstored\tP0133\t" + GetDTCText("P0133", "GENERIC", "ENGLISH", "UNKNOWN")), qPrintable(all.out));
    QVERIFY2(rows.contains(gearbox + p0700), qPrintable(all.out));
    // Each row must begin with the engine's address and a tab or be the gearbox's single row, so a
    // code filed under the wrong unit, or listed under both, is caught.
    QVERIFY(std::all_of(rows.cbegin(), rows.cend(),
                        [&](const QString &r) { return r.startsWith(engine + "\t") || r == gearbox + p0700; }));
    QVERIFY2(all.err.isEmpty(), qPrintable(all.err));

    const CliRun one = runCli({"codes", "--unit", gearbox.toLower()});
    QVERIFY2(one.status == 0, qPrintable(one.err));
    QCOMPARE(lines(one.out), QStringList{gearbox + p0700});

    const CliRun none = runCli({"codes", "--unit", "7E1"});
    QCOMPARE(none.status, 1);
    // The message lists the units that did answer, so the user can pick one without another run.
    QCOMPARE(none.err, "kelvaro-cli: no control unit 7E1 answers; the units are " + engine + ", " + gearbox + "\n");
}

// The engine unit is read unless --unit names another, and standard error says which when
// several answered: on CAN the engine's address, on J1850 the unit that answered first; and when
// the one unit that answered is not the engine.
void tst_Cli::liveReadsTheEngineUnitOrTheOneAskedFor()
{
    // A car, the unit the program must choose, in the form kept in ECUChoice, and the sentence
    // that tells the user about it.
    struct Case
    {
        sim::Car car;
        QString chosen, named;
    };
    // The units answer in the order of the list, so turning it round has the gearbox answer first.
    // That tells a choice by address from a choice by first answer, which would give the same unit
    // otherwise.
    const auto gearboxFirst = [](sim::Car car) {
        std::reverse(car.ecus.begin(), car.ecus.end());
        return car;
    };
    // The engine is the first unit of the preset; without it the gearbox is left alone.
    const auto gearboxAlone = [](sim::Car car) {
        car.ecus.removeFirst();
        return car;
    };
    const QList<Case> cases{
        {gearboxFirst(sim::presets::can11TwoUnits()), "&H7E8-ECM", "2 control units answered (7E8 (ECM), 7E9 (TCM)): reading 7E8 (ECM); --unit chooses another"},
        {gearboxFirst(sim::presets::can29TwoUnits()), "&H10-ECM", "2 control units answered (10 (ECM), 18 (TCM)): reading 10 (ECM); --unit chooses another"},
        {gearboxFirst(sim::presets::j1850PwmTwoUnits()), "&H18-TCM", "2 control units answered (10 (ECM), 18 (TCM)): reading 18 (TCM); --unit chooses another"},
        {gearboxAlone(sim::presets::can29TwoUnits()), "&H18-TCM", "1 control unit answered: reading 18 (TCM), not the engine unit (10)"},
    };
    for (const Case &c : cases) {
        CoreTestEnvironment env;
        SimulatedAdapter adapter(sim::presets::elm327v21(), c.car);
        QVERIFY(adapter.started);
        const CliRun run = runCli({"live", "010D", "--count", "1", "--csv", "-"});
        QVERIFY2(run.status == 0, qPrintable(run.err));
        QCOMPARE(run.err, "kelvaro-cli: " + c.named + "\n");
        // ECUChoice is the program's global choice of unit and can be read after the run, since
        // the program ran in this process.
        QCOMPARE(ECUChoice, c.chosen);
        // The speed is checked where the engine is read, whose answer is 50.
        if (c.chosen.endsWith("ECM"))
            QVERIFY2(lines(run.out).value(1).endsWith(",50"), qPrintable(run.out));
    }
    CoreTestEnvironment env;
    SimulatedAdapter adapter(sim::presets::elm327v21(), sim::presets::can11TwoUnits());
    QVERIFY(adapter.started);
    // With the unit named there is nothing to explain, so standard error stays empty although two
    // units answered.
    const CliRun gearbox = runCli({"live", "010D", "--count", "1", "--unit", "7E9"});
    QVERIFY2(gearbox.status == 0, qPrintable(gearbox.err));
    QVERIFY(gearbox.err.isEmpty());
    QCOMPARE(ECUChoice, QStringLiteral("&H7E9-TCM"));
    const CliRun missing = runCli({"live", "010D", "--count", "1", "--unit", "7E1"});
    QCOMPARE(missing.status, 1);
    QCOMPARE(missing.err, QStringLiteral("kelvaro-cli: no control unit 7E1 answers; the units are 7E8, 7E9\n"));
    QVERIFY(missing.out.isEmpty());
}

// An adapter that sends its prompt before its answer: the line after it is the request's answer,
// read once the line falls quiet, neither a flood of blank rows nor a time-out a request.
void tst_Cli::liveReadsTheAnswerAfterAnEarlyPrompt()
{
    CoreTestEnvironment env;
    SimulatedAdapter adapter(sim::presets::elm327v21(), sim::presets::can11());
    QVERIFY(adapter.started);
    sim::Fault promptFirst(sim::Fault::Raw);
    // The chip sends the prompt alone for this request. The answer itself is put on the line by
    // the handler below, 20 ms later.
    promptFirst.raw = ">";
    adapter.simulator->chip().setFault("010C", promptFirst);
    sim::Simulator *simulator = adapter.simulator.get();
    QObject::connect(simulator, &sim::Simulator::traffic, simulator, [simulator](const QByteArray &bytes, bool fromProgram) {
        if (fromProgram && bytes.startsWith("010C"))
            QTimer::singleShot(20, simulator, [simulator] { simulator->inject("7E8 04 41 0C 1A F8 \r\r"); });
    });
    QElapsedTimer clock;
    clock.start();
    // Two faults are possible here: taking the early prompt for a finished answer, which would
    // give a flood of empty rows, and waiting for another prompt until the time-out, which would
    // give hardly any row. The bounds on the number of rows catch both.
    const CliRun run = runCli({"live", "010C", "--seconds", "2", "--csv", "-"});
    const qint64 took = clock.elapsed();
    QVERIFY2(run.status == 0, qPrintable(run.err));
    QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
    const QStringList rows = lines(run.out).mid(1);
    // The chip's answer wait and a bridge's pace after the line, within its 600 ms: two to four
    // rows in two seconds.
    QVERIFY2(rows.size() >= 2 && rows.size() <= 4, qPrintable(run.out.left(400)));
    // The injected bytes 1A F8 are 6904, and a quarter of that is 1726.
    for (const QString &row : rows)
        QVERIFY2(row.endsWith(",1726"), qPrintable(row));
    QVERIFY2(took < 3500, qPrintable(QString::number(took)));
}

// --seconds bounds the run although each request waits up to six seconds for its answer.
void tst_Cli::liveEndsInTimeWhileARequestWaits()
{
    CoreTestEnvironment env;
    SimulatedAdapter adapter(sim::presets::elm327v21(), sim::presets::can11());
    QVERIFY(adapter.started);
    // Both requests stay unanswered, so the first cycle cannot finish and the run has to be ended
    // from within a wait.
    adapter.simulator->chip().setFault("010C", sim::Fault::Silence);
    adapter.simulator->chip().setFault("010D", sim::Fault::Silence);
    QDir().mkpath(env.file("runs"));
    const QString csv = env.file("runs/live.csv");
    // The connect alone, to measure the run beyond it.
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(runCli({"info"}).status, 0);
    // The time of a run that connects, reads and closes is taken as the measure, so a slow machine
    // moves the limit below along with it.
    const qint64 connect = clock.elapsed();
    // At full scale a request waits 12 s, so half of it gives the six seconds named above. That is
    // well beyond the second the run may last.
    TimeoutScale = 0.5;
    clock.restart();
    const CliRun run = runCli({"live", "010C", "010D", "--seconds", "1", "--csv", csv});
    const qint64 took = clock.elapsed();
    QVERIFY2(run.status == 0, qPrintable(run.err));
    // One second of polling and one and a half for stopping and closing are allowed on top of the
    // connect. A run that sat out the first request's wait would need six.
    QVERIFY2(took < connect + 2500, qPrintable(QStringLiteral("%1 ms, the connect %2 ms").arg(took).arg(connect)));
    // The heading of the table is already printed when the polling starts, so one line is what a
    // run without a row leaves.
    QCOMPARE(lines(run.out).size(), 1); // the first cycle was cut short: no row
    QVERIFY(!Link::instance().Comm1->isOpen());
    QVERIFY(!QFile::exists(csv)); // a run without a row leaves no file
    QCOMPARE(otherFiles(QFileInfo(csv).path(), {}), QStringList{});
}

// The target is replaced late, when a row exists. The test goes from a failing run, which must
// leave the old file, to a good one, which must replace its contents and keep its permissions,
// then to a folder and a symbolic link as targets.
void tst_Cli::liveCsvReplacesAnEarlierFileOnlyWithARow()
{
    CoreTestEnvironment env;
    const QString folder = env.file("runs");
    QDir().mkpath(folder);
    const QString csv = folder + "/live.csv";
    QVERIFY(writeEarlierRun(csv));
    // The rights are set to something other than the usual default, so a new file that just took
    // the default would show in the check below.
    QFile::setPermissions(csv, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    {
        SimulatedAdapter adapter(sim::presets::elm327v21(), sim::presets::noCar());
        QVERIFY(adapter.started);
        const CliRun failed = runCli({"live", "010C", "--count", "2", "--csv", csv});
        QCOMPARE(failed.status, 2);
        QCOMPARE(contents(csv), QByteArray("earlier run\n"));
        QCOMPARE(otherFiles(folder, {"live.csv"}), QStringList{});
    }
    SimulatedAdapter adapter(sim::presets::elm327v21(), sim::presets::can11());
    QVERIFY(adapter.started);
    const CliRun run = runCli({"live", "010C", "--count", "2", "--csv", csv});
    QVERIFY2(run.status == 0, qPrintable(run.err));
    const QStringList rows = lines(QString::fromUtf8(contents(csv)));
    QCOMPARE(rows.size(), 3);
    QVERIFY(rows[0].startsWith("time (s),010C "));
    QCOMPARE(otherFiles(folder, {"live.csv"}), QStringList{});
    // Qt reports the rights of the current user beside those of the owner. The test owns the file,
    // so the two user flags come with the owner's and were not set above.
    QCOMPARE(QFile::permissions(csv), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadUser | QFile::WriteUser);

    // A folder as the target is refused with the system's own reason, EISDIR, and status 1.
    const CliRun folderTarget = runCli({"live", "010C", "--count", "1", "--csv", folder});
    QCOMPARE(folderTarget.status, 1);
    QCOMPARE(folderTarget.err, "kelvaro-cli: " + folder + ": " + QString::fromLocal8Bit(std::strerror(EISDIR)) + "\n");

    // A link names the file replaced; the link stays.
    QVERIFY(QFile::link(csv, folder + "/link.csv"));
    // This run polls another value than the last one, so the header tells which run wrote the file
    // that the link leads to.
    QVERIFY(runCli({"live", "010D", "--count", "1", "--csv", folder + "/link.csv"}).status == 0);
    QVERIFY(QFileInfo(folder + "/link.csv").isSymLink());
    QVERIFY(lines(QString::fromUtf8(contents(csv))).value(0).startsWith("time (s),010D "));
    QCOMPARE(otherFiles(folder, {"live.csv", "link.csv"}), QStringList{});
}

void tst_Cli::csvIntoWhatIsNoFileWritesThrough_data()
{
    // Two commands and four targets make eight rows. Both commands are tried because live writes
    // its rows one by one and export has them at once.
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("target"); // a FIFO, a link to one, a terminal, a full device
    for (const char *command : {"live", "export"})
        for (const char *target : {"fifo", "link to a fifo", "terminal", "full device"})
            QTest::newRow(qPrintable(QStringLiteral("%1 into a %2").arg(QLatin1String(command), QLatin1String(target))))
                << command << target;
}

// A target that is no regular file takes the CSV as a shell's redirection would give it, and stays
// what it was: no file takes its place.
void tst_Cli::csvIntoWhatIsNoFileWritesThrough()
{
    QFETCH(QString, command);
    QFETCH(QString, target);
    CoreTestEnvironment env;
    const QString recording = env.file("Trip.obd2met");
    writeExampleRecording(recording);
    SimulatedAdapter adapter(sim::presets::elm327v21(), sim::presets::can11());
    QVERIFY(adapter.started);
    const QString fifo = env.file("csv.fifo");
    QString path = fifo;
    // The kind that the path must have before and after the run. The FIFO is the default, and the
    // terminal and the device change it to a character device.
    mode_t kind = S_IFIFO;
    sim::Pty terminal;
    QByteArray heard; // what the terminal took
    if (target.contains("fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        // The path becomes the link while the reader further down keeps opening the FIFO itself.
        if (target.startsWith("link")) {
            path = env.file("csv-link");
            QVERIFY(QFile::link(fifo, path));
        }
    } else if (target == "terminal") {
        QVERIFY2(terminal.open(), qPrintable(terminal.errorText()));
        path = terminal.slavePath();
        kind = S_IFCHR;
        connect(&terminal, &sim::Pty::received, this, [&heard](const QByteArray &bytes) { heard += bytes; });
    } else {
        // A device of its own that answers every write as a full disk does (the system's
        // /dev/full), so that a run that replaced it would replace nothing of the system's.
        path = env.file("full");
        kind = S_IFCHR;
        const QByteArray node = QFile::encodeName(path);
        const int fd = ::mknod(node.constData(), S_IFCHR | 0666, makedev(1, 7)) == 0 ? ::open(node.constData(), O_WRONLY) : -1;
        // Making a device takes rights that a plain user does not have, and a file system may
        // forbid opening one. The row is then skipped and not failed.
        if (fd < 0)
            QSKIP("no device can be made and opened here");
        ::close(fd);
    }
    // The FIFO's reader, which ends when the writer closes it or after ten seconds.
    QByteArray read;
    std::thread reader;
    // Opening a FIFO for writing waits until somebody reads it, and this thread is busy with the
    // run, so the reader needs a thread of its own. It fills read, which is not touched here until
    // the thread has been joined.
    if (kind == S_IFIFO)
        reader = std::thread([&read, fifo] {
            // Opened without blocking, the read end is there at once whether a writer has come or
            // not. The writer then does not wait.
            const int fd = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
            QElapsedTimer clock;
            clock.start();
            pollfd wait{fd, POLLIN, 0};
            while (fd >= 0 && clock.elapsed() < 10000) {
                // The short wait lets the loop look at its clock again, so the reader ends after
                // ten seconds even if the run never opens the FIFO.
                if (::poll(&wait, 1, 50) <= 0)
                    continue;
                char bytes[4096];
                // A read of no bytes together with POLLHUP means that the writer has closed its
                // end and nothing is left. Data that is still in the FIFO at the hang-up is read
                // first, since the end is accepted just when a read comes back empty.
                const ssize_t n = ::read(fd, bytes, sizeof bytes);
                if (n > 0)
                    read.append(bytes, n);
                else if (n == 0 && (wait.revents & POLLHUP))
                    break;
            }
            ::close(fd);
        });
    const QStringList arguments = command == "live" ? QStringList{"live", "010D", "--count", "2", "--csv", path}
                                                    : QStringList{"export", recording, "--csv", path};
    const CliRun run = runCli(arguments);
    // The thread is joined before the first check that can leave the function: destroying a thread
    // that is still joinable ends the whole program.
    if (reader.joinable())
        reader.join();
    // stat follows a link, so the kind found is that of the FIFO behind it. Whether the link
    // itself is still a link is asked separately.
    struct stat after {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &after), 0);
    QCOMPARE(after.st_mode & S_IFMT, kind);
    if (target.startsWith("link"))
        QVERIFY(QFileInfo(path).isSymLink());
    // A new file beside the target would be named with .part; for a target that is written
    // straight through there may be none.
    QCOMPARE(QDir(env.programFolder()).entryList({"*.part"}, QDir::AllEntries | QDir::Hidden | QDir::System), QStringList{});
    if (target == "full device") {
        QCOMPARE(run.status, 1);
        QCOMPARE(run.err, "kelvaro-cli: " + path + ": " + QString::fromLocal8Bit(std::strerror(ENOSPC)) + "\n");
        return;
    }
    QVERIFY2(run.status == 0, qPrintable(run.err));
    // What the terminal receives is delivered by the event loop, so the test has to let it run
    // until the header has come.
    if (kind == S_IFCHR)
        QVERIFY(QTest::qWaitFor([&] { return heard.contains(command == "live" ? "010D" : "0C Engine RPM"); }, 5000));
    const QByteArray csv = kind == S_IFIFO ? read : heard;
    QVERIFY2(csv.startsWith(command == "live" ? "time (s),010D " : "time 1 (s),0C "), csv.constData());
    // The FIFO was read to its end, so its lines can be counted: the header and two rows. The
    // terminal's text is taken as soon as the header is there and may still be growing.
    if (command == "live" && kind == S_IFIFO)
        QCOMPARE(lines(QString::fromUtf8(csv)).size(), 3);
}

// One rule for both commands, the redirection's: a file the user may not write is not replaced.
void tst_Cli::csvOntoAFileTheUserMayNotWriteIsRefused()
{
    if (!OtherUser::available())
        QSKIP("the tests run as a user who may not become another");
    CoreTestEnvironment env;
    QTemporaryDir folder;
    // The folder lets everyone write, so a new file could be made in it and renamed over the old
    // one. The refusal must then come from the file's own rights, which a program that replaces
    // files would otherwise pass by.
    QVERIFY(QFile::setPermissions(folder.path(), QFileDevice::Permissions(0x7777)));
    // The user reads the tables as from an installation, also when the build lies in root's home.
    QTemporaryDir tables;
    QVERIFY(QFile::setPermissions(tables.path(), QFileDevice::Permissions(0x7555)));
    // Both tables are needed since live and export read the language table, and the code table is
    // put beside it as in an installation.
    for (const QString &name : {QStringLiteral("English.dbf"), QStringLiteral("Codes.dbf")})
        QVERIFY(QFile::copy(ProgramFolder::delivered(name), tables.filePath(name)));
    ProgramFolder::setPath(env.programFolder(), tables.path());
    const QString recording = folder.filePath("Trip.obd2met");
    writeExampleRecording(recording);
    const QString csv = folder.filePath("kept.csv");
    QVERIFY(writeEarlierRun(csv));
    // The other user may read the file but not write it.
    QVERIFY(QFile::setPermissions(csv, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    const OtherUser::OwnSettings settings; // theirs is not the refusal tested
    const QString denied = QString::fromLocal8Bit(std::strerror(EACCES));
    for (const QStringList &arguments : {QStringList{"export", recording, "--csv", csv}, QStringList{"live", "010C", "--csv", csv}}) {
        CliRun run;
        {
            // The rights change for the run alone and are back before the checks, which have to
            // read the file and list the folder.
            const OtherUser::Scope user;
            QVERIFY(user.active());
            run = runCli(arguments);
        }
        QCOMPARE(run.status, 1);
        QCOMPARE(run.err, "kelvaro-cli: " + csv + ": " + denied + "\n");
        QCOMPARE(contents(csv), QByteArray("earlier run\n"));
        QCOMPARE(otherFiles(folder.path(), {"Trip.obd2met", "kept.csv"}), QStringList{});
    }
}

void tst_Cli::liveCsvOnAFullDiskEndsTheRun_data()
{
    QTest::addColumn<int>("room");     // bytes the disk takes beyond the header; -1: not even the header
    QTest::addColumn<int>("rowsKept"); // -1: the earlier file stays
    QTest::newRow("full at the start") << -1 << -1;
    QTest::newRow("full within the first row") << 3 << -1;
    // A row such as 0.05,50 has 8 bytes with its line feed. Room for two rows and 3 bytes lets the
    // third row begin and fail, so two rows are kept. With 3 bytes alone no row is whole, and the
    // earlier file stays.
    QTest::newRow("full within the third row") << 2 * 8 + 3 << 2; // "0.05,50\n"
}

void tst_Cli::liveCsvOnAFullDiskEndsTheRun()
{
    QFETCH(int, room);
    QFETCH(int, rowsKept);
    CoreTestEnvironment env;
    const QString folder = env.file("runs");
    QDir().mkpath(folder);
    const QString csv = folder + "/live.csv";
    QVERIFY(writeEarlierRun(csv));
    SimulatedAdapter adapter(sim::presets::elm327v21(), sim::presets::can11());
    QVERIFY(adapter.started);
    // The header as the run writes it. Its length is added to the room, so the limit falls at the
    // intended place within the rows; a changed name or unit has to be changed here too.
    const QByteArray header = "time (s),010D Vehicle speed (km/h)\n";
    // The disk runs full at once, or from the first request on (the port's lock file is written by then).
    std::optional<FileSizeLimit> full;
    if (room < 0)
        full.emplace(0);
    // The limit starts with the first request for the value, when the connect has written what it
    // needs. The optional also serves as the mark that it was set, so later requests do not set it
    // again.
    QObject::connect(adapter.simulator.get(), &sim::Simulator::traffic, adapter.simulator.get(),
                     [&](const QByteArray &bytes, bool fromProgram) {
                         if (fromProgram && !full && bytes.contains("010D"))
                             full.emplace(rlim_t(header.size() + room));
                     });
    const CliRun run = runCli({"live", "010D", "--count", "10", "--csv", csv});
    // The limit holds for the whole process, so it is lifted before the test itself or a failing
    // check's report has to write.
    full.reset();
    QCOMPARE(run.status, 1);
    QCOMPARE(lines(run.err).size(), 1);
    QVERIFY2(run.err.startsWith("kelvaro-cli: " + csv + ": "), qPrintable(run.err));
    QCOMPARE(otherFiles(folder, {"live.csv"}), QStringList{});
    QVERIFY(!Link::instance().Comm1->isOpen());
    if (room < 0)
        QVERIFY(!adapter.sent().contains("010D")); // the car is not asked for rows that cannot be kept
    // With no whole row the earlier file must still be there. Otherwise the new one holds the
    // header and the finished rows, and the part of the row that did not fit is gone.
    const QByteArray kept = contents(csv);
    if (rowsKept < 0) {
        QCOMPARE(kept, QByteArray("earlier run\n"));
        return;
    }
    // Whole rows only, each shown as it is kept.
    QVERIFY(kept.startsWith(header));
    QVERIFY(kept.endsWith('\n'));
    const QStringList rows = lines(QString::fromUtf8(kept.mid(header.size())));
    QCOMPARE(rows.size(), rowsKept);
    for (const QString &row : rows)
        QVERIFY2(QRegularExpression("^\\d\\.\\d\\d,50$").match(row).hasMatch(), qPrintable(row));
    // The table on the screen shows the heading and the rows that were kept, not the row that
    // failed: a user must not see a value that is missing in the file.
    QCOMPARE(lines(run.out).size(), 1 + rowsKept);
}

// A stop while polling is the normal end of a live run without --count or --seconds and gives 0. A
// stop before that ends the run without a result and gives 128 plus the signal's number, as a
// shell does: 2 gives 130, 15 gives 143 and 1 gives 129.
void tst_Cli::stopSignalEndsTheRun_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<QString>("when"); // the request the signal comes after
    QTest::addColumn<int>("status");
    QTest::newRow("Ctrl+C while polling") << int(SIGINT) << "010D" << 0;
    QTest::newRow("SIGTERM while polling") << int(SIGTERM) << "010D" << 0;
    QTest::newRow("Ctrl+C while connecting") << int(SIGINT) << "ATE0" << 130;
    QTest::newRow("SIGTERM while connecting") << int(SIGTERM) << "0100" << 143;
    // The terminal closed: as SIGTERM.
    QTest::newRow("SIGHUP while polling") << int(SIGHUP) << "010D" << 0;
    QTest::newRow("SIGHUP while connecting") << int(SIGHUP) << "0100" << 129;
}

// A stop ends the run within the close's time, with the port closed, every row of the CSV
// whole and an earlier file kept when no row came; until the first row no new file stands beside
// it, which a program ended by a signal it does not take would leave behind.
void tst_Cli::stopSignalEndsTheRun()
{
    QFETCH(int, signal);
    QFETCH(QString, when);
    QFETCH(int, status);
    CoreTestEnvironment env;
    SimulatedAdapter adapter(sim::presets::elm327v21(), sim::presets::can11());
    QVERIFY(adapter.started);
    QDir().mkpath(env.file("runs"));
    const QString csv = env.file("runs/live.csv");
    QVERIFY(writeEarlierRun(csv));
    // Counts the requests of the kind waited for. The signal is raised inside the handler, in the
    // same thread that runs the program, at a known point of the exchange and not after some time.
    int seen = 0;
    QElapsedTimer sinceSignal;
    QStringList besideAtTheSignal;
    QObject::connect(adapter.simulator.get(), &sim::Simulator::traffic, adapter.simulator.get(),
                     [&](const QByteArray &bytes, bool fromProgram) {
                         // The third time while polling: rows have been written.
                         if (fromProgram && bytes.startsWith(when.toLatin1()) && ++seen == (when == "010D" ? 3 : 1)) {
                             // The folder is looked at just before the signal, so the check shows
                             // what a program killed at this moment would have left beside the
                             // target.
                             besideAtTheSignal = otherFiles(QFileInfo(csv).path(), {"live.csv"});
                             sinceSignal.start();
                             ::raise(signal);
                         }
                     });
    const CliRun run = runCli({"live", "010C", "010D", "--csv", csv});
    // The clock was started by the handler, so it is valid just when the signal was really sent.
    // Without this a run that ended for another reason could pass.
    QVERIFY(sinceSignal.isValid());
    QVERIFY2(sinceSignal.elapsed() < 2000, qPrintable(QString::number(sinceSignal.elapsed())));
    QCOMPARE(run.status, status);
    QVERIFY(!Link::instance().Comm1->isOpen());
    const QStringList rows = lines(QString::fromUtf8(contents(csv)));
    // While polling, the new file has replaced the earlier one and its rows are whole. While
    // connecting, no row was made and the earlier text must be there.
    if (status == 0) {
        QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
        QVERIFY2(rows.size() >= 2, qPrintable(rows.join('\n')));
        for (const QString &row : rows.mid(1))
            QVERIFY2(QRegularExpression("^\\d+\\.\\d\\d,1726,50$").match(row).hasMatch(), qPrintable(row));
    } else {
        const QString by = signal == SIGINT ? QStringLiteral("Ctrl+C") : signal == SIGTERM ? QStringLiteral("SIGTERM") : QStringLiteral("SIGHUP");
        QCOMPARE(run.err, "kelvaro-cli: stopped by " + by + "\n");
        QCOMPARE(rows, QStringList{"earlier run"});
    }
    QCOMPARE(besideAtTheSignal, QStringList{});
    QCOMPARE(otherFiles(QFileInfo(csv).path(), {"live.csv"}), QStringList{});
}

// The close after a discovery without a car sends the reset and goes; the adapter-only connect
// that follows waits for the reset to end, else its first request is lost in it.
void tst_Cli::rawAfterACarThatDoesNotAnswerWaitsForTheReset()
{
    CoreTestEnvironment env;
    sim::ChipConfig chip = sim::presets::elm327v21();
    // The chip is still busy with its reset when the next connect begins. A request sent into that
    // time is lost.
    chip.fullResetExtraMs = 900; // the close's ATZ: longer than a request's shortened time-out
    SimulatedAdapter adapter(chip, sim::presets::noCar());
    QVERIFY(adapter.started);
    const CliRun run = runCli({"raw", "ATRV", "ATI"});
    QVERIFY2(run.status == 0, qPrintable(run.err));
    // The answers are compared as a whole and in order, so the first request must have its own
    // answer and not a time-out.
    QCOMPARE(lines(run.out), (QStringList{"> ATRV", "12.6V", "> ATI", "ELM327v2.1"}));
}

void tst_Cli::protocolOptionSetsTheProtocol()
{
    CoreTestEnvironment env;
    {
        SimulatedAdapter adapter(sim::presets::elm327v21(), sim::presets::can11());
        QVERIFY(adapter.started);
        const CliRun run = runCli({"info", "--protocol", "6"});
        QVERIFY2(run.status == 0, qPrintable(run.err));
        QVERIFY2(lines(run.out).contains("Protocol: ISO15765-4(CAN11/500)"), qPrintable(run.out));
        // Setting the protocol by number takes the place of the automatic choice, which ATSP0
        // would start; that command may not be sent.
        QVERIFY2(adapter.sent().contains("ATSP6") && !adapter.sent().contains("ATSP0"), qPrintable(adapter.sent().join(' ')));
        // The adapter's record goes on over both runs, so its length is kept and the second run is
        // judged by what was added.
        const qsizetype sentBefore = adapter.sent().size();
        QVERIFY(runCli({"info"}).status == 0);
        QVERIFY(!adapter.sent().mid(sentBefore).contains("ATSP6")); // for this run only

        // The car is on a CAN bus and protocol 3 is ISO 9141-2, so the adapter answers and the car
        // cannot. The message names the protocol, since the option may be the cause.
        const CliRun wrong = runCli({"codes", "--protocol", "3"});
        QCOMPARE(wrong.status, 2);
        QVERIFY2(wrong.err.contains("answers, the car does not (on protocol 3): "), qPrintable(wrong.err));
        QVERIFY(wrong.out.isEmpty());
    }
    SimulatedAdapter adapter(sim::presets::moby2800(), sim::presets::can29TwoUnits());
    QVERIFY(adapter.started);
    // The mOByDic takes no protocol number, so the option that the ELM327 accepted above is a
    // wrong argument here.
    QCOMPARE(runCli({"codes", "--protocol", "6"}).status, 4);
}

namespace {

// The CSV rows of a live run without their time column.
QList<QStringList> liveValues(const QString &csv)
{
    QList<QStringList> values;
    const QStringList rows = lines(csv);
    for (qsizetype r = 1; r < rows.size(); ++r)
        values << rows[r].split(',').mid(1);
    return values;
}

} // namespace

Q_DECLARE_METATYPE(sim::presets::UnitsOptions)
Q_DECLARE_METATYPE(sim::Fault::Kind)
Q_DECLARE_METATYPE(sim::ChipConfig)

void tst_Cli::liveReadsTheChosenUnit_data()
{
    QTest::addColumn<int>("protocol");
    QTest::addColumn<sim::presets::UnitsOptions>("units");
    QTest::addColumn<sim::Fault::Kind>("searchNoise"); // in the engine's answer to the last unit search
    // The first field is the number of units and the second leaves the gearbox out of the list of
    // units; two is what the defaults give.
    const sim::presets::UnitsOptions one{1, false}, two, three{3, false}, unlisted{2, true};
    const sim::Fault::Kind none = sim::Fault::None, noise = sim::Fault::NoiseInLine, first = sim::Fault::NoiseAtStart;
    QTest::newRow("CAN 11 engine and gearbox") << int(sim::Can11_500) << two << none;
    QTest::newRow("CAN 11 three units") << int(sim::Can11_500) << three << none;
    QTest::newRow("CAN 11 gearbox not in the list") << int(sim::Can11_500) << unlisted << none;
    QTest::newRow("CAN 29 engine and gearbox") << int(sim::Can29_500) << two << none;
    QTest::newRow("CAN 29 three units") << int(sim::Can29_500) << three << none;
    QTest::newRow("K-line engine and gearbox") << int(sim::Iso9141) << two << none;
    QTest::newRow("K-line gearbox not in the list") << int(sim::Iso9141) << unlisted << none;
    QTest::newRow("CAN 11 noise in the engine's search answer") << int(sim::Can11_500) << two << noise;
    QTest::newRow("CAN 29 noise in the engine's search answer") << int(sim::Can29_500) << three << noise;
    QTest::newRow("K-line noise in the engine's search answer") << int(sim::Iso9141) << two << noise;
    QTest::newRow("CAN 11 engine alone, noise first in its search answer") << int(sim::Can11_500) << one << first;
}

// The engine is the unit the discovery chooses; the gearbox answers after it, with other values.
// Noise in the engine's line of the unit search's last pass has that pass asked again.
void tst_Cli::liveReadsTheChosenUnit()
{
    QFETCH(int, protocol);
    QFETCH(sim::presets::UnitsOptions, units);
    QFETCH(sim::Fault::Kind, searchNoise);
    CoreTestEnvironment env;
    SimulatedAdapter adapter(sim::presets::elm327v21(), sim::presets::severalUnits(protocol, units));
    QVERIFY(adapter.started);
    // The fault passes over the first 0100, which belongs to the search for the protocol, and
    // spoils one later answer. Asked again, the unit answers whole, so the discovery can still
    // find it.
    if (searchNoise != sim::Fault::None) {
        sim::Fault fault(searchNoise);
        fault.after = 1; // the first pass follows the protocol's search
        fault.times = 1;
        adapter.simulator->chip().setFault("0100", fault);
    }
    const QString csv = env.file("live.csv");
    const CliRun run = runCli({"live", "010D", "0105", "--count", "3", "--csv", csv});
    QVERIFY2(run.status == 0, qPrintable(run.err));
    const QList<QStringList> values = liveValues(QString::fromUtf8(contents(csv)));
    // The gearbox answers the same requests with other numbers. Three equal rows of 50 and 83 mean
    // that its answer was not taken in any cycle, whichever came last.
    QCOMPARE(values.size(), 3);
    for (const QStringList &row : values)
        QCOMPARE(row, (QStringList{"50", "83"}));
}

// The noise column holds the bytes that the fault puts into the answer; for the raw kind it is the
// complete answer. The cars stand for the buses, whose lines end differently: a CAN frame carries
// its length, the other buses a check byte.
void tst_Cli::liveLeavesDamagedAnswersBlank_data()
{
    QTest::addColumn<QString>("car");
    QTest::addColumn<sim::Fault::Kind>("kind");
    QTest::addColumn<QByteArray>("noise");
    QTest::newRow("noise byte inside the line") << "can11" << sim::Fault::NoiseInLine << QByteArray("\xF3");
    QTest::newRow("noise letter inside the line") << "can11" << sim::Fault::NoiseInLine << QByteArray("G");
    QTest::newRow("frame shorter than its length") << "can11" << sim::Fault::CutLine << QByteArray();
    QTest::newRow("<RX ERROR") << "can11" << sim::Fault::RxErrorMark << QByteArray();
    QTest::newRow("<DATA ERROR") << "can11" << sim::Fault::DataErrorMark << QByteArray();
    QTest::newRow("BUFFER FULL") << "can11" << sim::Fault::BufferFull << QByteArray();
    QTest::newRow("empty answer") << "can11" << sim::Fault::Empty << QByteArray();
    QTest::newRow("CAN 29 noise byte inside the line") << "can29" << sim::Fault::NoiseInLine << QByteArray("\xF3");
    QTest::newRow("CAN 29 frame shorter than its length") << "can29" << sim::Fault::CutLine << QByteArray();
    QTest::newRow("CAN 29 BUFFER FULL") << "can29" << sim::Fault::BufferFull << QByteArray();
    QTest::newRow("K-line noise byte inside the line") << "iso9141" << sim::Fault::NoiseInLine << QByteArray("\xF3");
    QTest::newRow("K-line line without its check byte") << "iso9141" << sim::Fault::CutLine << QByteArray();
    QTest::newRow("K-line <RX ERROR") << "iso9141" << sim::Fault::RxErrorMark << QByteArray();
    QTest::newRow("K-line <DATA ERROR") << "iso9141" << sim::Fault::DataErrorMark << QByteArray();
    QTest::newRow("K-line BUFFER FULL") << "iso9141" << sim::Fault::BufferFull << QByteArray();
    QTest::newRow("J1850 PWM line without its check byte") << "pwm" << sim::Fault::CutLine << QByteArray();
    // Whole frames from a unit that sends one byte of the two its PID has.
    QTest::newRow("answer short of its PID") << "can11" << sim::Fault::Raw << QByteArray("7E8 03 41 0C 1A\r\r>");
    // The frame is whole: the bytes before the last add up to 12A, and its low byte 2A is the
    // check byte. It is one data byte short of what this value needs, so a good check byte alone
    // does not make the answer usable.
    QTest::newRow("K-line answer short of its PID") << "iso9141" << sim::Fault::Raw << QByteArray("48 6B 10 41 0C 1A 2A\r\r>");
}

// One damaged answer blanks its value, never a value decoded with noise or missing bytes as 0.
void tst_Cli::liveLeavesDamagedAnswersBlank()
{
    QFETCH(QString, car);
    QFETCH(sim::Fault::Kind, kind);
    QFETCH(QByteArray, noise);
    CoreTestEnvironment env;
    // The preset is looked up by the row's name, and the result is dereferenced, so the name must
    // be one that exists.
    SimulatedAdapter adapter(sim::presets::elm327v21(), *sim::presets::car(car));
    QVERIFY(adapter.started);
    sim::Fault fault(kind);
    fault.raw = noise;
    fault.times = 1;
    adapter.simulator->chip().setFault("010C", fault);
    const QString csv = env.file("live.csv");
    const CliRun run = runCli({"live", "010C", "010D", "--count", "2", "--csv", csv});
    QVERIFY2(run.status == 0, qPrintable(run.err));
    const QList<QStringList> values = liveValues(QString::fromUtf8(contents(csv)));
    // With the missing byte taken as 0 the answer 1A would read as 1A00, a quarter of which is
    // 1664, a believable speed. The field must be empty instead, the value after it is still read,
    // and the second cycle is whole again.
    QCOMPARE(values, (QList<QStringList>{{"", "50"}, {"1726", "50"}}));
}

void tst_Cli::liveGoesOnAfterTheChipResetItself_data()
{
    QTest::addColumn<sim::Fault::Kind>("kind");
    QTest::addColumn<bool>("raised"); // an ELM327 v2.1 at 500000, not a clone at 38400
    QTest::newRow("LV RESET") << sim::Fault::LowVoltageReset << false;
    QTest::newRow("ERR94") << sim::Fault::Err94 << false;
    QTest::newRow("identification nobody asked for") << sim::Fault::SelfReset << false;
    QTest::newRow("LV RESET after the speed switch") << sim::Fault::LowVoltageReset << true;
    QTest::newRow("ERR94 after the speed switch") << sim::Fault::Err94 << true;
    QTest::newRow("identification after the speed switch") << sim::Fault::SelfReset << true;
}

// Back at its defaults (echo on, headers off, after ERR94 the CAN search blocked, the boot speed),
// the chip is set up again and the run goes on with values, the request of the reset among them.
// After the speed switch its word is noise: the events are forgotten whatever it was.
void tst_Cli::liveGoesOnAfterTheChipResetItself()
{
    QFETCH(sim::Fault::Kind, kind);
    QFETCH(bool, raised);
    CoreTestEnvironment env;
    SimulatedAdapter adapter(raised ? sim::presets::elm327v21() : sim::presets::elm327Clone(), sim::presets::can11());
    QVERIFY(adapter.started);
    sim::Fault fault(kind);
    // The reset strikes once. A chip that kept resetting would not tell whether the set-up was
    // done again.
    fault.times = 1;
    adapter.simulator->chip().setFault("010D", fault);
    const QString csv = env.file("live.csv");
    const CliRun run = runCli({"live", "010C", "010D", "--count", "3", "--csv", csv});
    QVERIFY2(run.status == 0, qPrintable(run.err));
    const QList<QStringList> values = liveValues(QString::fromUtf8(contents(csv)));
    // Three full rows: the request that met the reset is sent again after the set-up, so its value
    // is not blank.
    QCOMPARE(values, (QList<QStringList>(3, {"1726", "50"})));
    const QStringList sent = adapter.sent();
    // The first 010D is the request that met the reset, so what is searched from there on is the
    // second set-up. indexOf gives -1 for what is not found, which fails the comparison.
    const qsizetype reset = sent.indexOf("010D");
    QVERIFY(sent.indexOf("ATE0", reset) > reset && sent.indexOf("ATH1", reset) > reset);
    // ATFE is sent when the word was ERR94 or could not be read. After the speed switch the chip
    // talks at its old speed, the word is lost, and the command goes out whatever the cause was.
    QCOMPARE(sent.indexOf("ATFE", reset) > reset, kind == sim::Fault::Err94 || raised);
}

// Each row spoils one request of the discovery or the reading of codes, once or twice. The words
// of the bus, an empty answer, noise and silence must lead to a repeated request and not to a list
// without codes.
void tst_Cli::codesSurviveAPassingStatusWord_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<sim::Fault::Kind>("kind");
    QTest::addColumn<int>("times");
    QTest::addColumn<int>("codes"); // 2, or 4 that take two frames
    QTest::newRow("STOPPED on 0101") << "0101" << sim::Fault::Stopped << 1 << 2;
    QTest::newRow("BUS BUSY on 0101") << "0101" << sim::Fault::BusBusy << 1 << 2;
    QTest::newRow("CAN ERROR on 0101") << "0101" << sim::Fault::CanError << 1 << 2;
    QTest::newRow("empty answer to 0101") << "0101" << sim::Fault::Empty << 1 << 2;
    QTest::newRow("STOPPED twice on 0101: count unknown") << "0101" << sim::Fault::Stopped << 2 << 2;
    QTest::newRow("STOPPED on 03") << "03" << sim::Fault::Stopped << 1 << 2;
    QTest::newRow("noise in the answer to 0101") << "0101" << sim::Fault::NoiseInLine << 1 << 2;
    QTest::newRow("answer to 03 cut short") << "03" << sim::Fault::CutLine << 1 << 2;
    QTest::newRow("CAN ERROR on 0100") << "0100" << sim::Fault::CanError << 1 << 2;
    QTest::newRow("noise in the first frame of 03") << "03" << sim::Fault::NoiseInLine << 1 << 4;
    // The discovery's 03 gets nothing; the second request reads the codes.
    QTest::newRow("no answer to the first 03") << "03" << sim::Fault::Silence << 1 << 2;
}

void tst_Cli::codesSurviveAPassingStatusWord()
{
    QFETCH(QString, request);
    QFETCH(sim::Fault::Kind, kind);
    QFETCH(int, times);
    QFETCH(int, codes);
    CoreTestEnvironment env;
    sim::Car car = sim::presets::can11();
    // The first byte 84 is the lamp bit 80 plus a count of 4. The list takes 10 bytes, 43, the
    // count and four codes of two bytes, which is more than the 7 that one CAN frame holds, so
    // noise in the first frame damages a part of a longer message.
    if (codes == 4) {
        car.ecus[0].answers["0101"] = {sim::hex("41 01 84 07 E1 00")};
        car.ecus[0].answers["03"] = {sim::hex("43 04 01 33 01 44 03 00 01 71")};
    }
    SimulatedAdapter adapter(sim::presets::elm327v21(), car);
    QVERIFY(adapter.started);
    sim::Fault fault(kind);
    fault.times = times;
    adapter.simulator->chip().setFault(request, fault);
    const CliRun run = runCli({"codes"});
    QVERIFY2(run.status == 0, qPrintable(run.err));
    QVERIFY2(run.out.contains("P0133") && run.out.contains("P0144"), qPrintable(run.out + run.err));
    // The codes being there is not enough: a run that read them at the second try may not report a
    // failure as well.
    QVERIFY2(!run.err.contains("could not be read"), qPrintable(run.err));
    if (codes == 4)
        QVERIFY2(run.out.contains("P0300") && run.out.contains("P0171"), qPrintable(run.out + run.err));
}

// Four codes beside a spoiled line are asked again; the second answer has two, and only they are
// listed.
void tst_Cli::codesOfTheSecondAnswerAlone()
{
    CoreTestEnvironment env;
    SimulatedAdapter adapter(sim::presets::elm327v21(), sim::presets::can11());
    QVERIFY(adapter.started);
    sim::Fault first(sim::Fault::Raw);
    // The first two lines are one message of 0A, ten, bytes: 43, the count and the codes P0133,
    // P0144, P0300 and P0171, filled up with zeros. The third line, of another unit, has a noise
    // byte in its length and makes the whole answer one to be asked again.
    first.raw = "7E8 10 0A 43 04 01 33 01 44\r7E8 21 03 00 01 71 00 00 00\r7E9 0\xF3 43\r\r>";
    // From the second request on the car's own answer comes, which has two codes.
    first.times = 1;
    adapter.simulator->chip().setFault("03", first);
    const CliRun run = runCli({"codes"});
    QVERIFY2(run.status == 0, qPrintable(run.err));
    QVERIFY2(run.out.contains("P0133") && run.out.contains("P0144"), qPrintable(run.out + run.err));
    // Codes of the first answer that are missing in the second may not be listed: the two answers
    // are not joined.
    QVERIFY2(!run.out.contains("P0300") && !run.out.contains("P0171"), qPrintable(run.out));
}

void tst_Cli::unitWithoutCodesIsSaid_data()
{
    QTest::addColumn<sim::Car>("car");
    QTest::addColumn<QStringList>("rowUnits"); // the units that print rows
    QTest::addColumn<QStringList>("said");     // the lines on standard error
    sim::Car none = sim::presets::can11();
    // A first byte of 00 means lamp off and no codes, and the answer to 03 gives a count of 0. The
    // unit has thus answered both, which is different from not having been read.
    none.ecus[0].answers["0101"] = {sim::hex("41 01 00 07 E1 00")};
    none.ecus[0].answers["03"] = {sim::hex("43 00")};
    QTest::newRow("a car without codes") << none << QStringList{} << QStringList{"kelvaro-cli: 7E8: no stored or pending codes"};
    QTest::newRow("a gearbox without codes beside the engine's")
        << sim::presets::can11TwoUnits() << QStringList{"7E8"} << QStringList{"kelvaro-cli: 7E9: no stored or pending codes"};
    // A refusal is said as what it is, not as no codes.
    sim::Car refusing = none;
    // Built on the car without codes, so its count says 0 while the list is refused. The refusal
    // must be what is said, and the run still ends with 0.
    refusing.ecus[0].answers["03"] = {sim::hex("7F 03 22")};
    QTest::newRow("stored codes refused")
        << refusing << QStringList{}
        << QStringList{"kelvaro-cli: control unit 7E8 refused the stored codes (7F 03 22): conditions not correct"};
}

// A unit whose code lists were read and hold none prints no row, as scripts read it, and says so
// on standard error, where a person reads it.
void tst_Cli::unitWithoutCodesIsSaid()
{
    QFETCH(sim::Car, car);
    QFETCH(QStringList, rowUnits);
    QFETCH(QStringList, said);
    CoreTestEnvironment env;
    SimulatedAdapter adapter(sim::presets::elm327v21(), car);
    QVERIFY(adapter.started);
    const CliRun run = runCli({"codes"});
    QVERIFY2(run.status == 0, qPrintable(run.err));
    // Collects the first field of each row once, in the order of appearance, so the comparison
    // tells which units printed rows without fixing how many.
    QStringList units;
    for (const QString &row : lines(run.out))
        if (!units.contains(row.section('\t', 0, 0)))
            units << row.section('\t', 0, 0);
    QCOMPARE(units, rowUnits);
    QCOMPARE(lines(run.err), said);
}

// A clone that answers late and reads what came meanwhile afterwards: each answer stays with its
// own request.
void tst_Cli::rawKeepsLateAnswersFromTheNextRequest()
{
    CoreTestEnvironment env;
    sim::ChipConfig chip = sim::presets::elm327Clone();
    // The chip does not drop what it receives while it is busy but answers it later. Answers can
    // then come behind the request they do not belong to.
    chip.queuesWhileBusy = true;
    SimulatedAdapter adapter(chip, sim::presets::can11());
    QVERIFY(adapter.started);
    TimeoutScale = 0.2; // a 2.4 s time-out, the late answer 150 ms after it
    sim::Fault late;
    late.delayMs = 2550;
    late.times = 1;
    adapter.simulator->chip().setFault("ATI", late);
    const CliRun run = runCli({"raw", "ATI", "0100", "ATRV", "0100"});
    const QStringList out = lines(run.out);
    const qsizetype first = out.indexOf("> 0100");
    // The first request ends in its time-out before the second one is shown. This makes sure that
    // the late answer really was late, since the test would prove nothing with an answer in time.
    QVERIFY2(first > 0 && out.indexOf("Connection Timeout !") < first, qPrintable(run.out));
    // From the second request on the output must match line for line. The chip's late
    // identification may stand nowhere in it, least of all under 0100, where it would push each
    // later answer one place on.
    QCOMPARE(out.mid(first), (QStringList{"> 0100", "4100BE3FA813", "> ATRV", "12.6V", "> 0100", "4100BE3FA813"}));
}

// The other end closes the line (a pty's master, a Bluetooth link): the run ends as for a pulled
// adapter, within one request, and every row written is whole.
void tst_Cli::hungUpLineEndsTheRunAtOnce()
{
    CoreTestEnvironment env;
    SimulatedAdapter adapter(sim::presets::elm327v21(), sim::presets::can11());
    QVERIFY(adapter.started);
    TimeoutScale = 1.0; // a hang-up must not wait for a time-out
    int requests = 0;
    // The line is closed at the third request for the second value, so two cycles are complete by
    // then. The zero timer has the pty closed after the handler has returned.
    QObject::connect(adapter.simulator.get(), &sim::Simulator::traffic, adapter.simulator.get(),
                     [&](const QByteArray &bytes, bool fromProgram, qint32) {
                         if (fromProgram && bytes.contains("010D\r") && ++requests == 3)
                             QTimer::singleShot(0, [&] { adapter.simulator->hangUp(); });
                     });
    QElapsedTimer clock;
    clock.start();
    const QString csv = env.file("live.csv");
    const CliRun run = runCli({"live", "010C", "010D", "--seconds", "30", "--csv", csv});
    // The run was given 30 seconds and the time-outs are at full length, so an end within five
    // shows that the hang-up itself was noticed.
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(run.status, 2);
    QVERIFY(!LinkConnected); // the next connect is a connect, not a refresh
    const QList<QStringList> values = liveValues(QString::fromUtf8(contents(csv)));
    // The third cycle was broken off. What is in the file are the cycles before it, and a row with
    // an empty field for the lost request would fail the comparison.
    QVERIFY(values.size() >= 2);
    for (const QStringList &row : values)
        QCOMPARE(row, (QStringList{"1726", "50"}));

    // A connect right after it is a connect of its own: the lost link's close acts on no other.
    SimulatedAdapter next(sim::presets::elm327v21(), sim::presets::can11());
    QVERIFY(next.started);
    const CliRun codes = runCli({"codes"});
    QVERIFY2(codes.status == 0 && codes.out.contains("P0133"), qPrintable(codes.out + codes.err));
}

namespace {

// Changes the simulator before the run (or arranges a change during it); the arguments the run
// needs beyond the request.
using AdapterSetup = std::function<QStringList(SimulatedAdapter &)>;

// A fault given without a count strikes at each matching request; the rows that need a passing one
// make it here.
sim::Fault faultTimes(sim::Fault::Kind kind, int times)
{
    sim::Fault fault(kind);
    fault.times = times;
    return fault;
}

} // namespace

// Allows the set-up functions to stand in a column: each row brings its own code, which runs after
// the adapter has been made.
Q_DECLARE_METATYPE(AdapterSetup)

void tst_Cli::adaptersAndCarsAsRealOnesBehave_data()
{
    QTest::addColumn<AdapterSetup>("setup");
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<double>("scale");       // of the link's time-outs
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");    // in standard error; empty: nothing there
    QTest::addColumn<QStringList>("wireHas"); // in this order
    QTest::addColumn<QStringList>("rows");   // the CSV's values, without the time
    QTest::addColumn<int>("withinMs");
    // Makes a set-up that changes the chip's configuration before the run and adds no argument to
    // the command line.
    const auto chip = [](std::function<void(sim::ChipConfig &)> change) {
        return AdapterSetup([change](SimulatedAdapter &a) {
            change(a.simulator->chip().config());
            return QStringList{};
        });
    };
    // The row runs after this function has returned, so nothing local may be captured by
    // reference. The pointer is copied, which holds because the requests are string literals and
    // live as long as the program.
    const auto onRequest = [](const char *request, sim::Fault fault) {
        return AdapterSetup([request, fault](SimulatedAdapter &a) {
            a.simulator->chip().setFault(QString::fromLatin1(request), fault);
            return QStringList{};
        });
    };
    const QStringList speed{"010D", "--count", "1"};
    const QString carSilent = "answers, the car does not: is the ignition on";

    // 14 s at the real time-outs: longer than a request waits, within a search's longest.
    QTest::newRow("search of 14 s") << chip([](sim::ChipConfig &c) { c.searchDelayMs = 700; }) << speed << 0.05 << 0
                                    << QString() << QStringList{"0100", "ATDP"} << QStringList{"50"} << 10000;
    // The bus fails at the first search. ATPC closes the protocol, the second 0100 succeeds, and
    // 0902 shows that the discovery went on from there.
    QTest::newRow("bus init fails once") << onRequest("0100", faultTimes(sim::Fault::BusInitError, 1)) << speed << 0.05
                                         << 0 << QString() << QStringList{"0100", "ATPC", "0100", "0902"}
                                         << QStringList{"50"} << 10000;
    // Here the fault stays, so the same repeat ends in a failure. The message must blame the car
    // and not the adapter, which did answer.
    QTest::newRow("unable to connect, always") << onRequest("0100", sim::Fault::UnableToConnect) << speed << 0.05 << 2
                                               << carSilent << QStringList{"0100", "ATPC", "0100"} << QStringList{}
                                               << 10000;
    // The empty texts in the list are lone carriage returns: this chip keeps a new speed just when
    // one follows the command, so they must be sent after both tries.
    QTest::newRow("speed kept on a lone CR only") << chip([](sim::ChipConfig &c) { c.brdNeedsLoneCr = true; }) << speed
                                                  << 0.05 << 0 << QString()
                                                  << QStringList{"AT BRD 47", "", "AT BRD 08", "", "ATH1"}
                                                  << QStringList{"50"} << 10000;
    // The chip is already running when the set-up comes. Switching it off and on has it start
    // again with the new boot speed, while the program still expects the stored one.
    const AdapterSetup bootsAt9600 = [](SimulatedAdapter &a) {
        a.simulator->chip().config().bootBaud = 9600;
        a.simulator->chip().setPowered(false);
        a.simulator->chip().setPowered(true);
        return QStringList{};
    };
    QTest::newRow("chip at 9600, 38400 stored") << bootsAt9600 << speed << 0.05 << 0 << QString()
                                                << QStringList{"ATWS", "ATWS", "STI", "0902"} << QStringList{"50"}
                                                << 10000;
    // The unit answers later than the chip waits at first. The longer wait of ATSTFF, 255 steps of
    // 4 ms or about a second, lets the repeated 0100 succeed.
    QTest::newRow("unit answering after 300 ms")
        << AdapterSetup([](SimulatedAdapter &a) {
               a.simulator->car().unitLatencyMs = 300;
               return QStringList{};
           })
        << speed << 0.05 << 0 << QString() << QStringList{"0100", "ATSTFF", "0100", "0902"} << QStringList{"50"}
        << 10000;
    // It answers twice, then takes 300 ms: after three NO DATA the wait doubles and its values come.
    QTest::newRow("unit turning slow during live")
        << AdapterSetup([](SimulatedAdapter &a) {
               // The count is shared between this function and the handler, which goes on being
               // called after the function has returned.
               auto seen = std::make_shared<int>(0);
               sim::Simulator *s = a.simulator.get();
               // The unit turns slow after the second request, whose answer is still in time.
               // Three cycles then stay blank, ATST64 sets the wait to 100 steps of 4 ms, which is
               // 400 ms and more than the unit's 300, and the last three of the eight have their
               // value.
               QObject::connect(s, &sim::Simulator::traffic, s, [s, seen](const QByteArray &bytes, bool fromProgram) {
                   if (fromProgram && bytes.startsWith("010D") && ++*seen == 2)
                       QTimer::singleShot(0, s, [s] { s->car().unitLatencyMs = 300; });
               });
               return QStringList{};
           })
        << QStringList{"010D", "--count", "8"} << 0.05 << 0 << QString() << QStringList{"010D", "ATST64", "010D"}
        << QStringList{"50", "50", "", "", "", "50", "50", "50"} << 10000;
    // One busy answer blanks one field: the first row has no engine speed but its vehicle speed,
    // and the second row is complete. The run succeeds, with the blank explained on standard
    // error.
    QTest::newRow("BUS BUSY once") << onRequest("010C", faultTimes(sim::Fault::BusBusy, 1))
                                   << QStringList{"010C", "010D", "--count", "2"} << 0.05 << 0
                                   << "010C: the adapter said BUS BUSY; the value is left blank"
                                   << QStringList{"010C", "010D", "010C"} << QStringList{",50", "1726,50"} << 10000;
    // Errors without a break are not waited out for the 30 seconds. The first four give blank
    // rows, and with the fifth the run gives up with status 2 and leaves no row for it.
    QTest::newRow("FB ERROR five times in a row") << onRequest("010C", faultTimes(sim::Fault::FbError, 5))
                                                  << QStringList{"010C", "--seconds", "30"} << 0.05 << 2
                                                  << "FB ERROR" << QStringList{"010C"}
                                                  << QStringList{"", "", "", ""} << 10000;
    // At the real time-outs: the adapter takes the connection and never says a word.
    QTest::newRow("Wi-Fi adapter that never answers")
        << AdapterSetup([](SimulatedAdapter &a) {
               if (!a.simulator->listen())
                   return QStringList{};
               // Without power the adapter keeps the network connection open and is silent. The
               // address returned here is added to the command line and takes the place of the
               // serial port.
               a.simulator->chip().setPowered(false);
               return QStringList{"--port", "tcp:" + a.simulator->network()->endpoint()};
           })
        << speed << 1.0 << 2 << "no adapter answers on COM1 (127.0.0.1:" << QStringList{"ATWS"} << QStringList{} << 4000;
}

// Adapters and cars that behave as real ones do, end to end through live: each connects where it
// can, a passing bus error blanks one value, said, and what cannot work ends in time with its reason.
void tst_Cli::adaptersAndCarsAsRealOnesBehave()
{
    QFETCH(AdapterSetup, setup);
    QFETCH(QStringList, requests);
    QFETCH(double, scale);
    QFETCH(int, status);
    QFETCH(QString, message);
    QFETCH(QStringList, wireHas);
    QFETCH(QStringList, rows);
    QFETCH(int, withinMs);
    CoreTestEnvironment env;
    SimulatedAdapter adapter(sim::presets::elm327v21(), sim::presets::can11());
    QVERIFY(adapter.started);
    // The set-up has to come before the run and may return arguments, such as the port of a
    // network adapter.
    const QStringList more = setup(adapter);
    TimeoutScale = scale;
    const QString csv = env.file("live.csv");
    QElapsedTimer clock;
    clock.start();
    const CliRun run = runCli(QStringList{"live"} + requests + QStringList{"--csv", csv} + more);
    const qint64 ms = clock.elapsed();
    QVERIFY2(run.status == status, qPrintable(QString::number(run.status) + ": " + run.err));
    // Each blank value is said with its reason, a bus error's end in the last line.
    if (message.isEmpty())
        QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
    else
        QVERIFY2(lines(run.err).filter(QRegularExpression("^kelvaro-cli: ")).size() == lines(run.err).size()
                     && lines(run.err).last().contains(message),
                 qPrintable(run.err));
    const QStringList wire = adapter.sent();
    // The commands are looked for in their order among those the chip received, so a row names
    // just the ones that show the behaviour.
    QVERIFY2(inOrder(wire, wireHas), qPrintable(wire.join(' ')));
    // Fields are joined again by commas, so a blank first value reads as ,50 in the rows above and
    // a row with one blank value as an empty text.
    QStringList values;
    for (const QStringList &row : liveValues(QString::fromUtf8(contents(csv))))
        values << row.join(',');
    QCOMPARE(values, rows);
    QVERIFY2(ms < withinMs, qPrintable(QString::number(ms)));
    QVERIFY(!Link::instance().Comm1->isOpen());
}

// A clone that takes "ATH1" and shows no headers: the codes of both units are listed together under
// no address, standard error says once why, and a live value the two units give differently is
// blank and said, the one the engine alone gives read.
void tst_Cli::adapterWithoutHeaders()
{
    CoreTestEnvironment env;
    sim::ChipConfig chip = sim::presets::elm327v21();
    // The chip accepts the command that turns headers on and goes on without them. The program has
    // to notice that from the answers, as the command itself was confirmed.
    chip.headersIgnored = true;
    {
        SimulatedAdapter adapter(chip, sim::presets::can11WithCodes());
        QVERIFY(adapter.started);
        const CliRun run = runCli({"codes"});
        QVERIFY2(run.status == 0, qPrintable(run.err));
        const QStringList rows = lines(run.out);
        // The question mark stands where the unit's address would be. Each code must come exactly
        // once, the gearbox's P0700 among those of the engine.
        for (const char *code : {"P0133", "P0011", "P0420", "U0100", "P0700"})
            QVERIFY2(rows.filter(QStringLiteral("?\tstored\t") + QLatin1String(code) + QLatin1Char('\t')).size() == 1,
                     qPrintable(run.out));
        QVERIFY2(rows.filter("?\tpending\tP0300\t").size() == 1, qPrintable(run.out));
        // The reason is said once for the whole run and not for each list that is read.
        QCOMPARE(lines(run.err).filter("shows no headers").size(), 1);
    }
    SimulatedAdapter adapter(chip, sim::presets::severalUnits(sim::Can11_500, {2}));
    QVERIFY(adapter.started);
    const CliRun run = runCli({"live", "010C", "010D", "--count", "2", "--csv", "-"});
    QVERIFY2(run.status == 0, qPrintable(run.err));
    // Keeps the lines that begin with a time, which leaves out the header.
    const QStringList rows = lines(run.out).filter(QRegularExpression("^[0-9.]+,"));
    QCOMPARE(rows.size(), 2);
    // Without addresses two different answers cannot be told apart, so the vehicle speed is left
    // blank and no unit's value is picked. The engine speed comes from one unit alone and can be
    // read.
    for (const QString &row : rows)
        QCOMPARE(row.split(',').mid(1), (QStringList{"1726", ""}));
    QCOMPARE(lines(run.err).filter("010D: the control units answer differently").size(), 1);
}

void tst_Cli::testsThatCouldNotBeReadAreSaid_data()
{
    QTest::addColumn<bool>("cut");
    QTest::addColumn<QString>("silentAt"); // the request the adapter stops answering at
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("said");
    // Four results belong to this unit, and the one of monitor 02 is lost, so three rows remain.
    // They are printed although the run ends with status 2, and the message names the monitor that
    // is missing.
    QTest::newRow("a monitor's answer cut short")
        << true << "" << 3 << "the answer of 7E8 to monitor $02 (O2 Sensor Monitor Bank 1 - Sensor 2) was cut short";
    QTest::newRow("silent at the first bitmap") << false << "0600" << 0 << "the adapter or the car does not answer";
    QTest::newRow("silent after the bitmaps") << false << "0601" << 0 << "the adapter or the car does not answer";
}

void tst_Cli::testsThatCouldNotBeReadAreSaid()
{
    QFETCH(bool, cut);
    QFETCH(QString, silentAt);
    QFETCH(int, rows);
    QFETCH(QString, said);
    CoreTestEnvironment env;
    SimulatedAdapter adapter(sim::presets::elm327v21(), sim::presets::onBoardTestsCan11({false, cut}));
    QVERIFY(adapter.started);
    if (!silentAt.isEmpty())
        adapter.simulator->chip().setFault(silentAt, sim::Fault(sim::Fault::Silence));
    const CliRun run = runCli({"tests"});
    QCOMPARE(run.status, 2);
    QCOMPARE(lines(run.out).size(), rows);
    QVERIFY2(run.err.contains(said), qPrintable(run.err));
    // Silence is not the same as an answer that names no tests. The sentence for a car without
    // them would hide that nothing was read.
    QVERIFY2(!run.err.contains("supports no"), qPrintable(run.err));
}

// The request is damaged at the first try and again at the second. The output may then neither
// show a guess nor leave the value out without a word.
void tst_Cli::answersDamagedTwiceAreSaid_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("shown"); // a line standard output holds, or none
    QTest::addColumn<QString>("said");
    QTest::addColumn<QByteArray>("raw"); // the answer; empty: the car's with a noise byte in it
    QTest::newRow("codes, 03") << "codes" << "03" << "" << "the stored codes of 7E8 could not be read" << QByteArray();
    QTest::newRow("info, 0101") << "info" << "0101" << "MIL: could not be read"
                                << "the monitor status (MIL and stored-code count) of 7E8 could not be read" << QByteArray();
    // Lines that lost their line ends run into one longer than any answer's, which is dropped.
    QTest::newRow("codes, 03 in one over-long line")
        << "codes" << "03" << "" << "the stored codes of 7E8 could not be read"
        << QByteArray("7E8 06 43 02 01 33 01 44 ").repeated(40) + "\r\r>";
}

// A noise byte in both answers, or lines lost in an over-long one: no codes, no lamp, and no
// success.
void tst_Cli::answersDamagedTwiceAreSaid()
{
    QFETCH(QString, command);
    QFETCH(QString, request);
    QFETCH(QString, shown);
    QFETCH(QString, said);
    QFETCH(QByteArray, raw);
    CoreTestEnvironment env;
    SimulatedAdapter adapter(sim::presets::elm327v21(), sim::presets::can11());
    QVERIFY(adapter.started);
    // No count is set, so the fault meets the repeated request as well.
    sim::Fault fault(raw.isEmpty() ? sim::Fault::NoiseInLine : sim::Fault::Raw);
    fault.raw = raw;
    adapter.simulator->chip().setFault(request, fault);
    const CliRun run = runCli({command});
    QCOMPARE(run.status, 2);
    // Two requests and no more: one repeat is made, and after it the list counts as not read.
    QCOMPARE(adapter.sent().count(request), 2);
    QVERIFY2(run.err.contains(said), qPrintable(run.err));
    // No row of a stored code may come from the damaged lines, not even the part that could be
    // decoded.
    QVERIFY2(!run.out.contains("stored\t"), qPrintable(run.out));
    if (!shown.isEmpty())
        QVERIFY2(lines(run.out).contains(shown), qPrintable(run.out));
}

void tst_Cli::infoNamesChipProtocolAndUnits_data()
{
    QTest::addColumn<sim::ChipConfig>("chip");
    QTest::addColumn<sim::Car>("car");
    QTest::addColumn<QString>("expected");
    QTest::newRow("ELM323") << sim::presets::elm323() << sim::presets::iso9141() << "Protocol: ISO9141-2/ISO14230-4";
    QTest::newRow("ELM320") << sim::presets::elm320() << sim::presets::j1850Pwm() << "Protocol: SAEJ1850-PWM";
    sim::ChipConfig unnamed = sim::presets::elm327Clone();
    // The chip identifies itself with a text that names no known family. The text is shown as it
    // came, and the chip is treated by what it can do.
    unnamed.id = QStringLiteral("OBDII v1.5");
    QTest::newRow("a chip of an unknown name") << unnamed << sim::presets::can11() << "Chip: OBDII v1.5";
    sim::ChipConfig lowerCase = sim::presets::elm327v21();
    // The chip writes its hex digits in small letters; the addresses of the units must still be
    // recognised and shown in capitals.
    lowerCase.lowerCaseHex = true;
    QTest::newRow("lower-case hex") << lowerCase << sim::presets::can11TwoUnits() << "Control units: &H7E8-ECM, &H7E9-TCM";
}

void tst_Cli::infoNamesChipProtocolAndUnits()
{
    QFETCH(sim::ChipConfig, chip);
    QFETCH(sim::Car, car);
    QFETCH(QString, expected);
    CoreTestEnvironment env;
    SimulatedAdapter adapter(chip, car);
    QVERIFY(adapter.started);
    // Chips other than the ELM327 and STN kinds need their interface to be stored as chosen, or
    // the run would have to search for it first.
    const bool elm32x = chip.kind != sim::ChipKind::Elm327 && chip.kind != sim::ChipKind::Stn;
    if (elm32x)
        Settings::save(QStringLiteral("SelIF"), QStringLiteral("0"));
    const CliRun run = runCli({"info"});
    QVERIFY2(run.status == 0, qPrintable(run.err));
    QVERIFY2(lines(run.out).contains(expected), qPrintable(run.out));
}

void tst_Cli::answersReadAsTheUnitsSentThem_data()
{
    QTest::addColumn<AdapterSetup>("setup");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("outHas");
    QTest::addColumn<QStringList>("outHasNot");
    QTest::addColumn<QString>("message"); // in standard error; empty: nothing there
    // Builds a set-up from up to three changes: the chip's settings, the car and one answer in
    // which a line loses its end. An empty function or a null request leaves that part as the test
    // made it. The line counts from 0, so 0 is the first line of the answer.
    const auto adapter = [](std::function<void(sim::ChipConfig &)> chip, std::function<sim::Car()> car,
                            const char *request = nullptr, int line = 0) {
        return AdapterSetup([=](SimulatedAdapter &a) {
            if (chip)
                chip(a.simulator->chip().config());
            // The whole car is replaced, so the answers and the bus of the one the adapter was
            // made with are gone.
            if (car)
                a.simulator->car() = car();
            if (request) {
                sim::Fault fault = faultTimes(sim::Fault::LostLineEnd, 1);
                fault.line = line;
                a.simulator->chip().setFault(QString::fromLatin1(request), fault);
            }
            return QStringList{};
        });
    };
    const QString vin = "VIN: " + sim::presets::kVin + "\n";
    // Four codes take 10 bytes and therefore two frames, which gives the lost line end a place
    // between them.
    const auto fourCodes = [] {
        sim::Car car = sim::presets::can29();
        car.ecus[0].answers["0101"] = {sim::hex("41 01 84 07 E1 00")};
        car.ecus[0].answers["03"] = {sim::hex("43 04 01 33 03 00 01 71 01 72")};
        return car;
    };
    // The second frame's header 18 DA F1 10 runs into the data of the first. Read as codes, 18 DA
    // would be P18DA and F1 10 would be U3110, so these two must not appear and the four real
    // codes must.
    QTest::newRow("CAN 29 first frame run into its consecutive frame")
        << adapter({}, fourCodes, "03") << QStringList{"codes"} << 0 << QStringList{"P0133", "P0300", "P0171", "P0172"}
        << QStringList{"P18DA", "U3110"} << QString();
    QTest::newRow("CAN 29 consecutive frames of the VIN run together")
        << adapter({}, sim::presets::can29, "0902", 1) << QStringList{"info"} << 0 << QStringList{vin} << QStringList{}
        << QString();
    QTest::newRow("VIN in numbered messages from a CAN unit") << adapter({}, [] {
        sim::Car car = sim::presets::can11();
        car.ecus[0].answers["0902"] = sim::presets::vinInNumberedMessages();
        return car;
    }) << QStringList{"info"} << 0 << QStringList{vin} << QStringList{} << QString();
    QTest::newRow("lines ended by a line feed alone")
        << adapter([](sim::ChipConfig &c) { c.lineFeedOnly = true; }, {}) << QStringList{"info"} << 0
        << QStringList{"Chip: ELM327v2.1\n", vin} << QStringList{} << QString();
    QTest::newRow("a NUL after every character")
        << adapter([](sim::ChipConfig &c) { c.nulAfterCharacters = true; }, sim::presets::iso9141) << QStringList{"info"}
        << 0 << QStringList{"Chip: ELM327v2.1\n", vin} << QStringList{} << QString();
    // The last byte of each line is data here, so the check fails although nothing was damaged.
    // The run cannot tell which byte to believe and prints no number, but says that the car does
    // answer.
    QTest::newRow("K-line headers without check bytes")
        << adapter([](sim::ChipConfig &c) { c.noCheckByte = true; }, sim::presets::iso9141) << QStringList{"info"} << 2
        << QStringList{} << QStringList{"VIN"} << "answers, and so does the car, but every answer failed its check byte";
}

// What the units sent is what is printed, or the run says why nothing can be.
void tst_Cli::answersReadAsTheUnitsSentThem()
{
    QFETCH(AdapterSetup, setup);
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QStringList, outHas);
    QFETCH(QStringList, outHasNot);
    QFETCH(QString, message);
    CoreTestEnvironment env;
    SimulatedAdapter adapter(sim::presets::elm327v21(), sim::presets::can11());
    QVERIFY(adapter.started);
    // The set-ups of this test add no arguments, so what they return is not used.
    setup(adapter);
    const CliRun run = runCli(arguments);
    QVERIFY2(run.status == status, qPrintable(QString::number(run.status) + ": " + run.err));
    for (const QString &text : outHas)
        QVERIFY2(run.out.contains(text), qPrintable(text + " in:\n" + run.out));
    // The unwanted texts guard against results that are added to the right ones, which the checks
    // above would let through.
    for (const QString &text : outHasNot)
        QVERIFY2(!run.out.contains(text), qPrintable(text + " in:\n" + run.out));
    // Each blank value is said with its reason, a bus error's end in the last line.
    if (message.isEmpty())
        QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
    else
        QVERIFY2(lines(run.err).filter(QRegularExpression("^kelvaro-cli: ")).size() == lines(run.err).size()
                     && lines(run.err).last().contains(message),
                 qPrintable(run.err));
}

KELVARO_TEST_MAIN_IN_PARTS(tst_Cli)
#include "tst_cli.moc"
