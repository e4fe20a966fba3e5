/*
 * Searches with one discovery agent per switched-on controller and merges their results. start()
 * sets up the parts, the agents' signals feed found(), which fills each part's own list, and
 * BleNames corrects names already listed. partEnded() waits for the last part before the search
 * ends through end() or fail(). Both act only while m_active is set, whereas stop() ends a search
 * without a signal. The lists outlive the end, so devices(), saw() and heardBy() still answer
 * afterwards, until a failure or the next start().
 */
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
    // Set after start(), which clears it. The agents start only from the event loop, so no device
    // is judged before the address is in place.
    m_wanted = address;
}

void BleScan::start(int ms)
{
    // Must come before the parts are cleared: it cuts the connections whose lambdas refer to the
    // parts, and leaves the agents to deleteLater() in case this runs within one of their signals.
    stop();
    m_wanted = QBluetoothAddress();
    m_parts.clear();
    m_lateNames.clear();
    m_failure = Failure::None;
    m_errorText.clear();
    m_active = true;
    // Without BlueZ on the system bus there is nothing to search with.
    const QList<QBluetoothHostInfo> hosts = QBluetoothLocalDevice::allDevices();
    if (hosts.isEmpty()) {
        // Deferred, so that failed() comes only after start() has returned.
        QTimer::singleShot(0, this, [this] { fail(Failure::NoBluetooth); });
        return;
    }
    m_names = std::make_unique<BleNames>();
    connect(m_names.get(), &BleNames::named, this, &BleScan::named);
    for (const QBluetoothHostInfo &host : hosts) {
        if (QBluetoothLocalDevice(host.address()).hostMode() == QBluetoothLocalDevice::HostPoweredOff)
            continue;
        // Each part is allocated on its own because the lambdas in startPart() keep a reference to
        // it, which a vector of plain parts would break as it grows.
        m_parts.push_back(std::make_unique<Part>());
        startPart(*m_parts.back(), host.address(), ms);
    }
    if (m_parts.empty()) {
        QTimer::singleShot(0, this, [this] { fail(Failure::BluetoothOff); });
        return;
    }
    // Two seconds beyond the agents' own limit: with 8000 ms they should finish by themselves, and
    // at 10000 ms end() closes the search with what was found if one has not reported.
    m_timer.start(ms + 2000);
}

void BleScan::startPart(Part &part, const QBluetoothAddress &controller, int ms)
{
    // Qt's search goes on to its end when the controller is switched off under it, with what it
    // saw before; the controller's own state tells.
    part.host = std::make_unique<QBluetoothLocalDevice>(controller);
    part.controller = controller;
    // Every connection of a part has this object as its receiver, which is what lets stopPart()
    // cut them all with disconnect(this).
    connect(part.host.get(), &QBluetoothLocalDevice::hostModeStateChanged, this,
            [this, &part](QBluetoothLocalDevice::HostMode mode) {
                if (mode == QBluetoothLocalDevice::HostPoweredOff)
                    partEnded(part, Part::End::SwitchedOff);
            });
    part.agent = std::make_unique<QBluetoothDeviceDiscoveryAgent>(controller);
    part.agent->setLowEnergyDiscoveryTimeout(ms);
    connect(part.agent.get(), &QBluetoothDeviceDiscoveryAgent::deviceDiscovered, this,
            [this, &part](const QBluetoothDeviceInfo &info) { found(part, info); });
    // An update takes the same way as a discovery: found() replaces the entry, so strength and
    // services stay current.
    connect(part.agent.get(), &QBluetoothDeviceDiscoveryAgent::deviceUpdated, this,
            [this, &part](const QBluetoothDeviceInfo &info) { found(part, info); });
    connect(part.agent.get(), &QBluetoothDeviceDiscoveryAgent::finished, this,
            [this, &part] { partEnded(part, Part::End::Finished); });
    connect(part.agent.get(), &QBluetoothDeviceDiscoveryAgent::errorOccurred, this,
            [this, &part](QBluetoothDeviceDiscoveryAgent::Error error) {
                // The controller's state is asked as well, since a loss of power may show up as
                // some other error.
                if (error == QBluetoothDeviceDiscoveryAgent::PoweredOffError
                    || part.host->hostMode() == QBluetoothLocalDevice::HostPoweredOff)
                    partEnded(part, Part::End::SwitchedOff);
                else
                    partEnded(part, Part::End::Failed, part.agent->errorString());
            });
    // Qt reports some failures within the call: they come after start() has returned.
    QBluetoothDeviceDiscoveryAgent *agent = part.agent.get();
    QTimer::singleShot(0, agent, [agent] { agent->start(QBluetoothDeviceDiscoveryAgent::LowEnergyMethod); });
}

void BleScan::found(Part &part, const QBluetoothDeviceInfo &info)
{
    // An ended part takes no more devices, or the list that partEnded() emptied could fill again.
    if (!m_active || part.end != Part::End::Running)
        return;
    const bool wanted = !m_wanted.isNull() && info.address() == m_wanted;
    if (!wanted && !m_wanted.isNull())
        return;
    // At its start the search lists what BlueZ remembers under the controller, in reach or not:
    // the device wanted is seen once the controller hears it, which gives its signal strength.
    if (wanted && info.rssi() == 0)
        return;
    const QList<QBluetoothUuid> uuids = info.serviceUuids();
    // In an open search a device must be Low Energy and its services must allow for an adapter.
    // The wanted device skips both tests, as its address alone decides.
    if (!wanted && (!(info.coreConfigurations() & QBluetoothDeviceInfo::LowEnergyCoreConfiguration)
                    || !ble::mayBeAdapter(uuids)))
        return;
    // Qt keeps the first name of a device: one heard later stays.
    const QString name = m_lateNames.value(info.address().toString(), info.name());
    // The name sets the first value of likely; the services below can only raise it.
    Device device{name, info.address(), info.rssi(), ble::hasAdapterName(name)};
    for (const QBluetoothUuid &uuid : uuids)
        device.likely = device.likely || ble::isSerialService(uuid);
    const auto known = std::find_if(part.devices.begin(), part.devices.end(),
                                    [&](const Device &d) { return d.address == device.address; });
    // One entry per address, replaced in place, so the list keeps the order of first sight.
    if (known != part.devices.end())
        *known = device;
    else
        part.devices.append(device);
    // Last, so that the device is already listed when the slots of finished() ask saw() or
    // heardBy().
    if (wanted)
        end();
}

void BleScan::named(const QBluetoothAddress &address, const QString &name)
{
    // Kept also when no part lists the address yet: found() then uses this name at first sight.
    m_lateNames.insert(address.toString(), name);
    for (const std::unique_ptr<Part> &part : m_parts) {
        for (Device &device : part->devices) {
            if (device.address == address) {
                device.name = name;
                // A new name can raise likely but not take it away, as a known service may have
                // set it.
                device.likely = device.likely || ble::hasAdapterName(name);
            }
        }
    }
}

void BleScan::partEnded(Part &part, Part::End end, const QString &detail)
{
    // Only the first end counts: a switch-off can arrive both from the host and as the agent's
    // error.
    if (!m_active || part.end != Part::End::Running)
        return;
    part.end = end;
    part.detail = detail;
    // A controller switched off or failed may have missed any device, and reaches none it saw.
    if (end != Part::End::Finished)
        part.devices.clear();
    stopPart(part);
    // The best outcome of the parts wins. With the ends SwitchedOff, Failed, Finished, failure
    // goes from SwitchedOff to Failed to None, and a Failed part after a Finished one leaves None.
    // One part still running returns early and leaves the verdict to its own end. If several
    // failed, the detail of the last in the list is reported.
    Failure failure = Failure::SwitchedOff;
    QString failed;
    for (const std::unique_ptr<Part> &p : m_parts) {
        if (p->end == Part::End::Running)
            return;
        if (p->end == Part::End::Finished)
            failure = Failure::None;
        else if (p->end == Part::End::Failed && failure != Failure::None) {
            failure = Failure::Failed;
            failed = p->detail;
        }
    }
    if (failure == Failure::None)
        BleScan::end();
    else
        fail(failure, failed);
}

void BleScan::stopPart(Part &part)
{
    // Called from their own signals too: they go once those have returned.
    if (part.host) {
        QBluetoothLocalDevice *host = part.host.release();
        host->disconnect(this);
        host->deleteLater();
    }
    if (part.agent) {
        QBluetoothDeviceDiscoveryAgent *agent = part.agent.release();
        // Disconnected before stop(), so that nothing the agent emits while stopping comes back
        // into partEnded().
        agent->disconnect(this);
        agent->stop();
        agent->deleteLater();
    }
}

QList<BleScan::Device> BleScan::devices() const
{
    // A signal strength of 0 is not known, and goes after every measured one.
    const auto strength = [](const Device &d) { return d.rssi == 0 ? -1000 : int(d.rssi); };
    QList<Device> sorted;
    for (const std::unique_ptr<Part> &part : m_parts) {
        for (const Device &device : part->devices) {
            const auto known = std::find_if(sorted.begin(), sorted.end(),
                                            [&](const Device &d) { return d.address == device.address; });
            // Two controllers may list the same device. Heard at -70 and at -55, it takes name and
            // strength from the -55 entry, and is likely if either entry was.
            if (known == sorted.end())
                sorted.append(device);
            else if (strength(device) > strength(*known))
                *known = Device{device.name, device.address, device.rssi, device.likely || known->likely};
            else
                known->likely = known->likely || device.likely;
        }
    }
    // A likely device at -90 stands before an unlikely one at -40. Equal ones keep the order in
    // which they were merged, so the list does not jump between calls.
    std::stable_sort(sorted.begin(), sorted.end(), [&](const Device &a, const Device &b) {
        if (a.likely != b.likely)
            return a.likely;
        return strength(a) > strength(b);
    });
    return sorted;
}

bool BleScan::saw(const QBluetoothAddress &address) const
{
    return std::any_of(m_parts.cbegin(), m_parts.cend(), [&](const std::unique_ptr<Part> &part) {
        return std::any_of(part->devices.cbegin(), part->devices.cend(),
                           [&](const Device &d) { return d.address == address; });
    });
}

QList<QBluetoothAddress> BleScan::heardBy(const QBluetoothAddress &address) const
{
    QList<std::pair<qint16, QBluetoothAddress>> heard;
    for (const std::unique_ptr<Part> &part : m_parts)
        for (const Device &device : part->devices)
            if (device.address == address)
                heard.append({device.rssi, part->controller});
    // The raw values are enough after startFor(), as found() then stores no strength of 0; -50
    // comes before -80.
    std::stable_sort(heard.begin(), heard.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    QList<QBluetoothAddress> controllers;
    for (const auto &[rssi, controller] : heard)
        controllers.append(controller);
    return controllers;
}

void BleScan::end()
{
    if (!m_active)
        return;
    // Stopped before the signal, so that slots see isActive() false and can start a new search.
    stop();
    emit finished();
}

void BleScan::fail(Failure failure, const QString &detail)
{
    if (!m_active)
        return;
    stop();
    // stop() leaves the lists as they are, so a failure empties them here.
    for (const std::unique_ptr<Part> &part : m_parts)
        part->devices.clear();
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
    // Comes last, so that failure() and errorText() already hold the reason when the slots run.
    emit failed(m_errorText);
}

void BleScan::stop()
{
    // Cleared first: found(), partEnded(), end() and fail() all return at once from here on.
    m_active = false;
    m_timer.stop();
    m_names.reset();
    for (const std::unique_ptr<Part> &part : m_parts)
        stopPart(*part);
}
