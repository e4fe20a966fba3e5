// A bounded search for Bluetooth LE adapters: the devices that may be one, those with a known
// layout or an adapter's name first, then by signal strength.
#pragma once

#include <QBluetoothAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>

class QBluetoothDeviceDiscoveryAgent;
class QBluetoothDeviceInfo;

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

    static constexpr int kDefaultMs = 8000;

    explicit BleScan(QObject *parent = nullptr);
    ~BleScan() override;

    // Starts a search that ends after ms; finished() or failed() tells how it ended, not before
    // this returns.
    void start(int ms = kDefaultMs);
    void stop();
    bool isActive() const { return m_active; }

    // What was found so far, in the order to show.
    QList<Device> devices() const;
    QString errorText() const { return m_errorText; }

signals:
    void finished();
    void failed(const QString &reason);

private:
    void found(const QBluetoothDeviceInfo &info);
    void end();
    void fail(const QString &reason);

    std::unique_ptr<QBluetoothDeviceDiscoveryAgent> m_agent;
    QList<Device> m_devices;
    QTimer m_timer; // the search's own bound, beside the agent's
    bool m_active = false;
    QString m_errorText;
};
