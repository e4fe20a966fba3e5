#include "platform/BleScan.h"

#include "platform/BleLayouts.h"
#include "platform/BleNames.h"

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

void BleScan::startFor(const QBluetoothAddress &address, int ms)
{
    start(ms);
    m_wanted = address;
}

void BleScan::start(int ms)
{
    stop();
    m_wanted = QBluetoothAddress();
    m_devices.clear();
    m_lateNames.clear();
    m_failure = Failure::None;
    m_errorText.clear();
    m_active = true;
    // Without BlueZ on the system bus there is nothing to search with.
    const QList<QBluetoothHostInfo> hosts = QBluetoothLocalDevice::allDevices();
    if (hosts.isEmpty()) {
        QTimer::singleShot(0, this, [this] { fail(Failure::NoBluetooth); });
        return;
    }
    // Qt's search goes on to its end when Bluetooth is switched off under it, with what it saw
    // before; the adapter's own state tells.
    m_host = std::make_unique<QBluetoothLocalDevice>(hosts.first().address());
    connect(m_host.get(), &QBluetoothLocalDevice::hostModeStateChanged, this,
            [this](QBluetoothLocalDevice::HostMode mode) {
                if (mode == QBluetoothLocalDevice::HostPoweredOff)
                    fail(Failure::SwitchedOff);
            });
    m_names = std::make_unique<BleNames>();
    connect(m_names.get(), &BleNames::named, this, &BleScan::named);
    m_agent = std::make_unique<QBluetoothDeviceDiscoveryAgent>(hosts.first().address());
    m_agent->setLowEnergyDiscoveryTimeout(ms);
    connect(m_agent.get(), &QBluetoothDeviceDiscoveryAgent::deviceDiscovered, this, &BleScan::found);
    connect(m_agent.get(), &QBluetoothDeviceDiscoveryAgent::deviceUpdated, this,
            [this](const QBluetoothDeviceInfo &info) { found(info); });
    connect(m_agent.get(), &QBluetoothDeviceDiscoveryAgent::finished, this, &BleScan::end);
    connect(m_agent.get(), &QBluetoothDeviceDiscoveryAgent::errorOccurred, this,
            [this](QBluetoothDeviceDiscoveryAgent::Error error) {
                if (error == QBluetoothDeviceDiscoveryAgent::PoweredOffError)
                    fail(Failure::BluetoothOff);
                else if (m_host->hostMode() == QBluetoothLocalDevice::HostPoweredOff)
                    fail(Failure::SwitchedOff);
                else
                    fail(Failure::Failed, m_agent->errorString());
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
    if (!m_active)
        return;
    const bool wanted = !m_wanted.isNull() && info.address() == m_wanted;
    if (!wanted && !m_wanted.isNull())
        return;
    const QList<QBluetoothUuid> uuids = info.serviceUuids();
    if (!wanted && (!(info.coreConfigurations() & QBluetoothDeviceInfo::LowEnergyCoreConfiguration)
                    || !ble::mayBeAdapter(uuids)))
        return;
    // Qt keeps the first name of a device: one heard later stays.
    const QString name = m_lateNames.value(info.address().toString(), info.name());
    Device device{name, info.address(), info.rssi(), ble::hasAdapterName(name)};
    for (const QBluetoothUuid &uuid : uuids)
        device.likely = device.likely || ble::isSerialService(uuid);
    const auto known = std::find_if(m_devices.begin(), m_devices.end(),
                                    [&](const Device &d) { return d.address == device.address; });
    if (known != m_devices.end())
        *known = device;
    else
        m_devices.append(device);
    if (wanted)
        end();
}

void BleScan::named(const QBluetoothAddress &address, const QString &name)
{
    m_lateNames.insert(address.toString(), name);
    for (Device &device : m_devices) {
        if (device.address == address) {
            device.name = name;
            device.likely = device.likely || ble::hasAdapterName(name);
        }
    }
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

bool BleScan::saw(const QBluetoothAddress &address) const
{
    return std::any_of(m_devices.cbegin(), m_devices.cend(), [&](const Device &d) { return d.address == address; });
}

void BleScan::end()
{
    if (!m_active)
        return;
    stop();
    emit finished();
}

void BleScan::fail(Failure failure, const QString &detail)
{
    if (!m_active)
        return;
    stop();
    m_devices.clear();
    m_failure = failure;
    switch (failure) {
    case Failure::None:
        break;
    case Failure::NoBluetooth:
        m_errorText = QStringLiteral("this computer has no Bluetooth adapter (or BlueZ is not running)");
        break;
    case Failure::BluetoothOff:
        m_errorText = QStringLiteral("Bluetooth is switched off");
        break;
    case Failure::SwitchedOff:
        m_errorText = QStringLiteral("Bluetooth was switched off");
        break;
    case Failure::Failed:
        m_errorText = QStringLiteral("the Bluetooth search failed: %1").arg(detail);
        break;
    }
    emit failed(m_errorText);
}

void BleScan::stop()
{
    m_active = false;
    m_timer.stop();
    m_names.reset();
    if (m_host) {
        // Called from its own signal too: it goes once that has returned.
        QBluetoothLocalDevice *host = m_host.release();
        host->disconnect(this);
        host->deleteLater();
    }
    if (!m_agent)
        return;
    QBluetoothDeviceDiscoveryAgent *agent = m_agent.release();
    agent->disconnect(this);
    agent->stop();
    agent->deleteLater();
}
