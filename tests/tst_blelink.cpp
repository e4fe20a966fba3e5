// The Bluetooth LE link through Qt's real Bluetooth stack, against the BlueZ stand-in on a
// private system bus with the simulated chip behind the adapter's serial characteristics.
#include "bluez/PrivateBluez.h"
#include "platform/BleLayouts.h"
#include "platform/BleLink.h"
#include "platform/BleScan.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

// The same address appears in kAdapterObject with underscores, as BlueZ names its device objects
// below the controller hci0. Change one and the other must follow, or the direct D-Bus calls in
// the two connect tests ask for a device that is not the one the link opens.
const QBluetoothAddress kAdapter(QStringLiteral("AA:BB:CC:11:22:33"));
const QString kAdapterObject = QStringLiteral("/org/bluez/hci0/dev_AA_BB_CC_11_22_33");

using Props = QLowEnergyCharacteristic::PropertyType;

// Widens a 16-bit number to the full UUID on the Bluetooth base: id(0xfff1) prints as
// {0000fff1-0000-1000-8000-00805f9b34fb}, the form in which layouts_data spells out its expected
// characteristics.
QBluetoothUuid id(quint16 n)
{
    return QBluetoothUuid(n);
}

const QBluetoothUuid kVendorService(QStringLiteral("6e400001-b5a3-f393-e0a9-e50e24dcca9e"));
const QBluetoothUuid kVendorWrite(QStringLiteral("6e400002-b5a3-f393-e0a9-e50e24dcca9e"));
const QBluetoothUuid kVendorNotify(QStringLiteral("6e400003-b5a3-f393-e0a9-e50e24dcca9e"));

// Everything the chip sends up to its prompt, or what came within ms.
QByteArray exchange(BleLink &link, const QByteArray &command, int ms = 3000)
{
    // Nothing is read from the link before the command goes out, so a caller who left part of an
    // earlier answer unread may find it at the front of this one.
    QByteArray answer;
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    // The prompt ends the wait only when it is the last byte gathered so far. An answer cut into
    // many notifications therefore grows here until its '>' arrives, and with several commands in
    // one write the return may come at any of their prompts, which layouts allows for.
    const auto read = QObject::connect(&link, &BleLink::bytesArrived, &loop, [&] {
        answer += link.readAll();
        if (answer.endsWith('>'))
            loop.quit();
    });
    // A link that goes down ends the wait early with whatever has come, so failures can time the
    // loss itself and not the limit of the exchange.
    const auto lost = QObject::connect(&link, &BleLink::lost, &loop, &QEventLoop::quit);
    // The handlers are connected before the write, so that nothing the write sets off can arrive
    // unheard.
    link.write(command);
    limit.start(ms);
    loop.exec();
    // The link outlives this call, while the handler writes to the local answer and quits the
    // local loop. Both connections end here, and the next exchange makes its own.
    QObject::disconnect(read);
    QObject::disconnect(lost);
    return answer;
}

} // namespace

class TestBleLink : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void serialPairs_data();
    void serialPairs();
    void mayBeAdapter_data();
    void mayBeAdapter();
    void layouts_data();
    void layouts();
    void notifications_data();
    void notifications();
    void failures_data();
    void failures();
    void connectTriedAgain_data();
    void connectTriedAgain();
    void connectOfAnotherProgramIsWaitedFor();
    void connectNotAnsweredIsCalledOff();
    void everyController_data();
    void everyController();
    void rememberedUnderAControllerOutOfReach_data();
    void rememberedUnderAControllerOutOfReach();
    void bluezLeavingTheBusEndsTheLink_data();
    void bluezLeavingTheBusEndsTheLink();
    void scan_data();
    void scan();
    void unknownDeviceIsSearchedFor();

private:
    // The stand-in with these switches, and a link opened on the adapter.
    bool openOn(BleLink &link, const QStringList &options);

    PrivateBluez m_bluez;
};

// QDBusConnection::systemBus() is one shared connection for the whole process, so the bus is
// started once, ahead of the first test, and stays the same one throughout. If this fails, Qt Test
// runs none of the tests.
void TestBleLink::initTestCase()
{
    QVERIFY2(m_bluez.startBus(), qPrintable(m_bluez.errorText()));
}

void TestBleLink::cleanupTestCase()
{
    m_bluez.stop();
}

// For opens that are meant to succeed. It waits for opened alone, so an open that fails costs the
// full 10 s before the result is known; tests that expect a failure and time it watch the failed
// signal themselves. The result is the link's own state, and the caller finds the reason in its
// errorText.
bool TestBleLink::openOn(BleLink &link, const QStringList &options)
{
    if (!m_bluez.start(options)) {
        qWarning() << m_bluez.errorText();
        return false;
    }
    // The spy must exist before open is called: it records only signals emitted after it was made.
    QSignalSpy opened(&link, &BleLink::opened);
    link.open(kAdapter);
    if (!opened.wait(10000))
        qWarning() << "not opened:" << link.errorText();
    return link.isOpen();
}

void TestBleLink::serialPairs_data()
{
    QTest::addColumn<QList<ble::ServiceInfo>>("services");
    QTest::addColumn<QString>("notify"); // empty: no serial line
    QTest::addColumn<QString>("write");
    QTest::addColumn<bool>("indicates");
    // The battery level notifies just as a serial output does, and the rows put it ahead of the
    // real one. A search that took the first notifying characteristic would fail on them.
    const ble::CharacteristicInfo battery{id(0x2a19), Props::Read | Props::Notify};
    const ble::ServiceInfo gatt{id(0x1801), {{id(0x2a05), Props::Indicate}}};
    QTest::newRow("18F0") << QList<ble::ServiceInfo>{gatt, {id(0x18f0), {battery, {id(0x2af0), Props::Notify},
                                                                         {id(0x2af1), Props::WriteNoResponse}}}}
                          << id(0x2af0).toString() << id(0x2af1).toString() << false;
    QTest::newRow("FFF0, the output indicates")
        << QList<ble::ServiceInfo>{{id(0xfff0), {{id(0xfff1), Props::Indicate}, {id(0xfff2), Props::Write}}}}
        << id(0xfff1).toString() << id(0xfff2).toString() << true;
    // Neither the generic service's changed-services indication nor the battery level before the
    // maker's own pair is the output.
    QTest::newRow("unknown layout, a battery level first")
        << QList<ble::ServiceInfo>{gatt, {kVendorService, {battery, {kVendorWrite, Props::Write},
                                                            {kVendorNotify, Props::Notify}}}}
        << kVendorNotify.toString() << kVendorWrite.toString() << false;
    // One characteristic can serve both ways: 0xff01 indicates and takes writes, so it is expected
    // as notify and as write.
    QTest::newRow("unknown layout on a 16-bit service, indicating")
        << QList<ble::ServiceInfo>{{id(0x18f5), {{id(0xff01), Props::Indicate | Props::Write}}}}
        << id(0xff01).toString() << id(0xff01).toString() << true;
    // Going by properties alone, 0x2a19 and 0xffb2 would make a pair. Without the battery level
    // there is a place to write but no output, and so no serial line.
    QTest::newRow("a battery level is no output")
        << QList<ble::ServiceInfo>{{id(0xffb0), {battery, {id(0xffb2), Props::Write}}}} << QString() << QString() << false;
    // This service also has something that notifies and something that takes writes. The row
    // requires that a heart-rate service is passed over even so.
    QTest::newRow("a heart-rate band")
        << QList<ble::ServiceInfo>{gatt, {id(0x180d), {{id(0x2a37), Props::Notify}, {id(0xff39), Props::Write}}}}
        << QString() << QString() << false;
}

// Whether there is a pair is compared before what is in it. A wrong find or a miss fails at that
// comparison, and the early return keeps the rows without a pair from reading an empty optional.
void TestBleLink::serialPairs()
{
    QFETCH(QList<ble::ServiceInfo>, services);
    QFETCH(QString, notify);
    QFETCH(QString, write);
    QFETCH(bool, indicates);
    const std::optional<ble::SerialPair> pair = ble::findSerialPair(services);
    QCOMPARE(pair.has_value(), !notify.isEmpty());
    if (!pair)
        return;
    QCOMPARE(pair->notify.toString(), notify);
    QCOMPARE(pair->write.toString(), write);
    QCOMPARE(pair->indicates, indicates);
}

// The filter may hide a device only for what it does advertise. An empty list or generic services
// alone say nothing against it, and one vendor service outweighs a battery: 0x180f with a 128-bit
// service is shown, while 0x180f with the keyboard's 0x1812 and generic access is not.
void TestBleLink::mayBeAdapter_data()
{
    QTest::addColumn<QList<QBluetoothUuid>>("advertised");
    QTest::addColumn<bool>("shown");
    QTest::newRow("nothing") << QList<QBluetoothUuid>{} << true;
    QTest::newRow("18F0") << QList<QBluetoothUuid>{id(0x18f0)} << true;
    QTest::newRow("a vendor's 16-bit service") << QList<QBluetoothUuid>{id(0xfe9f)} << true;
    QTest::newRow("a 128-bit service beside the battery") << QList<QBluetoothUuid>{id(0x180f), kVendorService} << true;
    QTest::newRow("classic serial port") << QList<QBluetoothUuid>{id(0x1101)} << true;
    QTest::newRow("generic services only") << QList<QBluetoothUuid>{id(0x1800), id(0x1801)} << true;
    QTest::newRow("heart rate") << QList<QBluetoothUuid>{id(0x180d)} << false;
    QTest::newRow("keyboard and battery, with generic access")
        << QList<QBluetoothUuid>{id(0x1812), id(0x180f), id(0x1800)} << false;
    QTest::newRow("headphones") << QList<QBluetoothUuid>{id(0x110b), id(0x111e), id(0x184e)} << false;
}

void TestBleLink::mayBeAdapter()
{
    QFETCH(QList<QBluetoothUuid>, advertised);
    QFETCH(bool, shown);
    QCOMPARE(ble::mayBeAdapter(advertised), shown);
}

// The expected UUIDs are written as QBluetoothUuid::toString gives them, in lower case and in
// braces. withoutResponse is the kind of write the link should choose for the layout.
void TestBleLink::layouts_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("notify");
    QTest::addColumn<QString>("write");
    QTest::addColumn<bool>("withoutResponse");
    QTest::newRow("FFF0") << QStringList{"--layout", "fff0"} << "{0000fff1-0000-1000-8000-00805f9b34fb}"
                          << "{0000fff2-0000-1000-8000-00805f9b34fb}" << true;
    // Output and input are the same characteristic here, so the link must both subscribe to ffe1
    // and write to it.
    QTest::newRow("FFE0, one characteristic") << QStringList{"--layout", "ffe0"} << "{0000ffe1-0000-1000-8000-00805f9b34fb}"
                                              << "{0000ffe1-0000-1000-8000-00805f9b34fb}" << true;
    QTest::newRow("18F0") << QStringList{"--layout", "18f0"} << "{00002af0-0000-1000-8000-00805f9b34fb}"
                          << "{00002af1-0000-1000-8000-00805f9b34fb}" << true;
    QTest::newRow("18F0, indicating, a battery level first")
        << QStringList{"--layout", "18f0", "--indicate", "--battery"} << "{00002af0-0000-1000-8000-00805f9b34fb}"
        << "{00002af1-0000-1000-8000-00805f9b34fb}" << true;
    // The one row that expects writes with a response. The failure row "writes need pairing"
    // builds on this layout.
    QTest::newRow("128-bit vendor layout") << QStringList{"--layout", "vendor"} << "{bef8d6c9-9c21-4c9e-b632-bd58c1009f9f}"
                                           << "{bef8d6c9-9c21-4c9e-b632-bd58c1009f9f}" << false;
    QTest::newRow("unknown layout, by properties") << QStringList{"--layout", "generic"} << "{6e400003-b5a3-f393-e0a9-e50e24dcca9e}"
                                                   << "{6e400002-b5a3-f393-e0a9-e50e24dcca9e}" << true;
    QTest::newRow("unknown layout, indicating, a battery level first")
        << QStringList{"--layout", "generic", "--indicate", "--battery"} << "{6e400003-b5a3-f393-e0a9-e50e24dcca9e}"
        << "{6e400002-b5a3-f393-e0a9-e50e24dcca9e}" << true;
}

// Checks first which characteristics the link chose and how it writes, then that bytes pass in
// both directions, and last that a line too long for one write arrives whole.
void TestBleLink::layouts()
{
    QFETCH(QStringList, options);
    QFETCH(QString, notify);
    QFETCH(QString, write);
    QFETCH(bool, withoutResponse);
    BleLink link;
    QVERIFY2(openOn(link, options), qPrintable(link.errorText()));
    QCOMPARE(link.pair().notify.toString(), notify);
    QCOMPARE(link.pair().write.toString(), write);
    QCOMPARE(link.pair().withoutResponse, withoutResponse);

    // Nothing but the chip's own bytes, though a battery level notifies beside them.
    QCOMPARE(exchange(link, "ATZ\r"), QByteArray("ATZ\r\r\rELM327 v2.1\r\r>"));
    // The chip's echo is still on, so the command comes back ahead of its answer.
    QCOMPARE(exchange(link, "ATI\r"), QByteArray("ATI\rELM327 v2.1\r\r>"));
    // The stand-in refuses a write of more than 20 bytes, as an adapter does: the link cuts it.
    const QByteArray line = "ATE0\rATI\rAT I\r AT  I\r";
    QVERIFY(line.size() > BleLink::kChunkBytes);
    // Four commands bring four prompts, and exchange may return at the first. The further calls
    // send an empty command just to gather the rest, at most four times, so a missing prompt ends
    // in a failed count and not in an endless wait.
    QByteArray answers = exchange(link, line);
    for (int i = 0; i < 4 && answers.count('>') < 4; ++i)
        answers += exchange(link, QByteArray());
    // The three spellings of ATI differ only in blanks, which the chip ignores, and each names the
    // chip once; ATE0 does not. Bytes lost or swapped between the pieces would spoil a command and
    // lower the count.
    QCOMPARE(answers.count("ELM327 v2.1"), 3);
    QVERIFY(link.isOpen());
}

// The answers must not depend on how the adapter cuts them. The answer to ATZ has 20 bytes with
// its echo and prompt: in one-byte pieces that is 20 notifications, at 7 bytes at least three, and
// at 20 bytes it can fit into one.
void TestBleLink::notifications_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::newRow("one byte each") << QStringList{QStringLiteral("--piece"), QStringLiteral("1")};
    QTest::newRow("7 bytes each") << QStringList{QStringLiteral("--piece"), QStringLiteral("7")};
    QTest::newRow("20 bytes each") << QStringList{QStringLiteral("--piece"), QStringLiteral("20")};
    QTest::newRow("3 bytes each, in bursts")
        << QStringList{QStringLiteral("--piece"), QStringLiteral("3"), QStringLiteral("--burst")};
}

// The order of the commands matters. ATE0 is itself still echoed, and only after it does 0100 come
// back without its echo; the text SEARCHING... belongs to the first request to the car after the
// reset.
void TestBleLink::notifications()
{
    QFETCH(QStringList, options);
    BleLink link;
    QVERIFY2(openOn(link, options), qPrintable(link.errorText()));
    QCOMPARE(exchange(link, "ATZ\r"), QByteArray("ATZ\r\r\rELM327 v2.1\r\r>"));
    QCOMPARE(exchange(link, "ATE0\r"), QByteArray("ATE0\rOK\r\r>"));
    QCOMPARE(exchange(link, "0100\r"), QByteArray("SEARCHING...\r41 00 BE 3F A8 13\r\r>"));
}

// The column answered places the failure in time. At -1 the open itself must fail; at 0 it
// succeeds and the first command fails; at 1 one command is answered and the next one fails. The
// reason need only be contained in the text the signal carries.
void TestBleLink::failures_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("answered"); // commands answered before the failure; -1: in the open
    QTest::addColumn<BleLink::Failure>("failure");
    QTest::addColumn<QString>("reason");
    const QString obd = kAdapter.toString();
    QTest::newRow("no Bluetooth adapter") << QStringList{QStringLiteral("--no-adapter")} << obd << -1
                                          << BleLink::Failure::NoBluetooth << "no Bluetooth adapter";
    QTest::newRow("Bluetooth off") << QStringList{QStringLiteral("--powered-off")} << obd << -1
                                   << BleLink::Failure::BluetoothOff << "Bluetooth is switched off";
    // A stuck bluetoothd neither holds the open up in its call nor is taken for no adapter.
    QTest::newRow("BlueZ hangs") << QStringList{QStringLiteral("--hang")} << obd << -1 << BleLink::Failure::BluezSilent
                                 << "Bluetooth (BlueZ) did not answer within 1.5 s: restart it";
    // Known to no one, it is searched for in the step's time.
    QTest::newRow("device not in reach") << QStringList{} << "12:34:56:78:9A:BC" << -1 << BleLink::Failure::NotFound
                                         << "it is not in reach: a search did not see it";
    // Only a device BlueZ does not know makes the open search at all, so --unknown has to go with
    // the refusal.
    QTest::newRow("the search for it refused") << QStringList{"--unknown", "--refuse-search"} << obd << -1
                                               << BleLink::Failure::SearchFailed
                                               << "is not known to Bluetooth, and the search for it failed";
    // The adapter would be seen only after 5 s, well past the 1.5 s step, so the search is certain
    // to be still running when the power goes off at 300 ms.
    QTest::newRow("Bluetooth switched off in the search for it")
        << QStringList{"--unknown", "--seen-after", "5000", "--power-off-after", "300"} << obd << -1
        << BleLink::Failure::BluetoothOff << "Bluetooth is switched off";
    QTest::newRow("services never resolved") << QStringList{QStringLiteral("--unresolved")} << obd << -1
                                             << BleLink::Failure::ServicesUnresolved << "did not show its services";
    QTest::newRow("a heart-rate band") << QStringList{} << "11:22:33:44:55:66" << -1
                                       << BleLink::Failure::NoSerialPair << "has no serial line";
    QTest::newRow("write refused") << QStringList{QStringLiteral("--refuse-writes")} << obd << 0
                                   << BleLink::Failure::WriteRefused << "refused a write";
    QTest::newRow("link dropped in the run") << QStringList{QStringLiteral("--drop-after"), QStringLiteral("1")} << obd
                                             << 1 << BleLink::Failure::Lost << "the link went down";
    // A silent adapter: the line stays, and the link above it times out as on any port.
    QTest::newRow("notifications stop") << QStringList{QStringLiteral("--mute-after"), QStringLiteral("1")} << obd << 1
                                        << BleLink::Failure::None << QString();

    // BlueZ's refusals, by bluetoothd's own names and messages, each in words that say what to do.
    // A connect broken off at every try is tried again until its step ends.
    const QString connectError = QStringLiteral("--connect-error");
    // The switch takes the D-Bus error name and its message, parted by a colon. The message comes
    // back in brackets in the expected text, while the words around it depend on the kind of
    // failure.
    QTest::newRow("connect broken off at every try")
        << QStringList{connectError, "org.bluez.Error.Failed:le-connection-abort-by-local"} << obd << -1
        << BleLink::Failure::ConnectAborted
        << "Bluetooth broke off every try (BlueZ: le-connection-abort-by-local); is it in reach, and not connected to a phone";
    QTest::newRow("another program connecting all the while")
        << QStringList{connectError, "org.bluez.Error.InProgress:In Progress"} << obd << -1 << BleLink::Failure::ConnectBusy
        << "another program was connecting to it all the while (BlueZ: In Progress): close that program";
    // bluetoothd's words for an LE device whose connect another program runs.
    QTest::newRow("another program connecting all the while, in LE's words")
        << QStringList{connectError, "org.bluez.Error.Failed:Operation already in progress"} << obd << -1
        << BleLink::Failure::ConnectBusy << "another program was connecting to it all the while (BlueZ: Operation already";
    // BlueZ's connect that has not answered when the time is up is not said as services late.
    QTest::newRow("connect not answered") << QStringList{"--connect-after", "60000"} << obd << -1
                                          << BleLink::Failure::ConnectTimedOut
                                          << "it did not connect within 1.5 s: is it in reach, and not connected to a phone";
    // The expected text holds the adapter's address in both commands, so that a user can copy them
    // as they stand.
    QTest::newRow("pairing refused") << QStringList{connectError, "org.bluez.Error.AuthenticationFailed:Authentication Failed"}
                                     << obd << -1 << BleLink::Failure::PairingRefused
                                     << "remove it with bluetoothctl remove " + obd + " and pair it again with bluetoothctl pair " + obd;
    QTest::newRow("pairing forgotten by the adapter")
        << QStringList{connectError, "org.bluez.Error.Failed:le-connection-key-missing"} << obd << -1
        << BleLink::Failure::PairingRefused << "it refused the pairing with this computer (BlueZ: le-connection-key-missing)";
    QTest::newRow("controller not ready") << QStringList{connectError, "org.bluez.Error.NotReady:Resource Not Ready"} << obd
                                          << -1 << BleLink::Failure::NotReady << "Bluetooth was not ready";
    QTest::newRow("refused otherwise, BlueZ's words escaped")
        << QStringList{connectError, "org.bluez.Error.Failed:le-connection-refused\n\x1b[2J\u202e"} << obd << -1
        << BleLink::Failure::NotConnected << "it could not be connected (BlueZ: le-connection-refused\\n\\x1B[2J\\u202E)";
    // The ATT errors 0x05 and 0x0F as bluetoothd 5.66 words them, and as a number.
    QTest::newRow("notifications need pairing")
        << QStringList{"--notify-error", "org.bluez.Error.NotPermitted:Not paired"} << obd << -1 << BleLink::Failure::NeedsPairing
        << "it must be paired with this computer first (BlueZ: Not paired): pair it once with bluetoothctl pair " + obd;
    QTest::newRow("notifications need encryption")
        << QStringList{"--notify-error", "org.bluez.Error.Failed:Operation failed with ATT error: 0x0f"} << obd << -1
        << BleLink::Failure::NeedsPairing << "it must be paired with this computer first";
    // Set beside the row before it: the same error name and the same wording, but 0x03 in place of
    // 0x0f must not be taken for a need to pair. The number in the message decides.
    QTest::newRow("notifications refused otherwise")
        << QStringList{"--notify-error", "org.bluez.Error.Failed:Operation failed with ATT error: 0x03"} << obd << -1
        << BleLink::Failure::NotifyRefused << "it did not switch its notifications on (BlueZ: Operation failed with ATT error: 0x03)";
    QTest::newRow("writes need pairing")
        << QStringList{"--layout", "vendor", "--write-error", "org.bluez.Error.NotPermitted:Not paired"} << obd << 0
        << BleLink::Failure::NeedsPairing << "it must be paired with this computer first";
}

// Rows that fail in the open end in the first branch. The others open normally, have their given
// number of commands answered, and then send one more, on which the failure must show.
void TestBleLink::failures()
{
    QFETCH(QStringList, options);
    QFETCH(QString, address);
    QFETCH(int, answered);
    QFETCH(BleLink::Failure, failure);
    QFETCH(QString, reason);
    // The expected texts that say "within 1.5 s" come from this limit, so the two have to change
    // together. It must also be set before open.
    constexpr int kStepMs = 1500;
    QVERIFY2(m_bluez.start(options), qPrintable(m_bluez.errorText()));
    BleLink link;
    link.setStepLimitForTest(kStepMs);
    QSignalSpy opened(&link, &BleLink::opened);
    QSignalSpy failed(&link, &BleLink::failed);
    QSignalSpy lost(&link, &BleLink::lost);
    QElapsedTimer clock;
    clock.start();
    link.open(QBluetoothAddress(address));
    if (answered < 0) {
        // The wait is longer than the time allowed: up to 4.5 s here against 3 s in the next
        // check. A failure that comes late is then reported with its measured time and not just as
        // a missing signal.
        QVERIFY(failed.wait(3 * kStepMs));
        QVERIFY2(clock.elapsed() < 2 * kStepMs, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(link.failure(), failure);
        QVERIFY2(failed.first().first().toString().contains(reason), qPrintable(failed.first().first().toString()));
        QVERIFY(opened.isEmpty());
        QVERIFY(!link.isOpen());
        return;
    }
    QVERIFY2(opened.wait(10000), qPrintable(link.errorText()));
    for (int i = 0; i < answered; ++i)
        QCOMPARE(exchange(link, "ATI\r"), QByteArray("ATI\rELM327 v2.1\r\r>"));
    // From here the clock times only the request that meets the failure, without the open and the
    // commands answered before it.
    clock.restart();
    const QByteArray answer = exchange(link, "ATI\r", 2000);
    // The silent adapter: exchange runs its full 2 s and returns nothing, and the link must still
    // count as open. The time check below is not meant for this row.
    if (failure == BleLink::Failure::None) {
        QCOMPARE(answer, QByteArray());
        QVERIFY(link.isOpen());
        return;
    }
    // The event loop inside exchange has usually delivered lost already, and wait looks only for a
    // further signal, so the count is asked first.
    QVERIFY(lost.count() == 1 || lost.wait(2000));
    QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(link.failure(), failure);
    QVERIFY2(lost.first().first().toString().contains(reason), qPrintable(lost.first().first().toString()));
    QVERIFY(!link.isOpen());
    // After a loss, write must say that it took nothing, so that a caller does not go on to wait
    // for an answer.
    QVERIFY(!link.write("ATI\r"));
}

void TestBleLink::connectTriedAgain_data()
{
    QTest::addColumn<QStringList>("options");
    // bluetoothd's most common connect error comes after a while, and once: the next try connects.
    QTest::newRow("broken off once, after 1.8 s")
        << QStringList{"--connect-error", "org.bluez.Error.Failed:le-connection-abort-by-local", "--connect-errors", "1",
                       "--connect-error-after", "1800"};
    QTest::newRow("another program's connect, twice")
        << QStringList{"--connect-error", "org.bluez.Error.InProgress:In Progress", "--connect-errors", "2"};
    QTest::newRow("already connected") << QStringList{"--connect-error", "org.bluez.Error.AlreadyConnected:Already Connected",
                                                      "--connect-errors", "1"};
}

void TestBleLink::connectTriedAgain()
{
    QFETCH(QStringList, options);
    BleLink link;
    QElapsedTimer clock;
    clock.start();
    QVERIFY2(openOn(link, options), qPrintable(link.errorText()));
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(exchange(link, "ATI\r"), QByteArray("ATI\rELM327 v2.1\r\r>"));
}

void TestBleLink::connectOfAnotherProgramIsWaitedFor()
{
    // Another program's connect runs for 1.5 s when the open begins: bluetoothd refuses a second
    // one meanwhile, and the open tries again until that one has connected the adapter.
    QVERIFY2(m_bluez.start({"--connect-after", "1500"}), qPrintable(m_bluez.errorText()));
    QDBusMessage other = QDBusMessage::createMethodCall(QStringLiteral("org.bluez"), kAdapterObject,
                                                        QStringLiteral("org.bluez.Device1"), QStringLiteral("Connect"));
    // Sent without waiting for the reply. A blocking call would return only when the other connect
    // had ended, and the open would no longer meet it under way.
    QDBusPendingCallWatcher theirs(QDBusConnection::systemBus().asyncCall(other));
    BleLink link;
    QSignalSpy opened(&link, &BleLink::opened);
    link.open(kAdapter);
    QVERIFY2(opened.wait(10000), qPrintable(link.errorText()));
    QCOMPARE(exchange(link, "ATI\r"), QByteArray("ATI\rELM327 v2.1\r\r>"));
}

void TestBleLink::connectNotAnsweredIsCalledOff()
{
    // BlueZ's connect has not answered when the open's time is up: the open calls it off, and the
    // adapter is not linked to anyone a while later, when it would have connected.
    QVERIFY2(m_bluez.start({"--connect-after", "2500"}), qPrintable(m_bluez.errorText()));
    BleLink link;
    link.setStepLimitForTest(1000);
    QSignalSpy failed(&link, &BleLink::failed);
    link.open(kAdapter);
    QVERIFY(failed.wait(5000));
    QCOMPARE(link.failure(), BleLink::Failure::ConnectTimedOut);
    // The failure comes about 1 s after the open, so this wait ends about 3.5 s after it, past the
    // 2.5 s mark. Asked any sooner, the adapter would be unconnected whether or not the connect
    // had been called off.
    QTest::qWait(2500);
    QDBusMessage ask = QDBusMessage::createMethodCall(QStringLiteral("org.bluez"), kAdapterObject,
                                                      QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    ask.setArguments({QStringLiteral("org.bluez.Device1"), QStringLiteral("Connected")});
    const QDBusMessage connected = QDBusConnection::systemBus().call(ask, QDBus::Block, 2000);
    // The type is checked first, since an error reply carries no value, and an empty variant
    // turned into a bool is false, which would pass the next check unnoticed.
    QCOMPARE(connected.type(), QDBusMessage::ReplyMessage);
    QCOMPARE(qvariant_cast<QDBusVariant>(connected.arguments().value(0)).variant().toBool(), false);
}

// --powered-off switches off the built-in controller hci0, and the second one, hci1, is the dongle
// with the address below. --in-reach says which of them hears the adapter.
void TestBleLink::everyController_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("through"); // the controller the link runs through; empty: none
    const QString dongle = QStringLiteral("5C:F3:70:8A:2B:01");
    QTest::newRow("built-in controller off, a dongle on")
        << QStringList{"--powered-off", "--second-controller", "on", "--in-reach", "both"} << dongle;
    QTest::newRow("both on, the adapter in reach of the dongle only")
        << QStringList{"--second-controller", "on", "--in-reach", "hci1"} << dongle;
    QTest::newRow("both on, in reach of the dongle only, known once seen")
        << QStringList{"--second-controller", "on", "--in-reach", "hci1", "--unknown"} << dongle;
    QTest::newRow("both off") << QStringList{"--powered-off", "--second-controller", "off"} << QString();
}

void TestBleLink::everyController()
{
    // The search and the connect use every controller that is on, and find Bluetooth switched off
    // only when each is.
    QFETCH(QStringList, options);
    QFETCH(QString, through);
    BleLink link;
    // Only noted here, because the search has to run in each row, also when the open fails. In the
    // row with both controllers off, openOn uses up its whole 10 s.
    const bool opened = openOn(link, options);
    BleScan scan;
    QSignalSpy ended(&scan, &BleScan::finished);
    QSignalSpy failed(&scan, &BleScan::failed);
    scan.start(1000);
    // The row with both controllers off ends in failed and the others in finished, so either will
    // do here. What each row must give is checked after the branch.
    QVERIFY(ended.wait(4000) || failed.count() == 1);
    if (through.isEmpty()) {
        QVERIFY(!opened);
        QCOMPARE(link.failure(), BleLink::Failure::BluetoothOff);
        QCOMPARE(scan.failure(), BleScan::Failure::BluetoothOff);
        return;
    }
    QVERIFY2(opened, qPrintable(link.errorText()));
    QCOMPARE(link.controller(), QBluetoothAddress(through));
    QCOMPARE(exchange(link, "ATI\r"), QByteArray("ATI\rELM327 v2.1\r\r>"));
    QVERIFY2(scan.saw(kAdapter), qPrintable(scan.errorText()));
    QCOMPARE(scan.devices().first().address, kAdapter);
}

void TestBleLink::rememberedUnderAControllerOutOfReach_data()
{
    QTest::addColumn<QStringList>("options");
    const QStringList remembered{"--second-controller", "on", "--in-reach", "hci1", "--known-under", "hci0"};
    QTest::newRow("its connects there broken off") << remembered;
    // A connect that is never answered brings no error to count as a broken try, so the open has
    // to turn to the search by the time that has passed.
    QTest::newRow("its connect there never answered") << remembered + QStringList{"--unreached-connect", "silent"};
    QTest::newRow("known to the dongle only once seen") << remembered + QStringList{"--unknown"};
}

void TestBleLink::rememberedUnderAControllerOutOfReach()
{
    // BlueZ remembers the adapter under the built-in controller from an earlier link, and only the
    // dongle reaches it now: once tries through the one break off or go unanswered, the open
    // searches with both and connects through the one that hears it, within the connect's time.
    QFETCH(QStringList, options);
    QVERIFY2(m_bluez.start(options), qPrintable(m_bluez.errorText()));
    BleLink link;
    QSignalSpy opened(&link, &BleLink::opened);
    QElapsedTimer clock;
    clock.start();
    link.open(kAdapter);
    // The wait runs a second past the connect's time, so that an open that comes too late fails at
    // the next check, with its time shown.
    QVERIFY2(opened.wait(BleLink::kConnectMs + 1000), qPrintable(link.errorText()));
    QVERIFY2(clock.elapsed() < BleLink::kConnectMs, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(link.controller(), QBluetoothAddress(QStringLiteral("5C:F3:70:8A:2B:01")));
    QCOMPARE(exchange(link, "ATI\r"), QByteArray("ATI\rELM327 v2.1\r\r>"));
}

void TestBleLink::bluezLeavingTheBusEndsTheLink_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("next"); // why the next open fails; empty: it opens
    QTest::newRow("restarted") << QStringList{"--leave-after", "1", "--back-after", "300"} << QString();
    QTest::newRow("stopped") << QStringList{"--leave-after", "1"}
                             << "this computer has no Bluetooth adapter (or BlueZ is not running)";
}

void TestBleLink::bluezLeavingTheBusEndsTheLink()
{
    // bluetoothd leaves the bus in a link, restarted or crashed, and the link with it: the line ends
    // at once in words that name BlueZ and how to restart it, and the next open goes as ever.
    QFETCH(QStringList, options);
    QFETCH(QString, next);
    BleLink link;
    QVERIFY2(openOn(link, options), qPrintable(link.errorText()));
    QCOMPARE(exchange(link, "ATI\r"), QByteArray("ATI\rELM327 v2.1\r\r>"));
    QSignalSpy lost(&link, &BleLink::lost);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(link.write("ATI\r"));
    QVERIFY(lost.wait(3000));
    QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(link.failure(), BleLink::Failure::BluezGone);
    const QString reason = lost.first().first().toString();
    QVERIFY2(reason.contains("Bluetooth (BlueZ)") && reason.contains("sudo systemctl restart bluetooth"), qPrintable(reason));
    QVERIFY(!link.isOpen());

    // Opened before BlueZ has its name on the bus again, the next link would fail as in the
    // "stopped" row. The macro keeps asking and lets events run in between.
    if (next.isEmpty())
        QTRY_VERIFY(QDBusConnection::systemBus().interface()->isServiceRegistered(QStringLiteral("org.bluez")));
    BleLink again;
    QSignalSpy opened(&again, &BleLink::opened);
    QSignalSpy failed(&again, &BleLink::failed);
    clock.restart();
    again.open(kAdapter);
    if (!next.isEmpty()) {
        QVERIFY(failed.wait(3000));
        QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY2(failed.first().first().toString().contains(next), qPrintable(failed.first().first().toString()));
        return;
    }
    QVERIFY2(opened.wait(10000), qPrintable(again.errorText()));
    QCOMPARE(exchange(again, "ATI\r"), QByteArray("ATI\rELM327 v2.1\r\r>"));
}

// Each expected line is the name, the address and the signal strength. The order counts too: the
// adapter at -70 must stand before the device at -60, so likelihood goes before strength.
void TestBleLink::scan_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("reason");
    // The adapter first, before a stronger device that advertises nothing; the heart-rate band,
    // the strongest, and a keyboard are left out.
    const QStringList adapters{"OBDII AA:BB:CC:11:22:33 -70", "C0-FF-EE-00-00-01 C0:FF:EE:00:00:01 -60"};
    QTest::newRow("adapters") << QStringList{} << adapters << QString();
    // The name comes 300 ms after the device, within the 1 s search, so a device already listed
    // must take on its new name.
    QTest::newRow("on 18F0, named after it was seen")
        << QStringList{"--layout", "18f0", "--late-name", "300"} << adapters << QString();
    QTest::newRow("known only once seen") << QStringList{"--unknown"} << adapters << QString();
    QTest::newRow("Bluetooth off") << QStringList{QStringLiteral("--powered-off")} << QStringList{}
                                   << "Bluetooth is switched off";
    // What it saw before is no result: the adapter may have been among what it missed.
    QTest::newRow("Bluetooth switched off in the search") << QStringList{"--power-off-after", "300"} << QStringList{}
                                                          << "Bluetooth was switched off";
    QTest::newRow("no Bluetooth adapter") << QStringList{QStringLiteral("--no-adapter")} << QStringList{}
                                          << "no Bluetooth adapter";
}

void TestBleLink::scan()
{
    QFETCH(QStringList, options);
    QFETCH(QStringList, shown);
    QFETCH(QString, reason);
    QVERIFY2(m_bluez.start(options), qPrintable(m_bluez.errorText()));
    BleScan scan;
    QSignalSpy finished(&scan, &BleScan::finished);
    QSignalSpy failed(&scan, &BleScan::failed);
    QElapsedTimer clock;
    clock.start();
    scan.start(1000);
    // A search that fails gives no devices and must not report that it finished as well. The short
    // wait gives such a second signal time to show up before the spy is checked.
    if (!reason.isEmpty()) {
        QVERIFY(failed.wait(3000));
        QVERIFY2(failed.first().first().toString().contains(reason), qPrintable(failed.first().first().toString()));
        QVERIFY(scan.devices().isEmpty());
        QTest::qWait(100);
        QVERIFY(finished.isEmpty());
        return;
    }
    QVERIFY(finished.wait(4000));
    // The search was asked to run for 1 s. The limit leaves room for a slow machine, yet catches a
    // search that does not stop when its time is up.
    QVERIFY(clock.elapsed() < 3500);
    QStringList lines;
    for (const BleScan::Device &device : scan.devices())
        lines << QStringLiteral("%1 %2 %3").arg(device.name, device.address.toString()).arg(device.rssi);
    QCOMPARE(lines, shown);
    QVERIFY(scan.devices().first().likely);
}

void TestBleLink::unknownDeviceIsSearchedFor()
{
    // bluetoothd knows the adapter only once a search saw it, and forgets it a while after the
    // search or its link ended: each open searches for it, within the connect's time.
    QVERIFY2(m_bluez.start({"--unknown", "--forget-after", "300"}), qPrintable(m_bluez.errorText()));
    // The first round meets an adapter that was never seen, the second one that was known and then
    // forgotten. Each round has its own link, so the second open can take nothing over from the
    // first.
    for (int open = 0; open < 2; ++open) {
        BleLink link;
        QSignalSpy opened(&link, &BleLink::opened);
        QElapsedTimer clock;
        clock.start();
        link.open(kAdapter);
        QVERIFY2(opened.wait(BleLink::kConnectMs), qPrintable(link.errorText()));
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(exchange(link, "ATI\r"), QByteArray("ATI\rELM327 v2.1\r\r>"));
        link.close();
        QTest::qWait(800); // forgotten
    }
}

QTEST_MAIN(TestBleLink)
#include "tst_blelink.moc"
