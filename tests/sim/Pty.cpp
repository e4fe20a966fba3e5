#include "sim/Pty.h"

#include "sim/TtySpeed.h"

#include <QSocketNotifier>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace sim {

Pty::Pty(QObject *parent) : QObject(parent) {}

Pty::~Pty()
{
    delete m_readNotifier;
    delete m_writeNotifier;
    if (m_slave >= 0)
        ::close(m_slave);
    if (m_master >= 0)
        ::close(m_master);
}

bool Pty::open()
{
    auto failed = [this](const char *step) {
        m_error = QStringLiteral("%1: %2").arg(QLatin1String(step), QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    };
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (m_master < 0)
        return failed("posix_openpt");
    if (::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0)
        return failed("grantpt/unlockpt");
    const char *name = ::ptsname(m_master);
    if (!name)
        return failed("ptsname");
    m_slavePath = QString::fromLocal8Bit(name);
    m_slave = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (m_slave < 0)
        return failed("open slave");
    // Raw, so that the line discipline neither echoes nor translates while the program has
    // the port closed; the program's port restores this when it closes.
    termios t {};
    ::tcgetattr(m_slave, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(m_slave, TCSANOW, &t);

    m_readNotifier = new QSocketNotifier(m_master, QSocketNotifier::Read);
    connect(m_readNotifier, &QSocketNotifier::activated, this, &Pty::readMaster);
    m_writeNotifier = new QSocketNotifier(m_master, QSocketNotifier::Write);
    m_writeNotifier->setEnabled(false);
    connect(m_writeNotifier, &QSocketNotifier::activated, this, &Pty::writePending);
    return true;
}

void Pty::hangUp()
{
    // A hang-up of the line itself, as a Bluetooth link's: every open file of it reads nothing
    // for good and polls as hung up. Without the right to it, the master's close comes nearest.
    if (m_slave >= 0)
        ::ioctl(m_slave, TIOCVHANGUP);
    delete m_readNotifier;
    delete m_writeNotifier;
    m_readNotifier = m_writeNotifier = nullptr;
    if (m_slave >= 0)
        ::close(m_slave);
    if (m_master >= 0)
        ::close(m_master);
    m_slave = m_master = -1;
    m_pending.clear();
    // The read of a hung-up line returns 0 and sets no error of its own: the port reads what the
    // last failed call left, here as after a terminal query on a line that is no terminal.
    errno = ENOTTY;
}

qint32 Pty::slaveBaud() const
{
    return m_slave >= 0 ? ttySpeed(m_slave) : 0;
}

void Pty::readMaster()
{
    char buffer[512];
    for (;;) {
        const ssize_t n = ::read(m_master, buffer, sizeof buffer);
        if (n <= 0)
            return;
        emit received(QByteArray(buffer, int(n)), slaveBaud());
    }
}

void Pty::write(const QByteArray &bytes)
{
    m_pending += bytes;
    writePending();
}

void Pty::writePending()
{
    while (!m_pending.isEmpty()) {
        const ssize_t n = ::write(m_master, m_pending.constData(), size_t(m_pending.size()));
        if (n <= 0)
            break;
        m_pending.remove(0, qsizetype(n));
    }
    // Nobody reads the slave side while the program has it closed: keep the rest for later.
    if (m_writeNotifier)
        m_writeNotifier->setEnabled(!m_pending.isEmpty());
}

} // namespace sim
