// kelvaro-bluez: a stand-in for BlueZ's D-Bus API on a private system bus, for the tests of the
// Bluetooth LE link through Qt's real Bluetooth stack. It owns org.bluez with an object manager,
// the adapter hci0, a few LE devices a scan finds, and one OBD adapter's GATT services, behind
// whose serial characteristics the simulated chip answers. It prints "ready" once it owns the
// name. `--version` answers as bluetoothd does: Qt runs it to choose its D-Bus LE backend.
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
#include <QDBusVirtualObject>
#include <QMap>
#include <QTimer>
#include <cstdio>
#include <functional>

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

const QString kHci = QStringLiteral("/org/bluez/hci0");
const QString kObdAddress = QStringLiteral("AA:BB:CC:11:22:33");

QString uuid16(quint16 id)
{
    return QStringLiteral("0000%1-0000-1000-8000-00805f9b34fb").arg(id, 4, 16, QLatin1Char('0'));
}

QString devicePath(const QString &address)
{
    return kHci + QStringLiteral("/dev_") + QString(address).replace(QLatin1Char(':'), QLatin1Char('_'));
}

struct Options
{
    QString layout = QStringLiteral("fff0");
    int piece = 20;       // bytes per notification
    int paceMs = 2;       // between two notifications
    QByteArray stray;     // notified as the first command arrives, ahead of its answer
    bool burst = false;   // an answer's notifications all at once, without the gaps between them
    int dropAfter = -1;   // commands answered before the link goes down
    int muteAfter = -1;   // commands answered before the notifications stop
    int dripAfter = -1;   // commands answered before the notifications drip, a byte a second
    bool refuseWrites = false;
    bool unresolved = false; // connects, but the services are never resolved
    bool poweredOff = false;
    bool noAdapter = false;
    bool bandOnly = false; // no adapter in reach, only the heart-rate band
};

class Bluez : public QDBusVirtualObject
{
public:
    explicit Bluez(const Options &options)
        : m_options(options), m_car(sim::presets::can11()), m_chip(sim::ChipConfig{}, &m_car)
    {
        build();
        QObject::connect(&m_chip, &sim::Chip::transmit, &m_chip,
                         [this](const QByteArray &bytes, qint32) { chipSent(bytes); });
        m_pace.setInterval(qMax(1, m_options.paceMs));
        m_strayDue = !m_options.stray.isEmpty();
        QObject::connect(&m_pace, &QTimer::timeout, &m_chip, [this] { notifyNext(); });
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
            adapterCall(member, reply, error);
        else if (iface == kDevice)
            deviceCall(path, member, reply, error);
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

    void build()
    {
        if (!m_options.noAdapter) {
            add(kHci, kAdapter,
                {{QStringLiteral("Address"), QStringLiteral("00:1A:7D:DA:71:13")},
                 {QStringLiteral("AddressType"), QStringLiteral("public")},
                 {QStringLiteral("Name"), QStringLiteral("kelvaro-test")},
                 {QStringLiteral("Alias"), QStringLiteral("kelvaro-test")},
                 {QStringLiteral("Class"), quint32(0x6c010c)},
                 {QStringLiteral("Powered"), !m_options.poweredOff},
                 {QStringLiteral("Discoverable"), false},
                 {QStringLiteral("Pairable"), true},
                 {QStringLiteral("Discovering"), false},
                 {QStringLiteral("UUIDs"), QStringList{uuid16(0x1800), uuid16(0x1801)}}});
        }
        // The OBD adapter advertises its serial service on FFF0 and FFE0, nothing on the others.
        QStringList advertised;
        if (m_options.layout == QLatin1String("fff0"))
            advertised = {uuid16(0xfff0)};
        else if (m_options.layout == QLatin1String("ffe0"))
            advertised = {uuid16(0xffe0)};
        addDevice(kObdAddress, QStringLiteral("OBDII"), -70, advertised);
        addDevice(QStringLiteral("11:22:33:44:55:66"), QStringLiteral("HRM Band"), -50, {uuid16(0x180d)});
        addDevice(QStringLiteral("C0:FF:EE:00:00:01"), QStringLiteral("C0-FF-EE-00-00-01"), -60, {});

        const QString dev = devicePath(kObdAddress);
        addService(dev + QStringLiteral("/service0001"), uuid16(0x1800));
        addCharacteristic(dev + QStringLiteral("/service0001/char0002"), uuid16(0x2a00), {QStringLiteral("read")},
                          QByteArray("OBDII"));
        const QString service = dev + QStringLiteral("/service000a");
        const QString first = service + QStringLiteral("/char000b");
        const QString second = service + QStringLiteral("/char000e");
        if (m_options.layout == QLatin1String("fff0")) {
            addService(service, uuid16(0xfff0));
            addCharacteristic(first, uuid16(0xfff1), {QStringLiteral("notify")});
            addCharacteristic(second, uuid16(0xfff2), {QStringLiteral("write-without-response"), QStringLiteral("write")});
            m_notify = first;
        } else if (m_options.layout == QLatin1String("ffe0")) {
            addService(service, uuid16(0xffe0));
            addCharacteristic(first, uuid16(0xffe1),
                              {QStringLiteral("read"), QStringLiteral("write-without-response"), QStringLiteral("notify")});
            m_notify = first;
        } else if (m_options.layout == QLatin1String("vendor")) {
            addService(service, QStringLiteral("e7810a71-73ae-499d-8c15-faa9aef0c3f2"));
            addCharacteristic(first, QStringLiteral("bef8d6c9-9c21-4c9e-b632-bd58c1009f9f"),
                              {QStringLiteral("read"), QStringLiteral("write"), QStringLiteral("notify")});
            m_notify = first;
        } else {
            // A layout of no known maker: found by the characteristics' properties, the input first.
            addService(service, QStringLiteral("6e400001-b5a3-f393-e0a9-e50e24dcca9e"));
            addCharacteristic(first, QStringLiteral("6e400002-b5a3-f393-e0a9-e50e24dcca9e"),
                              {QStringLiteral("write"), QStringLiteral("write-without-response")});
            addCharacteristic(second, QStringLiteral("6e400003-b5a3-f393-e0a9-e50e24dcca9e"), {QStringLiteral("notify")});
            m_notify = second;
        }
        addConfiguration(m_notify);

        // A heart-rate band: a notifying measurement and a writable control point.
        const QString band = devicePath(QStringLiteral("11:22:33:44:55:66")) + QStringLiteral("/service0010");
        addService(band, uuid16(0x180d));
        addCharacteristic(band + QStringLiteral("/char0011"), uuid16(0x2a37), {QStringLiteral("notify")});
        addConfiguration(band + QStringLiteral("/char0011"));
        addCharacteristic(band + QStringLiteral("/char0014"), uuid16(0x2a39), {QStringLiteral("write")});

        if (m_options.bandOnly) {
            for (const QString &address : {kObdAddress, QStringLiteral("C0:FF:EE:00:00:01")}) {
                for (auto it = m_objects.begin(); it != m_objects.end();)
                    it = it.key().startsWith(devicePath(address)) ? m_objects.erase(it) : std::next(it);
            }
        }
    }

    // Qt hands on a notification only for a characteristic with its client configuration.
    void addConfiguration(const QString &characteristic)
    {
        add(characteristic + QStringLiteral("/desc000d"), kDescriptor,
            {{QStringLiteral("UUID"), uuid16(0x2902)},
             {QStringLiteral("Characteristic"), QVariant::fromValue(QDBusObjectPath(characteristic))},
             {QStringLiteral("Value"), QByteArray::fromHex("0000")}});
    }

    void addDevice(const QString &address, const QString &alias, qint16 rssi, const QStringList &uuids)
    {
        add(devicePath(address), kDevice,
            {{QStringLiteral("Address"), address},
             {QStringLiteral("AddressType"), QStringLiteral("public")},
             {QStringLiteral("Name"), alias},
             {QStringLiteral("Alias"), alias},
             {QStringLiteral("Adapter"), QVariant::fromValue(QDBusObjectPath(kHci))},
             {QStringLiteral("Paired"), false},
             {QStringLiteral("Trusted"), false},
             {QStringLiteral("Blocked"), false},
             {QStringLiteral("LegacyPairing"), false},
             {QStringLiteral("Connected"), false},
             {QStringLiteral("ServicesResolved"), false},
             {QStringLiteral("RSSI"), rssi},
             {QStringLiteral("UUIDs"), uuids}});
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
        m_objects[path][iface][name] = value;
        QDBusMessage signal = QDBusMessage::createSignal(path, kProperties, QStringLiteral("PropertiesChanged"));
        signal << iface << QVariantMap{{name, value}} << QStringList();
        connection->send(signal);
    }

    // The device an object of the GATT tree belongs to.
    static QString deviceOf(const QString &path) { return path.section(QLatin1Char('/'), 0, 4); }

    bool connected(const QString &path) const
    {
        return m_objects.value(deviceOf(path)).value(kDevice).value(QStringLiteral("Connected")).toBool();
    }

    void adapterCall(const QString &member, const Reply &reply, const Error &error)
    {
        if (member == QLatin1String("StartDiscovery") || member == QLatin1String("StopDiscovery")) {
            if (m_options.poweredOff) {
                error(QStringLiteral("org.bluez.Error.NotReady"), QStringLiteral("Resource Not Ready"));
                return;
            }
            reply({});
            set(kHci, kAdapter, QStringLiteral("Discovering"), member == QLatin1String("StartDiscovery"));
        } else if (member == QLatin1String("GetDiscoveryFilters")) {
            reply({QStringList{QStringLiteral("UUIDs"), QStringLiteral("RSSI"), QStringLiteral("Transport")}});
        } else {
            reply({}); // SetDiscoveryFilter, RemoveDevice
        }
    }

    void deviceCall(const QString &path, const QString &member, const Reply &reply, const Error &error)
    {
        if (member == QLatin1String("Connect")) {
            if (m_options.poweredOff) {
                error(QStringLiteral("org.bluez.Error.NotReady"), QStringLiteral("Resource Not Ready"));
                return;
            }
            set(path, kDevice, QStringLiteral("Connected"), true);
            reply({});
            if (!m_options.unresolved || path != devicePath(kObdAddress))
                QTimer::singleShot(20, &m_chip, [this, path] { set(path, kDevice, QStringLiteral("ServicesResolved"), true); });
        } else if (member == QLatin1String("Disconnect")) {
            reply({});
            linkDown(path);
        } else {
            error(QStringLiteral("org.bluez.Error.NotSupported"), member);
        }
    }

    void linkDown(const QString &path)
    {
        if (path == devicePath(kObdAddress)) {
            m_queue.clear();
            m_pace.stop();
            set(m_notify, kCharacteristic, QStringLiteral("Notifying"), false);
        }
        set(path, kDevice, QStringLiteral("ServicesResolved"), false);
        set(path, kDevice, QStringLiteral("Connected"), false);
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
        if (member == QLatin1String("ReadValue")) {
            reply({props.value(QStringLiteral("Value"))});
        } else if (member == QLatin1String("StartNotify") || member == QLatin1String("StopNotify")) {
            if (!flags.contains(QLatin1String("notify"))) {
                error(QStringLiteral("org.bluez.Error.NotSupported"), QStringLiteral("Operation is not supported"));
                return;
            }
            reply({});
            set(path, kCharacteristic, QStringLiteral("Notifying"), member == QLatin1String("StartNotify"));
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
            } else if (value.size() > 20) {
                // ATT's default MTU of 23 leaves 20 bytes for a write.
                error(QStringLiteral("org.bluez.Error.InvalidValueLength"), QStringLiteral("Invalid Length"));
            } else {
                reply({});
                if (path.startsWith(devicePath(kObdAddress)))
                    hear(value);
            }
        } else {
            error(QStringLiteral("org.bluez.Error.NotSupported"), member);
        }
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
                QTimer::singleShot(0, &m_chip, [this] { linkDown(devicePath(kObdAddress)); });
                return;
            }
            ++m_commands;
        }
        m_chip.receive(bytes, m_chip.baud());
    }

    void chipSent(const QByteArray &bytes)
    {
        if (m_options.muteAfter >= 0 && m_commands > m_options.muteAfter)
            return;
        queue(bytes);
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
        if (m_objects.value(m_notify).value(kCharacteristic).value(QStringLiteral("Notifying")).toBool())
            set(m_notify, kCharacteristic, QStringLiteral("Value"), piece);
    }

    Options m_options;
    QMap<QString, InterfaceList> m_objects;
    QString m_notify;
    sim::Car m_car;
    sim::Chip m_chip;
    QList<QByteArray> m_queue;
    QTimer m_pace;
    int m_commands = 0;
    bool m_strayDue = false;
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
    parser.addOption({QStringLiteral("layout"), QStringLiteral("fff0, ffe0, vendor or generic."), QStringLiteral("name"),
                      QStringLiteral("fff0")});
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
    parser.addOption({QStringLiteral("drip-after"),
                      QStringLiteral("Commands answered before the notifications come a byte a second."), QStringLiteral("n")});
    parser.addOption({QStringLiteral("refuse-writes"), QStringLiteral("Every write is refused.")});
    parser.addOption({QStringLiteral("unresolved"), QStringLiteral("Connects, the services are never resolved.")});
    parser.addOption({QStringLiteral("powered-off"), QStringLiteral("Bluetooth switched off.")});
    parser.addOption({QStringLiteral("no-adapter"), QStringLiteral("No adapter hci0.")});
    parser.addOption({QStringLiteral("band-only"), QStringLiteral("Only the heart-rate band in reach.")});
    parser.process(app);

    // Never the machine's own bus: only one a test started and named.
    const QByteArray bus = qgetenv("DBUS_SYSTEM_BUS_ADDRESS");
    if (bus.isEmpty() || bus.contains("/run/dbus/") || bus.contains("/var/run/dbus/")) {
        std::fputs("kelvaro-bluez: DBUS_SYSTEM_BUS_ADDRESS must name a private bus\n", stderr);
        return 2;
    }

    Options options;
    options.layout = parser.value(QStringLiteral("layout"));
    options.piece = qMax(1, parser.value(QStringLiteral("piece")).toInt());
    options.burst = parser.isSet(QStringLiteral("burst"));
    options.paceMs = qMax(1, parser.value(QStringLiteral("pace")).toInt());
    options.stray = QByteArray::fromHex(parser.value(QStringLiteral("stray")).toLatin1());
    if (parser.isSet(QStringLiteral("drop-after")))
        options.dropAfter = parser.value(QStringLiteral("drop-after")).toInt();
    if (parser.isSet(QStringLiteral("mute-after")))
        options.muteAfter = parser.value(QStringLiteral("mute-after")).toInt();
    if (parser.isSet(QStringLiteral("drip-after")))
        options.dripAfter = parser.value(QStringLiteral("drip-after")).toInt();
    options.refuseWrites = parser.isSet(QStringLiteral("refuse-writes"));
    options.unresolved = parser.isSet(QStringLiteral("unresolved"));
    options.poweredOff = parser.isSet(QStringLiteral("powered-off"));
    options.noAdapter = parser.isSet(QStringLiteral("no-adapter"));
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
    return app.exec();
}
