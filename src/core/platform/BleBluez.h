// BlueZ's own D-Bus calls, for what Qt's Bluetooth does not say: under which controller BlueZ
// knows a device, and why it refused a connect, a switch-on of the notifications or a write (Qt
// reports each as one unknown error, its name and message only in a debug line). The calls go to
// BlueZ on the system bus, as Qt's own do, and answer later, in the event loop, also without a
// system bus, whose refusal they answer at once.
#pragma once

#include <QBluetoothAddress>
#include <QBluetoothUuid>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <functional>
#include <optional>

class QDBusMessage;

namespace bluez {

// BlueZ's answer to a call: nothing for success, or its error's name and message
// ("org.bluez.Error.Failed", "le-connection-abort-by-local").
struct Refusal
{
    QString name;
    QString message;
    // The last part of the name ("Failed"), the way BlueZ's documents name its errors.
    QString kind() const { return name.section(QLatin1Char('.'), -1); }
};

// BlueZ's objects as GetManagedObjects lists them, read once for the questions below.
class Objects
{
public:
    explicit Objects(const QDBusMessage &reply);

    // BlueZ's controllers, in the order of their objects (hci0, hci1, ...).
    struct Controller
    {
        QBluetoothAddress address;
        bool powered = false;
    };
    QList<Controller> controllers() const;

    // The device's object under the first of these controllers that knows it, one it is connected
    // through first; empty when none does.
    struct Device
    {
        QString path;
        QBluetoothAddress controller;
    };
    std::optional<Device> device(const QBluetoothAddress &address, const QList<QBluetoothAddress> &controllers) const;
    // The object of a characteristic of the device's service; empty when it has none.
    QString characteristic(const QString &devicePath, const QBluetoothUuid &service, const QBluetoothUuid &uuid) const;

private:
    struct Object
    {
        QString path;
        QString interface; // the one of BlueZ's that the object is: "org.bluez.Device1", ...
        QVariantMap properties;
    };
    QList<Object> m_objects;
};

using Answer = std::function<void(const QDBusMessage &reply)>;

// Calls a method of one of BlueZ's objects; answer gets the reply or the error, unless context
// has gone by then.
void call(QObject *context, const QString &path, const QString &interface, const QString &method,
          const QVariantList &arguments, const Answer &answer);
// BlueZ's whole tree.
void listObjects(QObject *context, const Answer &answer);
// Calls changed with the owner it had (its unique name, empty for none), later in the event loop,
// whenever BlueZ's name on the system bus changes its owner: bluetoothd left the bus (stopped or
// crashed) or took it again; until context goes. A reply's sender (QDBusMessage::service()) is
// the owner that answered it.
void watchOwner(QObject *context, const std::function<void(const QString &formerOwner)> &changed);

// The refusal a reply holds, if it is an error.
std::optional<Refusal> refusalOf(const QDBusMessage &reply);

} // namespace bluez
