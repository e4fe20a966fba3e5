/*
 * Passes on the names BlueZ gives to devices while a search runs. The constructor subscribes to
 * property changes without an object path, so one subscription also covers devices that appear
 * later. The slot keeps changes of the device interface only, takes the address from the object
 * path and emits named() when both an alias and an address are there.
 */
#include "platform/BleNames.h"

#include <QDBusConnection>
#include <QDBusMessage>

namespace {

const QString kBluez = QStringLiteral("org.bluez");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kChanged = QStringLiteral("PropertiesChanged");
const char kSlot[] = SLOT(propertiesChanged(QString,QVariantMap,QStringList,QDBusMessage));

// BlueZ names a device's object after its address: ".../hci0/dev_AA_BB_CC_11_22_33".
QBluetoothAddress addressOf(const QString &path)
{
    const QString last = path.section(QLatin1Char('/'), -1);
    // A null address marks a path that is no device's; the slot drops it.
    if (!last.startsWith(QLatin1String("dev_")))
        return QBluetoothAddress();
    return QBluetoothAddress(last.mid(4).replace(QLatin1Char('_'), QLatin1Char(':')));
}

} // namespace

BleNames::BleNames(QObject *parent) : QObject(parent)
{
    // Every object of BlueZ's: the devices are not known before they are seen.
    QDBusConnection::systemBus().connect(kBluez, QString(), kProperties, kChanged, this, kSlot);
}

BleNames::~BleNames()
{
    // disconnect() finds the subscription by its arguments, so they must stay the same as in the
    // constructor.
    QDBusConnection::systemBus().disconnect(kBluez, QString(), kProperties, kChanged, this, kSlot);
}

void BleNames::propertiesChanged(const QString &interface, const QVariantMap &changed, const QStringList &,
                                 const QDBusMessage &message)
{
    if (interface != QLatin1String("org.bluez.Device1"))
        return;
    // The map holds only what changed: a change of signal strength alone gives an empty alias
    // here.
    const QString alias = changed.value(QStringLiteral("Alias")).toString();
    const QBluetoothAddress address = addressOf(message.path());
    if (!alias.isEmpty() && !address.isNull())
        emit named(address, alias);
}
