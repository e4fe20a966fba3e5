#include "platform/transport/TcpTransport.h"

#include "platform/ComPortTable.h"
#include "platform/EventPump.h"
#include "platform/NetworkEndpoint.h"
#include "platform/TextNames.h"
#include "platform/transport/Transports.h"

#include <QTcpSocket>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

namespace {

// The longest a close waits for what the socket could not hand to the system at once.
constexpr int kDrainLimitMs = 1000;
// A network adapter that has gone silent: probed after this long idle, given up after this long
// with bytes unacknowledged (less than a request's time-out).
constexpr int kIdleProbeS = 5;
constexpr int kUnackedLimitMs = 8000;

const QLatin1String kScheme("tcp:");

// The endpoint of a network path; the endpoint's own reading takes "tcp:" and "tcp://" alike.
std::optional<NetworkEndpoint> endpointOf(const QString &path)
{
    if (!path.startsWith(kScheme, Qt::CaseInsensitive))
        return std::nullopt;
    return NetworkEndpoint::parse(path);
}

// An endpoint as host:port, read from a path, a stored entry or a kept choice; else why it is
// none, where a reason is asked for.
std::optional<QString> endpointText(const QString &text, QString *reason = nullptr)
{
    NetworkEndpoint::Problem problem = NetworkEndpoint::Problem::None;
    if (const std::optional<NetworkEndpoint> endpoint = NetworkEndpoint::parse(text, &problem))
        return endpoint->text();
    if (reason)
        *reason = NetworkEndpoint::reasonOf(problem);
    return std::nullopt;
}

} // namespace

const Transports::Kind &TcpTransport::kind()
{
    static const Transports::Kind kind = [] {
        Transports::Kind k;
        k.prefix = kScheme;
        k.has = kHas;
        k.make = [] { return std::make_unique<TcpTransport>(); };
        k.tablePath = [](const QString &path, QString *reason) -> std::optional<QString> {
            if (const std::optional<QString> endpoint = endpointText(path, reason))
                return kScheme + *endpoint;
            return std::nullopt;
        };
        k.addressOf = [](const QString &path) { return std::optional(path.mid(kScheme.size())); };
        k.stored.key = QStringLiteral("NetworkPorts");
        k.stored.read = [](const QString &entry, QString *reason) -> std::optional<Transports::StoredAdapter> {
            if (const std::optional<QString> endpoint = endpointText(entry, reason))
                return Transports::StoredAdapter{*endpoint, QString()};
            return std::nullopt;
        };
        // Kept as host:port alone, as it always was.
        k.keptAs = [](const QString &path) {
            const std::optional<NetworkEndpoint> endpoint = endpointOf(path);
            return endpoint ? endpoint->text() : QString();
        };
        k.keptPath = [](const QString &kept) -> std::optional<QString> {
            if (const std::optional<QString> endpoint = endpointText(kept))
                return kScheme + *endpoint;
            return std::nullopt;
        };
        k.texts = Transports::addressTexts(Text::NetworkSettingsWord, Text::NetworkReachAdvice);
        k.texts.cliStored = QStringLiteral("network adapter");
        k.texts.cliForm = QStringLiteral("tcp:HOST:PORT");
        return k;
    }();
    return kind;
}

TcpTransport::TcpTransport(QObject *parent) : Transport(parent), m_socket(new QTcpSocket(this))
{
    connect(m_socket, &QTcpSocket::readyRead, this, [this] {
        if (m_open && !m_pulling)
            emit arrived();
    });
    // The adapter closed the connection, or it broke: as an unplugged serial adapter.
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
        if (m_open && e != QAbstractSocket::SocketTimeoutError)
            connectionLost(m_socket->errorString());
    });
    connect(m_socket, &QTcpSocket::disconnected, this, [this] {
        if (m_open)
            connectionLost(tr("The connection was closed"));
    });
}

CommError TcpTransport::open(const Opening &o)
{
    m_commPort = o.commPort;
    m_shown = ComPortTable::shownPath(o.path);
    const std::optional<NetworkEndpoint> endpoint = endpointOf(o.path);
    if (!endpoint)
        return fail(CommError::InvalidPort, tr("Invalid port number COM%1 (%2)").arg(m_commPort).arg(m_shown));
    QTcpSocket *s = m_socket;
    s->connectToHost(endpoint->host, endpoint->port);
    EventPump::waitUntil(
        [s] {
            const QAbstractSocket::SocketState state = s->state();
            return state == QAbstractSocket::ConnectedState || state == QAbstractSocket::UnconnectedState;
        },
        kConnectTimeoutMs);
    if (s->state() != QAbstractSocket::ConnectedState) {
        const bool unanswered = s->state() != QAbstractSocket::UnconnectedState;
        const QAbstractSocket::SocketError e = s->error();
        const QString detail = s->errorString();
        s->abort();
        if (unanswered)
            return fail(CommError::NoAnswer, tr("COM%1 (%2) did not answer").arg(m_commPort).arg(m_shown));
        switch (e) {
        case QAbstractSocket::HostNotFoundError:
            return fail(CommError::HostNotFound, tr("COM%1 (%2): host not found").arg(m_commPort).arg(m_shown));
        case QAbstractSocket::ConnectionRefusedError:
            return fail(CommError::ConnectionRefused, tr("COM%1 (%2) refused the connection").arg(m_commPort).arg(m_shown));
        default:
            return fail(CommError::NotAvailable, tr("COM%1 (%2) could not be opened: %3").arg(m_commPort).arg(m_shown, detail));
        }
    }
    // A request is a few bytes that want their answer at once: no waiting to fill a segment.
    s->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_fd = int(s->socketDescriptor());
    // An adapter switched off or out of reach sends no word of it: the connection ends once what
    // was sent stays unacknowledged, or an idle one goes unanswered, for some seconds.
    const int on = 1, idleS = kIdleProbeS, intervalS = 2, probes = 3, unackedMs = kUnackedLimitMs;
    ::setsockopt(m_fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    ::setsockopt(m_fd, IPPROTO_TCP, TCP_KEEPIDLE, &idleS, sizeof idleS);
    ::setsockopt(m_fd, IPPROTO_TCP, TCP_KEEPINTVL, &intervalS, sizeof intervalS);
    ::setsockopt(m_fd, IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes);
    ::setsockopt(m_fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &unackedMs, sizeof unackedMs);
    m_open = true;
    return CommError::None;
}

void TcpTransport::close()
{
    if (!m_open)
        return;
    // Marked closed first: the socket's own signals while it closes concern no open link.
    m_open = false;
    m_fd = -1;
    m_socket->abort();
}

void TcpTransport::drain()
{
    if (!m_open)
        return;
    // What the socket could not hand to the system at once goes before the close.
    m_socket->flush();
    EventPump::waitUntil([this] { return !m_open || m_socket->bytesToWrite() == 0; }, kDrainLimitMs);
}

void TcpTransport::connectionLost(const QString &detail)
{
    emit lost(tr("COM%1 (%2) is no longer available: %3").arg(m_commPort).arg(m_shown, detail));
    close(); // when the port above did not close it
}

qint64 TcpTransport::bytesAvailable() const
{
    return m_socket->bytesAvailable();
}

qint64 TcpTransport::read(char *data, qint64 max)
{
    return m_socket->read(data, max);
}

void TcpTransport::pull()
{
    if (!m_open)
        return;
    int waiting = 0;
    if (::ioctl(m_fd, FIONREAD, &waiting) != 0 || waiting <= 0)
        return;
    m_pulling = true;
    m_socket->waitForReadyRead(0);
    m_pulling = false;
}

void TcpTransport::clearInput()
{
    // A socket has no input flush: what has come is read and dropped.
    pull();
    if (m_open)
        m_socket->skip(m_socket->bytesAvailable());
}

CommError TcpTransport::write(QByteArrayView bytes)
{
    // As on a serial line, straight to the system while the socket's buffer is empty; a peer that
    // has gone raises no signal here (the socket reports it).
    qint64 written = 0;
    if (m_socket->bytesToWrite() == 0) {
        const ssize_t n = ::send(m_fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
        written = n > 0 ? n : 0;
    }
    if (written < bytes.size()) {
        if (m_socket->write(bytes.data() + written, bytes.size() - written) != bytes.size() - written)
            return fail(CommError::NotAvailable, tr("Writing to COM%1 failed: %2").arg(m_commPort).arg(m_socket->errorString()));
        m_socket->flush();
    }
    return CommError::None;
}
