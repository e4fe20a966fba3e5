/*
 * Runs one port over an exchangeable transport: open() picks it by the device path, and settings
 * and modem lines are kept here and handed on while the port is open. Input comes from two places
 * in order, first m_front and then the transport's own buffer. Arrivals and the polled line
 * changes meet in raise(), which holds them back while a drain runs. Calls into the transport may
 * run events or find the link lost, so isOpen() is asked again after them.
 */
#include "platform/SerialPortControl.h"

#include "platform/ComPortTable.h"
#include "platform/transport/Transports.h"

#include <QScopedValueRollback>
#include <QTimer>

namespace {

// How often line errors and modem lines are read while they are watched.
constexpr int kLinePollMs = 100;

} // namespace

SerialPortControl::SerialPortControl(QObject *parent) : QObject(parent), m_lineTimer(new QTimer(this))
{
    m_lineTimer->setInterval(kLinePollMs);
    connect(m_lineTimer, &QTimer::timeout, this, &SerialPortControl::pollLineStatus);
}

SerialPortControl::~SerialPortControl()
{
    // close() would drain and so run events for an object that is being destroyed.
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
    // The number itself is not checked here: open() answers InvalidPort when the table gives no
    // path for it.
    if (isOpen())
        return fail(CommError::PortOpen, tr("The port number cannot change while the port is open"));
    m_commPort = number;
    return succeed();
}

CommError SerialPortControl::setSettings(const QString &text)
{
    // Parsed before anything is touched, so a text that fails leaves the settings in force as they
    // were.
    const std::optional<PortSettings> parsed = PortSettings::parse(text);
    if (!parsed)
        return fail(CommError::InvalidValue, tr("Invalid settings \"%1\"").arg(text));
    if (isOpen() && m_transport->has().speed) {
        // Only a new speed waits for the queued bytes: going from 9600 to 19200 drains first,
        // changing the parity alone does not.
        if (parsed->baud != m_settings.baud)
            drain();
        // The drain runs events, and one of them may have closed the port. The new settings are
        // then just kept for the next opening.
        if (isOpen()) {
            if (const CommError e = m_transport->setSettings(*parsed, text); e != CommError::None)
                return fail(e, m_transport->errorText());
        }
    }
    m_settings = *parsed;
    m_settingsText = text;
    return succeed();
}

// The transport takes all three modem wishes together, so this setter and the next two send the
// unchanged ones again with the new one.
void SerialPortControl::setDTREnable(bool on)
{
    m_dtr = on;
    if (isOpen())
        m_transport->setModemLines(modemLines());
}

void SerialPortControl::setRTSEnable(bool on)
{
    m_rts = on;
    if (isOpen())
        m_transport->setModemLines(modemLines());
}

void SerialPortControl::setHandshaking(Handshaking handshaking)
{
    m_handshaking = handshaking;
    if (isOpen())
        m_transport->setModemLines(modemLines());
}

CommError SerialPortControl::open()
{
    if (isOpen() || m_connecting)
        return fail(CommError::PortAlreadyOpen, tr("COM%1 is already open").arg(m_commPort));
    const QString path = ComPortTable::devicePath(m_commPort);
    if (path.isEmpty())
        return fail(CommError::InvalidPort, tr("Invalid port number COM%1").arg(m_commPort));

    const Transports::Kind &kind = Transports::kindOf(path);
    // A transport is used again while the kind's prefix stays the same, so its signals are
    // connected once for each object and not at each opening.
    if (!m_transport || m_transportKind != kind.prefix) {
        if (m_transport) {
            // Deleted once the call that led here has left it.
            m_transport->disconnect(this);
            // The unique_ptr gives the old transport up, so this object becomes its parent: it is
            // then destroyed with the control at the latest, even if the event loop never gets to
            // the deferred deletion.
            m_transport->setParent(this);
            m_transport.release()->deleteLater();
        }
        m_transport = kind.make();
        m_transportKind = kind.prefix;
        connect(m_transport.get(), &Transport::arrived, this, [this] { raise(SerialLine::Receive); });
        connect(m_transport.get(), &Transport::lost, this, &SerialPortControl::transportLost);
    }
    m_path = path;
    CommError opened;
    {
        // Events may run while the transport opens (a connection); a second opening meanwhile is
        // refused.
        const QScopedValueRollback<bool> connecting(m_connecting, true);
        opened = m_transport->open({m_commPort, path, m_settings, m_settingsText, modemLines()});
    }
    if (opened != CommError::None)
        return fail(opened, m_transport->errorText());

    ++m_openings;
    // The first snapshots are what pollLineStatus() compares with. A transport that reports
    // neither leaves both empty, and the timer stays off.
    m_counts = m_transport->counts();
    m_lines = m_transport->lines();
    if (m_watchLines && (m_counts || m_lines))
        m_lineTimer->start();
    return succeed();
}

void SerialPortControl::transportLost(const QString &text)
{
    if (!isOpen())
        return;
    // The link is gone, so nothing is drained. Port and error are settled before lost() goes out:
    // a slot finds the port closed, can read the reason, and may open it again.
    closeNow();
    fail(CommError::NotAvailable, text);
    emit lost();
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
    // Without a speed there is no change to hold arrivals back for, so receive events go out
    // during this drain.
    if (!m_transport->has().speed) {
        m_transport->drain();
        return;
    }
    {
        // Events run meanwhile, but what arrives waits for the speed that comes next.
        const QScopedValueRollback<bool> draining(m_draining, true);
        m_transport->drain();
    }
    // Raised from the event loop and not from here, so that setSettings() can first set the new
    // speed. By then the characters may have been read or the port closed, hence the second look;
    // after close() nothing is raised.
    if (m_receiveDeferred && isOpen()) {
        m_receiveDeferred = false;
        QTimer::singleShot(0, this, [this] {
            if (isOpen() && available() > 0)
                raise(SerialLine::Receive);
        });
    }
}

// Clears what belongs to this opening, so that no character, deferred event or line snapshot
// reaches the next one. The transport object stays for reuse, and the settings and the wish to
// watch lines are kept.
void SerialPortControl::closeNow()
{
    m_receiveDeferred = false;
    dropFront();
    m_lineTimer->stop();
    m_counts.reset();
    m_lines.reset();
    if (m_transport)
        m_transport->close();
}

bool SerialPortControl::isOpen() const
{
    return m_transport && m_transport->isOpen();
}

Transport::Has SerialPortControl::has() const
{
    return isOpen() ? m_transport->has() : Transports::hasOf(ComPortTable::devicePath(m_commPort));
}

const Transports::Kind &SerialPortControl::kind() const
{
    return Transports::kindOf(isOpen() ? m_path : ComPortTable::devicePath(m_commPort));
}

Transports::Named SerialPortControl::named() const
{
    return Transports::named(m_commPort, ComPortTable::devicePath(m_commPort));
}

QString SerialPortControl::devicePath() const
{
    return isOpen() ? m_path : QString();
}

void SerialPortControl::pullWaiting()
{
    if (isOpen())
        m_transport->pull();
}

// Needs a transport, so callers ask isOpen() first. With 10 characters in m_front, 4 of them
// handed out, and 7 in the transport, 13 wait.
qint64 SerialPortControl::available() const
{
    return m_front.size() - m_frontPos + m_transport->bytesAvailable();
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
    // With 6 characters left, max 4 takes 4, while max 8 or 0 takes all 6 and empties the front.
    const qint64 n = max > 0 ? qMin(max, left) : left;
    const QByteArray taken = m_front.mid(m_frontPos, n);
    m_frontPos += n;
    if (m_frontPos >= m_front.size())
        dropFront();
    return taken;
}

qint64 SerialPortControl::inBufferCount()
{
    // Pulling may find the link lost and close the port, so isOpen() is asked after it.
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
    return isOpen() && m_transport->bytesAvailable() > 0;
}

void SerialPortControl::clearInput()
{
    if (!isOpen())
        return;
    dropFront();
    m_transport->clearInput();
}

void SerialPortControl::discardInput()
{
    if (!isOpen())
        return;
    dropFront();
    m_transport->discardInput();
}

QByteArray SerialPortControl::input(qint64 max)
{
    if (!isOpen()) {
        fail(CommError::PortNotOpen, tr("The port is not open"));
        return {};
    }
    // For max 0 no count in the buffer can be enough, so the system is always asked.
    if (max <= 0 || available() < max)
        pullWaiting();
    succeed();
    if (!isOpen())
        return takeFront(max);
    // The front holds the older characters and must go first: for max 8 with 6 in front, the
    // transport is asked for the other 2.
    QByteArray taken = takeFront(max);
    if (max <= 0)
        taken += m_transport->readAll();
    else if (taken.size() < max)
        taken += m_transport->read(max - taken.size());
    return taken;
}

bool SerialPortControl::inputCharFromPort(char &c)
{
    if (!isOpen()) {
        fail(CommError::PortNotOpen, tr("The port is not open"));
        return false;
    }
    // The inline part of inputChar() works only while the error is None; clearing it here lets the
    // next characters take that short way.
    if (m_error != CommError::None)
        succeed();
    if (m_frontPos >= m_front.size()) {
        // The transport's buffer is taken over whole, then handed out one character at a time
        // without a call into the transport for each.
        if (m_transport->bytesAvailable() < 1)
            pullWaiting();
        const qint64 waiting = isOpen() ? m_transport->bytesAvailable() : 0;
        if (waiting < 1)
            return false;
        m_front.resize(waiting);
        // Made large enough first, then cut to what read() delivered: 16 waiting and 12 read leave
        // 12, and a negative result leaves none.
        m_front.resize(qMax<qint64>(0, m_transport->read(m_front.data(), waiting)));
        m_frontPos = 0;
        if (m_front.isEmpty())
            return false;
    }
    // After the last character the position equals the size, which stands for an empty front; the
    // next call then refills it.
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
    if (const CommError e = m_transport->write(bytes); e != CommError::None)
        return fail(e, m_transport->errorText());
    // The link may have gone under the write; the loss said so.
    return isOpen() ? succeed() : m_error;
}

namespace {

// A short ASCII text as bytes on the stack, plus the last byte when there is one; nothing for
// other texts, which go through the toolkit's Latin-1 conversion.
template<qsizetype N>
std::optional<QByteArrayView> asciiBytes(QStringView text, char (&out)[N], char last)
{
    // A last of 0 means no extra character: 64 characters fit a buffer of 64, but only 63 with a
    // carriage return. The view returned points into the caller's buffer and is good only as long
    // as that lives.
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
        // However many arrivals a drain sees, one flag remembers them, and one Receive follows.
        m_receiveDeferred = m_receiveDeferred || event == SerialLine::Receive;
        return; // line events of the old speed say nothing of the new one
    }
    // Set before the signal, so that a slot can read commEvent().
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
    // While the port is closed only the wish is kept, and open() starts the timer.
    if (!isOpen() || !(m_counts || m_lines))
        return;
    // The state of now is the start: a change nobody watched is not news.
    if (m_counts)
        m_counts = m_transport->counts().value_or(*m_counts);
    // When a line reading fails here, the earlier snapshot stays as the start.
    if (m_lines)
        m_lines = m_transport->lines().value_or(*m_lines);
    m_lineTimer->start();
}

void SerialPortControl::pollLineStatus()
{
    if (!isOpen())
        return;
    // Events are collected first and raised last: a slot may close or reopen the port, which
    // replaces the snapshots being compared here.
    QList<int> events;
    if (m_counts) {
        // A failed reading keeps the old snapshot, so the change shows at the next one that
        // succeeds.
        if (const auto now = m_transport->counts()) {
            events << SerialLine::countEvents(*m_counts, *now);
            m_counts = now;
        }
    }
    if (m_lines) {
        if (const auto now = m_transport->lines()) {
            events << SerialLine::lineEvents(*m_lines, *now);
            m_lines = now;
        }
    }
    for (int event : events) {
        // A slot of an earlier event may have closed the port; the remaining events are then
        // dropped.
        if (!isOpen())
            break;
        raise(event);
    }
}
