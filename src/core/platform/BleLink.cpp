#include "platform/BleLink.h"

#include "platform/OutsideText.h"

#include <QDBusMessage>
#include <QLowEnergyDescriptor>

namespace {

const QString kDeviceInterface = QStringLiteral("org.bluez.Device1");
const QString kCharacteristicInterface = QStringLiteral("org.bluez.GattCharacteristic1");

// What a refusal of BlueZ's means.
BleLink::Failure failureOf(const bluez::Refusal &refusal)
{
    const QString kind = refusal.kind();
    const QString message = refusal.message.toLower();
    // BlueZ's words for an ATT error 0x05, 0x0C or 0x0F (insufficient authentication, key size or
    // encryption): older ones and newer ones, and their numbers.
    if (message.contains(QLatin1String("not paired")) || kind == QLatin1String("NotPaired")
        || message.contains(QLatin1String("insufficient authentication"))
        || message.contains(QLatin1String("insufficient encryption"))
        || message.contains(QLatin1String("att error: 0x05")) || message.contains(QLatin1String("att error: 0x0c"))
        || message.contains(QLatin1String("att error: 0x0f")))
        return BleLink::Failure::NeedsPairing;
    if (kind == QLatin1String("InProgress"))
        return BleLink::Failure::ConnectBusy;
    if (kind == QLatin1String("NotReady"))
        return BleLink::Failure::NotReady;
    if (kind.startsWith(QLatin1String("Authentication")) || message.contains(QLatin1String("key-missing")))
        return BleLink::Failure::PairingRefused;
    // bluetoothd 5.60 and later name the kernel's ECONNABORTED so, earlier ones with its text.
    if (message.contains(QLatin1String("abort-by-local")) || message.contains(QLatin1String("software caused connection abort")))
        return BleLink::Failure::ConnectAborted;
    // An LE connect while another program's runs: bluetoothd gives EALREADY in its own words.
    if (message.contains(QLatin1String("already in progress")))
        return BleLink::Failure::ConnectBusy;
    return BleLink::Failure::NotConnected;
}

// A connect broken off, or met by another program's, is tried again while its step has time.
bool triedAgain(BleLink::Failure failure)
{
    return failure == BleLink::Failure::ConnectAborted || failure == BleLink::Failure::ConnectBusy;
}

} // namespace

BleLink::BleLink(QObject *parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &BleLink::timedOut);
    connect(&m_search, &BleScan::finished, this, &BleLink::searchEnded);
    connect(&m_search, &BleScan::failed, this, &BleLink::searchEnded);
}

BleLink::~BleLink()
{
    close();
}

void BleLink::step(State state, int limitMs)
{
    m_state = state;
    m_timer.start(m_stepLimitMs > 0 ? m_stepLimitMs : limitMs);
}

int BleLink::connectLeft() const
{
    return int(qMax<qint64>(1, kConnectMs - m_opening.elapsed()));
}

void BleLink::open(const QBluetoothAddress &address)
{
    close();
    m_opening.start();
    m_address = address;
    m_failure = Failure::None;
    m_errorText.clear();
    m_detail.clear();
    m_received.clear();
    m_calls = std::make_unique<QObject>();
    m_controllers.clear();
    m_through.clear();
    m_local = QBluetoothAddress();
    m_searched = false;
    m_lastTry.reset();
    m_brokenOff = 0;
    // BlueZ restarted under the open or the line knows nothing of either. The bluetoothd that
    // answered this open is the one watched: a change of an earlier one may still be on its way.
    m_bluezOwner.clear();
    bluez::watchOwner(m_calls.get(), [this](const QString &formerOwner) {
        if (m_state != State::Closed && !m_bluezOwner.isEmpty() && formerOwner == m_bluezOwner)
            fail(Failure::BluezGone);
    });
    step(State::Locating, kConnectMs);
    locate();
}

void BleLink::locate()
{
    bluez::listObjects(m_calls.get(), [this](const QDBusMessage &reply) { located(reply); });
}

void BleLink::located(const QDBusMessage &reply)
{
    if (m_state != State::Locating)
        return;
    const std::optional<bluez::Refusal> refusal = bluez::refusalOf(reply);
    if (!refusal)
        m_bluezOwner = reply.service();
    const bluez::Objects objects(reply); // none in a refusal
    if (m_controllers.isEmpty()) {
        // The controllers come from BlueZ's first answer, not from Qt's question, which waits
        // for it within the call (up to 25 s a controller with a BlueZ that hangs). Without BlueZ
        // on the system bus Qt would fall back to its kernel socket backend, so none is none.
        const QList<bluez::Objects::Controller> controllers = objects.controllers();
        for (const bluez::Objects::Controller &controller : controllers)
            if (controller.powered)
                m_controllers.append(controller.address);
        if (m_controllers.isEmpty()) {
            fail(controllers.isEmpty() ? Failure::NoBluetooth : Failure::BluetoothOff);
            return;
        }
    }
    if (refusal) {
        fail(Failure::NotConnected, refusal->message);
        return;
    }
    const std::optional<bluez::Objects::Device> device =
        objects.device(m_address, m_through.isEmpty() ? m_controllers : m_through);
    if (!device) {
        if (!m_searched)
            search();
        else // seen by the search, yet BlueZ does not know it
            fail(Failure::NotConnected);
        return;
    }
    if (device->controller != m_local)
        m_brokenOff = 0;
    m_devicePath = device->path;
    m_local = device->controller;
    step(State::Linking, connectLeft());
    link();
}

void BleLink::link()
{
    m_linked = Linked::Asked;
    const quint64 attempt = ++m_try;
    bluez::call(m_calls.get(), m_devicePath, kDeviceInterface, QStringLiteral("Connect"), {},
                [this, attempt](const QDBusMessage &reply) {
                    if (attempt == m_try)
                        linkAnswered(reply);
                });
    QTimer::singleShot(m_stepLimitMs > 0 ? m_stepLimitMs / 2 : kTryMs, m_calls.get(), [this, attempt] {
        if (m_state == State::Linking && attempt == m_try)
            searchElsewhere(Failure::ConnectTimedOut);
    });
}

bool BleLink::searchElsewhere(Failure why)
{
    if (m_searched || m_controllers.size() < 2)
        return false;
    m_lastTry = why;
    if (why == Failure::ConnectTimedOut)
        m_detail.clear();
    // BlueZ's connect still under way there is called off; its answer is no later try's.
    if (std::exchange(m_linked, Linked::No) == Linked::Asked)
        bluez::call(this, m_devicePath, kDeviceInterface, QStringLiteral("Disconnect"), {}, [](const QDBusMessage &) {});
    ++m_try;
    search();
    return true;
}

void BleLink::linkAnswered(const QDBusMessage &reply)
{
    if (m_state != State::Linking)
        return;
    const std::optional<bluez::Refusal> refusal = bluez::refusalOf(reply);
    m_linked = refusal ? Linked::No : Linked::Made;
    if (!refusal || refusal->kind() == QLatin1String("AlreadyConnected")) {
        step(State::Connecting, connectLeft());
        connectController();
        return;
    }
    if (refusal->name == QLatin1String("org.freedesktop.DBus.Error.UnknownObject")) {
        // Forgotten since it was found.
        if (!m_searched)
            search();
        else
            fail(Failure::NotConnected, refusal->message);
        return;
    }
    const Failure failure = failureOf(*refusal);
    m_detail = refusal->message;
    // Again after a pause, while the step has time for a try; its time-out then says this reason.
    if (triedAgain(failure) && m_timer.remainingTime() > 2 * kRetryPauseMs) {
        m_lastTry = failure;
        // Broken off once is bluetoothd's way; twice, the controller may not reach the device.
        if (failure == Failure::ConnectAborted && ++m_brokenOff >= 2 && searchElsewhere(failure))
            return;
        const quint64 attempt = m_try;
        QTimer::singleShot(kRetryPauseMs, m_calls.get(), [this, attempt] {
            if (m_state == State::Linking && attempt == m_try)
                link();
        });
        return;
    }
    fail(failure, refusal->message);
}

void BleLink::connectController()
{
    m_controller.reset(QLowEnergyController::createCentral(QBluetoothDeviceInfo(m_address, QString(), 0), m_local));
    m_controller->setRemoteAddressType(QLowEnergyController::PublicAddress);
    connect(m_controller.get(), &QLowEnergyController::connected, this, &BleLink::connected);
    connect(m_controller.get(), &QLowEnergyController::discoveryFinished, this, &BleLink::servicesDiscovered);
    connect(m_controller.get(), &QLowEnergyController::errorOccurred, this, &BleLink::controllerError);
    connect(m_controller.get(), &QLowEnergyController::disconnected, this, &BleLink::disconnected);
    // Qt reports some failures within the call: they come after open() has returned.
    QLowEnergyController *controller = m_controller.get();
    QTimer::singleShot(0, controller, [this, controller] {
        if (m_controller.get() == controller && m_state == State::Connecting)
            controller->connectToDevice();
    });
}

void BleLink::search()
{
    m_searched = true;
    // A controller that did not know the device has ended; a new one connects once it is seen.
    if (QLowEnergyController *controller = m_controller.release()) {
        controller->disconnect(this);
        controller->deleteLater();
    }
    // The search leaves the rest of the connect's time for the connect and the services.
    const int ms = m_stepLimitMs > 0 ? m_stepLimitMs : qMin(kSearchMs, connectLeft());
    m_state = State::Searching;
    m_timer.start(qMin(ms + 1000, qMax(ms, connectLeft()))); // the search's end comes first
    m_search.startFor(m_address, ms);
}

void BleLink::searchEnded()
{
    if (m_state != State::Searching)
        return;
    switch (m_search.failure()) {
    case BleScan::Failure::NoBluetooth:
        fail(Failure::NoBluetooth);
        return;
    case BleScan::Failure::BluetoothOff:
    case BleScan::Failure::SwitchedOff:
        fail(Failure::BluetoothOff);
        return;
    case BleScan::Failure::Failed:
        fail(Failure::SearchFailed);
        return;
    case BleScan::Failure::None:
        break;
    }
    // Not heard after tries through a controller that knew it: why those failed, which says more.
    if (!m_search.saw(m_address)) {
        fail(m_lastTry.value_or(Failure::NotFound), m_lastTry ? m_detail : QString());
        return;
    }
    // Through a controller that heard it, the best first; one whose tries failed after the others.
    m_through = m_search.heardBy(m_address);
    if (m_lastTry && m_through.removeAll(m_local) > 0)
        m_through.append(m_local);
    m_lastTry.reset();
    m_detail.clear();
    step(State::Locating, connectLeft());
    locate();
}

void BleLink::connected()
{
    if (m_state != State::Connecting)
        return;
    step(State::Discovering, connectLeft());
    m_controller->discoverServices();
}

void BleLink::servicesDiscovered()
{
    if (m_state != State::Discovering)
        return;
    // Every service's characteristics, so that the pair can also be found by properties; their
    // values are not read, which would cost a round trip each.
    step(State::Details, connectLeft());
    for (const QBluetoothUuid &uuid : m_controller->services()) {
        QLowEnergyService *service = m_controller->createServiceObject(uuid, m_controller.get());
        if (!service)
            continue;
        m_services.append(service);
        connect(service, &QLowEnergyService::stateChanged, this, &BleLink::serviceStateChanged);
        connect(service, &QLowEnergyService::errorOccurred, this, &BleLink::serviceError);
    }
    if (m_services.isEmpty()) {
        fail(Failure::NoSerialPair);
        return;
    }
    // Qt may finish a discovery within the call, and the last one chooses the pair.
    const QList<QLowEnergyService *> services = m_services;
    for (QLowEnergyService *service : services)
        if (m_state == State::Details)
            service->discoverDetails(QLowEnergyService::SkipValueDiscovery);
}

void BleLink::serviceStateChanged()
{
    if (m_state != State::Details)
        return;
    for (QLowEnergyService *service : std::as_const(m_services))
        if (service->state() != QLowEnergyService::RemoteServiceDiscovered
            && service->state() != QLowEnergyService::InvalidService)
            return;
    choosePair();
}

void BleLink::choosePair()
{
    QList<ble::ServiceInfo> infos;
    for (QLowEnergyService *service : std::as_const(m_services)) {
        ble::ServiceInfo info{service->serviceUuid(), {}};
        for (const QLowEnergyCharacteristic &c : service->characteristics())
            info.characteristics.append({c.uuid(), c.properties()});
        infos.append(info);
    }
    const std::optional<ble::SerialPair> found = ble::findSerialPair(infos);
    if (!found) {
        fail(Failure::NoSerialPair);
        return;
    }
    m_pair = *found;
    for (QLowEnergyService *service : std::as_const(m_services))
        if (service->serviceUuid() == m_pair.service)
            m_serial = service;
    m_notifyCharacteristic = m_serial->characteristic(m_pair.notify);
    m_writeCharacteristic = m_serial->characteristic(m_pair.write);
    // Qt hands a notification or indication on only for a characteristic with its client
    // configuration descriptor, and turns writing it into BlueZ's StartNotify, which switches on
    // what the characteristic has.
    const QLowEnergyDescriptor config =
        m_notifyCharacteristic.descriptor(QBluetoothUuid::DescriptorType::ClientCharacteristicConfiguration);
    if (!config.isValid()) {
        fail(Failure::NoSerialPair);
        return;
    }
    connect(m_serial, &QLowEnergyService::characteristicChanged, this, &BleLink::characteristicChanged);
    connect(m_serial, &QLowEnergyService::descriptorWritten, this, &BleLink::notifyWritten);
    step(State::Notifying, kNotifyMs);
    m_serial->writeDescriptor(config, QByteArray::fromHex(m_pair.indicates ? "0200" : "0100"));
}

void BleLink::notifyWritten(const QLowEnergyDescriptor &descriptor)
{
    if (m_state != State::Notifying
        || descriptor.uuid() != QBluetoothUuid(QBluetoothUuid::DescriptorType::ClientCharacteristicConfiguration))
        return;
    becomeOpen();
}

void BleLink::becomeOpen()
{
    m_timer.stop();
    m_state = State::Open;
    emit opened();
}

void BleLink::callCharacteristic(const QBluetoothUuid &uuid, const QString &method, const QVariantList &arguments,
                                 const bluez::Answer &answer)
{
    const State state = m_state;
    bluez::listObjects(m_calls.get(), [=, this](const QDBusMessage &reply) {
        if (m_state != state)
            return;
        const QString path = bluez::Objects(reply).characteristic(m_devicePath, m_pair.service, uuid);
        if (path.isEmpty()) {
            answer(QDBusMessage::createError(QStringLiteral("org.freedesktop.DBus.Error.UnknownObject"), QString()));
            return;
        }
        bluez::call(m_calls.get(), path, kCharacteristicInterface, method, arguments, [=, this](const QDBusMessage &done) {
            if (m_state == state)
                answer(done);
        });
    });
}

void BleLink::askNotify()
{
    // StartNotify on BlueZ's object of it, as Qt's own write of the configuration is: Qt passes on
    // what the characteristic notifies all the same.
    callCharacteristic(m_pair.notify, QStringLiteral("StartNotify"), {}, [this](const QDBusMessage &reply) {
        if (const std::optional<bluez::Refusal> refusal = bluez::refusalOf(reply)) {
            const Failure failure = failureOf(*refusal);
            fail(failure == Failure::NeedsPairing ? failure : Failure::NotifyRefused, refusal->message);
            return;
        }
        becomeOpen();
    });
}

void BleLink::askWrite()
{
    // An empty write of the line's own kind: its refusal, if it holds, says why, and the chip gets
    // no byte.
    m_askingWrite = true;
    m_timer.start(m_stepLimitMs > 0 ? m_stepLimitMs : kNotifyMs);
    const QVariantMap options{{QStringLiteral("type"), m_pair.withoutResponse ? QStringLiteral("command") : QStringLiteral("request")}};
    callCharacteristic(m_pair.write, QStringLiteral("WriteValue"), {QByteArray(), options}, [this](const QDBusMessage &reply) {
        const std::optional<bluez::Refusal> refusal = bluez::refusalOf(reply);
        const Failure failure = refusal ? failureOf(*refusal) : Failure::WriteRefused;
        fail(failure == Failure::NeedsPairing ? failure : Failure::WriteRefused, refusal ? refusal->message : QString());
    });
}

bool BleLink::write(const QByteArray &bytes)
{
    if (m_state != State::Open)
        return false;
    const auto mode = m_pair.withoutResponse ? QLowEnergyService::WriteWithoutResponse
                                             : QLowEnergyService::WriteWithResponse;
    // Qt queues the pieces and sends each after BlueZ took the one before.
    for (qsizetype at = 0; at < bytes.size(); at += kChunkBytes)
        m_serial->writeCharacteristic(m_writeCharacteristic, bytes.mid(at, kChunkBytes), mode);
    return true;
}

QByteArray BleLink::readAll()
{
    return std::exchange(m_received, QByteArray());
}

void BleLink::characteristicChanged(const QLowEnergyCharacteristic &characteristic, const QByteArray &value)
{
    if (m_state != State::Open || characteristic.uuid() != m_pair.notify || value.isEmpty())
        return;
    m_received.append(value);
    emit bytesArrived();
}

void BleLink::controllerError(QLowEnergyController::Error error)
{
    if (m_state == State::Closed)
        return;
    if (m_state == State::Open) {
        fail(Failure::Lost);
        return;
    }
    switch (error) {
    case QLowEnergyController::UnknownRemoteDeviceError:
        if (m_state != State::Connecting)
            fail(Failure::NotConnected);
        else if (!m_searched)
            search();
        else // seen by the search, yet BlueZ does not take it
            fail(Failure::NotConnected);
        break;
    case QLowEnergyController::InvalidBluetoothAdapterError:
        fail(Failure::NoBluetooth);
        break;
    case QLowEnergyController::RemoteHostClosedError:
        fail(Failure::Lost);
        break;
    default:
        fail(m_state == State::Connecting ? Failure::NotConnected : Failure::ServicesUnresolved);
        break;
    }
}

void BleLink::serviceError(QLowEnergyService::ServiceError error)
{
    if (m_state == State::Closed)
        return;
    // Qt says neither why nor which piece: BlueZ is asked. The line ends with its answer.
    if (error == QLowEnergyService::CharacteristicWriteError && !m_askingWrite)
        askWrite();
    else if (error == QLowEnergyService::DescriptorWriteError && m_state == State::Notifying)
        askNotify();
    // A read error or another service's trouble leaves the line as it is.
}

void BleLink::disconnected()
{
    if (m_state != State::Closed)
        fail(m_state == State::Connecting ? Failure::NotConnected : Failure::Lost);
}

void BleLink::timedOut()
{
    switch (m_state) {
    case State::Searching:
        fail(Failure::NotFound);
        break;
    // A connect tried again ends with the reason it was tried again for; otherwise, BlueZ
    // connected or not, what did not come in time is the services. BlueZ's own connect that has
    // not answered did not connect (the drop calls it off).
    case State::Linking:
        fail(m_lastTry.value_or(Failure::ConnectTimedOut), m_lastTry ? m_detail : QString());
        break;
    case State::Locating:
        fail(Failure::BluezSilent);
        break;
    case State::Connecting:
    case State::Discovering:
    case State::Details:
        fail(m_lastTry.value_or(Failure::ServicesUnresolved), m_lastTry ? m_detail : QString());
        break;
    case State::Notifying:
        fail(Failure::NotifyRefused);
        break;
    case State::Open:
        // BlueZ did not answer the write asked again.
        if (m_askingWrite)
            fail(Failure::WriteRefused);
        break;
    case State::Closed:
        break;
    }
}

QString BleLink::reasonOf(Failure failure) const
{
    const QString address = m_address.toString();
    // BlueZ's words, as outside text.
    const QString bluez = m_detail.isEmpty() ? QString() : QStringLiteral(" (BlueZ: %1)").arg(OutsideText::shown(m_detail));
    switch (failure) {
    case Failure::None: break;
    case Failure::NoBluetooth: return QStringLiteral("this computer has no Bluetooth adapter (or BlueZ is not running)");
    case Failure::BluezSilent:
        return QStringLiteral("Bluetooth (BlueZ) did not answer within %1 s: restart it (sudo systemctl restart "
                              "bluetooth) and connect again").arg((m_stepLimitMs > 0 ? m_stepLimitMs : kConnectMs) / 1000.0);
    case Failure::BluetoothOff: return QStringLiteral("Bluetooth is switched off");
    case Failure::NotFound:
        return QStringLiteral("it is not in reach: a search did not see it (is the adapter plugged in and the ignition on?)");
    case Failure::SearchFailed: return QStringLiteral("it is not known to Bluetooth, and the search for it failed");
    case Failure::NotConnected: return QStringLiteral("it could not be connected") + bluez;
    case Failure::ConnectTimedOut:
        return QStringLiteral("it did not connect within %1 s: is it in reach, and not connected to a phone or "
                              "another computer?")
            .arg((m_stepLimitMs > 0 ? m_stepLimitMs : kConnectMs) / 1000.0);
    case Failure::ConnectAborted:
        return QStringLiteral("it could not be connected: Bluetooth broke off every try%1; is it in reach, and not "
                              "connected to a phone or another computer?").arg(bluez);
    case Failure::ConnectBusy:
        return QStringLiteral("another program was connecting to it all the while%1: close that program, or wait for "
                              "it, and connect again").arg(bluez);
    case Failure::NotReady:
        return QStringLiteral("Bluetooth was not ready (switching on or off)%1: wait a moment and connect again").arg(bluez);
    case Failure::PairingRefused:
        return QStringLiteral("it refused the pairing with this computer%1 (a wrong PIN, or a pairing one of them has "
                              "forgotten): remove it with bluetoothctl remove %2 and pair it again with bluetoothctl pair "
                              "%2, or do both in the desktop's Bluetooth settings").arg(bluez, address);
    case Failure::NeedsPairing:
        return QStringLiteral("it must be paired with this computer first%1: pair it once with bluetoothctl pair %2 (a "
                              "PIN it asks for is often 1234 or 0000), or in the desktop's Bluetooth settings, and "
                              "connect again").arg(bluez, address);
    case Failure::ServicesUnresolved:
        return QStringLiteral("it did not show its services within %1 s")
            .arg((m_stepLimitMs > 0 ? m_stepLimitMs : kConnectMs) / 1000.0);
    case Failure::NoSerialPair:
        return QStringLiteral("it has no serial line (a notifying and a writable characteristic): no OBD adapter");
    case Failure::NotifyRefused: return QStringLiteral("it did not switch its notifications on") + bluez;
    case Failure::WriteRefused: return QStringLiteral("it refused a write") + bluez;
    case Failure::Lost: return QStringLiteral("the link went down");
    case Failure::BluezGone:
        return QStringLiteral("Bluetooth (BlueZ) stopped, and the link with it: connect again; if Bluetooth does not "
                              "come back, restart it (sudo systemctl restart bluetooth)");
    }
    return QString();
}

void BleLink::fail(Failure failure, const QString &detail)
{
    const bool wasOpen = m_state == State::Open;
    m_failure = failure;
    m_detail = detail;
    m_errorText = reasonOf(failure);
    drop();
    if (wasOpen)
        emit lost(m_errorText);
    else
        emit failed(m_errorText);
}

void BleLink::drop()
{
    m_timer.stop();
    m_state = State::Closed;
    m_calls.reset();
    m_askingWrite = false;
    m_search.stop();
    m_services.clear();
    m_serial.clear();
    m_notifyCharacteristic = QLowEnergyCharacteristic();
    m_writeCharacteristic = QLowEnergyCharacteristic();
    // A link BlueZ made that Qt's controller did not take over is ended by BlueZ, and so is its
    // connect still under way, which would otherwise go on and leave the adapter linked to no one.
    const bool controllerLinked = m_controller && m_controller->state() != QLowEnergyController::UnconnectedState;
    const Linked linked = std::exchange(m_linked, Linked::No);
    if (linked == Linked::Asked || (linked == Linked::Made && !controllerLinked))
        bluez::call(this, m_devicePath, kDeviceInterface, QStringLiteral("Disconnect"), {}, [](const QDBusMessage &) {});
    if (!m_controller)
        return;
    // Called from the controller's own signals too: it goes once they have returned.
    QLowEnergyController *controller = m_controller.release();
    controller->disconnect(this);
    for (QObject *child : controller->children())
        child->disconnect(this);
    if (controller->state() == QLowEnergyController::UnconnectedState) {
        controller->deleteLater();
        return;
    }
    // Deleted once BlueZ has taken the disconnect, or after a while without it.
    connect(controller, &QLowEnergyController::disconnected, controller, &QObject::deleteLater);
    connect(controller, &QLowEnergyController::errorOccurred, controller, &QObject::deleteLater);
    QTimer::singleShot(kNotifyMs, controller, &QObject::deleteLater);
    controller->disconnectFromDevice();
}

void BleLink::close()
{
    drop();
}
