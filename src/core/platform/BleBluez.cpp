/*
 * Sends method calls to BlueZ over the system bus and answers questions about its object tree. The
 * reply to the listing call is flattened into entries of path, interface and properties, which the
 * lookups scan without further bus traffic, so their results are as old as that reply. Replies and
 * errors reach the same callback, tied to a context object, and a separate helper tells the two
 * apart.
 */
#include "platform/BleBluez.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QMap>
#include <QTimer>

namespace bluez {

namespace {

const QString kService = QStringLiteral("org.bluez");
const QString kAdapter = QStringLiteral("org.bluez.Adapter1");
const QString kDevice = QStringLiteral("org.bluez.Device1");
const QString kGattService = QStringLiteral("org.bluez.GattService1");
const QString kGattCharacteristic = QStringLiteral("org.bluez.GattCharacteristic1");

using InterfaceList = QMap<QString, QVariantMap>;
using ManagedObjectList = QMap<QDBusObjectPath, InterfaceList>;

// A missing or differently typed property gives an empty path, which matches no listed object.
QString pathOf(const QVariant &value)
{
    return qvariant_cast<QDBusObjectPath>(value).path();
}

} // namespace

Objects::Objects(const QDBusMessage &reply)
{
    // An error or an empty reply leaves the list empty, so each lookup then finds nothing.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return;
    ManagedObjectList list;
    reply.arguments().constFirst().value<QDBusArgument>() >> list;
    // An object with several BlueZ interfaces gets one entry for each, all with the same path.
    // Interfaces outside "org.bluez." are skipped.
    for (auto it = list.cbegin(); it != list.cend(); ++it)
        for (auto iface = it.value().cbegin(); iface != it.value().cend(); ++iface)
            if (iface.key().startsWith(QLatin1String("org.bluez.")))
                m_objects.append({it.key().path(), iface.key(), iface.value()});
}

QList<Objects::Controller> Objects::controllers() const
{
    QList<Controller> controllers;
    for (const Object &o : m_objects)
        if (o.interface == kAdapter)
            controllers.append({QBluetoothAddress(o.properties.value(QStringLiteral("Address")).toString()),
                                o.properties.value(QStringLiteral("Powered")).toBool()});
    return controllers;
}

std::optional<Objects::Device> Objects::device(const QBluetoothAddress &address,
                                               const QList<QBluetoothAddress> &controllers) const
{
    QMap<QString, QBluetoothAddress> controllerAt; // by its object's path
    for (const Object &o : m_objects)
        if (o.interface == kAdapter)
            controllerAt.insert(o.path, QBluetoothAddress(o.properties.value(QStringLiteral("Address")).toString()));
    std::optional<Device> found;
    // Starts one past the last valid index, so a lower rank is a better match.
    qsizetype foundRank = controllers.size();
    for (const Object &o : m_objects) {
        if (o.interface != kDevice || QBluetoothAddress(o.properties.value(QStringLiteral("Address")).toString()) != address)
            continue;
        const QBluetoothAddress controller = controllerAt.value(pathOf(o.properties.value(QStringLiteral("Adapter"))));
        qsizetype rank = controllers.indexOf(controller);
        // This check must come before the connected case below, which uses -1 as the best rank. A
        // device under a controller not in the caller's list is left out even if connected.
        if (rank < 0)
            continue;
        if (o.properties.value(QStringLiteral("Connected")).toBool())
            rank = -1;
        // With controllers {A, B}, a device known under both ranks 0 and 1 and A's object is
        // taken; if it is connected through B, that one ranks -1 and wins. On equal ranks the
        // earlier object stays.
        if (!found || rank < foundRank) {
            found = Device{o.path, controller};
            foundRank = rank;
        }
    }
    return found;
}

QString Objects::characteristic(const QString &devicePath, const QBluetoothUuid &service, const QBluetoothUuid &uuid) const
{
    // The slash keeps out another device whose path merely begins with the same characters.
    const QString below = devicePath + QLatin1Char('/');
    for (const Object &s : m_objects) {
        if (s.interface != kGattService || !s.path.startsWith(below)
            || QBluetoothUuid(s.properties.value(QStringLiteral("UUID")).toString()) != service)
            continue;
        // The Service property ties a characteristic to this very service, so the same UUID under
        // another one does not match. If nothing matches here, the outer loop goes on to a further
        // service with the same UUID.
        for (const Object &c : m_objects)
            if (c.interface == kGattCharacteristic && pathOf(c.properties.value(QStringLiteral("Service"))) == s.path
                && QBluetoothUuid(c.properties.value(QStringLiteral("UUID")).toString()) == uuid)
                return c.path;
    }
    return QString();
}

void call(QObject *context, const QString &path, const QString &interface, const QString &method,
          const QVariantList &arguments, const Answer &answer)
{
    QDBusConnection bus = QDBusConnection::systemBus();
    // Without a system bus Qt's pending call never finishes.
    if (!bus.isConnected()) {
        const QDBusMessage refusal = QDBusMessage::createError(QDBusError::Disconnected, bus.lastError().message());
        // Posting the refusal lets the caller finish first, as with a real call; the timer is
        // dropped if context goes before it fires.
        QTimer::singleShot(0, context, [answer, refusal] { answer(refusal); });
        return;
    }
    QDBusMessage message = QDBusMessage::createMethodCall(kService, path, interface, method);
    message.setArguments(arguments);
    // As a child of context the watcher is deleted with it, and the answer is then never called.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(message), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context, [answer](QDBusPendingCallWatcher *done) {
        // Deletion waits for the event loop, so the reply can still be read on the next line.
        done->deleteLater();
        answer(done->reply());
    });
}

void listObjects(QObject *context, const Answer &answer)
{
    // One call brings every object with its properties, enough to build Objects from.
    call(context, QStringLiteral("/"), QStringLiteral("org.freedesktop.DBus.ObjectManager"),
         QStringLiteral("GetManagedObjects"), {}, answer);
}

void watchOwner(QObject *context, const std::function<void(const QString &formerOwner)> &changed)
{
    // Of the signal's name, former owner and new owner only the former is passed on, to be
    // compared with the sender of an earlier reply.
    auto *watcher = new QDBusServiceWatcher(kService, QDBusConnection::systemBus(),
                                            QDBusServiceWatcher::WatchForOwnerChange, context);
    // Queued: what changed may delete the watcher, which has more to emit after this signal.
    QObject::connect(
        watcher, &QDBusServiceWatcher::serviceOwnerChanged, context,
        [changed](const QString &, const QString &formerOwner, const QString &) { changed(formerOwner); },
        Qt::QueuedConnection);
}

std::optional<Refusal> refusalOf(const QDBusMessage &reply)
{
    // Only an error message counts as a refusal; its text may be empty while the name tells the
    // kind.
    if (reply.type() != QDBusMessage::ErrorMessage)
        return std::nullopt;
    return Refusal{reply.errorName(), reply.errorMessage()};
}

} // namespace bluez
