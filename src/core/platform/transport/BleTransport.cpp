#include "platform/transport/BleTransport.h"

#include "platform/BleLink.h"
#include "platform/ComPortTable.h"
#include "platform/EventPump.h"

namespace {

int g_stepLimitMs = 0;

// Beyond the link's own bounds of its steps, in case a step's signal never comes.
constexpr int kOpenLimitMs = BleLink::kConnectMs + BleLink::kNotifyMs + 1000;
// How long a close lets the last pieces written reach BlueZ.
constexpr int kDrainMs = 100;

// How the texts above take the reason: a plain failure to reach the adapter gets their advice to
// check Bluetooth and the adapter (NotAvailable); a reason that says itself what to check (not
// seen, every try broken off) or what to do (pair it, close another program) gets none.
CommError kindOf(BleLink::Failure failure)
{
    switch (failure) {
    case BleLink::Failure::NotFound:
    case BleLink::Failure::ConnectAborted:
    case BleLink::Failure::ConnectTimedOut:
    case BleLink::Failure::BluezSilent:
        return CommError::NoAnswer;
    case BleLink::Failure::ConnectBusy:
    case BleLink::Failure::NotReady:
    case BleLink::Failure::PairingRefused:
    case BleLink::Failure::NeedsPairing:
    case BleLink::Failure::NoSerialPair:
    case BleLink::Failure::NotifyRefused:
        return CommError::ConnectionRefused;
    default:
        return CommError::NotAvailable;
    }
}

} // namespace

BleTransport::BleTransport(QObject *parent) : Transport(parent) {}

BleTransport::~BleTransport() = default;

void BleTransport::setStepLimitForTest(int ms)
{
    g_stepLimitMs = ms;
}

CommError BleTransport::open(const Opening &o)
{
    m_commPort = o.commPort;
    m_name = ComPortTable::adapterName(o.path);
    clearInput();
    const std::optional<QString> address = ComPortTable::bleAddressOf(o.path);
    if (!address)
        return fail(CommError::InvalidPort, tr("Invalid port number COM%1 (%2)").arg(m_commPort).arg(o.path));
    m_link = std::make_unique<BleLink>();
    m_link->setStepLimitForTest(g_stepLimitMs);
    BleLink *link = m_link.get();
    bool ended = false;
    connect(link, &BleLink::opened, this, [&ended] { ended = true; });
    connect(link, &BleLink::failed, this, [&ended] { ended = true; });
    link->open(QBluetoothAddress(*address));
    EventPump::waitUntil([&ended] { return ended; }, kOpenLimitMs);
    link->disconnect(this);
    if (!link->isOpen()) {
        const BleLink::Failure failure = ended ? link->failure() : BleLink::Failure::ServicesUnresolved;
        const QString reason = ended ? link->errorText() : link->reasonOf(failure);
        m_link.reset();
        return fail(kindOf(failure), reason);
    }
    connect(link, &BleLink::bytesArrived, this, &BleTransport::take);
    connect(link, &BleLink::lost, this, &BleTransport::linkLost);
    m_open = true;
    return CommError::None;
}

void BleTransport::take()
{
    if (!m_open)
        return;
    m_in.append(m_link->readAll());
    emit arrived();
}

void BleTransport::linkLost()
{
    if (!m_open)
        return;
    const QString reason = m_link->errorText();
    // Told while still open, so that the port above takes it as the loss of its open link.
    emit lost(tr("The Bluetooth adapter %1 was lost: %2").arg(m_name, reason));
    close(); // when the port above did not close it
}

void BleTransport::close()
{
    m_open = false;
    if (!m_link)
        return;
    // Deleted once the call that led here (one of its own signals) has left it.
    BleLink *link = m_link.release();
    link->disconnect(this);
    link->close();
    link->deleteLater();
}

void BleTransport::drain()
{
    if (!m_open)
        return;
    // Qt hands the queued pieces to BlueZ from the event loop and says nothing of a write without
    // response: a short wait lets the last of them go.
    EventPump::waitUntil([this] { return !m_open; }, kDrainMs);
}

qint64 BleTransport::read(char *data, qint64 max)
{
    const qint64 n = qMin(max, bytesAvailable());
    if (n <= 0)
        return 0;
    memcpy(data, m_in.constData() + m_inPos, size_t(n));
    m_inPos += n;
    if (m_inPos == m_in.size()) {
        m_in.clear();
        m_inPos = 0;
    }
    return n;
}

void BleTransport::clearInput()
{
    m_in.clear();
    m_inPos = 0;
    if (m_link)
        m_link->readAll();
}

CommError BleTransport::write(QByteArrayView bytes)
{
    // A refusal comes later, from the adapter, and ends the line.
    if (!m_open || !m_link->write(bytes.toByteArray()))
        return fail(CommError::PortNotOpen, tr("Writing to COM%1 failed: the Bluetooth link is not open").arg(m_commPort));
    return CommError::None;
}
