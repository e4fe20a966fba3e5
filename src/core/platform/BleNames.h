// The names BlueZ learns of devices after it first showed them, as from a scan response: Qt's
// search passes a device on again only for a new signal strength, and keeps its first name then.
// The names are heard on BlueZ's own bus, as the device's alias changes.
#pragma once

#include <QBluetoothAddress>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

class QDBusMessage;

class BleNames : public QObject
{
    Q_OBJECT
public:
    explicit BleNames(QObject *parent = nullptr);
    ~BleNames() override;

signals:
    void named(const QBluetoothAddress &address, const QString &name);

private slots:
    void propertiesChanged(const QString &interface, const QVariantMap &changed, const QStringList &invalidated,
                           const QDBusMessage &message);
};
