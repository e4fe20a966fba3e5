#include "support/MemoryTransport.h"

#include "platform/EventPump.h"
#include "platform/transport/Transports.h"
#include "sim/MemoryLine.h"

#include <QTimer>

void MemoryTransport::install()
{
    Transports::install({QLatin1String(sim::MemoryLine::kScheme), kHas, [] { return std::make_unique<MemoryTransport>(); }});
}

MemoryTransport::MemoryTransport(QObject *parent) : Transport(parent) {}

MemoryTransport::~MemoryTransport()
{
    close();
}

CommError MemoryTransport::open(const Opening &o)
{
    m_commPort = o.commPort;
    m_path = o.path;
    sim::MemoryLine *line = sim::MemoryLine::find(o.path);
    if (!line || line->isHungUp())
        return fail(CommError::InvalidPort, tr("Invalid port number COM%1 (%2)").arg(m_commPort).arg(o.path));
    if (!line->attach())
        return fail(CommError::PortAlreadyOpen, tr("COM%1 (%2) is in use").arg(m_commPort).arg(o.path));
    m_line = line;
    m_open = true;
    m_lineGone = false;
    line->setProgramBaud(o.settings.baud);
    // As a serial port's read notifier: what waits is taken in from the event loop, then told.
    connect(line, &sim::MemoryLine::written, this, [this] {
        if (m_noticeDue)
            return;
        m_noticeDue = true;
        QTimer::singleShot(0, this, [this] {
            m_noticeDue = false;
            if (!m_open || m_lineGone || m_line->waiting() == 0)
                return;
            takeWaiting();
            emit arrived();
        });
    });
    // A hang-up or the simulator's end is seen from the event loop, as a pty's.
    connect(line, &sim::MemoryLine::hungUp, this, [this] { QTimer::singleShot(0, this, &MemoryTransport::lineGone); });
    connect(line, &QObject::destroyed, this, [this] {
        m_lineGone = true;
        QTimer::singleShot(0, this, &MemoryTransport::lineGone);
    });
    if (line->waiting() > 0)
        emit line->written(); // what came while no program held the line
    return CommError::None;
}

void MemoryTransport::lineGone()
{
    if (m_open && (m_lineGone || m_line->isHungUp()))
        emit lost(tr("COM%1 is no longer available: the line was hung up").arg(m_commPort));
}

void MemoryTransport::close()
{
    m_buffer.clear();
    m_pos = 0;
    if (!m_open)
        return;
    m_open = false;
    if (!m_lineGone) {
        m_line->disconnect(this);
        m_line->detach();
    }
    m_line = nullptr;
}

void MemoryTransport::drain()
{
    // The simulator hears the bytes at the speed they were written at; its turn comes here, as a
    // pty reader's does.
    EventPump::doEvents();
}

CommError MemoryTransport::setSettings(const PortSettings &settings, const QString &)
{
    if (m_open && !m_lineGone)
        m_line->setProgramBaud(settings.baud);
    return CommError::None;
}

void MemoryTransport::takeWaiting()
{
    if (m_pos > 0) {
        m_buffer.remove(0, m_pos);
        m_pos = 0;
    }
    m_buffer += m_line->take();
}

qint64 MemoryTransport::read(char *data, qint64 max)
{
    const qint64 n = qMin(max, bytesAvailable());
    if (n <= 0)
        return 0;
    memcpy(data, m_buffer.constData() + m_pos, size_t(n));
    m_pos += n;
    if (m_pos == m_buffer.size()) {
        m_buffer.truncate(0);
        m_pos = 0;
    }
    return n;
}

void MemoryTransport::pull()
{
    if (m_open && !m_lineGone && m_line->waiting() > 0)
        takeWaiting();
}

namespace {

qint64 g_inputClears = 0;

} // namespace

qint64 MemoryTransport::inputClears()
{
    return g_inputClears;
}

void MemoryTransport::clearInput()
{
    ++g_inputClears;
    m_buffer.truncate(0);
    m_pos = 0;
    if (m_open && !m_lineGone)
        m_line->clear();
}

CommError MemoryTransport::write(QByteArrayView bytes)
{
    if (m_open && !m_lineGone)
        m_line->send(bytes);
    return CommError::None;
}
