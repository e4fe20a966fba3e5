// Bluetooth LE adapters as COM ports, end to end through Qt's Bluetooth stack against the BlueZ
// stand-in on a private system bus: kelvaro-cli's search, info, codes and live over the transport
// beneath the link, and each way an adapter fails, with its exit status, its message and its time.
#include "Cli.h"
#include "bluez/PrivateBluez.h"
#include "common/General.h"
#include "common/TextLoader.h"
#include "link/Link.h"
#include "link/LinkState.h"
#include "link/PortChoice.h"
#include "link/Presenter.h"
#include "obd/Connect.h"
#include "obd/Views.h"
#include "platform/ComPortTable.h"
#include "platform/SerialPortControl.h"
#include "platform/Settings.h"
#include "platform/transport/BleTransport.h"
#include "support/CliRun.h"
#include "support/CoreTestEnvironment.h"

#include <QtTest>

namespace {

const QString kAdapter = QStringLiteral("AA:BB:CC:11:22:33");

// The messages the windows would show, and the traffic list's lines.
class Messages : public Presenter
{
public:
    MessageBox::Answer messageDue(const MessageBox::Request &request) override
    {
        texts << request.text;
        return MessageBox::Answer::Ok;
    }
    void trafficLineAdded(const QString &text) override { traffic << text; }
    QStringList texts;
    QStringList traffic;
};

// The built kelvaro-cli as a process of its own, in this environment.
CliRun runProgram(const QStringList &arguments, const QProcessEnvironment &environment)
{
    CliRun run;
    QProcess process;
    process.setProcessEnvironment(environment);
    QElapsedTimer clock;
    clock.start();
    process.start(QStringLiteral(KELVARO_APP_DIR "/kelvaro-cli"), arguments);
    if (!process.waitForStarted() || !process.waitForFinished(60000))
        return run;
    run.ms = clock.elapsed();
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

} // namespace

class tst_BlePort : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void scanListsTheLikelyAdaptersFirst_data();
    void scanListsTheLikelyAdaptersFirst();
    void infoAndLiveOverEachLayoutAndCut_data();
    void infoAndLiveOverEachLayoutAndCut();
    void storedAdapterReadsCodesAndLiveData();
    void keptAdapterReachedAfterRestarts();
    void storedChoiceFollowsTheAdapter();
    void manyStoredAdaptersAreReadOnce();
    void failures_data();
    void failures();
    void windowsTextsNameTheAdapter_data();
    void windowsTextsNameTheAdapter();
    void withoutASystemBusSaidAtOnce();
    void mobydicSettingsNameTheKind_data();
    void mobydicSettingsNameTheKind();
    void namesFromTheAirPrintedSafely_data();
    void namesFromTheAirPrintedSafely();

private:
    // The stand-in with these switches; false (and a warning) when it did not start.
    bool bluez(const QStringList &options = {});

    PrivateBluez m_bluez;
    std::unique_ptr<CoreTestEnvironment> m_env;
};

void tst_BlePort::initTestCase()
{
    QVERIFY2(m_bluez.startBus(), qPrintable(m_bluez.errorText()));
}

void tst_BlePort::init()
{
    m_env = std::make_unique<CoreTestEnvironment>();
}

void tst_BlePort::cleanup()
{
    BleTransport::setStepLimitForTest(0);
    TimeoutScale = 1.0;
    m_bluez.stop();
    m_env.reset();
}

bool tst_BlePort::bluez(const QStringList &options)
{
    if (m_bluez.start(options))
        return true;
    qWarning() << m_bluez.errorText();
    return false;
}

void tst_BlePort::scanListsTheLikelyAdaptersFirst_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("out");
    QTest::addColumn<QString>("err");
    // The adapter by its name before a stronger device that advertises nothing; the heart-rate
    // band, the strongest of all, and a keyboard are left out.
    const QStringList found{kAdapter + " OBDII -70 dBm", "C0:FF:EE:00:00:01 C0-FF-EE-00-00-01 -60 dBm"};
    QTest::newRow("FFF0") << QStringList{} << 0 << found << QString();
    QTest::newRow("18F0, its name sent after it was seen") << QStringList{"--layout", "18f0", "--late-name", "500"} << 0
                                                          << found << QString();
    QTest::newRow("Bluetooth off") << QStringList{"--powered-off"} << 3 << QStringList{}
                                   << "kelvaro-cli: no Bluetooth LE search: Bluetooth is switched off\n";
    QTest::newRow("Bluetooth switched off in the search")
        << QStringList{"--power-off-after", "1000"} << 3 << QStringList{}
        << "kelvaro-cli: the Bluetooth LE search stopped: Bluetooth was switched off\n";
    // Every controller that is on searches: a USB dongle beside a built-in one switched off, or
    // the only one in the adapter's reach.
    QTest::newRow("the built-in controller off, a dongle on")
        << QStringList{"--powered-off", "--second-controller", "on", "--in-reach", "both"} << 0 << found << QString();
    QTest::newRow("in reach of the dongle only") << QStringList{"--second-controller", "on", "--in-reach", "hci1"} << 0
                                                 << found << QString();
    QTest::newRow("both controllers off") << QStringList{"--powered-off", "--second-controller", "off"} << 3 << QStringList{}
                                          << "kelvaro-cli: no Bluetooth LE search: Bluetooth is switched off\n";
}

void tst_BlePort::scanListsTheLikelyAdaptersFirst()
{
    QFETCH(QStringList, options);
    QFETCH(int, status);
    QFETCH(QStringList, out);
    QFETCH(QString, err);
    QVERIFY(bluez(options));
    const CliRun run = runCli({"ports", "--scan"});
    QVERIFY2(run.status == status, qPrintable(run.err));
    QCOMPARE(lines(run.out), out);
    if (!err.isEmpty())
        QCOMPARE(run.err, err);
    QVERIFY2(run.ms < 12000, qPrintable(QString::number(run.ms)));
}

void tst_BlePort::infoAndLiveOverEachLayoutAndCut_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::newRow("FFF0") << QStringList{"--layout", "fff0"};
    QTest::newRow("FFE0, one characteristic") << QStringList{"--layout", "ffe0"};
    QTest::newRow("18F0") << QStringList{"--layout", "18f0"};
    QTest::newRow("18F0, indicating") << QStringList{"--layout", "18f0", "--indicate"};
    QTest::newRow("FFF0, a battery level beside the serial line") << QStringList{"--layout", "fff0", "--battery"};
    QTest::newRow("unknown layout, a battery level first") << QStringList{"--layout", "generic", "--battery"};
    QTest::newRow("128-bit vendor layout, writes with response") << QStringList{"--layout", "vendor"};
    QTest::newRow("answers cut into single bytes") << QStringList{"--piece", "1"};
    QTest::newRow("7 bytes each, in bursts") << QStringList{"--piece", "7", "--burst"};
    QTest::newRow("through a dongle, the built-in controller off")
        << QStringList{"--powered-off", "--second-controller", "on", "--in-reach", "both"};
    QTest::newRow("in reach of a dongle only, known once seen")
        << QStringList{"--second-controller", "on", "--in-reach", "hci1", "--unknown"};
}

void tst_BlePort::infoAndLiveOverEachLayoutAndCut()
{
    // No interface stored, none given, and the adapter in no table: the address alone.
    QFETCH(QStringList, options);
    QVERIFY(bluez(options));
    const CliRun run = runCli({"info", "--port", "ble:" + kAdapter.toLower()});
    QVERIFY2(run.status == 0, qPrintable(run.err));
    QVERIFY2(lines(run.out).contains("Chip: ELM327v2.1"), qPrintable(run.out));
    QVERIFY2(run.out.contains("\nControl unit: 7E8 "), qPrintable(run.out));
    QVERIFY2(run.out.contains("\nSupported PIDs: 01 "), qPrintable(run.out));
    // No search for the interface and its speed, and nothing stored.
    QVERIFY2(!run.err.contains("no interface stored"), qPrintable(run.err));
    QVERIFY(Settings::get(QStringLiteral("SelIF")).isEmpty());
    QVERIFY(ComPortTable::storedAdapters(BleTransport::kind()).isEmpty());
    QVERIFY(!Link::instance().Comm1->isOpen());

    const CliRun live = runCli({"live", "010C", "010D", "--count", "3", "--port", "ble:" + kAdapter});
    QVERIFY2(live.status == 0, qPrintable(live.err));
    const QStringList rows = lines(live.out);
    QCOMPARE(rows.size(), 4); // the headings and a row a cycle
    for (const QString &row : rows.mid(1))
        QVERIFY2(QRegularExpression(QStringLiteral("^\\s*\\d+\\.\\d+\\s+\\d+\\s+\\d+\\s*$")).match(row).hasMatch(),
                 qPrintable(live.out));
}

void tst_BlePort::storedAdapterReadsCodesAndLiveData()
{
    QVERIFY(bluez({"--piece", "5"}));
    ComPortTable::setStoredAdapters(BleTransport::kind(), {{kAdapter, QStringLiteral("OBDII")}});
    Settings::save(QStringLiteral("CommPort"), QStringLiteral("1"));
    const CliRun ports = runCli({"ports"});
    QCOMPARE(ports.out, "COM1 = BLE OBDII " + kAdapter + "\n");

    const CliRun codes = runCli({"codes"});
    QVERIFY2(codes.status == 0, qPrintable(codes.err));
    const CliRun live = runCli({"live", "010C", "010D", "--count", "3"});
    QVERIFY2(live.status == 0, qPrintable(live.err));
    QCOMPARE(lines(live.out).size(), 4); // the headings and a row a cycle
    QVERIFY2(lines(live.out).constFirst().contains("010C"), qPrintable(live.out));
}

void tst_BlePort::keptAdapterReachedAfterRestarts()
{
    // bluetoothd knows the adapter only once a search saw it and forgets it a while after the
    // search or its link ended, and a restart of it forgets everything: each connect searches.
    QVERIFY(bluez({"--unknown", "--forget-after", "300"}));
    const CliRun info = runCli({"info", "--port", "ble:" + kAdapter});
    QVERIFY2(info.status == 0, qPrintable(info.err));
    QVERIFY2(info.ms < 15000, qPrintable(QString::number(info.ms)));

    // The next day: the stand-in restarted, the kept adapter chosen.
    QVERIFY(bluez({"--unknown", "--forget-after", "300"}));
    ComPortTable::setStoredAdapters(BleTransport::kind(), {{kAdapter, QStringLiteral("OBDII")}});
    Settings::save(QStringLiteral("CommPort"), QStringLiteral("1"));
    const CliRun kept = runCli({"live", "010C", "--count", "2"});
    QVERIFY2(kept.status == 0, qPrintable(kept.err));
    QCOMPARE(lines(kept.out).size(), 3);

    // Forgotten again after the link closed.
    QTest::qWait(800);
    const CliRun again = runCli({"live", "010C", "--count", "2", "--port", "ble:" + kAdapter});
    QVERIFY2(again.status == 0, qPrintable(again.err));
    QCOMPARE(lines(again.out).size(), 3);
}

void tst_BlePort::storedChoiceFollowsTheAdapter()
{
    // Kept by its address, as a Wi-Fi adapter is: numbers move when one before it goes.
    qputenv(ComPortTable::kVariable, "1=/dev/ttyUSB0");
    ComPortTable::setStoredAdapters(BleTransport::kind(), {{"11:22:33:44:55:66", ""}, {kAdapter, "OBDII"}});
    PortChoice::storeCommPort(3);
    QCOMPARE(Settings::get(QStringLiteral("CommPortAddress")), "ble:" + kAdapter);
    ComPortTable::setStoredAdapters(BleTransport::kind(), {{kAdapter, "OBDII"}});
    QCOMPARE(PortChoice::storedCommPort(), 2);
    // Gone, and its old number now another adapter's: not that one.
    PortChoice::storeCommPort(2);
    ComPortTable::setStoredAdapters(BleTransport::kind(), {{"11:22:33:44:55:66", ""}});
    QCOMPARE(PortChoice::storedCommPort(), 1);
    qputenv(ComPortTable::kVariable, "");
}

void tst_BlePort::manyStoredAdaptersAreReadOnce()
{
    // More adapters than COM numbers: the listing names each by its stored name, and reads the
    // stored list as often for three hundred as for one.
    const auto storedReadings = [](int adapters) {
        QList<Transports::StoredAdapter> stored;
        for (int i = 0; i < adapters; ++i) {
            const QString low = QStringLiteral("%1").arg(i % 256, 2, 16, QLatin1Char('0')).toUpper();
            stored.append({QStringLiteral("AA:BB:CC:DD:%1:").arg(i / 256, 2, 10, QLatin1Char('0')) + low,
                           QStringLiteral("OBDII %1").arg(i)});
        }
        ComPortTable::setStoredAdapters(BleTransport::kind(), stored);
        const quint64 before = ComPortTable::storedListReadings();
        const CliRun run = runCli({"ports"});
        const quint64 readings = ComPortTable::storedListReadings() - before;
        return std::tuple{readings, run};
    };
    const auto [once, one] = storedReadings(1);
    QCOMPARE(one.out, QStringLiteral("COM1 = BLE OBDII 0 AA:BB:CC:DD:00:00\n"));
    const auto [many, run] = storedReadings(300);
    QCOMPARE(run.status, 0);
    QCOMPARE(lines(run.out).size(), ComPortTable::kHighestNumber);
    QCOMPARE(lines(run.out).constLast(), QStringLiteral("COM255 = BLE OBDII 254 AA:BB:CC:DD:00:FE"));
    QCOMPARE(lines(run.err).size(), 300 - ComPortTable::kHighestNumber);
    QVERIFY2(once > 0 && many == once, qPrintable(QStringLiteral("%1 readings for 300, %2 for 1").arg(many).arg(once)));
}

void tst_BlePort::failures_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("boundMs");
    const QString com = "COM1 (BLE " + kAdapter + ") cannot be opened: ";
    const QStringList info{"info"};
    QTest::newRow("Bluetooth off") << QStringList{"--powered-off"} << kAdapter << info << 3
                                   << com + "Bluetooth is switched off" << 3000;
    QTest::newRow("no Bluetooth adapter") << QStringList{"--no-adapter"} << kAdapter << info << 3
                                          << com + "this computer has no Bluetooth adapter (or BlueZ is not running)" << 3000;
    // Searched for within the shortened step, and not seen.
    QTest::newRow("device not in reach") << QStringList{"--unknown"} << "12:34:56:78:9A:BC" << info << 3
                                         << "COM1 (BLE 12:34:56:78:9A:BC) cannot be opened: it is not in reach: a "
                                            "search did not see it (is the adapter plugged in and the ignition on?)"
                                         << 3000;
    QTest::newRow("a heart-rate band") << QStringList{} << "11:22:33:44:55:66" << info << 3
                                       << "COM1 (BLE 11:22:33:44:55:66) cannot be opened: it has no serial line (a "
                                          "notifying and a writable characteristic): no OBD adapter"
                                       << 5000;
    // Shortened from 15 s: the bound is the link's own timer, not Qt's.
    QTest::newRow("services never resolved") << QStringList{"--unresolved"} << kAdapter << info << 3
                                             << com + "it did not show its services within 1.5 s" << 4000;
    QTest::newRow("connect not answered") << QStringList{"--connect-after", "60000"} << kAdapter << info << 3
                                          << com + "it did not connect within 1.5 s: is it in reach, and not "
                                                   "connected to a phone or another computer?" << 4000;
    QTest::newRow("write refused") << QStringList{"--refuse-writes"} << kAdapter << info << 2
                                   << "the Bluetooth adapter " + kAdapter + " was lost: it refused a write (BlueZ: Write not permitted)"
                                   << 5000;
    QTest::newRow("link dropped in the live run")
        << QStringList{"--drop-after", "40"} << kAdapter << QStringList{"live", "010C", "--count", "200"} << 2
        << "the Bluetooth adapter " + kAdapter + " was lost: the link went down" << 20000;
    // bluetoothd restarted in the run: not taken for an adapter fallen silent.
    QTest::newRow("BlueZ restarted in the live run")
        << QStringList{"--leave-after", "40", "--back-after", "300"} << kAdapter
        << QStringList{"live", "010C", "--count", "200"} << 2
        << "the Bluetooth adapter " + kAdapter + " was lost: Bluetooth (BlueZ) stopped, and the link with it: "
                                                 "connect again; if Bluetooth does not come back, restart it "
                                                 "(sudo systemctl restart bluetooth)" << 20000;
    // A silent adapter: the link above the line times out as on any port.
    QTest::newRow("notifications stop") << QStringList{"--mute-after", "0"} << kAdapter << info << 2
                                        << "no adapter answers on COM1 (BLE " + kAdapter + ")" << 15000;
    // BlueZ's refusals in words a mechanic can act on; a connect broken off is tried again until
    // the step's time is up.
    QTest::newRow("connect broken off at every try")
        << QStringList{"--connect-error", "org.bluez.Error.Failed:le-connection-abort-by-local"} << kAdapter << info << 3
        << com + "it could not be connected: Bluetooth broke off every try (BlueZ: le-connection-abort-by-local); is it "
                 "in reach, and not connected to a phone or another computer?" << 5000;
    QTest::newRow("must be paired") << QStringList{"--notify-error", "org.bluez.Error.NotPermitted:Not paired"} << kAdapter
                                    << info << 3
                                    << com + "it must be paired with this computer first (BlueZ: Not paired): pair it once "
                                             "with bluetoothctl pair " + kAdapter + " (a PIN it asks for is often 1234 or "
                                             "0000), or in the desktop's Bluetooth settings, and connect again" << 5000;
}

void tst_BlePort::failures()
{
    QFETCH(QStringList, options);
    QFETCH(QString, address);
    QFETCH(QStringList, command);
    QFETCH(int, status);
    QFETCH(QString, message);
    QFETCH(int, boundMs);
    BleTransport::setStepLimitForTest(1500);
    QVERIFY(bluez(options));
    const CliRun run = runCli(command + QStringList{"--port", "ble:" + address});
    QVERIFY2(run.status == status, qPrintable(QString::number(run.status) + ": " + run.err));
    QVERIFY2(lines(run.err).contains("kelvaro-cli: " + message), qPrintable(run.err));
    QVERIFY2(run.ms < boundMs, qPrintable(QString::number(run.ms)));
    QVERIFY(!Link::instance().Comm1->isOpen());
}

void tst_BlePort::windowsTextsNameTheAdapter_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("message"); // empty: none
    QTest::addColumn<QString>("endReason");
    const QString advice = "Is Bluetooth switched on, and the adapter plugged in, the ignition on and the computer near it?";
    QTest::newRow("Bluetooth off")
        << QStringList{"--powered-off"}
        << "The Bluetooth adapter OBDII " + kAdapter + " cannot be reached: Bluetooth is switched off\n" + advice << QString();
    QTest::newRow("silent") << QStringList{"--mute-after", "0"}
                            << "BLE OBDII " + kAdapter + " does not answer\n" + advice << QString();
    QTest::newRow("lost in the connect") << QStringList{"--drop-after", "3"} << QString()
                                         << "The Bluetooth adapter OBDII " + kAdapter + " was lost: the link went down";
    QTest::newRow("write refused in the connect")
        << QStringList{"--refuse-writes"} << QString()
        << "The Bluetooth adapter OBDII " + kAdapter + " was lost: it refused a write (BlueZ: Write not permitted)";
    // A reason that says itself what to check or do is not followed by the advice above.
    const QString reached = "The Bluetooth adapter OBDII " + kAdapter + " cannot be reached: ";
    QTest::newRow("not in reach") << QStringList{"--band-only"}
                                  << reached + "it is not in reach: a search did not see it (is the adapter plugged in "
                                               "and the ignition on?)" << QString();
    QTest::newRow("must be paired") << QStringList{"--notify-error", "org.bluez.Error.NotPermitted:Not paired"}
                                    << reached + "it must be paired with this computer first (BlueZ: Not paired): pair it "
                                                 "once with bluetoothctl pair " + kAdapter + " (a PIN it asks for is often "
                                                 "1234 or 0000), or in the desktop's Bluetooth settings, and connect again"
                                    << QString();
}

void tst_BlePort::windowsTextsNameTheAdapter()
{
    // The connect as the control panel makes it, with the interface stored.
    QFETCH(QStringList, options);
    QFETCH(QString, message);
    QFETCH(QString, endReason);
    BleTransport::setStepLimitForTest(1500);
    QVERIFY(bluez(options));
    qputenv(ComPortTable::kVariable, ("1=ble:" + kAdapter).toLatin1());
    ComPortTable::setStoredAdapters(BleTransport::kind(), {{kAdapter, QStringLiteral("OBDII")}});
    Settings::save(QStringLiteral("SelIF"), QStringLiteral("1"));
    Settings::save(QStringLiteral("CommPort"), QStringLiteral("1"));
    LoadWindowTextsWithFallback(QStringLiteral("GENERAL"), 752);
    LoadWindowTextsWithFallback(QStringLiteral("MDI"), 164);
    FillSpeedTables();
    PortChoice::loadStored();
    Messages shown;
    Views::install(&shown);
    const ConnectOutcome outcome = Connect();
    Views::remove(&shown);
    qputenv(ComPortTable::kVariable, "");
    QVERIFY(outcome.failure != ConnectOutcome::Failure::None);
    if (!message.isEmpty()) {
        QCOMPARE(shown.texts.size(), 1);
        QVERIFY2(("\n" + shown.texts.constFirst()).endsWith("\n" + message), qPrintable(shown.texts.constFirst()));
    }
    if (!endReason.isEmpty())
        QCOMPARE(Link::instance().endReason(), endReason);
    QVERIFY(!Link::instance().Comm1->isOpen());
}

void tst_BlePort::withoutASystemBusSaidAtOnce()
{
    // No system bus at all (D-Bus not running): the connect says at once what the search says.
    QTemporaryDir dir;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), "unix:path=" + dir.filePath("system_bus_socket"));
    const QString reason = QStringLiteral("this computer has no Bluetooth adapter (or BlueZ is not running)");
    const CliRun scan = runProgram({"ports", "--scan"}, environment);
    QCOMPARE(scan.status, 3);
    QCOMPARE(scan.err, "kelvaro-cli: no Bluetooth LE search: " + reason + "\n");
    const CliRun info = runProgram({"info", "--port", "ble:" + kAdapter}, environment);
    QVERIFY2(info.status == 3, qPrintable(QString::number(info.status) + ": " + info.err));
    QVERIFY2(lines(info.err).contains("kelvaro-cli: COM1 (BLE " + kAdapter + ") cannot be opened: " + reason),
             qPrintable(info.err));
    QVERIFY2(info.ms < 5000, qPrintable(QString::number(info.ms)));
}

void tst_BlePort::mobydicSettingsNameTheKind_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("word"); // the word the status bar shows for its settings; 0: a serial line's own
    QTest::newRow("Bluetooth LE") << "ble:" + kAdapter << 881;
    QTest::newRow("Wi-Fi") << QStringLiteral("tcp:127.0.0.1:9") << 826;
    QTest::newRow("serial") << QStringLiteral("/nonexistent/tty") << 0;
}

void tst_BlePort::mobydicSettingsNameTheKind()
{
    // A mOByDic's connect logs its line's settings first: a serial line's, else its kind's word, as
    // the status bar shows it.
    QFETCH(QString, path);
    QFETCH(int, word);
    QVERIFY(bluez({"--powered-off"}));
    qputenv(ComPortTable::kVariable, ("1=" + path).toLatin1());
    Settings::save(QStringLiteral("SelIF"), QStringLiteral("2"));
    Settings::save(QStringLiteral("CommPort"), QStringLiteral("1"));
    LoadWindowTextsWithFallback(QStringLiteral("GENERAL"), 752);
    LoadWindowTextsWithFallback(QStringLiteral("MDI"), 164);
    FillSpeedTables();
    PortChoice::loadStored();
    Messages shown;
    Views::install(&shown);
    Connect();
    Views::remove(&shown);
    qputenv(ComPortTable::kVariable, "");
    QCOMPARE(shown.traffic.filter(Lang[799] + " = "), QStringList{Lang[799] + " = " + (word ? Lang[word] : SerialSettings)});
}

void tst_BlePort::namesFromTheAirPrintedSafely_data()
{
    QTest::addColumn<QString>("name");  // as the settings keep it, and as the adapter advertises it
    QTest::addColumn<QString>("shown"); // as kelvaro-cli prints it
    QTest::addColumn<bool>("searched"); // the search, of 8 s, too
    QTest::newRow("a line end and a second adapter")
        << "Car\nAA:BB:CC:66:66:66 OBDII -30 dBm" << "Car\\nAA:BB:CC:66:66:66 OBDII -30 dBm" << true;
    QTest::newRow("terminal escapes: a title, a cleared screen")
        << QString::fromUtf8("\x1b]0;owned\x07\x1b[2J\u009b") << "\\x1B]0;owned\\x07\\x1B[2J\\x9B" << false;
    QTest::newRow("bidirectional overrides and isolates") << QString::fromUtf8("OBD\u202E33:22:11\u2028\u2066x\u2069")
                                                         << "OBD\\u202E33:22:11\\u2028\\u2066x\\u2069" << false;
    // On both sides of the bound.
    QTest::newRow("64 characters") << QString(64, u'O') << QString(64, u'O') << false;
    QTest::newRow("65 characters") << QString(65, u'O') << QString(64, u'O') + "... (65 characters)" << false;
    QTest::newRow("100,000 characters") << QString(100000, u'O') << QString(64, u'O') + "... (100000 characters)" << true;
}

void tst_BlePort::namesFromTheAirPrintedSafely()
{
    // A name is whatever a device nearby advertises, and a stored one whatever the settings file
    // holds: each line of the search, of the port list and of a message holds one entry, escaped
    // and bounded, which no script takes for two.
    QFETCH(QString, name);
    QFETCH(QString, shown);
    QFETCH(bool, searched);
    if (searched) {
        QVERIFY(bluez({"--name", name}));
        const CliRun scan = runCli({"ports", "--scan"});
        QCOMPARE(scan.status, 0);
        QCOMPARE(lines(scan.out),
                 (QStringList{kAdapter + " " + shown + " -70 dBm", "C0:FF:EE:00:00:01 C0-FF-EE-00-00-01 -60 dBm"}));
    }
    Settings::saveList(BleTransport::kind().stored.key, {kAdapter + " " + name});
    const CliRun ports = runCli({"ports"});
    QCOMPARE(ports.out, "COM1 = BLE " + shown + " " + kAdapter + "\n");
    QVERIFY(bluez({"--powered-off"}));
    const CliRun info = runCli({"info", "--port", "COM1"});
    QCOMPARE(info.status, 3);
    QCOMPARE(info.err, "kelvaro-cli: COM1 (BLE " + shown + " " + kAdapter + ") cannot be opened: Bluetooth is switched off\n");
}

QTEST_MAIN(tst_BlePort)
#include "tst_bleport.moc"
