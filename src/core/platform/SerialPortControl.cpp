#include "platform/SerialPortControl.h"

#include "platform/ComPortTable.h"
#include "platform/EventPump.h"
#include "platform/SerialRights.h"

#include <QCoreApplication>
#include <QScopedValueRollback>
#include <QSerialPort>
#include <QTcpSocket>
#include <QTimer>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <optional>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace {

// How often line errors and modem lines are read while they are watched.
constexpr int kLinePollMs = 100;
// The longest a close or a speed change waits for bytes still queued for the line: a device
// that stops taking them (a stuck handshake, an adapter that went away) does not hold it longer.
constexpr int kDrainLimitMs = 1000;
// Bytes written this long ago may still be in an adapter's own buffer (a USB converter's, a pty
// reader's), which neither the port nor the system can see: the speed stays for them that long.
constexpr int kLastBytesGraceMs = 20;
// A network adapter that has gone silent: probed after this long idle, given up after this long
// with bytes unacknowledged (less than a request's time-out).
constexpr int kIdleProbeS = 5;
constexpr int kUnackedLimitMs = 8000;

QSerialPort::Parity qtParity(char letter)
{
    switch (letter) {
    case 'E': return QSerialPort::EvenParity;
    case 'O': return QSerialPort::OddParity;
    case 'M': return QSerialPort::MarkParity;
    case 'S': return QSerialPort::SpaceParity;
    default: return QSerialPort::NoParity;
    }
}

} // namespace

std::optional<PortSettings> PortSettings::parse(const QString &text)
{
    const QStringList fields = text.split(QLatin1Char(','));
    if (fields.size() != 4)
        return std::nullopt;
    PortSettings s;
    bool ok = false;
    s.baud = fields[0].trimmed().toInt(&ok);
    if (!ok || s.baud <= 0)
        return std::nullopt;
    const QString parity = fields[1].trimmed().toUpper();
    if (parity.size() != 1 || !QStringLiteral("NEOMS").contains(parity))
        return std::nullopt;
    s.parity = parity[0].toLatin1();
    s.dataBits = fields[2].trimmed().toInt(&ok);
    if (!ok || s.dataBits < 5 || s.dataBits > 8)
        return std::nullopt;
    s.stopBits = fields[3].trimmed().toInt(&ok);
    if (!ok || (s.stopBits != 1 && s.stopBits != 2))
        return std::nullopt;
    return s;
}

SerialPortControl::SerialPortControl(QObject *parent)
    : QObject(parent), m_port(new QSerialPort(this)), m_device(m_port), m_lineTimer(new QTimer(this))
{
    m_lineTimer->setInterval(kLinePollMs);
    connect(m_lineTimer, &QTimer::timeout, this, &SerialPortControl::pollLineStatus);
    connect(m_port, &QSerialPort::readyRead, this, [this] {
        if (!m_pulling)
            raise(SerialLine::Receive);
    });
    connect(m_port, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError e) {
        // An unplugged adapter, or a line hung up by its other end (a pty's master, a Bluetooth
        // link): close, so the dead descriptor is not polled on.
        const bool gone = e == QSerialPort::ResourceError || (e == QSerialPort::ReadError && hungUp());
        if (gone && !m_opening && m_port->isOpen()) {
            const QString detail = m_port->errorString();
            closeNow();
            fail(CommError::NotAvailable, tr("COM%1 is no longer available: %2").arg(m_commPort).arg(detail));
            emit lost();
        }
    });
}

SerialPortControl::~SerialPortControl()
{
    closeNow();
}

CommError SerialPortControl::fail(CommError error, const QString &text)
{
    m_error = error;
    m_errorText = text;
    return error;
}

CommError SerialPortControl::succeed()
{
    m_error = CommError::None;
    m_errorText.clear();
    return CommError::None;
}

CommError SerialPortControl::setCommPort(int number)
{
    if (isOpen())
        return fail(CommError::PortOpen, tr("The port number cannot change while the port is open"));
    m_commPort = number;
    return succeed();
}

CommError SerialPortControl::setSettings(const QString &text)
{
    const std::optional<PortSettings> parsed = PortSettings::parse(text);
    if (!parsed)
        return fail(CommError::InvalidValue, tr("Invalid settings \"%1\"").arg(text));
    const bool serialOpen = isOpen() && !m_network;
    if (serialOpen && parsed->baud != m_settings.baud)
        drain();
    if (serialOpen && !apply(*parsed)) {
        const QString detail = m_port->errorString();
        apply(m_settings);
        m_port->clearError();
        return fail(CommError::SetStateFailed,
                    tr("COM%1 refused the settings \"%2\": %3").arg(m_commPort).arg(text, detail));
    }
    m_settings = *parsed;
    m_settingsText = text;
    return succeed();
}

bool SerialPortControl::apply(const PortSettings &s)
{
    return m_port->setBaudRate(s.baud)
           && m_port->setDataBits(static_cast<QSerialPort::DataBits>(s.dataBits))
           && m_port->setParity(qtParity(s.parity))
           && m_port->setStopBits(s.stopBits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop);
}

void SerialPortControl::setDTREnable(bool on)
{
    m_dtr = on;
    applyModemLines();
}

void SerialPortControl::setRTSEnable(bool on)
{
    m_rts = on;
    applyModemLines();
}

void SerialPortControl::setHandshaking(Handshaking handshaking)
{
    m_handshaking = handshaking;
    static constexpr QSerialPort::FlowControl kFlow[] = {
        QSerialPort::NoFlowControl, QSerialPort::SoftwareControl, QSerialPort::HardwareControl};
    m_port->setFlowControl(kFlow[static_cast<int>(handshaking)]);
    m_port->clearError();
}

void SerialPortControl::applyModemLines()
{
    if (!isOpen() || m_network)
        return;
    // Ptys and some adapters have no modem lines; that is not an error of the port.
    m_port->setDataTerminalReady(m_dtr);
    if (m_handshaking != Handshaking::RtsCts)
        m_port->setRequestToSend(m_rts);
    m_port->clearError();
}

CommError SerialPortControl::open()
{
    if (isOpen() || m_connecting)
        return fail(CommError::PortAlreadyOpen, tr("COM%1 is already open").arg(m_commPort));
    const QString path = ComPortTable::devicePath(m_commPort);
    if (path.isEmpty())
        return fail(CommError::InvalidPort, tr("Invalid port number COM%1").arg(m_commPort));
    if (ComPortTable::isNetwork(path))
        return openNetwork(path);

    m_path = path;
    m_port->setPortName(path);
    apply(m_settings);
    setHandshaking(m_handshaking);
    m_opening = true;
    const bool opened = m_port->open(QIODevice::ReadWrite);
    m_opening = false;
    if (!opened) {
        const QSerialPort::SerialPortError e = m_port->error();
        const QString detail = m_port->errorString();
        m_port->clearError();
        switch (e) {
        case QSerialPort::DeviceNotFoundError:
            return fail(CommError::InvalidPort, tr("Invalid port number COM%1 (%2)").arg(m_commPort).arg(path));
        case QSerialPort::PermissionError:
            // The port's lock or exclusive mode refuses a device we may use: someone holds it.
            if (::access(path.toLocal8Bit().constData(), R_OK | W_OK) == 0)
                return fail(CommError::PortAlreadyOpen, tr("COM%1 (%2) is in use").arg(m_commPort).arg(path));
            return fail(CommError::NoPermission, tr("COM%1 (%2) may not be opened by this user: %3; %4")
                                                     .arg(m_commPort)
                                                     .arg(path, detail, SerialRights::advice(path)));
        case QSerialPort::UnsupportedOperationError:
            return fail(CommError::SetStateFailed,
                        tr("COM%1 (%2) refused the settings \"%3\": %4").arg(m_commPort).arg(path, m_settingsText, detail));
        default:
            break;
        }
        return fail(CommError::NotAvailable, tr("COM%1 (%2) could not be opened: %3").arg(m_commPort).arg(path, detail));
    }

    m_fd = m_port->handle();
    ++m_openings;
    applyModemLines();
    m_counts = SerialLine::readCounts(m_port->handle());
    m_lines = SerialLine::readLines(m_port->handle());
    if (m_watchLines && (m_counts || m_lines))
        m_lineTimer->start();
    return succeed();
}

void SerialPortControl::close()
{
    drain();
    closeNow();
}

void SerialPortControl::drain()
{
    if (!isOpen())
        return;
    if (m_network) {
        // What the socket could not hand to the system at once goes before the close.
        m_socket->flush();
        EventPump::waitUntil([this] { return !m_network || m_socket->bytesToWrite() == 0; }, kDrainLimitMs);
        return;
    }
    m_port->flush();
    // Only bytes the port or the system really still hold are waited for: a link that runs faster
    // than its set speed (a pty, a USB or Bluetooth adapter) has long sent what was written. Events
    // run meanwhile, but what arrives waits for the speed that comes next.
    {
        const QScopedValueRollback<bool> draining(m_draining, true);
        // A reader in this thread (a pty's other end) gets its turn while the speed is still the
        // one the bytes were written at.
        EventPump::doEvents();
        EventPump::waitUntil([this] { return !isOpen() || (m_port->bytesToWrite() == 0 && systemQueued() == 0); },
                             kDrainLimitMs);
        if (m_lastWrite.isValid() && m_lastWrite.elapsed() < kLastBytesGraceMs)
            EventPump::waitUntil([this] { return !isOpen() || m_lastWrite.elapsed() >= kLastBytesGraceMs; },
                                 kLastBytesGraceMs);
        // The wait can end in one long pass of events (windows repainted after the last request)
        // that looked at the line before the bytes reached its far end: one more pass lets a
        // reader in this loop, a pty's, take them before the speed changes.
        EventPump::doEvents();
    }
    if (!isOpen())
        return;
    if (systemQueued() == 0)
        ::tcdrain(m_port->handle()); // a UART's own buffer: a few characters at most
    else
        ::tcflush(m_port->handle(), TCOFLUSH); // given up: the close must not wait for them either
    m_port->clearError();
    if (m_receiveDeferred) {
        m_receiveDeferred = false;
        QTimer::singleShot(0, this, [this] {
            if (isOpen() && available() > 0)
                raise(SerialLine::Receive);
        });
    }
}

int SerialPortControl::systemQueued() const
{
    int queued = 0;
    if (m_fd < 0 || ::ioctl(m_fd, TIOCOUTQ, &queued) != 0)
        return 0; // a device that cannot say has nothing the close could wait for
    return queued;
}

void SerialPortControl::closeNow()
{
    m_receiveDeferred = false;
    dropFront();
    m_lineTimer->stop();
    m_counts.reset();
    m_lines.reset();
    m_fd = -1;
    if (m_network) {
        // Switched back first: the socket's own signals while it closes concern no open port.
        m_network = false;
        m_device = m_port;
        m_socket->abort();
    }
    if (m_port->isOpen())
        m_port->close();
    m_port->clearError();
}

bool SerialPortControl::isOpen() const
{
    return m_device->isOpen();
}

bool SerialPortControl::isNetwork() const
{
    return isOpen() ? m_network : ComPortTable::isNetworkPort(m_commPort);
}

QTcpSocket *SerialPortControl::socket()
{
    if (m_socket)
        return m_socket;
    m_socket = new QTcpSocket(this);
    connect(m_socket, &QTcpSocket::readyRead, this, [this] {
        if (m_network && !m_pulling)
            raise(SerialLine::Receive);
    });
    // The adapter closed the connection, or it broke: as an unplugged serial adapter.
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
        if (m_network && e != QAbstractSocket::SocketTimeoutError)
            connectionLost(m_socket->errorString());
    });
    connect(m_socket, &QTcpSocket::disconnected, this, [this] {
        if (m_network)
            connectionLost(tr("The connection was closed"));
    });
    return m_socket;
}

CommError SerialPortControl::openNetwork(const QString &path)
{
    const QString shown = ComPortTable::shownPath(path);
    const std::optional<NetworkEndpoint> endpoint = ComPortTable::endpointOf(path);
    if (!endpoint)
        return fail(CommError::InvalidPort, tr("Invalid port number COM%1 (%2)").arg(m_commPort).arg(shown));
    QTcpSocket *s = socket();
    m_path = path;
    {
        // Events run while the adapter is asked; a second opening meanwhile is refused.
        const QScopedValueRollback<bool> connecting(m_connecting, true);
        s->connectToHost(endpoint->host, endpoint->port);
        EventPump::waitUntil(
            [s] {
                const QAbstractSocket::SocketState state = s->state();
                return state == QAbstractSocket::ConnectedState || state == QAbstractSocket::UnconnectedState;
            },
            kConnectTimeoutMs);
    }
    if (s->state() != QAbstractSocket::ConnectedState) {
        const bool unanswered = s->state() != QAbstractSocket::UnconnectedState;
        const QAbstractSocket::SocketError e = s->error();
        const QString detail = s->errorString();
        s->abort();
        if (unanswered)
            return fail(CommError::NoAnswer, tr("COM%1 (%2) did not answer").arg(m_commPort).arg(shown));
        switch (e) {
        case QAbstractSocket::HostNotFoundError:
            return fail(CommError::HostNotFound, tr("COM%1 (%2): host not found").arg(m_commPort).arg(shown));
        case QAbstractSocket::ConnectionRefusedError:
            return fail(CommError::ConnectionRefused, tr("COM%1 (%2) refused the connection").arg(m_commPort).arg(shown));
        default:
            return fail(CommError::NotAvailable, tr("COM%1 (%2) could not be opened: %3").arg(m_commPort).arg(shown, detail));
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
    m_device = s;
    m_network = true;
    ++m_openings;
    return succeed();
}

void SerialPortControl::connectionLost(const QString &detail)
{
    closeNow();
    fail(CommError::NotAvailable,
         tr("COM%1 (%2) is no longer available: %3").arg(m_commPort).arg(ComPortTable::shownPath(m_path), detail));
    emit lost();
}

QString SerialPortControl::devicePath() const
{
    return isOpen() ? m_path : QString();
}

bool SerialPortControl::hungUp() const
{
    if (m_fd < 0)
        return false;
    pollfd p{m_fd, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

std::optional<int> SerialPortControl::systemWaiting() const
{
    int waiting = 0;
    if (::ioctl(m_fd, FIONREAD, &waiting) != 0)
        return std::nullopt;
    return waiting;
}

void SerialPortControl::pullWaiting()
{
    if (!isOpen())
        return;
    const std::optional<int> waiting = systemWaiting();
    if (!waiting || *waiting <= 0)
        return;
    // Reads what the system holds into the port's buffer without another receive event.
    m_pulling = true;
    m_device->waitForReadyRead(0);
    m_pulling = false;
    m_port->clearError();
}

qint64 SerialPortControl::available() const
{
    return m_front.size() - m_frontPos + m_device->bytesAvailable();
}

void SerialPortControl::dropFront()
{
    m_front.truncate(0); // keeps its room for the next answer
    m_frontPos = 0;
}

QByteArray SerialPortControl::takeFront(qint64 max)
{
    const qint64 left = m_front.size() - m_frontPos;
    if (left <= 0)
        return {};
    const qint64 n = max > 0 ? qMin(max, left) : left;
    const QByteArray taken = m_front.mid(m_frontPos, n);
    m_frontPos += n;
    if (m_frontPos >= m_front.size())
        dropFront();
    return taken;
}

qint64 SerialPortControl::inBufferCount()
{
    pullWaiting();
    return isOpen() ? available() : 0;
}

bool SerialPortControl::hasInput()
{
    if (!isOpen())
        return false;
    if (available() > 0)
        return true;
    pullWaiting();
    return isOpen() && available() > 0;
}

qint64 SerialPortControl::bufferedCount() const
{
    return isOpen() ? available() : 0;
}

bool SerialPortControl::portHasBuffered() const
{
    return isOpen() && m_device->bytesAvailable() > 0;
}

void SerialPortControl::clearInput()
{
    if (!isOpen())
        return;
    dropFront();
    if (m_network) {
        // A socket has no input flush: what has come is read and dropped.
        pullWaiting();
        if (isOpen())
            m_device->skip(m_device->bytesAvailable());
        return;
    }
    // The port's own buffer is cleared only when it holds something: clearing it gives up its
    // block, and the next answer would allocate one afresh, before every request.
    if (m_port->bytesAvailable() > 0) {
        m_port->clear(QSerialPort::Input);
        return;
    }
    // Nor is the system's flushed when it holds nothing: a flush takes the lock of the line's
    // receive work, which may still hold it for the answer just read, and the request would
    // then sleep until that work is done.
    const std::optional<int> waiting = systemWaiting();
    if (!waiting || *waiting > 0)
        ::tcflush(m_fd, TCIFLUSH);
}

void SerialPortControl::discardInput()
{
    if (!isOpen())
        return;
    if (m_network) {
        clearInput();
        return;
    }
    dropFront();
    m_port->clear(QSerialPort::Input);
    ::tcflush(m_fd, TCIFLUSH);
    m_port->clearError();
}

QByteArray SerialPortControl::input(qint64 max)
{
    if (!isOpen()) {
        fail(CommError::PortNotOpen, tr("The port is not open"));
        return {};
    }
    if (max <= 0 || available() < max)
        pullWaiting();
    succeed();
    QByteArray taken = takeFront(max);
    if (max <= 0)
        taken += m_device->readAll();
    else if (taken.size() < max)
        taken += m_device->read(max - taken.size());
    return taken;
}

bool SerialPortControl::inputCharFromPort(char &c)
{
    if (!isOpen()) {
        fail(CommError::PortNotOpen, tr("The port is not open"));
        return false;
    }
    if (m_error != CommError::None)
        succeed();
    if (m_frontPos >= m_front.size()) {
        // The port's buffer is taken over whole, then handed out one character at a time without
        // a call into the port for each.
        if (m_device->bytesAvailable() < 1)
            pullWaiting();
        const qint64 waiting = isOpen() ? m_device->bytesAvailable() : 0;
        if (waiting < 1)
            return false;
        m_front.resize(waiting);
        m_front.resize(qMax<qint64>(0, m_device->read(m_front.data(), waiting)));
        m_frontPos = 0;
        if (m_front.isEmpty())
            return false;
    }
    c = m_front.at(m_frontPos++);
    return true;
}

QString SerialPortControl::inputText(qint64 max)
{
    return QString::fromLatin1(input(max));
}

CommError SerialPortControl::output(QByteArrayView bytes)
{
    if (!isOpen())
        return fail(CommError::PortNotOpen, tr("The port is not open"));
    if (m_network)
        return outputNetwork(bytes);
    // Straight to the system while nothing waits in the port's own buffer: the buffer's write
    // notifier, switched on and off for every request, would wake the event loop twice.
    qint64 written = 0;
    if (m_port->bytesToWrite() == 0) {
        const ssize_t n = ::write(m_port->handle(), bytes.constData(), size_t(bytes.size()));
        written = n > 0 ? n : 0;
    }
    if (written < bytes.size() && m_port->write(bytes.data() + written, bytes.size() - written) != bytes.size() - written) {
        const QString detail = m_port->errorString();
        m_port->clearError();
        return fail(CommError::NotAvailable, tr("Writing to COM%1 failed: %2").arg(m_commPort).arg(detail));
    }
    m_port->flush();
    m_lastWrite.start();
    return succeed();
}

CommError SerialPortControl::outputNetwork(QByteArrayView bytes)
{
    // As on the serial line, straight to the system while the socket's buffer is empty; a peer
    // that has gone raises no signal here (the socket reports it).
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
    return m_network ? succeed() : m_error; // the connection may have broken under the write
}

namespace {

// A short ASCII text as bytes on the stack, plus the last byte when there is one; nothing for
// other texts, which go through the toolkit's Latin-1 conversion.
template<qsizetype N>
std::optional<QByteArrayView> asciiBytes(QStringView text, char (&out)[N], char last)
{
    const qsizetype size = text.size() + (last ? 1 : 0);
    if (size > N)
        return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x80)
            return std::nullopt;
        out[i] = char(c);
    }
    if (last)
        out[text.size()] = last;
    return QByteArrayView(out, size);
}

} // namespace

CommError SerialPortControl::outputText(const QString &text)
{
    char buffer[64];
    if (const auto bytes = asciiBytes(text, buffer, 0))
        return output(*bytes);
    return output(text.toLatin1());
}

CommError SerialPortControl::outputLine(QStringView text)
{
    char buffer[64];
    if (const auto bytes = asciiBytes(text, buffer, '\r'))
        return output(*bytes);
    return output(text.toLatin1() + '\r');
}

void SerialPortControl::raise(int event)
{
    if (m_draining) {
        m_receiveDeferred = m_receiveDeferred || event == SerialLine::Receive;
        return; // line events of the old speed say nothing of the new one
    }
    m_event = event;
    emit onComm(event);
}

void SerialPortControl::watchLines(bool on)
{
    if (on == m_watchLines)
        return;
    m_watchLines = on;
    if (!on) {
        m_lineTimer->stop();
        return;
    }
    if (!isOpen() || m_network || !(m_counts || m_lines))
        return;
    // The state of now is the start: a change nobody watched is not news.
    if (m_counts)
        m_counts = SerialLine::readCounts(m_port->handle()).value_or(*m_counts);
    if (m_lines)
        m_lines = SerialLine::readLines(m_port->handle()).value_or(*m_lines);
    m_lineTimer->start();
}

void SerialPortControl::pollLineStatus()
{
    if (!isOpen())
        return;
    QList<int> events;
    if (m_counts) {
        if (const auto now = SerialLine::readCounts(m_port->handle())) {
            events << SerialLine::countEvents(*m_counts, *now);
            m_counts = now;
        }
    }
    if (m_lines) {
        if (const auto now = SerialLine::readLines(m_port->handle())) {
            events << SerialLine::lineEvents(*m_lines, *now);
            m_lines = now;
        }
    }
    for (int event : events) {
        if (!isOpen())
            break;
        raise(event);
    }
}
