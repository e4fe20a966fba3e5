// The command-line program in-process on the core: its command line, the port list and the export
// of a recording, and the settings it leaves as they were.
#include "cli/Cli.h"
#include "cli/CliSession.h"
#include "link/Link.h"
#include "link/LinkState.h"
#include "livedata/recordings/RecordedDataFile.h"
#include "obd/DTCText.h"
#include "obd/ObdState.h"
#include "platform/ComPortTable.h"
#include "platform/SerialPortControl.h"
#include "platform/Settings.h"
#include "sim/Presets.h"
#include "sim/Pty.h"
#include "sim/Simulator.h"
#include "support/CoreTestEnvironment.h"
#include "support/LoopbackEndpoints.h"

#include <QElapsedTimer>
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

// A simulated adapter behind COM1 of the port table for one test, stored as the windowed program
// stores its choice, the link's time-outs shortened. Made after the test's CoreTestEnvironment.
class SimulatedAdapter
{
public:
    template<typename Config>
    explicit SimulatedAdapter(const Config &config, const sim::Car &car = sim::presets::can11())
        : simulator(std::make_unique<sim::Simulator>(config, car))
    {
        started = simulator->start();
        const bool moby = std::is_same_v<Config, sim::MobyConfig>;
        Settings::save(QStringLiteral("SelIF"), moby ? QStringLiteral("2") : QStringLiteral("1"));
        Settings::save(QStringLiteral("MobyChip"), Settings::boolText(moby));
        Settings::save(QStringLiteral("ELM327Baud"), QStringLiteral("38400"));
        Settings::save(QStringLiteral("CommPort"), QStringLiteral("1"));
        qputenv(ComPortTable::kVariable, simulator->comPortEntry(1).toUtf8());
        TimeoutScale = 0.05;
        BaudSwitched = BaudSwitchPending = NoDataReply = HeadersOn = STNChip = false;
        ELM327Baud.clear();
        MobyMode.clear();
        ProtocolClass = QStringLiteral("NOCAN");
    }
    ~SimulatedAdapter()
    {
        qputenv(ComPortTable::kVariable, "");
        TimeoutScale = 1.0;
    }
    QStringList sent() const { return simulator->receivedLines(); }

    std::unique_ptr<sim::Simulator> simulator;
    bool started = false;
};

QStringList lines(const QString &text)
{
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

Q_DECLARE_METATYPE(LoopbackEndpoint::Kind)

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
    void portOptionChoosesATableEntry_data();
    void portOptionChoosesATableEntry();

    void infoOfACar_data();
    void infoOfACar();
    void codesWithGermanTitles();
    void codesInEveryLanguage_data();
    void codesInEveryLanguage();
    void clearRefusedDoneAndDeclined();
    void livePollsThroughTheFormulas();
    void liveEndsAfterItsSeconds();
    void rawPrintsEachRequestAndItsAnswer();
    void testsOfEveryUnitOrTheOneAskedFor();
    void testsInGermanAndUsUnits();
    void testsOfACarWithoutThemExitZero();
    void portThatCannotBeOpenedExitsThree_data();
    void portThatCannotBeOpenedExitsThree();
    void networkAdapterThatFailsExitsThree_data();
    void networkAdapterThatFailsExitsThree();
    void silentAdapterOrCarExitsTwo();
    void storedChoiceIsUsedAndKept();

    void liveReadsTheChosenUnit_data();
    void liveReadsTheChosenUnit();
    void liveLeavesDamagedAnswersBlank_data();
    void liveLeavesDamagedAnswersBlank();
    void liveGoesOnAfterTheChipResetItself_data();
    void liveGoesOnAfterTheChipResetItself();
    void codesSurviveAPassingStatusWord_data();
    void codesSurviveAPassingStatusWord();
    void rawKeepsLateAnswersFromTheNextRequest();
    void hungUpLineEndsTheRunAtOnce();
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
    QTest::newRow("port option for export") << QStringList{"export", "a.obd2met", "--port", "COM1"};
    QTest::newRow("port without a value") << QStringList{"info", "--port"};
    QTest::newRow("port COM0") << QStringList{"info", "--port", "COM0"};
    QTest::newRow("port relative path") << QStringList{"info", "--port", "ttyUSB0"};
    QTest::newRow("port path with a comma") << QStringList{"info", "--port", "/dev/a,2=/dev/b"};
    QTest::newRow("port tcp without a port") << QStringList{"info", "--port", "tcp:127.0.0.1"};
    QTest::newRow("interface foo") << QStringList{"info", "--interface", "foo"};
    QTest::newRow("speed 115200") << QStringList{"info", "--speed", "115200"};
    QTest::newRow("clear without --yes") << QStringList{"clear"};
    QTest::newRow("yes for codes") << QStringList{"codes", "--yes"};
    QTest::newRow("unit for live") << QStringList{"live", "010C", "--unit", "7E8"};
    QTest::newRow("unit no address") << QStringList{"tests", "--unit", "engine"};
    QTest::newRow("tests argument") << QStringList{"tests", "0601"};
    QTest::newRow("live without requests") << QStringList{"live"};
    QTest::newRow("live 01ZZ") << QStringList{"live", "010C", "01ZZ"};
    QTest::newRow("live of another service") << QStringList{"live", "0902"};
    QTest::newRow("live count 0") << QStringList{"live", "010C", "--count", "0"};
    QTest::newRow("live seconds and count") << QStringList{"live", "010C", "--count", "2", "--seconds", "2"};
    QTest::newRow("raw without requests") << QStringList{"raw"};
    QTest::newRow("raw with a line break") << QStringList{"raw", "ATZ\rATE1"};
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
    for (const char *word : {"ports", "info", "codes", "clear --yes", "live", "raw", "export", "--port", "--interface", "--speed",
                             "--csv", "--units", "--language", "--seconds", "--count", "--help", "--version", "Exit status"})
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

void tst_Cli::portOptionChoosesATableEntry_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("table"); // the serial part of the table within the run
    QTest::newRow("COM number") << "com3" << 3 << "2=/dev/pts/71,3=/dev/pts/72";
    QTest::newRow("device in the table") << "/dev/pts/72" << 3 << "2=/dev/pts/71,3=/dev/pts/72";
    QTest::newRow("device not in the table") << "/dev/pts/99" << 1 << "1=/dev/pts/99";
    QTest::newRow("stored adapter") << "tcp:127.0.0.1:35000" << 4 << "2=/dev/pts/71,3=/dev/pts/72";
    QTest::newRow("adapter not stored") << "tcp:127.0.0.2:35001" << 1 << "1=tcp:127.0.0.2:35001";
}

void tst_Cli::portOptionChoosesATableEntry()
{
    QFETCH(QString, port);
    QFETCH(int, number);
    QFETCH(QString, table);
    CoreTestEnvironment env;
    Settings::save(QStringLiteral("CommPort"), QStringLiteral("2"));
    Settings::saveList(ComPortTable::kNetworkPortsKey, {QStringLiteral("127.0.0.1:35000")});
    qputenv(ComPortTable::kVariable, "2=/dev/pts/71,3=/dev/pts/72");
    Cli::Options options;
    options.port = port;
    {
        const Cli::Session session(options);
        QCOMPARE(Settings::get(QStringLiteral("CommPort")), QString::number(number));
        QCOMPARE(ComPortTable::current(),
                 ComPortTable::withNetworkPorts(ComPortTable::parse(table), {QStringLiteral("127.0.0.1:35000")}));
    }
    QCOMPARE(qgetenv(ComPortTable::kVariable), QByteArray("2=/dev/pts/71,3=/dev/pts/72"));
    QCOMPARE(Settings::get(QStringLiteral("CommPort")), QStringLiteral("2"));
    qputenv(ComPortTable::kVariable, "");
}

void tst_Cli::infoOfACar_data()
{
    QTest::addColumn<int>("kind"); // 0 ELM327 on CAN, 1 mOByDic, 2 ELM327 on ISO 9141-2
    QTest::addColumn<QStringList>("expected"); // lines the output holds
    QTest::newRow("ELM327 on CAN")
        << 0 << QStringList{"Chip: ELM327v2.1", "Protocol: ISO15765-4(CAN11/500)", "Control units: &H7E8-ECM, &H7E9-TCM",
                                "VIN: " + sim::presets::kVin, "OBD standard: EOBD (Europe)", "MIL: on", "Stored codes: 3",
                                "Monitor misfire: Yes, Yes", "Monitor catalyst: Yes, No", "Monitor EGR system: Yes, Yes",
                                "Supported PIDs: 01 03 04 05 06 07 0B 0C 0D 0E 0F 10 11 13 14 15 1C 1F 20 21 40 42 60 80 A0 C0 E0"};
    QTest::newRow("mOByDic") << 1 << QStringList{"Chip: mOByDic 2800", "Control units: &H10-ECM, &H18-TCM"};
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
    const QByteArray ids = QByteArray("KV-ECU-0042").leftJustified(16, '\0') + QByteArray("TRANS77").leftJustified(16, '\0');
    for (int f = 0; f < 8; ++f)
        frames << QByteArray::fromHex("4904") + char(f + 1) + ids.mid(4 * f, 4);
    iso.ecus[0].answers[QStringLiteral("0904")] = frames;
    SimulatedAdapter adapter = kind == 1 ? SimulatedAdapter(sim::presets::moby2800(), sim::presets::can29TwoUnits())
                               : kind == 0 ? SimulatedAdapter(sim::presets::elm327v21(), sim::presets::fullCan11())
                                           : SimulatedAdapter(sim::presets::elm327v21(), iso);
    QVERIFY2(adapter.started, qPrintable(adapter.simulator->errorText()));
    const Run run = runCli({"info"});
    QVERIFY2(run.status == 0, qPrintable(run.err));
    for (const QString &line : expected)
        QVERIFY2(lines(run.out).contains(line), qPrintable(run.out));
    QVERIFY2(run.out.contains("\nSupported PIDs: 01 "), qPrintable(run.out));
    QVERIFY(!Link::instance().Comm1->isOpen());
}

void tst_Cli::codesWithGermanTitles()
{
    CoreTestEnvironment env;
    SimulatedAdapter adapter(sim::presets::elm327v21(), sim::presets::can11WithCodes());
    QVERIFY(adapter.started);
    const Run german = runCli({"codes", "--language", "German"});
    QVERIFY2(german.status == 0, qPrintable(german.err));
    const QStringList rows = lines(german.out);
    const QString title = GetDTCText("P0133", "GENERIC", "GERMAN", "UNKNOWN");
    QVERIFY(title != GetDTCText("P0133", "GENERIC", "ENGLISH", "UNKNOWN"));
    QVERIFY2(rows.contains("stored\tP0133\t" + title), qPrintable(german.out));
    QVERIFY(rows.contains("pending\tP0300\t" + GetDTCText("P0300", "GENERIC", "GERMAN", "UNKNOWN")));
    QVERIFY(rows.contains("freeze-frame\tP0133\t" + title));
    QVERIFY2(rows.contains(QString::fromUtf8("freeze-frame\t05\tKühlmitteltemperatur\t83\t°C")), qPrintable(german.out));
    QVERIFY(rows.contains("freeze-frame\t0C\tMotordrehzahl\t1726\tU/min"));
}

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
    const Run run = runCli({"codes", "--language", language});
    QVERIFY2(run.status == 0, qPrintable(run.err));
    const QStringList rows = lines(run.out);
    QVERIFY2(rows.contains("stored\tP0133\t" + stored), qPrintable(run.out));
    QVERIFY2(rows.contains("pending\tP0300\t" + pending), qPrintable(run.out));
}

void tst_Cli::testsOfEveryUnitOrTheOneAskedFor()
{
    CoreTestEnvironment env;
    SimulatedAdapter adapter(sim::presets::elm327v21(), sim::presets::onBoardTestsCan11({true, false}));
    QVERIFY(adapter.started);
    const Run all = runCli({"tests"});
    QVERIFY2(all.status == 0, qPrintable(all.err));
    const QStringList expected{
        "7E8\tO2 Sensor Monitor Bank 1 - Sensor 1\t$01 Rich to lean sensor threshold voltage\t0.450\t0.400\t0.500\tV\tPASS",
        "7E8\tO2 Sensor Monitor Bank 1 - Sensor 1\t$05 Rich to lean sensor switch time\t80\t0\t150\tms\tPASS",
        "7E8\tO2 Sensor Monitor Bank 1 - Sensor 2\t$82\t-50.00\t-125.00\t0.00\tPa\tPASS",
        "7E8\tCatalyst Monitor Bank 1\t$80\t0.6016\t0.0000\t0.5000\t\tFAIL",
        "7E9\tO2 Sensor Monitor Bank 1 - Sensor 1\t$01 Rich to lean sensor threshold voltage\t0.500\t0.400\t0.600\tV\tPASS",
    };
    QCOMPARE(lines(all.out), expected);
    QVERIFY(all.err.isEmpty());

    const Run one = runCli({"tests", "--unit", "7e9"});
    QVERIFY2(one.status == 0, qPrintable(one.err));
    QCOMPARE(lines(one.out), QStringList{expected.last()});

    const Run none = runCli({"tests", "--unit", "7E1"});
    QCOMPARE(none.status, 1);
    QVERIFY2(none.err.contains("no control unit 7E1 answers"), qPrintable(none.err));
    QVERIFY(none.out.isEmpty());
}

void tst_Cli::testsInGermanAndUsUnits()
{
    CoreTestEnvironment env;
    SimulatedAdapter adapter(sim::presets::elm327v21(), sim::presets::onBoardTestsCan29());
    QVERIFY(adapter.started);
    const Run german = runCli({"tests", "--language", "German", "--units", "us"});
    QVERIFY2(german.status == 0, qPrintable(german.err));
    const QStringList rows = lines(german.out);
    QCOMPARE(rows.size(), 4);
    QCOMPARE(rows[0], QString::fromUtf8("10\tLambdasonde Bank 1 - Sonde 1\t$01 Schwellspannung fett nach mager\t0.450\t0.400\t0.500\tV\tPASS"));
    // Pascal in US units: pounds per square inch.
    QCOMPARE(rows[2], QString::fromUtf8("10\tLambdasonde Bank 1 - Sonde 2\t$82\t-0.00725\t-0.01813\t0.00000\tPSI\tPASS"));
    QCOMPARE(rows[3], QString::fromUtf8("10\tKatalysator Bank 1\t$80\t0.6016\t0.0000\t0.5000\t\tFAIL"));
}

void tst_Cli::testsOfACarWithoutThemExitZero()
{
    CoreTestEnvironment env;
    SimulatedAdapter adapter(sim::presets::elm327v21(), sim::presets::fullCan11());
    QVERIFY(adapter.started);
    const Run run = runCli({"tests"});
    QCOMPARE(run.status, 0);
    QVERIFY(run.out.isEmpty());
    QCOMPARE(lines(run.err).size(), 1);
    QVERIFY2(run.err.contains("supports no on-board monitoring tests"), qPrintable(run.err));
}

void tst_Cli::clearRefusedDoneAndDeclined()
{
    CoreTestEnvironment env;
    {
        SimulatedAdapter adapter(sim::presets::elm327v21(), sim::presets::can11WithCodes());
        QVERIFY(adapter.started);
        QCOMPARE(runCli({"clear"}).status, 4);
        QVERIFY(!adapter.sent().contains("04"));
        const Run done = runCli({"clear", "--yes"});
        QVERIFY2(done.status == 0, qPrintable(done.err));
        QCOMPARE(done.out, QStringLiteral("Codes cleared.\n"));
        QVERIFY(adapter.sent().contains("04"));
        const Run after = runCli({"codes"});
        QCOMPARE(after.status, 0);
        QVERIFY2(!after.out.contains("stored\t"), qPrintable(after.out));
    }
    sim::Car refusing = sim::presets::can11WithCodes();
    refusing.ecus[0].refusesClear = true;
    SimulatedAdapter adapter(sim::presets::elm327v21(), refusing);
    QVERIFY(adapter.started);
    const Run refused = runCli({"clear", "--yes"});
    QCOMPARE(refused.status, 1);
    QVERIFY(refused.out.isEmpty());
    QCOMPARE(refused.err.count('\n'), 1);
    QVERIFY2(refused.err.startsWith("kelvaro-cli: "), qPrintable(refused.err));
}

void tst_Cli::livePollsThroughTheFormulas()
{
    CoreTestEnvironment env;
    SimulatedAdapter adapter(sim::presets::elm327v21(), sim::presets::can11());
    QVERIFY(adapter.started);
    const QString csv = env.file("live.csv");
    const Run run = runCli({"live", "010C", "010D", "0105", "--count", "3", "--csv", csv});
    QVERIFY2(run.status == 0, qPrintable(run.err));
    const QStringList rows = lines(QString::fromUtf8(contents(csv)));
    QCOMPARE(rows.size(), 4);
    QCOMPARE(rows[0], QString::fromUtf8("time (s),010C Engine RPM (U/min),010D Vehicle speed (km/h),0105 Engine coolant temperature (°C)"));
    double last = -1;
    for (int r = 1; r <= 3; ++r) {
        const QStringList fields = rows[r].split(',');
        QCOMPARE(fields.mid(1), (QStringList{"1726", "50", "83"}));
        const double at = fields[0].toDouble();
        QVERIFY(at >= last);
        last = at;
    }
    QCOMPARE(lines(run.out).size(), 4); // the aligned table on standard output
    QVERIFY(lines(run.out).at(0).startsWith("time (s)  010C Engine RPM (U/min)  "));

    const Run us = runCli({"live", "010D", "0105", "--count", "1", "--units", "us", "--csv", "-"});
    QCOMPARE(us.status, 0);
    QCOMPARE(lines(us.out).at(0), QString::fromUtf8("time (s),010D Vehicle speed (Mph),0105 Engine coolant temperature (°F)"));
    QVERIFY2(lines(us.out).value(1).endsWith(",31.07,181.4"), qPrintable(us.out + us.err));
}

void tst_Cli::liveEndsAfterItsSeconds()
{
    CoreTestEnvironment env;
    SimulatedAdapter adapter(sim::presets::elm327v21(), sim::presets::can11());
    QVERIFY(adapter.started);
    const Run run = runCli({"live", "010C", "--seconds", "1", "--csv", "-"});
    QCOMPARE(run.status, 0);
    const QStringList rows = lines(run.out);
    QVERIFY(rows.size() >= 2);
    QVERIFY2(rows.last().section(',', 0, 0).toDouble() <= 1.0, qPrintable(run.out.right(200)));
}

void tst_Cli::rawPrintsEachRequestAndItsAnswer()
{
    CoreTestEnvironment env;
    SimulatedAdapter adapter(sim::presets::elm327v21(), sim::presets::can11());
    QVERIFY(adapter.started);
    const Run run = runCli({"raw", "ATRV", "0100"});
    QVERIFY2(run.status == 0, qPrintable(run.err));
    const QStringList out = lines(run.out);
    QCOMPARE(out.value(0), QStringLiteral("> ATRV"));
    QVERIFY2(out.contains("12.6V"), qPrintable(run.out));
    QVERIFY(out.contains("> 0100"));
    QVERIFY2(std::any_of(out.cbegin(), out.cend(), [](const QString &l) { return l == "4100BE3FA813"; }), qPrintable(run.out));

    adapter.simulator->chip().setFault("0902", sim::Fault::Silence);
    const Run silent = runCli({"raw", "0902", "ATRV"});
    QCOMPARE(silent.status, 2);
    QVERIFY(lines(silent.out).contains("Connection Timeout !"));
    QVERIFY(lines(silent.out).contains("> ATRV")); // the rest is still sent
    QCOMPARE(silent.err.count('\n'), 1);
}

void tst_Cli::portThatCannotBeOpenedExitsThree_data()
{
    QTest::addColumn<QString>("port");
    QTest::newRow("COM number not in the table") << "COM7";
    QTest::newRow("missing device") << "/nonexistent/ttyUSB9";
    QTest::newRow("refusing adapter") << "tcp:127.0.0.1:1";
}

void tst_Cli::portThatCannotBeOpenedExitsThree()
{
    QFETCH(QString, port);
    CoreTestEnvironment env;
    SimulatedAdapter adapter(sim::presets::elm327v21());
    QVERIFY(adapter.started);
    const Run run = runCli({"info", "--port", port});
    QCOMPARE(run.status, 3);
    QVERIFY(run.out.isEmpty());
    QVERIFY2(run.err.startsWith("kelvaro-cli: COM") && run.err.count('\n') == 1, qPrintable(run.err));
    QVERIFY(adapter.sent().isEmpty());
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
    const LoopbackEndpoint endpoint(kind);
    QVERIFY(endpoint.works());
    const Run run = runCli({"info", "--port", "tcp:" + endpoint.endpoint()});
    QCOMPARE(run.status, 3);
    QVERIFY(run.out.isEmpty());
    QVERIFY2(run.err.contains(endpoint.endpoint()) && run.err.contains(reason) && run.err.count('\n') == 1,
             qPrintable(run.err));
}

void tst_Cli::silentAdapterOrCarExitsTwo()
{
    CoreTestEnvironment env;
    {
        sim::Pty nobody;
        QVERIFY(nobody.open());
        TimeoutScale = 0.05;
        const Run run = runCli({"info", "--port", nobody.slavePath(), "--interface", "elm327"});
        TimeoutScale = 1.0;
        QCOMPARE(run.status, 2);
        QVERIFY2(run.err.startsWith("kelvaro-cli: no adapter answers"), qPrintable(run.err));
    }
    SimulatedAdapter adapter(sim::presets::elm327v21(), sim::presets::noCar());
    QVERIFY(adapter.started);
    const Run run = runCli({"info"});
    QCOMPARE(run.status, 2);
    QVERIFY2(run.err.contains("the car does not"), qPrintable(run.err));
}

void tst_Cli::storedChoiceIsUsedAndKept()
{
    CoreTestEnvironment env;
    sim::ChipConfig chip = sim::presets::elm327v21();
    chip.bootBaud = 9600; // where an ELM320/322/323 talks
    SimulatedAdapter adapter(chip, sim::presets::fullCan11());
    QVERIFY(adapter.started);
    // As the windowed program stores them: an ELM320/322/323 chosen, German, US units.
    Settings::save("SelIF", "0");
    Settings::save("CommPort", "1");
    Settings::save("Language", "German");
    Settings::save("US_METRIC", "us");
    const Run run = runCli({"live", "010D", "--count", "1", "--csv", "-"});
    QVERIFY2(run.status == 0, qPrintable(run.err));
    QVERIFY2(lines(run.out).at(0).endsWith("(Mph)"), qPrintable(run.out));
    QVERIFY(adapter.sent().contains("ATZ"));
    // The ELM327 found where an ELM320/322/323 was chosen would be stored by the windows.
    QCOMPARE(Settings::get("SelIF"), QStringLiteral("0"));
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

void tst_Cli::liveReadsTheChosenUnit_data()
{
    QTest::addColumn<int>("protocol");
    QTest::addColumn<sim::presets::UnitsOptions>("units");
    const sim::presets::UnitsOptions two, three{3, false}, unlisted{2, true};
    QTest::newRow("CAN 11 engine and gearbox") << int(sim::Can11_500) << two;
    QTest::newRow("CAN 11 three units") << int(sim::Can11_500) << three;
    QTest::newRow("CAN 11 gearbox not in the list") << int(sim::Can11_500) << unlisted;
    QTest::newRow("CAN 29 engine and gearbox") << int(sim::Can29_500) << two;
    QTest::newRow("CAN 29 three units") << int(sim::Can29_500) << three;
    QTest::newRow("K-line engine and gearbox") << int(sim::Iso9141) << two;
    QTest::newRow("K-line gearbox not in the list") << int(sim::Iso9141) << unlisted;
}

// The engine is the unit the discovery chooses; the gearbox answers after it, with other values.
void tst_Cli::liveReadsTheChosenUnit()
{
    QFETCH(int, protocol);
    QFETCH(sim::presets::UnitsOptions, units);
    CoreTestEnvironment env;
    SimulatedAdapter adapter(sim::presets::elm327v21(), sim::presets::severalUnits(protocol, units));
    QVERIFY(adapter.started);
    const QString csv = env.file("live.csv");
    const Run run = runCli({"live", "010D", "0105", "--count", "3", "--csv", csv});
    QVERIFY2(run.status == 0, qPrintable(run.err));
    const QList<QStringList> values = liveValues(QString::fromUtf8(contents(csv)));
    QCOMPARE(values.size(), 3);
    for (const QStringList &row : values)
        QCOMPARE(row, (QStringList{"50", "83"}));
}

void tst_Cli::liveLeavesDamagedAnswersBlank_data()
{
    QTest::addColumn<sim::Fault::Kind>("kind");
    QTest::addColumn<QByteArray>("noise");
    QTest::newRow("noise byte inside the line") << sim::Fault::NoiseInLine << QByteArray("\xF3");
    QTest::newRow("noise letter inside the line") << sim::Fault::NoiseInLine << QByteArray("G");
    QTest::newRow("frame shorter than its length") << sim::Fault::CutLine << QByteArray();
    QTest::newRow("<RX ERROR") << sim::Fault::RxErrorMark << QByteArray();
    QTest::newRow("<DATA ERROR") << sim::Fault::DataErrorMark << QByteArray();
    QTest::newRow("BUFFER FULL") << sim::Fault::BufferFull << QByteArray();
    QTest::newRow("empty answer") << sim::Fault::Empty << QByteArray();
}

// One damaged answer blanks its value, never a value decoded with noise or missing bytes as 0.
void tst_Cli::liveLeavesDamagedAnswersBlank()
{
    QFETCH(sim::Fault::Kind, kind);
    QFETCH(QByteArray, noise);
    CoreTestEnvironment env;
    SimulatedAdapter adapter(sim::presets::elm327v21(), sim::presets::can11());
    QVERIFY(adapter.started);
    sim::Fault fault(kind);
    fault.raw = noise;
    fault.times = 1;
    adapter.simulator->chip().setFault("010C", fault);
    const QString csv = env.file("live.csv");
    const Run run = runCli({"live", "010C", "010D", "--count", "2", "--csv", csv});
    QVERIFY2(run.status == 0, qPrintable(run.err));
    const QList<QStringList> values = liveValues(QString::fromUtf8(contents(csv)));
    QCOMPARE(values, (QList<QStringList>{{"", "50"}, {"1726", "50"}}));
}

void tst_Cli::liveGoesOnAfterTheChipResetItself_data()
{
    QTest::addColumn<sim::Fault::Kind>("kind");
    QTest::newRow("LV RESET") << sim::Fault::LowVoltageReset;
    QTest::newRow("ERR94") << sim::Fault::Err94;
    QTest::newRow("identification nobody asked for") << sim::Fault::SelfReset;
}

// Back at its defaults (echo on, headers off, after ERR94 the CAN search blocked), the chip is
// set up again and the run goes on with values, the request of the reset among them.
void tst_Cli::liveGoesOnAfterTheChipResetItself()
{
    QFETCH(sim::Fault::Kind, kind);
    CoreTestEnvironment env;
    SimulatedAdapter adapter(sim::presets::elm327Clone(), sim::presets::can11());
    QVERIFY(adapter.started);
    sim::Fault fault(kind);
    fault.times = 1;
    adapter.simulator->chip().setFault("010D", fault);
    const QString csv = env.file("live.csv");
    const Run run = runCli({"live", "010C", "010D", "--count", "3", "--csv", csv});
    QVERIFY2(run.status == 0, qPrintable(run.err));
    const QList<QStringList> values = liveValues(QString::fromUtf8(contents(csv)));
    QCOMPARE(values, (QList<QStringList>(3, {"1726", "50"})));
    const QStringList sent = adapter.sent();
    const qsizetype reset = sent.indexOf("010D");
    QVERIFY(sent.indexOf("ATE0", reset) > reset && sent.indexOf("ATH1", reset) > reset);
    QCOMPARE(sent.indexOf("ATFE", reset) > reset, kind == sim::Fault::Err94);
}

void tst_Cli::codesSurviveAPassingStatusWord_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<sim::Fault::Kind>("kind");
    QTest::addColumn<int>("times");
    QTest::newRow("STOPPED on 0101") << "0101" << sim::Fault::Stopped << 1;
    QTest::newRow("BUS BUSY on 0101") << "0101" << sim::Fault::BusBusy << 1;
    QTest::newRow("CAN ERROR on 0101") << "0101" << sim::Fault::CanError << 1;
    QTest::newRow("empty answer to 0101") << "0101" << sim::Fault::Empty << 1;
    QTest::newRow("STOPPED twice on 0101: count unknown") << "0101" << sim::Fault::Stopped << 2;
    QTest::newRow("STOPPED on 03") << "03" << sim::Fault::Stopped << 1;
    QTest::newRow("noise in the answer to 0101") << "0101" << sim::Fault::NoiseInLine << 1;
    QTest::newRow("answer to 03 cut short") << "03" << sim::Fault::CutLine << 1;
    QTest::newRow("CAN ERROR on 0100") << "0100" << sim::Fault::CanError << 1;
}

void tst_Cli::codesSurviveAPassingStatusWord()
{
    QFETCH(QString, request);
    QFETCH(sim::Fault::Kind, kind);
    QFETCH(int, times);
    CoreTestEnvironment env;
    SimulatedAdapter adapter(sim::presets::elm327v21(), sim::presets::can11());
    QVERIFY(adapter.started);
    sim::Fault fault(kind);
    fault.times = times;
    adapter.simulator->chip().setFault(request, fault);
    const Run run = runCli({"codes"});
    QVERIFY2(run.status == 0, qPrintable(run.err));
    QVERIFY2(run.out.contains("P0133") && run.out.contains("P0144"), qPrintable(run.out + run.err));
}

// A clone that answers late and reads what came meanwhile afterwards: each answer stays with its
// own request.
void tst_Cli::rawKeepsLateAnswersFromTheNextRequest()
{
    CoreTestEnvironment env;
    sim::ChipConfig chip = sim::presets::elm327Clone();
    chip.queuesWhileBusy = true;
    SimulatedAdapter adapter(chip, sim::presets::can11());
    QVERIFY(adapter.started);
    TimeoutScale = 0.2; // a 2.4 s time-out, the late answer 150 ms after it
    sim::Fault late;
    late.delayMs = 2550;
    late.times = 1;
    adapter.simulator->chip().setFault("ATI", late);
    const Run run = runCli({"raw", "ATI", "0100", "ATRV", "0100"});
    const QStringList out = lines(run.out);
    const qsizetype first = out.indexOf("> 0100");
    QVERIFY2(first > 0 && out.indexOf("Connection Timeout !") < first, qPrintable(run.out));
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
    QObject::connect(adapter.simulator.get(), &sim::Simulator::traffic, adapter.simulator.get(),
                     [&](const QByteArray &bytes, bool fromProgram, qint32) {
                         if (fromProgram && bytes.contains("010D\r") && ++requests == 3)
                             QTimer::singleShot(0, [&] { adapter.simulator->hangUp(); });
                     });
    QElapsedTimer clock;
    clock.start();
    const QString csv = env.file("live.csv");
    const Run run = runCli({"live", "010C", "010D", "--seconds", "30", "--csv", csv});
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(run.status, 2);
    const QList<QStringList> values = liveValues(QString::fromUtf8(contents(csv)));
    QVERIFY(values.size() >= 2);
    for (const QStringList &row : values)
        QCOMPARE(row, (QStringList{"1726", "50"}));
}

QTEST_MAIN(tst_Cli)
#include "tst_cli.moc"
