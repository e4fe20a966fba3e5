// The serial port: settings texts, the COM table, and opening, writing and reading over a pty.
#include "platform/ComPortTable.h"
#include "platform/SerialPortControl.h"
#include "platform/Settings.h"
#include "platform/SerialRights.h"
#include "platform/transport/BleTransport.h"
#include "platform/transport/TcpTransport.h"
#include "platform/transport/Transports.h"
#include "sim/Pty.h"
#include "support/ModemLines.h"
#include "support/OtherUser.h"

#include <QSocketNotifier>
#include <QThread>
#include <QtTest>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

using Table = ComPortTable::Table;
// Qt Test carries column values in QVariants, so Table must be a registered metatype before
// tableParsing_data can declare a column of it and tableParsing can fetch it.
Q_DECLARE_METATYPE(Table)

class tst_SerialPort : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls init and cleanup around each test function, and around each row of a
    // data-driven one, so even a single row gets a fresh pty and an empty record.
    void init();
    void cleanup();

    void settingsText_data();
    void settingsText();
    void badSettingsKeepTheOldOnes();
    void tableParsing_data();
    void tableParsing();
    void tableSaysWhatItLeavesOut();
    void bleAdaptersAfterTheNetworkOnes();
    void aNewKindsEntryDecidesItsPaths();
    void deviceOrder();
    void emptyVariableMeansNoPorts();
    void lineEventNumbers();

    void writeReadAndReopen();
    void outputGoesOutBeforeClose();
    void waitingInputIsCountedAtOpen();
    void charactersOneAtATimeKeepTheCountsAndTheClear();
    void baudChangeWhileOpen();
    void lastBytesKeepTheirSpeedThroughABusyClose();
    void lineStatusIsPolledOnlyWhileWatched();
    void noDeviceIsInvalidPort_data();
    void noDeviceIsInvalidPort();
    void heldPortIsBusy();
    void deviceThisUserMayNotOpen();
    void userWhoJoinedTheGroupSinceLoggingInIsToldToLogInAgain();
    void rightsNameTheGroupOfTheDevice_data();
    void rightsNameTheGroupOfTheDevice();
    void closedAndOpenPortRefuseWhatTheyCannotDo();

private:
    // The far end of the line. What a test writes here arrives as the port's input, and what the
    // port sends comes back through the received signal. While it exists, the port under test
    // knows it as COM2.
    std::unique_ptr<sim::Pty> m_pty;
    // Grows with each received signal and is compared as a whole, so a test that sends the same
    // text more than once has to clear it in between.
    QByteArray m_fromProgram;
    // One speed for each received signal, not for each byte. How the bytes are cut into signals is
    // not fixed, so the tests look at the last entry.
    QList<qint32> m_bauds;
};

// A failed check here makes Qt Test pass over the test function itself, so the tests may use m_pty
// without looking whether it opened.
void tst_SerialPort::init()
{
    m_pty = std::make_unique<sim::Pty>();
    QVERIFY2(m_pty->open(), qPrintable(m_pty->errorText()));
    m_fromProgram.clear();
    m_bauds.clear();
    // The connection ends with the pty, its sender, so the new pty of the next test never reports
    // twice.
    connect(m_pty.get(), &sim::Pty::received, this, [this](const QByteArray &bytes, qint32 baud) {
        m_fromProgram += bytes;
        m_bauds << baud;
    });
    // The table is read from this variable, so it has to be set before a test opens its port. A
    // test that needs other entries overwrites it, as noDeviceIsInvalidPort does.
    qputenv(ComPortTable::kVariable, ("2=" + m_pty->slavePath()).toLocal8Bit());
}

void tst_SerialPort::cleanup()
{
    m_pty.reset();
    // Set to nothing rather than removed: a variable that is set but empty stands for a table
    // without ports, which emptyVariableMeansNoPorts checks.
    qputenv(ComPortTable::kVariable, QByteArray());
}

// In the rows marked false the four values after the flag are fillers: settingsText returns before
// it fetches them.
void tst_SerialPort::settingsText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<qint32>("baud");
    QTest::addColumn<char>("parity");
    QTest::addColumn<int>("dataBits");
    QTest::addColumn<int>("stopBits");
    QTest::newRow("38400,N,8,1") << "38400,N,8,1" << true << 38400 << 'N' << 8 << 1;
    // The parity is expected back as a capital, so the parser has to change the letter and not
    // just accept it.
    QTest::newRow("small parity letter") << "9600,n,8,1" << true << 9600 << 'N' << 8 << 1;
    QTest::newRow("blanks around fields") << " 500000 , E , 7 , 2 " << true << 500000 << 'E' << 7 << 2;
    QTest::newRow("custom speed") << "56000,N,8,1" << true << 56000 << 'N' << 8 << 1;
    QTest::newRow("empty") << "" << false << 0 << 'N' << 0 << 0;
    QTest::newRow("speed only") << "38400" << false << 0 << 'N' << 0 << 0;
    QTest::newRow("five fields") << "38400,N,8,1,1" << false << 0 << 'N' << 0 << 0;
    QTest::newRow("speed not a number") << "fast,N,8,1" << false << 0 << 'N' << 0 << 0;
    QTest::newRow("speed zero") << "0,N,8,1" << false << 0 << 'N' << 0 << 0;
    QTest::newRow("unknown parity") << "38400,X,8,1" << false << 0 << 'N' << 0 << 0;
    QTest::newRow("nine data bits") << "38400,N,9,1" << false << 0 << 'N' << 0 << 0;
    QTest::newRow("four data bits") << "38400,N,4,1" << false << 0 << 'N' << 0 << 0;
    QTest::newRow("one and a half stop bits") << "38400,N,8,1.5" << false << 0 << 'N' << 0 << 0;
}

void tst_SerialPort::settingsText()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    const std::optional<PortSettings> parsed = PortSettings::parse(text);
    QCOMPARE(parsed.has_value(), valid);
    // A refused text has no value to look into; reading through the empty optional would be
    // undefined.
    if (!valid)
        return;
    QFETCH(qint32, baud);
    QFETCH(char, parity);
    QFETCH(int, dataBits);
    QFETCH(int, stopBits);
    QCOMPARE(parsed->baud, baud);
    QCOMPARE(parsed->parity, parity);
    QCOMPARE(parsed->dataBits, dataBits);
    QCOMPARE(parsed->stopBits, stopBits);
}

// A refused text must change nothing at all. "38400,N,8" has three good fields and lacks the
// fourth, and afterwards both the settings text and the baud rate are still those of the first
// call.
void tst_SerialPort::badSettingsKeepTheOldOnes()
{
    SerialPortControl port;
    QCOMPARE(port.setSettings(QStringLiteral("38400,N,8,1")), CommError::None);
    QCOMPARE(port.setSettings(QStringLiteral("38400,N,8")), CommError::InvalidValue);
    QCOMPARE(port.error(), CommError::InvalidValue);
    QVERIFY(!port.errorText().isEmpty());
    QCOMPARE(port.settings(), QStringLiteral("38400,N,8,1"));
    QCOMPARE(port.baudRate(), 38400);
}

void tst_SerialPort::tableParsing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Table>("table");
    QTest::newRow("empty") << "" << Table{};
    QTest::newRow("one") << "1=/dev/ttyUSB0" << Table{{1, "/dev/ttyUSB0"}};
    // Blanks go from around the number, the equals sign and the path. COM2 is simply absent: a gap
    // is neither filled nor closed up.
    QTest::newRow("gaps and blanks") << " 1 = /tmp/x/pty1 , 3=/dev/pts/7 "
                                     << Table{{1, "/tmp/x/pty1"}, {3, "/dev/pts/7"}};
    // The entries fail one by one: x is no number, 0 and -1 are below the range, 2 has no path,
    // the next has no number, and 4 has no equals sign. The good entry at the end shows that a bad
    // one does not stop the parsing.
    QTest::newRow("bad entries skipped")
        << "x=/dev/a,0=/dev/b,-1=/dev/c,2=,=/dev/d,4,5=/dev/e" << Table{{5, "/dev/e"}};
    QTest::newRow("number twice: the first kept") << "1=/dev/a,1=/dev/b" << Table{{1, "/dev/a"}};
    // A refused entry does not use up its number. The first lacks a port number and is dropped, so
    // COM1 is still free for /dev/b.
    QTest::newRow("number twice, the first refused") << "1=tcp:127.0.0.1,1=/dev/b" << Table{{1, "/dev/b"}};
    // Both spellings end up in one form, with a small prefix and no slashes, so later code has a
    // single form to compare.
    QTest::newRow("network adapter, either form") << "1=tcp:127.0.0.1:35000,2=TCP://127.0.0.1:35001"
                                                  << Table{{1, "tcp:127.0.0.1:35000"}, {2, "tcp:127.0.0.1:35001"}};
    QTest::newRow("Bluetooth LE adapter, kept in upper case")
        << "6=ble:aa:bb:cc:11:22:33, 7=BLE:0A:1B:2C:3D:4E:5F"
        << Table{{6, "ble:AA:BB:CC:11:22:33"}, {7, "ble:0A:1B:2C:3D:4E:5F"}};
    // 255 is the last number taken and 256 the first refused. 2147483647 is the largest 32-bit int
    // and 99999999999 lies beyond it, so a number that overflows must be refused too and not wrap
    // round into the range.
    QTest::newRow("numbers 1 to 255") << "255=/dev/a,256=/dev/b,2147483647=/dev/c,99999999999=/dev/d"
                                      << Table{{255, "/dev/a"}};
}

void tst_SerialPort::tableParsing()
{
    QFETCH(QString, text);
    QFETCH(Table, table);
    // Called without a list for the refusals, which is optional; the bad entries are then dropped
    // silently.
    QCOMPARE(ComPortTable::parse(text), table);
}

void tst_SerialPort::tableSaysWhatItLeavesOut()
{
    using ComPortTable::Refusal;
    QList<Refusal> refused;
    // Each entry breaks a rule, so the table stays empty and the list of refusals shows the whole
    // result. The texts come back in the order of the input and without the blanks around them: "
    // 4" is reported as "4".
    const Table table = ComPortTable::parse("x=/dev/a, 4, 2=, 300=/dev/b, 5=tcp:10.0.0.1, 6=tcp://10.0.0.1:0, "
                                            "7=udp://10.0.0.1:1, 8=ble:, 9=ble:AA:BB:CC:11:22, 10=ble:AA:BB:CC:11:22:3G",
                                            &refused);
    QVERIFY(table.isEmpty());
    QCOMPARE(refused, (QList<Refusal>{{"x=/dev/a", "no COM number from 1 to 255"},
                                      {"4", "no \"=\" between the COM number and the path"},
                                      {"2=", "no path"},
                                      {"300=/dev/b", "no COM number from 1 to 255"},
                                      {"5=tcp:10.0.0.1", "no port number"},
                                      {"6=tcp://10.0.0.1:0", "the port number is not from 1 to 65535"},
                                      {"7=udp://10.0.0.1:1", "only tcp: addresses are taken"},
                                      {"8=ble:", "no address after ble:"},
                                      {"9=ble:AA:BB:CC:11:22", "no Bluetooth address (six pairs of hex digits, AA:BB:CC:11:22:33)"},
                                      {"10=ble:AA:BB:CC:11:22:3G", "no Bluetooth address (six pairs of hex digits, AA:BB:CC:11:22:33)"}}));
    // Network adapters are numbered on after the highest entry, and no further than 255.
    refused.clear();
    // The highest number is 254, so the first adapter gets 255 and the other two find nothing
    // left. Each of those is reported by itself instead of the list being cut short silently.
    const Table full = ComPortTable::withStoredAdapters({{254, "/dev/a"}}, TcpTransport::kind(),
                                                       {{"10.0.0.1:1", ""}, {"10.0.0.2:1", ""}, {"10.0.0.3:1", ""}}, &refused);
    QCOMPARE(full, (Table{{254, "/dev/a"}, {255, "tcp:10.0.0.1:1"}}));
    const Transports::Kind *network = &TcpTransport::kind();
    // A refused stored adapter is named by its bare address, and the third member tells its kind.
    // Entries from the variable, as above, leave that member at its default. The kind is compared
    // as a pointer, so kind() has to give the same object on each call.
    QCOMPARE(refused, (QList<Refusal>{{"10.0.0.2:1", "no COM number left: they end at 255", network},
                                      {"10.0.0.3:1", "no COM number left: they end at 255", network}}));
}

void tst_SerialPort::bleAdaptersAfterTheNetworkOnes()
{
    using BleAdapter = Transports::StoredAdapter;
    using ComPortTable::Refusal;
    // Stored as "ADDRESS NAME": a name with spaces or a comma, none at all, a lower-case address; a
    // bad address and a second entry of one address are left out.
    Settings::saveList(BleTransport::kind().stored.key,
                       {"AA:BB:CC:11:22:33 OBDII", "not-an-address X", "0a:1b:2c:3d:4e:5f", "AA:BB:CC:11:22:33 again",
                        "11:22:33:44:55:66  Car, front  "});
    // The address ends at the first blank, and the rest, trimmed, is the name; that is how "Car,
    // front" keeps its comma and inner space. Of the two entries for AA:BB:CC:11:22:33 the first
    // wins, so the name stays OBDII.
    const QList<BleAdapter> stored = ComPortTable::storedAdapters(BleTransport::kind());
    QCOMPARE(stored, (QList<BleAdapter>{{"AA:BB:CC:11:22:33", "OBDII"},
                                        {"0A:1B:2C:3D:4E:5F", ""},
                                        {"11:22:33:44:55:66", "Car, front"}}));
    // Writing back what was read and reading it again must give the same list, which covers the
    // empty name and the one with a comma.
    ComPortTable::setStoredAdapters(BleTransport::kind(), stored);
    QCOMPARE(ComPortTable::storedAdapters(BleTransport::kind()), stored);

    // After the network adapters; one the variable already has keeps its number.
    Settings::saveList(TcpTransport::kind().stored.key, {"192.168.0.10:35000"});
    qputenv(ComPortTable::kVariable, "1=/dev/ttyUSB0, 4=ble:0a:1b:2c:3d:4e:5f");
    // The variable's highest number is 4, so the network adapter becomes 5 and the first Bluetooth
    // one 6. 0A:1B:2C:3D:4E:5F is in the table already as COM4 and gets no second number, which
    // leaves 7 for the last.
    const Table table = ComPortTable::current();
    qputenv(ComPortTable::kVariable, QByteArray());
    QCOMPARE(table, (Table{{1, "/dev/ttyUSB0"},
                           {4, "ble:0A:1B:2C:3D:4E:5F"},
                           {5, "tcp:192.168.0.10:35000"},
                           {6, "ble:AA:BB:CC:11:22:33"},
                           {7, "ble:11:22:33:44:55:66"}}));
    // The table holds only the path, so the name in the text has to come from the stored list.
    // That is why these checks run before the lists are emptied.
    QCOMPARE(ComPortTable::describe(6, table), QStringLiteral("COM6 = BLE OBDII AA:BB:CC:11:22:33"));
    QCOMPARE(ComPortTable::describe(4, table), QStringLiteral("COM4 = BLE 0A:1B:2C:3D:4E:5F"));
    QCOMPARE(ComPortTable::describe(7, table), QStringLiteral("COM7 = BLE Car, front 11:22:33:44:55:66"));
    QVERIFY(&Transports::kindOf(table.value(6)) == &BleTransport::kind() && &Transports::kindOf(table.value(6)) != &TcpTransport::kind());
    // Settings outlive a test function. Entries left here would be numbered into the tables that
    // later tests read with current().
    Settings::saveList(TcpTransport::kind().stored.key, {});
    ComPortTable::setStoredAdapters(BleTransport::kind(), {});
    QVERIFY(ComPortTable::storedAdapters(BleTransport::kind()).isEmpty());

    // No further than 255.
    QList<Refusal> refused;
    const Table full = ComPortTable::withStoredAdapters({{255, "/dev/a"}}, BleTransport::kind(), {{"AA:BB:CC:11:22:33", "OBDII"}}, &refused);
    QCOMPARE(full, (Table{{255, "/dev/a"}}));
    QCOMPARE(refused, (QList<Refusal>{{"AA:BB:CC:11:22:33", "no COM number left: they end at 255", &BleTransport::kind()}}));
}

void tst_SerialPort::aNewKindsEntryDecidesItsPaths()
{
    using ComPortTable::Refusal;
    const QString prefix = QStringLiteral("fixture:");
    // A failing QCOMPARE returns from the function at once, and the guard still removes the kind
    // then. It holds prefix by reference, so prefix has to be declared before it.
    const auto uninstalled = qScopeGuard([&] { Transports::uninstall(prefix); });
    Transports::Kind kind;
    kind.prefix = prefix;
    kind.has = TcpTransport::kHas;

    // Reached at an address but saying no grammar: its paths are refused, not taken as devices.
    Transports::install(kind);
    QList<Refusal> refused;
    // The prefix alone makes the path an address. Without a tablePath the entry is refused with a
    // reason that names the prefix, and the ordinary device beside it is still taken.
    QCOMPARE(ComPortTable::parse("1=fixture:/run/obd.sock, 2=/dev/a", &refused), (Table{{2, "/dev/a"}}));
    QCOMPARE(refused, (QList<Refusal>{{"1=fixture:/run/obd.sock", "fixture: addresses are not taken"}}));

    // With its grammar, an address and a stored list, the table, the port list and the texts
    // follow the entry.
    kind.tablePath = [prefix](const QString &path, QString *reason) -> std::optional<QString> {
        // Cutting by length and not by text lets a prefix in capitals through:
        // "FIXTURE:/run/obd.sock" loses its eight characters, leaves "/run/obd.sock" and is
        // returned with the small prefix.
        const QString socket = path.mid(prefix.size());
        if (socket.startsWith(QLatin1Char('/')))
            return prefix + socket;
        *reason = QStringLiteral("the socket path is not absolute");
        return std::nullopt;
    };
    kind.addressOf = [prefix](const QString &path) { return std::optional(path.mid(prefix.size())); };
    kind.listWord = QStringLiteral("UDS");
    kind.stored.key = QStringLiteral("FixturePorts");
    // Reads one saved entry. This kind stores no names, so the whole entry is the address and the
    // name stays empty.
    kind.stored.read = [](const QString &entry, QString *reason) -> std::optional<Transports::StoredAdapter> {
        if (entry.startsWith(QLatin1Char('/')))
            return Transports::StoredAdapter{entry, QString()};
        *reason = QStringLiteral("the socket path is not absolute");
        return std::nullopt;
    };
    // Installed a second time under the same prefix; from here on the table goes by the entry with
    // the grammar.
    Transports::install(kind);
    // The lookup by prefix ignores case. The reference is used further down to check that the
    // refusal points at the installed entry and not at the local kind.
    const Transports::Kind &installed = Transports::kindOf(QStringLiteral("FIXTURE:/run/obd.sock"));
    QCOMPARE(installed.listWord, QStringLiteral("UDS"));
    Settings::saveList(BleTransport::kind().stored.key, {}); // what the test before kept
    // One good and one relative path, so that the stored list, like the variable, yields both a
    // port and a refusal.
    Settings::saveList(kind.stored.key, {"/run/b.sock", "run/c.sock"});
    qputenv(ComPortTable::kVariable, "1=FIXTURE:/run/obd.sock, 2=fixture:run/obd.sock");
    refused.clear();
    const Table table = ComPortTable::current(&refused);
    Settings::saveList(kind.stored.key, {});
    // The variable's second entry is refused and so does not count as the highest number. That is
    // still 1, and the stored /run/b.sock becomes COM2.
    QCOMPARE(table, (Table{{1, "fixture:/run/obd.sock"}, {2, "fixture:/run/b.sock"}}));
    QCOMPARE(refused, (QList<Refusal>{{"2=fixture:run/obd.sock", "the socket path is not absolute"},
                                      {"run/c.sock", "the socket path is not absolute", &installed}}));
    QCOMPARE(ComPortTable::describe(2, table), QStringLiteral("COM2 = UDS /run/b.sock"));
    // Its texts, none of its own, are those of a network adapter.
    const QStringList words = [] {
        // Each word spells its own index, so the expected text shows exactly which entries were
        // used: "<890>" can come from index 890 alone.
        QStringList all;
        for (int i = 0; i < 1000; ++i)
            all << QStringLiteral("<%1>").arg(i);
        return all;
    }();
    // Binds the number and the path to the words for the adapter, which the texts below put in as
    // "UDS /run/b.sock".
    const Transports::Named adapter = Transports::named(2, table.value(2));
    // The transport's own words of the loss are the traffic list's; the box keeps to the table's.
    QCOMPARE(installed.texts.lost(words, adapter, QStringLiteral("UDS /run/b.sock hung up")),
             QStringLiteral("<890> UDS /run/b.sock <891>"));
    QCOMPARE(installed.texts.cliAdapter(adapter), QStringLiteral("the adapter at UDS /run/b.sock"));
}

// Sorting goes by the kind of device first and then by the number as a number: ttyUSB2 comes
// before ttyUSB10, which a plain text comparison would turn round.
void tst_SerialPort::deviceOrder()
{
    const QStringList found = {"/dev/ttyS1", "/dev/rfcomm0", "/dev/ttyUSB10", "/dev/ttyACM0",
                               "/dev/ttyAMA0", "/dev/ttyUSB2", "/dev/ttyS0", "/dev/rfcomm1"};
    const QStringList expected = {"/dev/ttyUSB2", "/dev/ttyUSB10", "/dev/ttyACM0", "/dev/rfcomm0",
                                  "/dev/rfcomm1", "/dev/ttyS0", "/dev/ttyS1", "/dev/ttyAMA0"};
    QCOMPARE(ComPortTable::ordered(found), expected);

    // Numbers follow the place in the list, starting at 1: ttyS0 is the sixth of the eight and
    // becomes COM6. COM9 lies past the end, so its description is the bare name.
    const Table table = ComPortTable::numbered(expected);
    QCOMPARE(table.value(1), QStringLiteral("/dev/ttyUSB2"));
    QCOMPARE(table.value(6), QStringLiteral("/dev/ttyS0"));
    QCOMPARE(ComPortTable::describe(3, table), QStringLiteral("COM3 = /dev/ttyACM0"));
    QCOMPARE(ComPortTable::describe(9, table), QStringLiteral("COM9"));
}

void tst_SerialPort::emptyVariableMeansNoPorts()
{
    qputenv(ComPortTable::kVariable, QByteArray());
    // Makes sure the case under test is really the empty variable: on some platforms qputenv with
    // an empty value removes it instead.
    QVERIFY(qEnvironmentVariableIsSet(ComPortTable::kVariable));
    // The stored adapters are added to the table as well, so this also needs the tests before to
    // have emptied their lists.
    QVERIFY(ComPortTable::current().isEmpty());
    SerialPortControl port;
    port.setCommPort(1);
    QCOMPARE(port.open(), CommError::InvalidPort);
}

void tst_SerialPort::lineEventNumbers()
{
    using namespace SerialLine;
    QCOMPARE(countEvents({}, {}), QList<int>{});
    Counts after;
    after.frame = 2;
    after.parity = 1;
    after.brk = 1;
    after.overrun = 1;
    after.bufferOverrun = 3;
    // A counter that rose gives one event, however far it rose: frame went up by 2 and
    // bufferOverrun by 3, yet five raised counters make five events, in the order of their
    // numbers.
    QCOMPARE(countEvents({}, after), (QList<int>{1001, 1004, 1006, 1008, 1009}));

    Lines on{true, true, true, true};
    QCOMPARE(lineEvents({}, on), (QList<int>{3, 4, 5, 6}));
    // The ring event comes when the line comes on, not when it goes off.
    QCOMPARE(lineEvents(on, Lines{true, false, true, false}), QList<int>{4});
}

void tst_SerialPort::writeReadAndReopen()
{
    SerialPortControl port;
    QSignalSpy events(&port, &SerialPortControl::onComm);
    QCOMPARE(port.setCommPort(2), CommError::None);
    port.setSettings(QStringLiteral("38400,N,8,1"));
    port.setDTREnable(true);
    port.setRTSEnable(true);

    // The same object is opened three times without being set up again, so a close must keep the
    // port number and the settings and still let go of the device.
    for (int round = 0; round < 3; ++round) {
        // Without this the second round would find the text of the first still in front and never
        // match "ATZ\r".
        m_fromProgram.clear();
        QCOMPARE(port.open(), CommError::None);
        QVERIFY(port.isOpen());
        QCOMPARE(port.devicePath(), m_pty->slavePath());

        QCOMPARE(port.outputText(QStringLiteral("ATZ\r")), CommError::None);
        QVERIFY(QTest::qWaitFor([&] { return m_fromProgram == "ATZ\r"; }, 2000));
        QCOMPARE(m_bauds.last(), 38400);

        events.clear();
        // Fourteen bytes, the last but one above 127. It has to come back as the one Latin-1
        // character of that value; read as UTF-8 it would be an invalid sequence.
        m_pty->write(QByteArray("ELM327 v1.5\r\xE4>", 14));
        QVERIFY(QTest::qWaitFor([&] { return !events.isEmpty(); }, 2000));
        // The event may come with the first part of the text, so the full count is waited for
        // separately before anything is read.
        QVERIFY(QTest::qWaitFor([&] { return port.inBufferCount() == 14; }, 2000));
        QCOMPARE(events.first().first().toInt(), int(SerialLine::Receive));
        QCOMPARE(port.commEvent(), int(SerialLine::Receive));
        // input takes from the front and leaves the rest: four bytes here, the other ten with
        // inputText, and then the count is zero.
        QCOMPARE(port.input(4), QByteArray("ELM3"));
        QCOMPARE(port.inputText(), QString::fromLatin1("27 v1.5\r\xE4>"));
        QCOMPARE(port.inBufferCount(), 0);

        port.close();
        QVERIFY(!port.isOpen());
        QVERIFY(port.devicePath().isEmpty());
    }
}

void tst_SerialPort::outputGoesOutBeforeClose()
{
    SerialPortControl port;
    port.setCommPort(2);
    QCOMPARE(port.open(), CommError::None);
    port.outputText(QStringLiteral("ATZ\r"));
    // No event loop runs between the output and the close, so bytes still waiting in the port have
    // to be sent by the close itself.
    port.close();
    QVERIFY(QTest::qWaitFor([&] { return m_fromProgram == "ATZ\r"; }, 2000));
}

void tst_SerialPort::waitingInputIsCountedAtOpen()
{
    // Written before the port is opened: opening must keep the characters that already wait on the
    // line and not flush them.
    m_pty->write("STALE\r>");
    SerialPortControl port;
    port.setCommPort(2);
    QCOMPARE(port.open(), CommError::None);
    // Before any event has run the characters are with the system: hasInput asks it for them,
    // the count of the port's own buffer does not.
    QCOMPARE(port.bufferedCount(), 0);
    QVERIFY(port.hasInput());
    QCOMPARE(port.bufferedCount(), 7);
    // Counted with what the system holds, and drained at once.
    QCOMPARE(port.inBufferCount(), 7);
    // Each pass takes one character and lowers the count by one, so the loop ends after seven.
    while (port.inBufferCount() > 0)
        port.input(1);
    m_pty->write("OK");
    QVERIFY(QTest::qWaitFor([&] { return port.inBufferCount() == 2; }, 2000));
    port.clearInput();
    QCOMPARE(port.inBufferCount(), 0);
}

void tst_SerialPort::charactersOneAtATimeKeepTheCountsAndTheClear()
{
    SerialPortControl port;
    port.setCommPort(2);
    QCOMPARE(port.open(), CommError::None);
    m_pty->write("41 0C\r>");
    QVERIFY(QTest::qWaitFor([&] { return port.inBufferCount() == 7; }, 2000));
    // A character taken alone leaves the rest counted, and every way of reading goes on after it.
    char c = 0;
    // Traced through "41 0C\r>": one character gives '4', two give "1 ", the next gives '0', and
    // the rest is "C\r>". The single-character and block reads must share one position for this to
    // fit together.
    QVERIFY(port.inputChar(c));
    QCOMPARE(c, '4');
    QCOMPARE(port.bufferedCount(), 6);
    QVERIFY(port.hasBuffered() && port.hasInput());
    QCOMPARE(port.input(2), QByteArray("1 "));
    QVERIFY(port.inputChar(c));
    QCOMPARE(c, '0');
    QCOMPARE(port.inputText(), QStringLiteral("C\r>"));
    QVERIFY(!port.hasBuffered());
    QVERIFY(!port.inputChar(c));
    // A read that finds nothing leaves the caller's variable as it was, here the '0' of the last
    // successful one.
    QCOMPARE(c, '0');
    // What a clear meets is gone, also the part already taken over from the port.
    m_pty->write("STALE");
    QVERIFY(QTest::qWaitFor([&] { return port.inBufferCount() == 5; }, 2000));
    // Takes the 'S' and leaves "TALE" already taken over from the system, so the clear has to
    // empty the port's own buffer as well.
    QVERIFY(port.inputChar(c));
    port.clearInput();
    QCOMPARE(port.inBufferCount(), 0);
    QVERIFY(!port.inputChar(c));
    m_pty->write(">");
    QVERIFY(QTest::qWaitFor([&] { return port.hasInput(); }, 2000));
    QVERIFY(port.inputChar(c));
    QCOMPARE(c, '>');
    // A close drops what was taken over.
    m_pty->write("AB");
    QVERIFY(QTest::qWaitFor([&] { return port.inBufferCount() == 2; }, 2000));
    // Leaves the 'B' taken over but unread, the state in which a close could leave something
    // behind for the next opening.
    QVERIFY(port.inputChar(c));
    port.close();
    QCOMPARE(port.bufferedCount(), 0);
    QVERIFY(!port.hasBuffered());
    QVERIFY(!port.inputChar(c));
    QCOMPARE(port.error(), CommError::PortNotOpen);
}

void tst_SerialPort::baudChangeWhileOpen()
{
    SerialPortControl port;
    port.setCommPort(2);
    port.setSettings(QStringLiteral("38400,N,8,1"));
    QCOMPARE(port.open(), CommError::None);
    QCOMPARE(m_pty->slaveBaud(), 38400);
    // 56000 and 256000 have no speed constant of their own in Linux termios, while 115200 and
    // 500000 do, so the loop covers both ways of setting a speed on an open port.
    for (const char *text : {"56000,N,8,1", "115200,N,8,1", "256000,N,8,1", "500000,N,8,1"}) {
        QCOMPARE(port.setSettings(QString::fromLatin1(text)), CommError::None);
        // The speed is the text's first field, and the device must have it as soon as setSettings
        // returns, without a reopening.
        QCOMPARE(m_pty->slaveBaud(), QString::fromLatin1(text).section(',', 0, 0).toInt());
    }
    QCOMPARE(port.settings(), QStringLiteral("500000,N,8,1"));
    // The loop checks what the device is set to; this byte checks that the line also carries data
    // at the last speed.
    port.outputText(QStringLiteral("\r"));
    QVERIFY(QTest::qWaitFor([&] { return !m_bauds.isEmpty(); }, 2000));
    QCOMPARE(m_bauds.last(), 500000);
}

void tst_SerialPort::lastBytesKeepTheirSpeedThroughABusyClose()
{
    // The close's wait for its bytes spent in one pass of events that outlasts it, a pass that
    // looked at the line before the bytes reached its far end (windows repainted after the last
    // request, on a loaded machine): the reader in this loop still gets them at their speed,
    // before the close puts the old settings back.
    SerialPortControl port;
    port.setCommPort(2);
    port.setSettings(QStringLiteral("500000,N,8,1"));
    QCOMPARE(port.open(), CommError::None);
    int busy[2];
    QCOMPARE(::pipe(busy), 0);
    // The pipe is the trigger. The byte goes into it just before the close, after the last wait,
    // so the handler runs in the events that the close itself processes.
    QSocketNotifier slowWork(busy[0], QSocketNotifier::Read);
    connect(&slowWork, &QSocketNotifier::activated, this, [&] {
        // The byte is taken out because a notifier goes on firing as long as there is something to
        // read.
        char c;
        (void)!::read(busy[0], &c, 1);
        port.outputText(QStringLiteral("ATZ\r"));
        // Holds up the event loop after the new output, so that the time the close allows for its
        // bytes runs out within this one pass.
        QThread::msleep(30);
    });
    port.outputText(QStringLiteral("\r"));
    QVERIFY(QTest::qWaitFor([&] { return m_fromProgram == "\r"; }, 2000));
    (void)!::write(busy[1], "x", 1);
    port.close();
    ::close(busy[0]);
    ::close(busy[1]);
    // Compared without a wait: when close returns, the bytes must already have reached the reader.
    QCOMPARE(m_fromProgram, QByteArray("\rATZ\r"));
    QCOMPARE(m_bauds.last(), 500000);
    QCOMPARE(m_pty->slaveBaud(), 38400); // the settings the port found
}

void tst_SerialPort::lineStatusIsPolledOnlyWhileWatched()
{
    // Stands in for the real line status and counts how often it is read. Declared before the
    // port, it also outlives it.
    ModemLines::Fake lines;
    SerialPortControl port;
    QSignalSpy events(&port, &SerialPortControl::onComm);
    port.setCommPort(2);
    QCOMPARE(port.open(), CommError::None);

    // Idle, unwatched: the open port wakes nobody, and a change meanwhile is no event.
    int before = lines.reads();
    lines.setCarrierDetect(true);
    QTest::qWait(1200);
    // Allows two reads in 1.2 seconds, such as those around the opening, but nothing that repeats
    // steadily.
    QVERIFY2(lines.reads() - before <= 2, qPrintable(QString::number(lines.reads() - before)));
    QVERIFY(events.isEmpty());

    // Watched: the change before is not news, the ones after are.
    port.watchLines(true);
    // Still counted from before the idle wait. At most two reads belong to that, so at least four
    // of the six are the watch's own.
    QTRY_VERIFY(lines.reads() - before >= 6);
    QVERIFY(events.isEmpty());
    lines.setCarrierDetect(false);
    lines.addFramingError();
    // The carrier is changed first, yet the framing error is reported first: both are found in one
    // look at the line, and the counters go before the lines.
    QTRY_COMPARE(events.size(), 2);
    QCOMPARE(events.at(0).first().toInt(), int(SerialLine::Framing));
    QCOMPARE(events.at(1).first().toInt(), int(SerialLine::CarrierDetect));

    // The watch holds through a reopening, and ends when it is switched off.
    port.close();
    QCOMPARE(port.open(), CommError::None);
    before = lines.reads();
    QTRY_VERIFY(lines.reads() - before >= 4);
    port.watchLines(false);
    before = lines.reads();
    QTest::qWait(500);
    // Exactly equal, without a margin: once the watch is off, not one more read may come.
    QCOMPARE(lines.reads(), before);
}

void tst_SerialPort::noDeviceIsInvalidPort_data()
{
    // Three ways to miss: 7 has no entry, 3 has an entry whose path does not exist, and 0 is
    // outside the numbers a table can hold.
    QTest::addColumn<int>("number");
    QTest::newRow("number not in the table") << 7;
    QTest::newRow("path without a device") << 3;
    QTest::newRow("number zero") << 0;
}

void tst_SerialPort::noDeviceIsInvalidPort()
{
    QFETCH(int, number);
    qputenv(ComPortTable::kVariable, ("2=" + m_pty->slavePath() + ",3=/nonexistent/pty").toLocal8Bit());
    SerialPortControl port;
    port.setCommPort(number);
    QCOMPARE(port.open(), CommError::InvalidPort);
    // Pins the error's number as well as its name, so a reordered or renumbered enumeration fails
    // here.
    QCOMPARE(int(port.error()), 8002);
    QVERIFY(port.errorText().contains(QStringLiteral("COM%1").arg(number)));
    QVERIFY(!port.isOpen());
}

void tst_SerialPort::heldPortIsBusy()
{
    SerialPortControl holder;
    holder.setCommPort(2);
    QCOMPARE(holder.open(), CommError::None);
    // The second open on the same object is refused and must leave the first one working, which
    // the transfer below shows.
    QCOMPARE(holder.open(), CommError::PortAlreadyOpen); // open twice

    SerialPortControl other;
    other.setCommPort(2);
    // Both objects live in one process, so the refusal has to work between two openings by the
    // same process, not just between programs.
    QCOMPARE(other.open(), CommError::PortAlreadyOpen);
    QCOMPARE(int(other.error()), 8005);
    QVERIFY(!other.isOpen());
    other.close(); // closing the refused port leaves the holder alone

    holder.outputText(QStringLiteral("ATI\r"));
    QVERIFY(QTest::qWaitFor([&] { return m_fromProgram == "ATI\r"; }, 2000));
    holder.close();
    QCOMPARE(other.open(), CommError::None);
}

void tst_SerialPort::deviceThisUserMayNotOpen()
{
    SerialPortControl port;
    port.setCommPort(2);
    CommError opened = CommError::None;
    QString user;
    // Root passes over the permission bits, so taking them away would prove nothing there. Run as
    // root, the test opens the port as another user; otherwise it strips the pty of its
    // permissions.
    if (OtherUser::available()) {
        // The pty is root's: another user may not open it.
        const OtherUser::Scope asOther;
        QVERIFY(asOther.active());
        opened = port.open();
        // Read while the other user is in force, since that is the user the message has to name.
        user = SerialRights::userName();
    } else {
        QVERIFY(QFile::setPermissions(m_pty->slavePath(), {}));
        opened = port.open();
        user = SerialRights::userName();
    }
    QCOMPARE(opened, CommError::NoPermission);
    QCOMPARE(int(port.error()), 8011);
    QVERIFY(!port.isOpen());
    // Read after the scope has ended: the text must still name the user who tried to open the
    // port, not the one running now.
    const QString text = port.errorText();
    QVERIFY2(text.startsWith(QStringLiteral("COM2 (%1) may not be opened by this user: ").arg(m_pty->slavePath())),
             qPrintable(text));
    QVERIFY2(text.endsWith(QStringLiteral("; join the group dialout (sudo usermod -aG dialout %1), then log out and log in again")
                               .arg(user)),
             qPrintable(text));
}

void tst_SerialPort::userWhoJoinedTheGroupSinceLoggingInIsToldToLogInAgain()
{
    // The device is its group's, which the database gives the user: a session started before
    // that has another group alone.
    const struct group *group = ::getgrgid(OtherUser::kGid);
    if (!OtherUser::available() || !group)
        QSKIP("only root runs a process of another user in another group");
    // getgrgid returns a pointer to storage that a later call may overwrite, so the name is copied
    // before anything else looks up a group.
    const QString name = QString::fromLocal8Bit(group->gr_name);
    const QByteArray device = QFile::encodeName(m_pty->slavePath());
    // With root as owner and mode 0660, the group is the one way in for the other user, and the
    // outcome depends on membership alone.
    QCOMPARE(::chown(device.constData(), 0, OtherUser::kGid), 0);
    QCOMPARE(::chmod(device.constData(), 0660), 0);

    SerialPortControl port;
    port.setCommPort(2);
    {
        const OtherUser::Scope stale(OtherUser::kStaleGid);
        QVERIFY(stale.active());
        QVERIFY(SerialRights::joinedSinceLogin(m_pty->slavePath()));
        QCOMPARE(port.open(), CommError::NoPermission);
    }
    const QString text = port.errorText();
    QVERIFY2(text.endsWith(QStringLiteral("; the group %1 lists this user, who has not logged in again since joining "
                                          "it: log out and log in again")
                               .arg(name)),
             qPrintable(text));
    // The user is in the group already, so advice to join it would send them in a circle.
    QVERIFY2(!text.contains(QLatin1String("usermod")), qPrintable(text));

    // A new login: the process has the group and opens the device.
    const OtherUser::Scope fresh;
    QVERIFY(!SerialRights::joinedSinceLogin(m_pty->slavePath()));
    QCOMPARE(port.open(), CommError::None);
    // Closed while the new login is still in force: fresh is declared after the port and ends
    // before the port's destructor runs.
    port.close();
}

void tst_SerialPort::rightsNameTheGroupOfTheDevice_data()
{
    // A group is worth naming when joining it would open the device: it must be allowed both to
    // read and to write, and it must not be root's. In the other rows, and for a missing device,
    // dialout is the answer.
    QTest::addColumn<bool>("exists");
    QTest::addColumn<bool>("ownGroup");   // else root's group
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("namesItsGroup"); // else dialout

    QTest::newRow("group may read and write") << true << true << 0660 << true;
    QTest::newRow("group may only write (a terminal)") << true << true << 0620 << false;
    QTest::newRow("root's group") << true << false << 0660 << false;
    QTest::newRow("no such device") << false << true << 0660 << false;
}

void tst_SerialPort::rightsNameTheGroupOfTheDevice()
{
    QFETCH(bool, exists);
    QFETCH(bool, ownGroup);
    QFETCH(int, mode);
    QFETCH(bool, namesItsGroup);

    QTemporaryDir dir;
    const QString device = dir.filePath(QStringLiteral("ttyUSB0"));
    // Root gives the file nobody's group; anyone else has a group of their own.
    const gid_t group = ownGroup ? (::getuid() == 0 ? OtherUser::kGid : ::getgid()) : 0;
    if (exists) {
        QFile file(device);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The row with root's group needs root to set it up, since an ordinary user cannot give a
        // file to a group they are not in.
        if (::getuid() != 0 && group == 0)
            QSKIP("only root gives a file root's group");
        // An owner of -1 tells chown to leave the owner alone, so just the group changes.
        QCOMPARE(::chown(QFile::encodeName(device).constData(), uid_t(-1), group), 0);
        // Set explicitly because the mode a new file gets depends on the umask.
        QCOMPARE(::chmod(QFile::encodeName(device).constData(), mode_t(mode)), 0);
    }
    const struct group *named = ::getgrgid(group);
    // A group number without an entry in the database has no name to offer, so the expectation
    // falls back to dialout there too.
    const QString expected = namesItsGroup && named ? QString::fromLocal8Bit(named->gr_name) : QStringLiteral("dialout");
    QCOMPARE(SerialRights::groupOf(device), expected);
    QCOMPARE(SerialRights::joinCommand(device), QStringLiteral("sudo usermod -aG %1 %2").arg(expected, SerialRights::userName()));
}

void tst_SerialPort::closedAndOpenPortRefuseWhatTheyCannotDo()
{
    SerialPortControl port;
    port.setCommPort(2);
    QCOMPARE(port.outputText(QStringLiteral("ATZ\r")), CommError::PortNotOpen);
    QCOMPARE(port.inBufferCount(), 0);
    QCOMPARE(port.open(), CommError::None);
    // The number is fixed while the port is open. The refused change must not stick either, or
    // commPort would name a port other than the one held.
    QCOMPARE(port.setCommPort(5), CommError::PortOpen);
    QCOMPARE(port.commPort(), 2);
}

// Runs the tests under a QCoreApplication: the waits, signals and notifiers need its event loop,
// but no display.
QTEST_GUILESS_MAIN(tst_SerialPort)
#include "tst_serialport.moc"
