// kelvaro-bluez: a stand-in for BlueZ's D-Bus API on a private system bus, for the tests of the
// Bluetooth LE link through Qt's real Bluetooth stack. It owns org.bluez with an object manager,
// the controller hci0 (and a second one, hci1), a few LE devices a scan finds through the
// controllers in their reach, and one OBD adapter's GATT services, behind whose serial
// characteristics the simulated chip answers. As bluetoothd, it may know the devices only once a
// search has seen them and forget them a while after it (or after their link went down), learn a
// name after it first showed a device, as from a scan response, be switched off in a search, take
// a while to connect (one connect at a time, which a disconnect ends), and refuse a connect, a
// switch-on of the notifications or a write with bluetoothd's own error names and messages,
// remember the adapter under a controller out of its reach, whose connects then break off or go
// unanswered, and leave the bus in a link, as a bluetoothd restarted, and come back knowing
// nothing of it. It prints "ready" once it owns the name. `--version` answers as bluetoothd does:
// Qt runs it to choose its D-Bus LE backend.
#include "sim/Chip.h"
#include "sim/Presets.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QHash>
#include <QDBusVirtualObject>
#include <QMap>
#include <QTimer>
#include <cstdio>
#include <unistd.h>
#include <functional>
#include <utility>

namespace {

using InterfaceList = QMap<QString, QVariantMap>;
using ManagedObjectList = QMap<QDBusObjectPath, InterfaceList>;

const QString kAdapter = QStringLiteral("org.bluez.Adapter1");
const QString kDevice = QStringLiteral("org.bluez.Device1");
const QString kService = QStringLiteral("org.bluez.GattService1");
const QString kCharacteristic = QStringLiteral("org.bluez.GattCharacteristic1");
const QString kDescriptor = QStringLiteral("org.bluez.GattDescriptor1");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kObjectManager = QStringLiteral("org.freedesktop.DBus.ObjectManager");

const QString kHci0 = QStringLiteral("/org/bluez/hci0");
const QString kHci1 = QStringLiteral("/org/bluez/hci1");
const QString kObdAddress = QStringLiteral("AA:BB:CC:11:22:33");

QString uuid16(quint16 id)
{
    return QStringLiteral("0000%1-0000-1000-8000-00805f9b34fb").arg(id, 4, 16, QLatin1Char('0'));
}

QString devicePath(const QString &hci, const QString &address)
{
    return hci + QStringLiteral("/dev_") + QString(address).replace(QLatin1Char(':'), QLatin1Char('_'));
}

// The controller and the device an object of the tree belongs to.
QString controllerOf(const QString &path)
{
    return path.section(QLatin1Char('/'), 0, 3);
}

QString deviceOf(const QString &path)
{
    return path.section(QLatin1Char('/'), 0, 4);
}

bool isObd(const QString &path)
{
    return deviceOf(path) == devicePath(controllerOf(path), kObdAddress);
}

// An error as bluetoothd returns it: its name and its message ("org.bluez.Error.Failed" and
// "le-connection-abort-by-local"), given as NAME:MESSAGE.
struct BluezError
{
    QString name;
    QString message;
    bool isSet() const { return !name.isEmpty(); }
    static BluezError parse(const QString &text)
    {
        return {text.section(QLatin1Char(':'), 0, 0), text.section(QLatin1Char(':'), 1)};
    }
};

const QString kBandAddress = QStringLiteral("11:22:33:44:55:66");
const QString kKeyboardAddress = QStringLiteral("22:33:44:55:66:77");
const QString kNamelessAddress = QStringLiteral("C0:FF:EE:00:00:01");

struct Options
{
    QString layout = QStringLiteral("fff0");
    QString name = QStringLiteral("OBDII"); // the adapter's
    bool indicate = false; // the output indicates and does not notify
    bool battery = false;  // a notifying battery level before the serial characteristics
    bool unknown = false;  // the devices are known only once a search has seen them
    int seenAfterMs = 300; // into a search
    int forgetAfterMs = 30000; // after a search or the link ended: bluetoothd's temporary timeout
    int lateNameMs = -1;   // into a search, the adapter's name (until then its address)
    int powerOffAfterMs = -1; // into a search, Bluetooth switched off
    int piece = 20;       // bytes per notification
    int paceMs = 2;       // between two notifications
    QByteArray stray;     // notified as the first command arrives, ahead of its answer
    bool burst = false;   // an answer's notifications all at once, without the gaps between them
    int dropAfter = -1;   // commands answered before the link goes down
    int muteAfter = -1;   // commands answered before the notifications stop
    int muteFor = -1;     // the commands after those whose answers are lost; -1: all of them
    int twiceAfter = -1;  // commands answered before one whose answer is notified twice
    // Commands answered before every prompt is notified twice, the copy promptTwiceMs after the
    // first; the chip's bytes meanwhile wait behind it.
    int promptTwiceAfter = -1;
    int promptTwiceMs = 20;
    int answerDelayMs = 0; // the car's time for an answer, during which a write stops the chip
    int questionDelayMs = 0; // the chip's time for its "?" to the rest of a line its STOPPED cut
    int dripAfter = -1;   // commands answered before the notifications drip, a byte a second
    bool refuseWrites = false;
    bool refuseSearch = false; // every search refused (its filter and its start), as by a busy adapter
    bool unresolved = false; // connects, but the services are never resolved
    bool poweredOff = false; // hci0
    bool noAdapter = false;  // no hci0
    QString secondController; // "on" or "off": a second controller hci1, switched on or not
    QString inReach = QStringLiteral("hci0"); // the controllers the devices are in reach of: hci0, hci1 or both
    QString knownUnder;      // a controller out of reach that remembers the adapter all the same
    bool unreachedSilent = false; // a connect through a controller out of reach is never answered
    int leaveAfter = -1;     // commands answered before bluetoothd leaves the bus
    int backAfterMs = -1;    // after leaving, until it owns its name again; -1: never
    bool bandOnly = false; // no adapter in reach, only the heart-rate band
    BluezError connectError; // the OBD adapter's connect refused
    int connectErrors = -1;  // so many times, then it connects; -1: every time
    int connectErrorMs = 200; // after so long
    int connectAfterMs = 0;   // a connect that succeeds takes so long
    BluezError notifyError;  // the switch-on of its notifications refused
    BluezError writeError;   // its writes with response refused
};

class Bluez : public QDBusVirtualObject
{
public:
    explicit Bluez(const Options &options)
        : m_options(options), m_car(sim::presets::can11()), m_chip(sim::ChipConfig{}, &m_car)
    {
        m_chip.config().answerDelayMs = m_options.answerDelayMs;
        m_chip.config().questionDelayMs = m_options.questionDelayMs;
        build();
        QObject::connect(&m_chip, &sim::Chip::transmit, &m_chip,
                         [this](const QByteArray &bytes, qint32) { chipSent(bytes); });
        m_pace.setInterval(qMax(1, m_options.paceMs));
        m_strayDue = !m_options.stray.isEmpty();
        QObject::connect(&m_pace, &QTimer::timeout, &m_chip, [this] { notifyNext(); });
        QObject::connect(&m_batteryTick, &QTimer::timeout, &m_chip, [this] {
            m_batteryLevel = m_batteryLevel > 20 ? m_batteryLevel - 1 : 80;
            set(m_link + m_batteryLeaf, kCharacteristic, QStringLiteral("Value"), QByteArray(1, char(m_batteryLevel)));
        });
    }

    QString introspect(const QString &) const override { return QString(); }

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        const QString path = message.path();
        const QString iface = message.interface();
        const QString member = message.member();
        const QList<QVariant> args = message.arguments();
        const auto reply = [&](const QList<QVariant> &values = {}) {
            connection.send(message.createReply(values));
        };
        const auto error = [&](const QString &name, const QString &text) {
            connection.send(message.createErrorReply(name, text));
        };
        if (iface == QLatin1String("org.freedesktop.DBus.Introspectable")) {
            reply({QStringLiteral("<node/>")});
            return true;
        }
        if (!m_objects.contains(path) && path != QLatin1String("/")) {
            error(QStringLiteral("org.freedesktop.DBus.Error.UnknownObject"), path);
            return true;
        }
        if (iface == kObjectManager && member == QLatin1String("GetManagedObjects")) {
            ManagedObjectList list;
            for (auto it = m_objects.cbegin(); it != m_objects.cend(); ++it)
                list.insert(QDBusObjectPath(it.key()), it.value());
            reply({QVariant::fromValue(list)});
            return true;
        }
        if (iface == kProperties) {
            const QString on = args.value(0).toString();
            const QVariantMap props = m_objects.value(path).value(on);
            if (member == QLatin1String("GetAll")) {
                reply({props});
            } else if (member == QLatin1String("Get")) {
                const QString name = args.value(1).toString();
                if (props.contains(name))
                    reply({QVariant::fromValue(QDBusVariant(props.value(name)))});
                else
                    error(QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"), QStringLiteral("No such property ") + name);
            } else if (member == QLatin1String("Set")) {
                set(path, on, args.value(1).toString(), qvariant_cast<QDBusVariant>(args.value(2)).variant());
                reply();
            }
            return true;
        }
        if (iface == kAdapter)
            adapterCall(path, member, reply, error);
        else if (iface == kDevice)
            deviceCall(message, member, reply, error);
        else if (iface == kCharacteristic)
            characteristicCall(path, member, args, reply, error);
        else if (iface == kDescriptor) {
            if (member == QLatin1String("ReadValue"))
                reply({m_objects.value(path).value(kDescriptor).value(QStringLiteral("Value"))});
            else
                reply();
        } else {
            error(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"), member);
        }
        return true;
    }

    QDBusConnection *connection = nullptr;

private:
    using Reply = std::function<void(const QList<QVariant> &)>;
    using Error = std::function<void(const QString &, const QString &)>;

    void add(const QString &path, const QString &iface, const QVariantMap &props) { m_objects[path][iface] = props; }

    QStringList controllers() const
    {
        QStringList all;
        if (!m_options.noAdapter)
            all << kHci0;
        if (!m_options.secondController.isEmpty())
            all << kHci1;
        return all;
    }

    bool inReach(const QString &hci) const
    {
        return m_options.inReach == QLatin1String("both") || hci.endsWith(QLatin1Char('/') + m_options.inReach);
    }

    bool powered(const QString &hci) const
    {
        return m_objects.value(hci).value(kAdapter).value(QStringLiteral("Powered")).toBool();
    }

    void build()
    {
        for (const QString &hci : controllers()) {
            const bool first = hci == kHci0;
            add(hci, kAdapter,
                {{QStringLiteral("Address"), first ? QStringLiteral("00:1A:7D:DA:71:13") : QStringLiteral("5C:F3:70:8A:2B:01")},
                 {QStringLiteral("AddressType"), QStringLiteral("public")},
                 {QStringLiteral("Name"), QStringLiteral("kelvaro-test")},
                 {QStringLiteral("Alias"), QStringLiteral("kelvaro-test")},
                 {QStringLiteral("Class"), quint32(0x6c010c)},
                 {QStringLiteral("Powered"), first ? !m_options.poweredOff : m_options.secondController == QLatin1String("on")},
                 {QStringLiteral("Discoverable"), false},
                 {QStringLiteral("Pairable"), true},
                 {QStringLiteral("Discovering"), false},
                 {QStringLiteral("UUIDs"), QStringList{uuid16(0x1800), uuid16(0x1801)}}});
            if (inReach(hci))
                buildDevices(hci);
        }
        // Every device in reach as a search shows it; with --unknown bluetoothd knows none before.
        m_world = m_objects;
        if (m_options.unknown) {
            for (auto it = m_objects.begin(); it != m_objects.end();)
                it = it.key().contains(QStringLiteral("/dev_")) ? m_objects.erase(it) : std::next(it);
        }
        if (isRemembering(m_options.knownUnder))
            remember(m_options.knownUnder);
    }

    // A controller that knows the adapter from an earlier link but does not reach it now.
    bool isRemembering(const QString &hci) const
    {
        return !hci.isEmpty() && controllers().contains(hci) && !inReach(hci);
    }

    // The adapter as bluetoothd keeps it from an earlier link under that controller: with its
    // services, and without a signal strength, heard by no search since.
    void remember(const QString &hci)
    {
        const QMap<QString, InterfaceList> known = m_objects;
        buildDevices(hci);
        const QString dev = devicePath(hci, kObdAddress);
        for (auto it = m_objects.begin(); it != m_objects.end();)
            it = controllerOf(it.key()) == hci && deviceOf(it.key()) != dev && !known.contains(it.key())
                     ? m_objects.erase(it)
                     : std::next(it);
        m_objects[dev][kDevice].remove(QStringLiteral("RSSI"));
    }

    // The devices as a controller in their reach knows them.
    void buildDevices(const QString &hci)
    {
        // The OBD adapter advertises its serial service on FFF0, FFE0 and 18F0, nothing on the others.
        QStringList advertised;
        for (const char *layout : {"fff0", "ffe0", "18f0"})
            if (m_options.layout == QLatin1String(layout))
                advertised = {uuid16(quint16(m_options.layout.toUShort(nullptr, 16)))};
        addDevice(hci, kObdAddress, m_options.lateNameMs >= 0 ? QString() : m_options.name, -70, advertised);
        addDevice(hci, kBandAddress, QStringLiteral("HRM Band"), -50, {uuid16(0x180d)});
        // A keyboard: human interface and battery, of another kind as well.
        addDevice(hci, kKeyboardAddress, QStringLiteral("BT Keyboard"), -55, {uuid16(0x1812), uuid16(0x180f), uuid16(0x1800)});
        addDevice(hci, kNamelessAddress, QString(), -60, {});

        const QString dev = devicePath(hci, kObdAddress);
        addService(dev + QStringLiteral("/service0001"), uuid16(0x1800));
        addCharacteristic(dev + QStringLiteral("/service0001/char0002"), uuid16(0x2a00), {QStringLiteral("read")},
                          m_options.name.toUtf8());
        // The serial service's characteristics and descriptors are numbered on from its own.
        const QString service = dev + QStringLiteral("/service000a");
        int handle = 0x000b;
        const QString output = m_options.indicate ? QStringLiteral("indicate") : QStringLiteral("notify");
        // Its path below the device's, the same under every controller.
        const auto characteristic = [&](const QString &uuid, const QStringList &flags) {
            const QString path = service + QStringLiteral("/char%1").arg(handle, 4, 16, QLatin1Char('0'));
            addCharacteristic(path, uuid, flags);
            handle += 2;
            if (flags.contains(QLatin1String("notify")) || flags.contains(QLatin1String("indicate")))
                addConfiguration(path, handle++);
            return path.mid(dev.size());
        };
        const QStringList writable{QStringLiteral("write-without-response"), QStringLiteral("write")};
        // A battery level may come first in the service, before the serial line.
        const auto serialService = [&](const QString &uuid) {
            addService(service, uuid);
            if (m_options.battery)
                m_batteryLeaf = characteristic(uuid16(0x2a19), {QStringLiteral("read"), QStringLiteral("notify")});
        };
        if (m_options.layout == QLatin1String("fff0")) {
            serialService(uuid16(0xfff0));
            m_notifyLeaf = characteristic(uuid16(0xfff1), {output});
            characteristic(uuid16(0xfff2), writable);
        } else if (m_options.layout == QLatin1String("ffe0")) {
            serialService(uuid16(0xffe0));
            m_notifyLeaf = characteristic(uuid16(0xffe1), {QStringLiteral("read"), QStringLiteral("write-without-response"), output});
        } else if (m_options.layout == QLatin1String("18f0")) {
            serialService(uuid16(0x18f0));
            m_notifyLeaf = characteristic(uuid16(0x2af0), {output});
            characteristic(uuid16(0x2af1), writable);
        } else if (m_options.layout == QLatin1String("vendor")) {
            serialService(QStringLiteral("e7810a71-73ae-499d-8c15-faa9aef0c3f2"));
            m_notifyLeaf = characteristic(QStringLiteral("bef8d6c9-9c21-4c9e-b632-bd58c1009f9f"),
                                          {QStringLiteral("read"), QStringLiteral("write"), output});
        } else {
            // A layout of no known maker: found by the characteristics' properties, the input first.
            serialService(QStringLiteral("6e400001-b5a3-f393-e0a9-e50e24dcca9e"));
            characteristic(QStringLiteral("6e400002-b5a3-f393-e0a9-e50e24dcca9e"), writable);
            m_notifyLeaf = characteristic(QStringLiteral("6e400003-b5a3-f393-e0a9-e50e24dcca9e"), {output});
        }

        // A heart-rate band: a notifying measurement and a writable control point.
        const QString band = devicePath(hci, kBandAddress) + QStringLiteral("/service0010");
        addService(band, uuid16(0x180d));
        addCharacteristic(band + QStringLiteral("/char0011"), uuid16(0x2a37), {QStringLiteral("notify")});
        addConfiguration(band + QStringLiteral("/char0011"), 0x13);
        addCharacteristic(band + QStringLiteral("/char0014"), uuid16(0x2a39), {QStringLiteral("write")});

        if (m_options.bandOnly) {
            for (const QString &address : {kObdAddress, kNamelessAddress}) {
                for (auto it = m_objects.begin(); it != m_objects.end();)
                    it = it.key().startsWith(devicePath(hci, address)) ? m_objects.erase(it) : std::next(it);
            }
        }
    }

    // Qt hands on a notification only for a characteristic with its client configuration.
    void addConfiguration(const QString &characteristic, int handle)
    {
        add(characteristic + QStringLiteral("/desc%1").arg(handle, 4, 16, QLatin1Char('0')), kDescriptor,
            {{QStringLiteral("UUID"), uuid16(0x2902)},
             {QStringLiteral("Characteristic"), QVariant::fromValue(QDBusObjectPath(characteristic))},
             {QStringLiteral("Value"), QByteArray::fromHex("0000")}});
    }

    // A device without a name has none of the property, and BlueZ makes its alias of the address.
    void addDevice(const QString &hci, const QString &address, const QString &name, qint16 rssi, const QStringList &uuids)
    {
        QVariantMap props{{QStringLiteral("Address"), address},
             {QStringLiteral("AddressType"), QStringLiteral("public")},
             {QStringLiteral("Alias"), name.isEmpty() ? QString(address).replace(QLatin1Char(':'), QLatin1Char('-')) : name},
             {QStringLiteral("Adapter"), QVariant::fromValue(QDBusObjectPath(hci))},
             {QStringLiteral("Paired"), false},
             {QStringLiteral("Trusted"), false},
             {QStringLiteral("Blocked"), false},
             {QStringLiteral("LegacyPairing"), false},
             {QStringLiteral("Connected"), false},
             {QStringLiteral("ServicesResolved"), false},
             {QStringLiteral("RSSI"), rssi},
             {QStringLiteral("UUIDs"), uuids}};
        if (!name.isEmpty())
            props.insert(QStringLiteral("Name"), name);
        add(devicePath(hci, address), kDevice, props);
    }

    void addService(const QString &path, const QString &uuid)
    {
        add(path, kService,
            {{QStringLiteral("UUID"), uuid},
             {QStringLiteral("Primary"), true},
             {QStringLiteral("Device"), QVariant::fromValue(QDBusObjectPath(path.section(QLatin1Char('/'), 0, -2)))}});
    }

    void addCharacteristic(const QString &path, const QString &uuid, const QStringList &flags,
                           const QByteArray &value = QByteArray())
    {
        add(path, kCharacteristic,
            {{QStringLiteral("UUID"), uuid},
             {QStringLiteral("Service"), QVariant::fromValue(QDBusObjectPath(path.section(QLatin1Char('/'), 0, -2)))},
             {QStringLiteral("Flags"), flags},
             {QStringLiteral("Notifying"), false},
             {QStringLiteral("Value"), value}});
    }

    // A property that changed, and its signal.
    void set(const QString &path, const QString &iface, const QString &name, const QVariant &value)
    {
        set(path, iface, QVariantMap{{name, value}});
    }

    // Properties that changed together: bluetoothd sends them in one signal.
    void set(const QString &path, const QString &iface, const QVariantMap &changed)
    {
        if (!m_objects.contains(path))
            return;
        for (auto it = changed.cbegin(); it != changed.cend(); ++it)
            m_objects[path][iface][it.key()] = it.value();
        QDBusMessage signal = QDBusMessage::createSignal(path, kProperties, QStringLiteral("PropertiesChanged"));
        signal << iface << changed << QStringList();
        connection->send(signal);
    }

    // A device and its GATT objects as a controller's search sees it, fresh as it was built.
    void show(const QString &hci, const QString &address)
    {
        const QString dev = devicePath(hci, address);
        if (m_objects.contains(dev))
            return;
        for (auto it = m_world.cbegin(); it != m_world.cend(); ++it) {
            if (!it.key().startsWith(dev))
                continue;
            m_objects.insert(it.key(), it.value());
            QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/"), kObjectManager, QStringLiteral("InterfacesAdded"));
            signal << QVariant::fromValue(QDBusObjectPath(it.key())) << QVariant::fromValue(it.value());
            connection->send(signal);
        }
    }

    // A device bluetoothd no longer knows under a controller, its GATT objects first.
    void forget(const QString &hci, const QString &address)
    {
        const QString dev = devicePath(hci, address);
        QStringList paths;
        for (auto it = m_objects.cbegin(); it != m_objects.cend(); ++it)
            if (it.key().startsWith(dev))
                paths.prepend(it.key());
        for (const QString &path : std::as_const(paths)) {
            QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/"), kObjectManager, QStringLiteral("InterfacesRemoved"));
            signal << QVariant::fromValue(QDBusObjectPath(path)) << QStringList(m_objects.value(path).keys());
            m_objects.remove(path);
            connection->send(signal);
        }
    }

    QStringList addresses() const { return {kObdAddress, kBandAddress, kKeyboardAddress, kNamelessAddress}; }

    bool discovering(const QString &hci) const
    {
        return m_objects.value(hci).value(kAdapter).value(QStringLiteral("Discovering")).toBool();
    }

    // Forgotten a while after the search or its link ended, unless a search or a link holds it.
    void forgetLater(const QString &hci, const QString &address)
    {
        if (!m_options.unknown || (isRemembering(hci) && address == kObdAddress))
            return;
        // As bluetoothd's timeout, begun again by each search's end and stopped by a search.
        const QString dev = devicePath(hci, address);
        const int due = ++m_forgetDue[dev];
        QTimer::singleShot(m_options.forgetAfterMs, &m_chip, [this, hci, address, dev, due] {
            if (m_forgetDue.value(dev) != due)
                return;
            const QVariantMap props = m_objects.value(dev).value(kDevice);
            if (!discovering(hci) && !props.value(QStringLiteral("Connected")).toBool())
                forget(hci, address);
        });
    }

    void discoveryStarted(const QString &hci)
    {
        for (const QString &address : addresses())
            ++m_forgetDue[devicePath(hci, address)];
        if (m_options.unknown)
            QTimer::singleShot(m_options.seenAfterMs, &m_chip, [this, hci] {
                if (!discovering(hci))
                    return;
                for (const QString &address : addresses())
                    if (m_world.contains(devicePath(hci, address)))
                        show(hci, address);
            });
        if (m_options.lateNameMs >= 0)
            QTimer::singleShot((m_options.unknown ? m_options.seenAfterMs : 0) + m_options.lateNameMs, &m_chip, [this, hci] {
                if (discovering(hci))
                    set(devicePath(hci, kObdAddress), kDevice,
                        QVariantMap{{QStringLiteral("Name"), m_options.name}, {QStringLiteral("Alias"), m_options.name}});
            });
        if (m_options.powerOffAfterMs >= 0)
            QTimer::singleShot(m_options.powerOffAfterMs, &m_chip, [this] { switchOff(); });
    }

    // As Bluetooth switched off, every controller: the searches and every link end, and the devices
    // only seen in a search are forgotten at once.
    void switchOff()
    {
        for (const QString &hci : controllers()) {
            for (const QString &address : addresses()) {
                const QString dev = devicePath(hci, address);
                if (m_objects.value(dev).value(kDevice).value(QStringLiteral("Connected")).toBool())
                    linkDown(dev);
            }
            set(hci, kAdapter, QVariantMap{{QStringLiteral("Discovering"), false}, {QStringLiteral("Powered"), false}});
            if (m_options.unknown)
                for (const QString &address : addresses())
                    forget(hci, address);
        }
    }

    bool connected(const QString &path) const
    {
        return m_objects.value(deviceOf(path)).value(kDevice).value(QStringLiteral("Connected")).toBool();
    }

    void adapterCall(const QString &hci, const QString &member, const Reply &reply, const Error &error)
    {
        if (member == QLatin1String("StartDiscovery") || member == QLatin1String("StopDiscovery")) {
            if (!powered(hci)) {
                error(QStringLiteral("org.bluez.Error.NotReady"), QStringLiteral("Resource Not Ready"));
                return;
            }
            const bool start = member == QLatin1String("StartDiscovery");
            if (start && m_options.refuseSearch) {
                error(QStringLiteral("org.bluez.Error.Failed"), QStringLiteral("Operation failed"));
                return;
            }
            reply({});
            if (start == discovering(hci))
                return;
            set(hci, kAdapter, QStringLiteral("Discovering"), start);
            if (start) {
                discoveryStarted(hci);
            } else {
                for (const QString &address : addresses())
                    forgetLater(hci, address);
            }
        } else if (member == QLatin1String("SetDiscoveryFilter") && m_options.refuseSearch) {
            error(QStringLiteral("org.bluez.Error.Failed"), QStringLiteral("Operation failed"));
        } else if (member == QLatin1String("GetDiscoveryFilters")) {
            reply({QStringList{QStringLiteral("UUIDs"), QStringLiteral("RSSI"), QStringLiteral("Transport")}});
        } else {
            reply({}); // SetDiscoveryFilter, RemoveDevice
        }
    }

    void deviceCall(const QDBusMessage &message, const QString &member, const Reply &reply, const Error &error)
    {
        const QString path = message.path();
        if (member == QLatin1String("Connect")) {
            if (!powered(controllerOf(path))) {
                error(QStringLiteral("org.bluez.Error.NotReady"), QStringLiteral("Resource Not Ready"));
                return;
            }
            // One attempt at a time: bluetoothd refuses another while one runs (EALREADY's words).
            if (m_connecting.contains(path)) {
                error(QStringLiteral("org.bluez.Error.Failed"), QStringLiteral("Operation already in progress"));
                return;
            }
            // Through a controller that does not reach it: the kernel's attempt times out, which
            // bluetoothd reports as broken off, or outlasts the caller.
            if (!inReach(controllerOf(path))) {
                if (m_options.unreachedSilent) {
                    m_connecting.insert(path, message);
                    ++m_connectDue[path];
                    return;
                }
                const QDBusMessage refusal = message.createErrorReply(QStringLiteral("org.bluez.Error.Failed"),
                                                                      QStringLiteral("le-connection-abort-by-local"));
                answerConnectLater(message, m_options.connectErrorMs, [this, refusal] { connection->send(refusal); });
                return;
            }
            // Refused as bluetoothd refuses, after the while it tried.
            if (isObd(path) && m_options.connectError.isSet()
                && (m_options.connectErrors < 0 || m_connectsRefused < m_options.connectErrors)) {
                ++m_connectsRefused;
                // Connected already, as another program left it: it is, and says so.
                if (m_options.connectError.name.endsWith(QLatin1String(".AlreadyConnected")))
                    linkUp(path);
                const QDBusMessage refusal =
                    message.createErrorReply(m_options.connectError.name, m_options.connectError.message);
                answerConnectLater(message, m_options.connectErrorMs, [this, refusal] { connection->send(refusal); });
                return;
            }
            if (isObd(path) && m_options.connectAfterMs > 0 && !connected(path)) {
                answerConnectLater(message, m_options.connectAfterMs, [this, message, path] {
                    linkUp(path);
                    connection->send(message.createReply());
                });
                return;
            }
            linkUp(path);
            reply({});
        } else if (member == QLatin1String("Disconnect")) {
            // As bluetoothd, it also ends an attempt still under way: no link comes of it, and its
            // caller is told.
            if (m_connecting.contains(path)) {
                connection->send(m_connecting.take(path).createErrorReply(QStringLiteral("org.bluez.Error.Failed"),
                                                                          QStringLiteral("Cancelled")));
                m_connectDue.remove(path);
            }
            reply({});
            if (connected(path))
                linkDown(path);
        } else {
            error(QStringLiteral("org.bluez.Error.NotSupported"), member);
        }
    }

    // A connect under way for so long, then answered (unless a disconnect ends it first).
    void answerConnectLater(const QDBusMessage &message, int ms, const std::function<void()> &answer)
    {
        const QString path = message.path();
        m_connecting.insert(path, message);
        const int due = ++m_connectDue[path];
        QTimer::singleShot(ms, &m_chip, [this, path, due, answer] {
            if (m_connectDue.value(path) != due)
                return;
            m_connecting.remove(path);
            m_connectDue.remove(path);
            answer();
        });
    }

    void linkUp(const QString &path)
    {
        if (isObd(path))
            m_link = path;
        set(path, kDevice, QStringLiteral("Connected"), true);
        if (!m_options.unresolved || !isObd(path))
            QTimer::singleShot(20, &m_chip, [this, path] { set(path, kDevice, QStringLiteral("ServicesResolved"), true); });
    }

    void linkDown(const QString &path)
    {
        if (isObd(path)) {
            m_queue.clear();
            m_pace.stop();
            set(m_link + m_notifyLeaf, kCharacteristic, QStringLiteral("Notifying"), false);
            if (!m_batteryLeaf.isEmpty())
                set(m_link + m_batteryLeaf, kCharacteristic, QStringLiteral("Notifying"), false);
            batteryNotifying(false);
        }
        set(path, kDevice, QStringLiteral("ServicesResolved"), false);
        set(path, kDevice, QStringLiteral("Connected"), false);
        forgetLater(controllerOf(path),
                    QString(path.section(QLatin1Char('/'), -1).mid(4)).replace(QLatin1Char('_'), QLatin1Char(':')));
    }

    void characteristicCall(const QString &path, const QString &member, const QList<QVariant> &args,
                            const Reply &reply, const Error &error)
    {
        const QVariantMap props = m_objects.value(path).value(kCharacteristic);
        const QStringList flags = props.value(QStringLiteral("Flags")).toStringList();
        if (!connected(path)) {
            error(QStringLiteral("org.bluez.Error.NotConnected"), QStringLiteral("Not Connected"));
            return;
        }
        const bool battery = isObd(path) && !m_batteryLeaf.isEmpty() && path == deviceOf(path) + m_batteryLeaf;
        if (member == QLatin1String("ReadValue")) {
            reply({props.value(QStringLiteral("Value"))});
        } else if (member == QLatin1String("StartNotify") || member == QLatin1String("StopNotify")) {
            // Both switch on what the characteristic has, notifications or indications.
            if (!flags.contains(QLatin1String("notify")) && !flags.contains(QLatin1String("indicate"))) {
                error(QStringLiteral("org.bluez.Error.NotSupported"), QStringLiteral("Operation is not supported"));
                return;
            }
            const bool start = member == QLatin1String("StartNotify");
            if (start && isObd(path) && path == deviceOf(path) + m_notifyLeaf && m_options.notifyError.isSet()) {
                error(m_options.notifyError.name, m_options.notifyError.message);
                return;
            }
            reply({});
            set(path, kCharacteristic, QStringLiteral("Notifying"), start);
            if (battery)
                batteryNotifying(start);
        } else if (member == QLatin1String("WriteValue")) {
            const QByteArray value = args.value(0).toByteArray();
            QVariantMap options;
            args.value(1).value<QDBusArgument>() >> options;
            const bool command = options.value(QStringLiteral("type")).toString() == QLatin1String("command");
            const QString needed = command ? QStringLiteral("write-without-response") : QStringLiteral("write");
            if (m_options.refuseWrites) {
                error(QStringLiteral("org.bluez.Error.NotPermitted"), QStringLiteral("Write not permitted"));
            } else if (!flags.contains(needed)) {
                error(QStringLiteral("org.bluez.Error.NotSupported"), QStringLiteral("Operation is not supported"));
            } else if (!command && isObd(path) && m_options.writeError.isSet()) {
                // Only a write with response has an answer to refuse it in.
                error(m_options.writeError.name, m_options.writeError.message);
            } else if (value.size() > 20) {
                // ATT's default MTU of 23 leaves 20 bytes for a write.
                error(QStringLiteral("org.bluez.Error.InvalidValueLength"), QStringLiteral("Invalid Length"));
            } else {
                reply({});
                if (isObd(path))
                    hear(value);
            }
        } else {
            error(QStringLiteral("org.bluez.Error.NotSupported"), member);
        }
    }

    // As bluetoothd stopped or crashed: its name released, every link gone with it, and, started
    // again, it knows only what it knew at its start.
    void leaveTheBus()
    {
        m_queue.clear();
        m_pace.stop();
        batteryNotifying(false);
        connection->unregisterService(QStringLiteral("org.bluez"));
        m_objects.clear();
        m_forgetDue.clear();
        m_connecting.clear();
        m_connectDue.clear();
        m_link.clear();
        build();
        if (m_options.backAfterMs >= 0)
            QTimer::singleShot(m_options.backAfterMs, &m_chip,
                               [this] { connection->registerService(QStringLiteral("org.bluez")); });
    }

    // The battery level, notified now and then while asked for: bytes no chip sends.
    void batteryNotifying(bool on)
    {
        if (!on) {
            m_batteryTick.stop();
            return;
        }
        m_batteryTick.start(50);
    }

    void hear(const QByteArray &bytes)
    {
        // Bridge firmware that greets the notifications switched on with bytes of its own: they
        // reach the program only once its first command has gone out.
        if (m_strayDue && bytes.contains('\r')) {
            m_strayDue = false;
            queue(m_options.stray);
        }
        for (char c : bytes) {
            if (c != '\r')
                continue;
            if (m_options.dropAfter >= 0 && m_commands >= m_options.dropAfter) {
                QTimer::singleShot(0, &m_chip, [this] { linkDown(m_link); });
                return;
            }
            if (m_options.leaveAfter >= 0 && m_commands >= m_options.leaveAfter && !m_left) {
                m_left = true;
                QTimer::singleShot(0, &m_chip, [this] { leaveTheBus(); });
                return;
            }
            ++m_commands;
        }
        m_chip.receive(bytes, m_chip.baud());
    }

    void chipSent(const QByteArray &bytes)
    {
        if (m_options.muteAfter >= 0 && m_commands > m_options.muteAfter
            && (m_options.muteFor < 0 || m_commands <= m_options.muteAfter + m_options.muteFor))
            return;
        passOn(bytes);
        if (m_options.twiceAfter >= 0 && m_commands == m_options.twiceAfter + 1)
            passOn(bytes);
    }

    // A prompt's copy due: the chip's bytes wait behind it, in their order.
    void passOn(const QByteArray &bytes)
    {
        if (m_latePromptHeld) {
            m_behindLatePrompt += bytes;
            return;
        }
        queue(bytes);
        if (m_options.promptTwiceAfter < 0 || m_commands <= m_options.promptTwiceAfter || !bytes.contains('>'))
            return;
        m_latePromptHeld = true;
        QTimer::singleShot(m_options.promptTwiceMs, &m_chip, [this] {
            m_latePromptHeld = false;
            queue(QByteArrayLiteral(">"));
            const QByteArray behind = std::exchange(m_behindLatePrompt, QByteArray());
            if (!behind.isEmpty())
                passOn(behind);
        });
    }

    void queue(const QByteArray &bytes)
    {
        const bool drip = m_options.dripAfter >= 0 && m_commands > m_options.dripAfter;
        const int piece = drip ? 1 : m_options.piece;
        if (drip)
            m_pace.setInterval(1000);
        for (qsizetype at = 0; at < bytes.size(); at += piece)
            m_queue.append(bytes.mid(at, piece));
        if (m_options.burst) {
            QTimer::singleShot(0, &m_chip, [this] {
                while (!m_queue.isEmpty())
                    notifyNext();
            });
        } else if (!m_pace.isActive()) {
            m_pace.start();
        }
    }

    void notifyNext()
    {
        if (m_queue.isEmpty()) {
            m_pace.stop();
            return;
        }
        const QByteArray piece = m_queue.takeFirst();
        const QString notify = m_link + m_notifyLeaf;
        if (m_objects.value(notify).value(kCharacteristic).value(QStringLiteral("Notifying")).toBool())
            set(notify, kCharacteristic, QStringLiteral("Value"), piece);
    }

    Options m_options;
    QHash<QString, int> m_forgetDue; // the forget last begun for a device's path; earlier ones lapse
    QMap<QString, InterfaceList> m_objects; // what bluetoothd knows now
    QMap<QString, InterfaceList> m_world;   // and every device in reach, as it was built
    QString m_notifyLeaf;  // the serial output's path below its device's
    QString m_batteryLeaf; // and the battery level's, when it has one
    QString m_link;        // the OBD adapter's device path of its last link
    int m_connectsRefused = 0;
    QHash<QString, QDBusMessage> m_connecting; // the connects under way, by device path
    QHash<QString, int> m_connectDue;          // and the last begun for each; earlier ones lapse
    QTimer m_batteryTick;
    quint8 m_batteryLevel = 80;
    sim::Car m_car;
    sim::Chip m_chip;
    QList<QByteArray> m_queue;
    QTimer m_pace;
    int m_commands = 0;
    bool m_strayDue = false;
    bool m_latePromptHeld = false;
    QByteArray m_behindLatePrompt;
    bool m_left = false;         // it left the bus once
};

} // namespace

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--version") == 0) {
            std::puts("5.66");
            return 0;
        }
    }
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("A stand-in for BlueZ on a private system bus"));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("layout"), QStringLiteral("fff0, ffe0, 18f0, vendor or generic."), QStringLiteral("name"),
                      QStringLiteral("fff0")});
    parser.addOption({QStringLiteral("name"), QStringLiteral("The adapter's name."), QStringLiteral("text"),
                      QStringLiteral("OBDII")});
    parser.addOption({QStringLiteral("name-repeat"),
                      QStringLiteral("The name is --name so many times over (longer than a command line takes)."),
                      QStringLiteral("n"), QStringLiteral("1")});
    parser.addOption({QStringLiteral("indicate"), QStringLiteral("The adapter's output indicates and does not notify.")});
    parser.addOption({QStringLiteral("battery"), QStringLiteral("A notifying battery level first in the serial service.")});
    parser.addOption({QStringLiteral("unknown"), QStringLiteral("The devices are known only once a search has seen them.")});
    parser.addOption({QStringLiteral("seen-after"), QStringLiteral("Milliseconds into a search until the devices are seen."),
                      QStringLiteral("ms"), QStringLiteral("300")});
    parser.addOption({QStringLiteral("forget-after"),
                      QStringLiteral("Milliseconds after a search or a link ended until a device is forgotten."),
                      QStringLiteral("ms"), QStringLiteral("30000")});
    parser.addOption({QStringLiteral("late-name"),
                      QStringLiteral("Milliseconds into a search until the adapter's name comes (its address until then)."),
                      QStringLiteral("ms")});
    parser.addOption({QStringLiteral("power-off-after"),
                      QStringLiteral("Milliseconds into a search until Bluetooth, every controller, is switched off."), QStringLiteral("ms")});
    parser.addOption({QStringLiteral("piece"), QStringLiteral("Bytes per notification."), QStringLiteral("n"),
                      QStringLiteral("20")});
    parser.addOption({QStringLiteral("burst"), QStringLiteral("An answer's notifications all at once.")});
    parser.addOption({QStringLiteral("pace"), QStringLiteral("Milliseconds between two notifications (with --piece 1, a drip)."),
                      QStringLiteral("ms"), QStringLiteral("2")});
    parser.addOption({QStringLiteral("stray"), QStringLiteral("Bytes (hexadecimal) notified ahead of the first answer."),
                      QStringLiteral("hex")});
    parser.addOption({QStringLiteral("drop-after"), QStringLiteral("Commands answered before the link goes down."),
                      QStringLiteral("n")});
    parser.addOption({QStringLiteral("mute-after"), QStringLiteral("Commands answered before the notifications stop."),
                      QStringLiteral("n")});
    parser.addOption({QStringLiteral("mute-for"),
                      QStringLiteral("With --mute-after: the commands whose answers are lost, after which they come again."),
                      QStringLiteral("n")});
    parser.addOption({QStringLiteral("twice-after"),
                      QStringLiteral("Commands answered before one whose answer is notified twice."), QStringLiteral("n")});
    parser.addOption({QStringLiteral("prompt-twice-after"),
                      QStringLiteral("Commands answered before every prompt is notified twice, the second late."),
                      QStringLiteral("n")});
    parser.addOption({QStringLiteral("prompt-twice-ms"), QStringLiteral("Milliseconds from a prompt to its copy."),
                      QStringLiteral("ms"), QStringLiteral("20")});
    parser.addOption({QStringLiteral("answer-delay"),
                      QStringLiteral("Milliseconds the car takes for an answer (a write meanwhile stops the chip)."),
                      QStringLiteral("ms"), QStringLiteral("0")});
    parser.addOption({QStringLiteral("question-delay"),
                      QStringLiteral("Milliseconds before the chip's \"?\" to a line it cannot read (the rest of a cut one)."),
                      QStringLiteral("ms"), QStringLiteral("0")});
    parser.addOption({QStringLiteral("drip-after"),
                      QStringLiteral("Commands answered before the notifications come a byte a second."), QStringLiteral("n")});
    parser.addOption({QStringLiteral("refuse-writes"), QStringLiteral("Every write is refused.")});
    parser.addOption({QStringLiteral("refuse-search"), QStringLiteral("Every search is refused.")});
    parser.addOption({QStringLiteral("unresolved"), QStringLiteral("Connects, the services are never resolved.")});
    parser.addOption({QStringLiteral("powered-off"), QStringLiteral("The controller hci0 switched off.")});
    parser.addOption({QStringLiteral("no-adapter"), QStringLiteral("No controller hci0.")});
    parser.addOption({QStringLiteral("second-controller"),
                      QStringLiteral("A second controller hci1, switched on or off."), QStringLiteral("on|off")});
    parser.addOption({QStringLiteral("in-reach"), QStringLiteral("The controllers the devices are in reach of."),
                      QStringLiteral("hci0|hci1|both"), QStringLiteral("hci0")});
    parser.addOption({QStringLiteral("known-under"),
                      QStringLiteral("A controller out of reach that remembers the adapter from an earlier link."),
                      QStringLiteral("hci0|hci1")});
    parser.addOption({QStringLiteral("unreached-connect"),
                      QStringLiteral("A connect through a controller out of reach: broken off, or never answered."),
                      QStringLiteral("abort|silent"), QStringLiteral("abort")});
    parser.addOption({QStringLiteral("leave-after"),
                      QStringLiteral("Commands answered before bluetoothd leaves the bus, as stopped or crashed."),
                      QStringLiteral("n")});
    parser.addOption({QStringLiteral("back-after"),
                      QStringLiteral("With --leave-after: milliseconds until it owns its name again (default: never)."),
                      QStringLiteral("ms")});
    parser.addOption({QStringLiteral("connect-error"),
                      QStringLiteral("The adapter's connect refused with this error (org.bluez.Error.Failed:le-connection-abort-by-local)."),
                      QStringLiteral("name:message")});
    parser.addOption({QStringLiteral("connect-errors"), QStringLiteral("Connects refused before one connects (default: all)."),
                      QStringLiteral("n")});
    parser.addOption({QStringLiteral("connect-error-after"), QStringLiteral("Milliseconds until a connect is refused."),
                      QStringLiteral("ms"), QStringLiteral("200")});
    parser.addOption({QStringLiteral("connect-after"),
                      QStringLiteral("Milliseconds until a connect of the adapter succeeds (a disconnect ends it before)."),
                      QStringLiteral("ms"), QStringLiteral("0")});
    parser.addOption({QStringLiteral("notify-error"),
                      QStringLiteral("The switch-on of the adapter's notifications refused with this error "
                                     "(org.bluez.Error.NotPermitted:Not paired)."),
                      QStringLiteral("name:message")});
    parser.addOption({QStringLiteral("write-error"), QStringLiteral("The adapter's writes with response refused with this error."),
                      QStringLiteral("name:message")});
    parser.addOption({QStringLiteral("band-only"), QStringLiteral("Only the heart-rate band in reach.")});
    parser.addOption({QStringLiteral("hang"),
                      QStringLiteral("Hangs once it owns org.bluez, answering nothing, as a bluetoothd that is stuck.")});
    parser.process(app);

    // Never the machine's own bus: only one a test started and named.
    const QByteArray bus = qgetenv("DBUS_SYSTEM_BUS_ADDRESS");
    if (bus.isEmpty() || bus.contains("/run/dbus/") || bus.contains("/var/run/dbus/")) {
        std::fputs("kelvaro-bluez: DBUS_SYSTEM_BUS_ADDRESS must name a private bus\n", stderr);
        return 2;
    }

    Options options;
    options.layout = parser.value(QStringLiteral("layout"));
    options.name = parser.value(QStringLiteral("name")).repeated(qMax(1, parser.value(QStringLiteral("name-repeat")).toInt()));
    options.indicate = parser.isSet(QStringLiteral("indicate"));
    options.battery = parser.isSet(QStringLiteral("battery"));
    options.unknown = parser.isSet(QStringLiteral("unknown"));
    options.seenAfterMs = parser.value(QStringLiteral("seen-after")).toInt();
    options.forgetAfterMs = parser.value(QStringLiteral("forget-after")).toInt();
    if (parser.isSet(QStringLiteral("late-name")))
        options.lateNameMs = parser.value(QStringLiteral("late-name")).toInt();
    if (parser.isSet(QStringLiteral("power-off-after")))
        options.powerOffAfterMs = parser.value(QStringLiteral("power-off-after")).toInt();
    options.piece = qMax(1, parser.value(QStringLiteral("piece")).toInt());
    options.burst = parser.isSet(QStringLiteral("burst"));
    options.paceMs = qMax(1, parser.value(QStringLiteral("pace")).toInt());
    options.stray = QByteArray::fromHex(parser.value(QStringLiteral("stray")).toLatin1());
    if (parser.isSet(QStringLiteral("drop-after")))
        options.dropAfter = parser.value(QStringLiteral("drop-after")).toInt();
    if (parser.isSet(QStringLiteral("mute-after")))
        options.muteAfter = parser.value(QStringLiteral("mute-after")).toInt();
    if (parser.isSet(QStringLiteral("mute-for")))
        options.muteFor = parser.value(QStringLiteral("mute-for")).toInt();
    if (parser.isSet(QStringLiteral("twice-after")))
        options.twiceAfter = parser.value(QStringLiteral("twice-after")).toInt();
    if (parser.isSet(QStringLiteral("prompt-twice-after")))
        options.promptTwiceAfter = parser.value(QStringLiteral("prompt-twice-after")).toInt();
    options.promptTwiceMs = parser.value(QStringLiteral("prompt-twice-ms")).toInt();
    options.answerDelayMs = parser.value(QStringLiteral("answer-delay")).toInt();
    options.questionDelayMs = parser.value(QStringLiteral("question-delay")).toInt();
    if (parser.isSet(QStringLiteral("drip-after")))
        options.dripAfter = parser.value(QStringLiteral("drip-after")).toInt();
    options.refuseWrites = parser.isSet(QStringLiteral("refuse-writes"));
    options.refuseSearch = parser.isSet(QStringLiteral("refuse-search"));
    options.unresolved = parser.isSet(QStringLiteral("unresolved"));
    options.poweredOff = parser.isSet(QStringLiteral("powered-off"));
    options.noAdapter = parser.isSet(QStringLiteral("no-adapter"));
    options.secondController = parser.value(QStringLiteral("second-controller"));
    options.inReach = parser.value(QStringLiteral("in-reach"));
    if (parser.isSet(QStringLiteral("known-under")))
        options.knownUnder = QStringLiteral("/org/bluez/") + parser.value(QStringLiteral("known-under"));
    options.unreachedSilent = parser.value(QStringLiteral("unreached-connect")) == QLatin1String("silent");
    if (parser.isSet(QStringLiteral("leave-after")))
        options.leaveAfter = parser.value(QStringLiteral("leave-after")).toInt();
    if (parser.isSet(QStringLiteral("back-after")))
        options.backAfterMs = parser.value(QStringLiteral("back-after")).toInt();
    options.connectError = BluezError::parse(parser.value(QStringLiteral("connect-error")));
    if (parser.isSet(QStringLiteral("connect-errors")))
        options.connectErrors = parser.value(QStringLiteral("connect-errors")).toInt();
    options.connectErrorMs = parser.value(QStringLiteral("connect-error-after")).toInt();
    options.connectAfterMs = parser.value(QStringLiteral("connect-after")).toInt();
    options.notifyError = BluezError::parse(parser.value(QStringLiteral("notify-error")));
    options.writeError = BluezError::parse(parser.value(QStringLiteral("write-error")));
    options.bandOnly = parser.isSet(QStringLiteral("band-only"));

    qDBusRegisterMetaType<InterfaceList>();
    qDBusRegisterMetaType<ManagedObjectList>();
    QDBusConnection connection = QDBusConnection::systemBus();
    if (!connection.isConnected()) {
        std::fprintf(stderr, "kelvaro-bluez: %s\n", qPrintable(connection.lastError().message()));
        return 2;
    }
    Bluez bluez(options);
    bluez.connection = &connection;
    if (!connection.registerVirtualObject(QStringLiteral("/"), &bluez, QDBusConnection::SubPath)
        || !connection.registerService(QStringLiteral("org.bluez"))) {
        std::fprintf(stderr, "kelvaro-bluez: %s\n", qPrintable(connection.lastError().message()));
        return 2;
    }
    std::puts("ready");
    std::fflush(stdout);
    if (parser.isSet(QStringLiteral("hang")))
        ::pause(); // until a signal ends it
    return app.exec();
}
