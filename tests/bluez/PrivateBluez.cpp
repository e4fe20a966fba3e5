#include "bluez/PrivateBluez.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QStandardPaths>
#include <QTimer>
#include <csignal>
#include <sys/prctl.h>

namespace {

// A bus anybody on the machine may use, with no service files: only what the tests start.
const char kConfig[] = R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <listen>unix:path=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
  </policy>
</busconfig>
)";

constexpr int kStartMs = 10000;

// The bus and the stand-in end with the test, also one that crashed.
void endWithParent(QProcess &process)
{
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
    const QString configPath = m_dir.filePath(QStringLiteral("bus.conf"));
    QFile config(configPath);
    if (!config.open(QIODevice::WriteOnly)
        || config.write(QString::fromLatin1(kConfig).arg(m_dir.filePath(QStringLiteral("system_bus_socket"))).toUtf8()) < 0) {
        m_error = QStringLiteral("cannot write %1").arg(configPath);
        return false;
    }
    config.close();
    m_bus = std::make_unique<QProcess>();
    m_bus->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    endWithParent(*m_bus);
    m_bus->start(daemon, {QStringLiteral("--config-file=") + configPath, QStringLiteral("--nofork"),
                          QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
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
    m_bluez->waitForFinished(1000);
    m_bluez.reset();
}
