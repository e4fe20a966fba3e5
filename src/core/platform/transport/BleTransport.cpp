#include "platform/transport/BleTransport.h"

#include "platform/BleLink.h"
#include "platform/ComPortTable.h"
#include "platform/EventPump.h"
#include "platform/TextNames.h"
#include "platform/transport/Transports.h"

#include <QRegularExpression>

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
    case BleLink::Failure::BluezGone:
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

const QLatin1String kScheme("ble:");
const QString kNoAddress = QStringLiteral("no Bluetooth address (six pairs of hex digits, AA:BB:CC:11:22:33)");

// A Bluetooth device address in upper case, six pairs of hex digits split by ":"; nothing when
// the text is not one.
std::optional<QString> bleAddress(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^[0-9A-Fa-f]{2}(:[0-9A-Fa-f]{2}){5}$"));
    if (!form.match(text).hasMatch())
        return std::nullopt;
    return text.toUpper();
}

std::optional<QString> addressOf(const QString &path)
{
    if (!path.startsWith(kScheme, Qt::CaseInsensitive))
        return std::nullopt;
    return bleAddress(path.mid(kScheme.size()).trimmed());
}

std::optional<QString> tablePath(const QString &path, QString *reason)
{
    const QString address = path.mid(kScheme.size()).trimmed();
    if (address.isEmpty())
        *reason = QStringLiteral("no address after ble:");
    else if (const std::optional<QString> valid = bleAddress(address))
        return kScheme + *valid;
    else
        *reason = kNoAddress;
    return std::nullopt;
}

// A stored entry is "ADDRESS NAME"; the name may hold spaces, or be left out.
std::optional<Transports::StoredAdapter> storedAdapter(const QString &stored, QString *reason)
{
    const QString entry = stored.trimmed();
    const qsizetype space = entry.indexOf(QLatin1Char(' '));
    const std::optional<QString> address = bleAddress(space < 0 ? entry : entry.left(space));
    if (!address) {
        *reason = kNoAddress + QStringLiteral(" before its name");
        return std::nullopt;
    }
    return Transports::StoredAdapter{*address, space < 0 ? QString() : entry.mid(space + 1).trimmed()};
}

QString storedEntry(const Transports::StoredAdapter &adapter)
{
    // A name runs to the end of its entry: line breaks would end it early.
    const QString name = adapter.name.simplified();
    return name.isEmpty() ? adapter.address : adapter.address + QLatin1Char(' ') + name;
}

// The loss as the traffic list and kelvaro-cli say it, naming the adapter and why.
QString lossText(const QString &name, const QString &reason)
{
    return QStringLiteral("The Bluetooth adapter %1 was lost: %2").arg(name, reason);
}

Transports::Texts bluetoothTexts()
{
    Transports::Texts texts;
    texts.lost = [](Transports::Words words, const Transports::Named &adapter, const QString &why) {
        // The windows name the adapter in the user's language, and the link's reason after it (what
        // to do when BlueZ stopped, BlueZ's words for a refused write).
        const QString head = lossText(adapter.name, QString());
        const QString reason = why.startsWith(head) ? why.mid(head.size()) : why;
        return words[Text::BleAdapterLostMessage].arg(adapter.name, reason);
    };
    texts.silent = [](Transports::Words words, const Transports::Named &adapter) { return words[Text::BleAdapterSilentMessage].arg(adapter.name); };
    texts.unreachable = [](Transports::Words words, const Transports::Named &adapter, CommError, const QString &why) {
        return words[Text::BleAdapterUnreachableMessage].arg(adapter.name, why);
    };
    texts.settingsWord = Text::BleSettingsWord;
    texts.reachAdvice = Text::BleReachAdvice;
    // A reason says itself what to check or do wherever it knows more than that the adapter could
    // not be reached.
    texts.advised = [](CommError error) { return error == CommError::NotAvailable; };
    texts.cliAdapter = [](const Transports::Named &adapter) { return QStringLiteral("the Bluetooth adapter ") + adapter.name; };
    texts.cliLost = [](const Transports::Named &adapter, const QString &why) {
        // The link's own words, which name the adapter and why ("... was lost: it refused a write").
        QString text = why;
        if (!text.contains(QLatin1String("Bluetooth")))
            text = QStringLiteral("the Bluetooth adapter %1 was lost").arg(adapter.name);
        text[0] = text[0].toLower();
        return text;
    };
    // Its reasons are its own, the windows' line about them would name it twice.
    texts.cliOwnReason = true;
    texts.cliStored = QStringLiteral("Bluetooth adapter");
    texts.cliForm = QStringLiteral("ble:ADDRESS");
    return texts;
}

} // namespace

const Transports::Kind &BleTransport::kind()
{
    static const Transports::Kind kind = [] {
        Transports::Kind k;
        k.prefix = kScheme;
        k.has = kHas;
        k.make = [] { return std::make_unique<BleTransport>(); };
        k.tablePath = tablePath;
        k.addressOf = addressOf;
        k.listWord = QStringLiteral("BLE");
        k.stored = {QStringLiteral("BlePorts"), storedAdapter, storedEntry};
        k.keptAs = [](const QString &path) { return path; };
        k.keptPath = [](const QString &kept) -> std::optional<QString> {
            if (const std::optional<QString> address = addressOf(kept))
                return kScheme + *address;
            return std::nullopt;
        };
        k.texts = bluetoothTexts();
        return k;
    }();
    return kind;
}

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
    const std::optional<QString> address = addressOf(o.path);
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
    emit lost(lossText(m_name, reason));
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
