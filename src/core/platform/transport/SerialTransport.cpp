#include "platform/transport/SerialTransport.h"

#include "platform/EventPump.h"
#include "platform/NetworkEndpoint.h"
#include "platform/SerialRights.h"
#include "platform/transport/Transports.h"

#include <QRegularExpression>
#include <QSerialPort>
#include <algorithm>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The longest a close or a speed change waits for bytes still queued for the line: a device
// that stops taking them (a stuck handshake, an adapter that went away) does not hold it longer.
constexpr int kDrainLimitMs = 1000;
// Bytes written this long ago may still be in an adapter's own buffer (a USB converter's, a pty
// reader's), which neither the port nor the system can see: the speed stays for them that long.
constexpr int kLastBytesGraceMs = 20;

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

// A device path as given; another scheme's address is no device either.
std::optional<QString> devicePath(const QString &path, QString *reason)
{
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    if (scheme.match(path).hasMatch()) {
        *reason = NetworkEndpoint::reasonOf(NetworkEndpoint::Problem::OtherScheme);
        return std::nullopt;
    }
    if (std::any_of(path.cbegin(), path.cend(), [](QChar c) { return c.category() == QChar::Other_Control; })) {
        *reason = QStringLiteral("a control character in the path");
        return std::nullopt;
    }
    return path;
}

} // namespace

const Transports::Kind &SerialTransport::kind()
{
    static const Transports::Kind kind = [] {
        Transports::Kind k;
        k.has = kHas;
        k.make = [] { return std::make_unique<SerialTransport>(); };
        k.tablePath = devicePath;
        k.texts = Transports::deviceTexts();
        k.texts.cliForm = QStringLiteral("absolute device path");
        return k;
    }();
    return kind;
}

SerialTransport::SerialTransport(QObject *parent) : Transport(parent), m_port(new QSerialPort(this))
{
    connect(m_port, &QSerialPort::readyRead, this, [this] {
        if (!m_pulling)
            emit arrived();
    });
    connect(m_port, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError e) {
        // An unplugged adapter, or a line hung up by its other end (a pty's master, a Bluetooth
        // link): lost, so the dead descriptor is closed and not polled on.
        const bool gone = e == QSerialPort::ResourceError || (e == QSerialPort::ReadError && hungUp());
        if (gone && !m_opening && m_port->isOpen())
            emit lost(tr("COM%1 is no longer available: %2").arg(m_commPort).arg(m_port->errorString()));
    });
}

SerialTransport::~SerialTransport()
{
    close();
}

bool SerialTransport::apply(const PortSettings &s)
{
    return m_port->setBaudRate(s.baud)
           && m_port->setDataBits(static_cast<QSerialPort::DataBits>(s.dataBits))
           && m_port->setParity(qtParity(s.parity))
           && m_port->setStopBits(s.stopBits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop);
}

CommError SerialTransport::open(const Opening &o)
{
    m_commPort = o.commPort;
    m_settings = o.settings;
    m_port->setPortName(o.path);
    apply(o.settings);
    setModemLines(o.lines); // the handshaking now; the lines once open
    m_opening = true;
    const bool opened = m_port->open(QIODevice::ReadWrite);
    m_opening = false;
    if (!opened) {
        const QSerialPort::SerialPortError e = m_port->error();
        const QString detail = m_port->errorString();
        const QString &path = o.path;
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
            return fail(CommError::SetStateFailed, tr("COM%1 (%2) refused the settings \"%3\": %4")
                                                       .arg(m_commPort)
                                                       .arg(path, o.settingsText, detail));
        default:
            break;
        }
        return fail(CommError::NotAvailable, tr("COM%1 (%2) could not be opened: %3").arg(m_commPort).arg(path, detail));
    }
    m_fd = m_port->handle();
    setModemLines(o.lines);
    return CommError::None;
}

bool SerialTransport::isOpen() const
{
    return m_port->isOpen();
}

void SerialTransport::close()
{
    m_fd = -1;
    if (m_port->isOpen())
        m_port->close();
    m_port->clearError();
}

void SerialTransport::drain()
{
    if (!isOpen())
        return;
    m_port->flush();
    // Only bytes the port or the system really still hold are waited for: a link that runs faster
    // than its set speed (a pty, a USB or Bluetooth adapter) has long sent what was written.
    // A reader in this thread (a pty's other end) gets its turn while the speed is still the one
    // the bytes were written at.
    EventPump::doEvents();
    EventPump::waitUntil([this] { return !isOpen() || (m_port->bytesToWrite() == 0 && systemQueued() == 0); },
                         kDrainLimitMs);
    if (m_lastWrite.isValid() && m_lastWrite.elapsed() < kLastBytesGraceMs)
        EventPump::waitUntil([this] { return !isOpen() || m_lastWrite.elapsed() >= kLastBytesGraceMs; },
                             kLastBytesGraceMs);
    // The wait can end in one long pass of events (windows repainted after the last request)
    // that looked at the line before the bytes reached its far end: one more pass lets a reader
    // in this loop, a pty's, take them before the speed changes.
    EventPump::doEvents();
    if (!isOpen())
        return;
    if (systemQueued() == 0)
        ::tcdrain(m_port->handle()); // a UART's own buffer: a few characters at most
    else
        ::tcflush(m_port->handle(), TCOFLUSH); // given up: the close must not wait for them either
    m_port->clearError();
}

int SerialTransport::systemQueued() const
{
    int queued = 0;
    if (m_fd < 0 || ::ioctl(m_fd, TIOCOUTQ, &queued) != 0)
        return 0; // a device that cannot say has nothing the close could wait for
    return queued;
}

CommError SerialTransport::setSettings(const PortSettings &settings, const QString &text)
{
    if (!apply(settings)) {
        const QString detail = m_port->errorString();
        apply(m_settings);
        m_port->clearError();
        return fail(CommError::SetStateFailed,
                    tr("COM%1 refused the settings \"%2\": %3").arg(m_commPort).arg(text, detail));
    }
    m_settings = settings;
    return CommError::None;
}

void SerialTransport::setModemLines(const ModemLines &lines)
{
    if (lines.handshaking != m_handshaking || !isOpen()) {
        m_handshaking = lines.handshaking;
        static constexpr QSerialPort::FlowControl kFlow[] = {
            QSerialPort::NoFlowControl, QSerialPort::SoftwareControl, QSerialPort::HardwareControl};
        m_port->setFlowControl(kFlow[static_cast<int>(lines.handshaking)]);
        m_port->clearError();
    }
    if (!isOpen())
        return;
    // Ptys and some adapters have no modem lines; that is not an error of the port.
    m_port->setDataTerminalReady(lines.dtr);
    if (lines.handshaking != Handshaking::RtsCts)
        m_port->setRequestToSend(lines.rts);
    m_port->clearError();
}

bool SerialTransport::hungUp() const
{
    if (m_fd < 0)
        return false;
    pollfd p{m_fd, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

std::optional<int> SerialTransport::systemWaiting() const
{
    int waiting = 0;
    if (::ioctl(m_fd, FIONREAD, &waiting) != 0)
        return std::nullopt;
    return waiting;
}

qint64 SerialTransport::bytesAvailable() const
{
    return m_port->bytesAvailable();
}

qint64 SerialTransport::read(char *data, qint64 max)
{
    return m_port->read(data, max);
}

void SerialTransport::pull()
{
    if (!isOpen())
        return;
    const std::optional<int> waiting = systemWaiting();
    if (!waiting || *waiting <= 0)
        return;
    m_pulling = true;
    m_port->waitForReadyRead(0);
    m_pulling = false;
    m_port->clearError();
}

void SerialTransport::clearInput()
{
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

void SerialTransport::discardInput()
{
    m_port->clear(QSerialPort::Input);
    ::tcflush(m_fd, TCIFLUSH);
    m_port->clearError();
}

CommError SerialTransport::write(QByteArrayView bytes)
{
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
    return CommError::None;
}

std::optional<SerialLine::Counts> SerialTransport::counts() const
{
    return isOpen() ? SerialLine::readCounts(m_port->handle()) : std::nullopt;
}

std::optional<SerialLine::Lines> SerialTransport::lines() const
{
    return isOpen() ? SerialLine::readLines(m_port->handle()) : std::nullopt;
}
