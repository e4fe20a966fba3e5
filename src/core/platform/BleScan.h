// A bounded search for Bluetooth LE adapters: the devices that may be one, those with a known
// layout or an adapter's name first, then by signal strength; or a search for one device by its
// address, which ends as soon as it is seen.
#pragma once

#include <QBluetoothAddress>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>

class BleNames;
class QBluetoothDeviceDiscoveryAgent;
class QBluetoothDeviceInfo;
class QBluetoothLocalDevice;

class BleScan : public QObject
{
    Q_OBJECT
public:
    struct Device
    {
        QString name; // as BlueZ shows it (its alias)
        QBluetoothAddress address;
        qint16 rssi = 0; // dBm; 0: not known
        bool likely = false; // a known layout or an adapter's name
    };

    enum class Failure {
        None,
        NoBluetooth,  // no Bluetooth adapter in the computer (or no BlueZ)
        BluetoothOff, // switched off before the search
        SwitchedOff,  // switched off while it ran
        Failed,       // BlueZ ended it otherwise
    };

    static constexpr int kDefaultMs = 8000;

    explicit BleScan(QObject *parent = nullptr);
    ~BleScan() override;

    // Starts a search that ends after ms; finished() or failed() tells how it ended, not before
    // this returns.
    void start(int ms = kDefaultMs);
    // The same for one device, of whatever kind, which ends it as soon as it is seen.
    void startFor(const QBluetoothAddress &address, int ms);
    void stop();
    bool isActive() const { return m_active; }

    // What was found so far, in the order to show; nothing once the search failed, as it may have
    // missed any device.
    QList<Device> devices() const;
    bool saw(const QBluetoothAddress &address) const;
    Failure failure() const { return m_failure; }
    QString errorText() const { return m_errorText; }

signals:
    void finished();
    void failed(const QString &reason);

private:
    void found(const QBluetoothDeviceInfo &info);
    void named(const QBluetoothAddress &address, const QString &name);
    void end();
    void fail(Failure failure, const QString &detail = QString());

    std::unique_ptr<QBluetoothDeviceDiscoveryAgent> m_agent;
    std::unique_ptr<QBluetoothLocalDevice> m_host; // tells when Bluetooth is switched off
    std::unique_ptr<BleNames> m_names;
    QBluetoothAddress m_wanted;
    QList<Device> m_devices;
    QHash<QString, QString> m_lateNames; // by address: names heard after the device was first seen
    QTimer m_timer; // the search's own bound, beside the agent's
    bool m_active = false;
    Failure m_failure = Failure::None;
    QString m_errorText;
};
