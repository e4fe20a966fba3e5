#include "platform/SerialPortControl.h"

#include "platform/ComPortTable.h"
#include "platform/EventPump.h"

#include <QScopedValueRollback>
#include <QSerialPort>
#include <QTimer>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// How often line errors and modem lines are read while the port is open.
constexpr int kLinePollMs = 100;
// Time beyond the bytes' own time on the line that a close or a speed change allows them: an
// adapter's buffer, a USB frame.
constexpr qint64 kDrainMarginUs = 5000;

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
    : QObject(parent), m_port(new QSerialPort(this)), m_lineTimer(new QTimer(this))
{
    m_clock.start();
    m_lineTimer->setInterval(kLinePollMs);
    connect(m_lineTimer, &QTimer::timeout, this, &SerialPortControl::pollLineStatus);
    connect(m_port, &QSerialPort::readyRead, this, [this] {
        if (!m_pulling)
            raise(SerialLine::Receive);
    });
    connect(m_port, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError e) {
        // An unplugged adapter: close, so the dead descriptor is not polled on.
        if (e == QSerialPort::ResourceError && !m_opening && m_port->isOpen()) {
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
    if (isOpen() && parsed->baud != m_settings.baud)
        drain();
    if (isOpen() && !apply(*parsed)) {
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
    if (!isOpen())
        return;
    // Ptys and some adapters have no modem lines; that is not an error of the port.
    m_port->setDataTerminalReady(m_dtr);
    if (m_handshaking != Handshaking::RtsCts)
        m_port->setRequestToSend(m_rts);
    m_port->clearError();
}

CommError SerialPortControl::open()
{
    if (isOpen())
        return fail(CommError::PortAlreadyOpen, tr("COM%1 is already open").arg(m_commPort));
    const QString path = ComPortTable::devicePath(m_commPort);
    if (path.isEmpty())
        return fail(CommError::InvalidPort, tr("Invalid port number COM%1").arg(m_commPort));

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
            break;
        case QSerialPort::UnsupportedOperationError:
            return fail(CommError::SetStateFailed,
                        tr("COM%1 (%2) refused the settings \"%3\": %4").arg(m_commPort).arg(path, m_settingsText, detail));
        default:
            break;
        }
        return fail(CommError::NotAvailable, tr("COM%1 (%2) could not be opened: %3").arg(m_commPort).arg(path, detail));
    }

    applyModemLines();
    m_counts = SerialLine::readCounts(m_port->handle());
    m_lines = SerialLine::readLines(m_port->handle());
    if (m_counts || m_lines)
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
    m_port->flush();
    ::tcdrain(m_port->handle()); // a UART's own buffer; fails harmlessly on a device that went away
    const qint64 untilUs = m_sentUntilUs + kDrainMarginUs;
    if (m_clock.nsecsElapsed() / 1000 < untilUs) {
        // The bytes may still be in an adapter's buffer, or with the reader of a pty: events run
        // meanwhile, but what arrives waits for the speed that comes next.
        const QScopedValueRollback<bool> draining(m_draining, true);
        EventPump::waitUntil([&] { return m_clock.nsecsElapsed() / 1000 >= untilUs; },
                             int((untilUs - m_clock.nsecsElapsed() / 1000) / 1000) + 1);
    }
    m_port->clearError();
    if (m_receiveDeferred) {
        m_receiveDeferred = false;
        QTimer::singleShot(0, this, [this] {
            if (isOpen() && available() > 0)
                raise(SerialLine::Receive);
        });
    }
}

void SerialPortControl::closeNow()
{
    m_receiveDeferred = false;
    dropFront();
    m_lineTimer->stop();
    m_counts.reset();
    m_lines.reset();
    if (m_port->isOpen())
        m_port->close();
    m_port->clearError();
}

bool SerialPortControl::isOpen() const
{
    return m_port->isOpen();
}

QString SerialPortControl::devicePath() const
{
    return isOpen() ? m_path : QString();
}

void SerialPortControl::pullWaiting()
{
    if (!isOpen())
        return;
    int waiting = 0;
    if (::ioctl(m_port->handle(), FIONREAD, &waiting) != 0 || waiting <= 0)
        return;
    // Reads what the system holds into the port's buffer without another receive event.
    m_pulling = true;
    m_port->waitForReadyRead(0);
    m_pulling = false;
    m_port->clearError();
}

qint64 SerialPortControl::available() const
{
    return m_front.size() - m_frontPos + m_port->bytesAvailable();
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
    return isOpen() && m_port->bytesAvailable() > 0;
}

void SerialPortControl::clearInput()
{
    if (!isOpen())
        return;
    dropFront();
    // The port's own buffer is cleared only when it holds something: clearing it gives up its
    // block, and the next answer would allocate one afresh, before every request.
    if (m_port->bytesAvailable() > 0)
        m_port->clear(QSerialPort::Input);
    else
        ::tcflush(m_port->handle(), TCIFLUSH);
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
        taken += m_port->readAll();
    else if (taken.size() < max)
        taken += m_port->read(max - taken.size());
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
        if (m_port->bytesAvailable() < 1)
            pullWaiting();
        const qint64 waiting = isOpen() ? m_port->bytesAvailable() : 0;
        if (waiting < 1)
            return false;
        m_front.resize(waiting);
        m_front.resize(qMax<qint64>(0, m_port->read(m_front.data(), waiting)));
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

CommError SerialPortControl::output(const QByteArray &bytes)
{
    if (!isOpen())
        return fail(CommError::PortNotOpen, tr("The port is not open"));
    // Straight to the system while nothing waits in the port's own buffer: the buffer's write
    // notifier, switched on and off for every request, would wake the event loop twice.
    qint64 written = 0;
    if (m_port->bytesToWrite() == 0) {
        const ssize_t n = ::write(m_port->handle(), bytes.constData(), size_t(bytes.size()));
        written = n > 0 ? n : 0;
    }
    if (written < bytes.size() && m_port->write(bytes.mid(written)) != bytes.size() - written) {
        const QString detail = m_port->errorString();
        m_port->clearError();
        return fail(CommError::NotAvailable, tr("Writing to COM%1 failed: %2").arg(m_commPort).arg(detail));
    }
    m_port->flush();
    // 8N1: a start bit, the data bits, a parity bit when there is one, the stop bits.
    const int bitsPerByte = 1 + m_settings.dataBits + (m_settings.parity == 'N' ? 0 : 1) + m_settings.stopBits;
    const qint64 nowUs = m_clock.nsecsElapsed() / 1000;
    m_sentUntilUs = qMax(m_sentUntilUs, nowUs) + bytes.size() * bitsPerByte * 1000000LL / m_settings.baud;
    return succeed();
}

CommError SerialPortControl::outputText(const QString &text)
{
    return output(text.toLatin1());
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
