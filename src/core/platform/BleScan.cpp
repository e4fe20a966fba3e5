#include "platform/BleScan.h"

#include "platform/BleLayouts.h"

#include <QBluetoothDeviceDiscoveryAgent>
#include <QBluetoothLocalDevice>
#include <algorithm>

BleScan::BleScan(QObject *parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &BleScan::end);
}

BleScan::~BleScan()
{
    stop();
}

void BleScan::start(int ms)
{
    stop();
    m_devices.clear();
    m_errorText.clear();
    m_active = true;
    // Without BlueZ on the system bus there is nothing to search with.
    const QList<QBluetoothHostInfo> hosts = QBluetoothLocalDevice::allDevices();
    if (hosts.isEmpty()) {
        QTimer::singleShot(0, this, [this] { fail(QStringLiteral("this computer has no Bluetooth adapter (or BlueZ is not running)")); });
        return;
    }
    m_agent = std::make_unique<QBluetoothDeviceDiscoveryAgent>(hosts.first().address());
    m_agent->setLowEnergyDiscoveryTimeout(ms);
    connect(m_agent.get(), &QBluetoothDeviceDiscoveryAgent::deviceDiscovered, this, &BleScan::found);
    connect(m_agent.get(), &QBluetoothDeviceDiscoveryAgent::deviceUpdated, this,
            [this](const QBluetoothDeviceInfo &info) { found(info); });
    connect(m_agent.get(), &QBluetoothDeviceDiscoveryAgent::finished, this, &BleScan::end);
    connect(m_agent.get(), &QBluetoothDeviceDiscoveryAgent::errorOccurred, this,
            [this](QBluetoothDeviceDiscoveryAgent::Error error) {
                fail(error == QBluetoothDeviceDiscoveryAgent::PoweredOffError
                         ? QStringLiteral("Bluetooth is switched off")
                         : QStringLiteral("the Bluetooth search failed: %1").arg(m_agent->errorString()));
            });
    m_timer.start(ms + 2000);
    // Qt reports some failures within the call: they come after start() has returned.
    QBluetoothDeviceDiscoveryAgent *agent = m_agent.get();
    QTimer::singleShot(0, agent, [this, agent] {
        if (m_agent.get() == agent)
            agent->start(QBluetoothDeviceDiscoveryAgent::LowEnergyMethod);
    });
}

void BleScan::found(const QBluetoothDeviceInfo &info)
{
    if (!(info.coreConfigurations() & QBluetoothDeviceInfo::LowEnergyCoreConfiguration))
        return;
    const QList<QBluetoothUuid> uuids = info.serviceUuids();
    if (!ble::mayBeAdapter(uuids))
        return;
    Device device{info.name(), info.address(), info.rssi(), ble::hasAdapterName(info.name())};
    for (const QBluetoothUuid &uuid : uuids)
        device.likely = device.likely || ble::isSerialService(uuid);
    for (Device &known : m_devices) {
        if (known.address == device.address) {
            known = device;
            return;
        }
    }
    m_devices.append(device);
}

QList<BleScan::Device> BleScan::devices() const
{
    QList<Device> sorted = m_devices;
    // A signal strength of 0 is not known, and goes after every measured one.
    const auto strength = [](const Device &d) { return d.rssi == 0 ? -1000 : int(d.rssi); };
    std::stable_sort(sorted.begin(), sorted.end(), [&](const Device &a, const Device &b) {
        if (a.likely != b.likely)
            return a.likely;
        return strength(a) > strength(b);
    });
    return sorted;
}

void BleScan::end()
{
    if (!m_active)
        return;
    stop();
    emit finished();
}

void BleScan::fail(const QString &reason)
{
    if (!m_active)
        return;
    stop();
    m_errorText = reason;
    emit failed(reason);
}

void BleScan::stop()
{
    m_active = false;
    m_timer.stop();
    if (!m_agent)
        return;
    QBluetoothDeviceDiscoveryAgent *agent = m_agent.release();
    agent->disconnect(this);
    agent->stop();
    agent->deleteLater();
}
