// A bounded search for Bluetooth LE adapters, through every controller of the computer that is
// switched on (a built-in one and a USB dongle alike): the devices that may be one, those with a
// known layout or an adapter's name first, then by signal strength; or a search for one device by
// its address, which ends as soon as any controller hears it.
#pragma once

#include <QBluetoothAddress>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>
#include <vector>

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
        BluetoothOff, // every controller switched off before the search
        SwitchedOff,  // the last controller that searched switched off while it ran
        Failed,       // BlueZ ended the search of every controller otherwise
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

    // What was found so far, each device once (as the controller that hears it best), in the order
    // to show; nothing once the search failed, as it may have missed any device, and nothing of a
    // controller switched off in it.
    QList<Device> devices() const;
    // Of a search for one device: whether a controller heard it, and those that did, the one that
    // hears it best first.
    bool saw(const QBluetoothAddress &address) const;
    QList<QBluetoothAddress> heardBy(const QBluetoothAddress &address) const;
    Failure failure() const { return m_failure; }
    QString errorText() const { return m_errorText; }

signals:
    void finished();
    void failed(const QString &reason);

private:
    // One controller's part of the search.
    struct Part
    {
        std::unique_ptr<QBluetoothDeviceDiscoveryAgent> agent;
        std::unique_ptr<QBluetoothLocalDevice> host; // tells when it is switched off
        QBluetoothAddress controller;
        QList<Device> devices;
        enum class End { Running, Finished, SwitchedOff, Failed } end = End::Running;
        QString detail; // why it failed
    };

    void startPart(Part &part, const QBluetoothAddress &controller, int ms);
    void found(Part &part, const QBluetoothDeviceInfo &info);
    void named(const QBluetoothAddress &address, const QString &name);
    // The part ended so; the search ends with the last.
    void partEnded(Part &part, Part::End end, const QString &detail = QString());
    void stopPart(Part &part);
    void end();
    void fail(Failure failure, const QString &detail = QString());

    std::vector<std::unique_ptr<Part>> m_parts;
    std::unique_ptr<BleNames> m_names;
    QBluetoothAddress m_wanted;
    QHash<QString, QString> m_lateNames; // by address: names heard after the device was first seen
    QTimer m_timer; // the search's own bound, beside the agent's
    bool m_active = false;
    Failure m_failure = Failure::None;
    QString m_errorText;
};
