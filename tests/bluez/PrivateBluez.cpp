#include "bluez/PrivateBluez.h"

#include <QEventLoop>
#include <QStandardPaths>
#include <QTimer>
#include <csignal>
#include <sys/prctl.h>

namespace {

constexpr int kStartMs = 10000;

// The bus and the stand-in end with the test, also one that crashed.
void endWithParent(QProcess &process)
{
    // Runs in the child before exec, which keeps the setting. The signal follows the end of the
    // thread that started the process.
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

} // namespace

PrivateBluez::PrivateBluez() = default;

PrivateBluez::~PrivateBluez()
{
    stop();
    if (m_bus) {
        m_bus->terminate();
        m_bus->waitForFinished(3000);
    }
}

bool PrivateBluez::waitForLine(QProcess &process, QByteArray &line, int ms)
{
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::readyReadStandardOutput, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    limit.start(ms);
    // Output can arrive in pieces, so the wait goes on until a full line, the time limit or the
    // end of the process.
    while (!process.canReadLine() && limit.isActive() && process.state() != QProcess::NotRunning)
        loop.exec();
    if (!process.canReadLine())
        return false;
    line = process.readLine().trimmed();
    return true;
}

bool PrivateBluez::startBus()
{
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty()) {
        m_error = QStringLiteral("dbus-daemon is not installed (apt-get install dbus-daemon)");
        return false;
    }
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder: %1").arg(m_dir.errorString());
        return false;
    }
    // The bus a developer starts by hand (HACKING.md), at a socket of this test's own.
    m_bus = std::make_unique<QProcess>();
    m_bus->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    endWithParent(*m_bus);
    // Without --nofork the daemon would leave this process, and terminate would miss it.
    m_bus->start(daemon, {QStringLiteral("--config-file=" KELVARO_BUS_CONFIG),
                          QStringLiteral("--address=unix:path=") + m_dir.filePath(QStringLiteral("system_bus_socket")),
                          QStringLiteral("--nofork"), QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
    QByteArray line;
    if (!m_bus->waitForStarted(kStartMs) || !waitForLine(*m_bus, line, kStartMs) || line.isEmpty()) {
        m_error = QStringLiteral("dbus-daemon did not start: %1").arg(m_bus->errorString());
        return false;
    }
    m_address = QString::fromUtf8(line);
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", line);
    qputenv("BLUETOOTH_FORCE_DBUS_LE_VERSION", "5.66");
    return true;
}

bool PrivateBluez::start(const QStringList &options)
{
    stop();
    // The address is set only after a complete start, so a failed bus is tried again.
    if (m_address.isEmpty() && !startBus())
        return false;
    m_bluez = std::make_unique<QProcess>();
    m_bluez->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    endWithParent(*m_bluez);
    m_bluez->start(QStringLiteral(KELVARO_BLUEZ_STANDIN), options);
    QByteArray line;
    if (!m_bluez->waitForStarted(kStartMs) || !waitForLine(*m_bluez, line, kStartMs) || line != "ready") {
        m_error = QStringLiteral("the BlueZ stand-in did not start: %1").arg(m_bluez->errorString());
        return false;
    }
    return true;
}

void PrivateBluez::stop()
{
    if (!m_bluez)
        return;
    m_bluez->terminate();
    if (!m_bluez->waitForFinished(3000))
        m_bluez->kill();
    // Collects the process after a kill.
    m_bluez->waitForFinished(1000);
    m_bluez.reset();
}
