// Something other than a regular file in the place of the settings file, for as long as the object
// lives: a folder, a FIFO or a link to /dev/zero. A program that opens the FIFO to read all the
// same is let go after a few seconds by a writer that comes and leaves, so that its test fails on
// the time taken rather than hanging.
#pragma once

#include "platform/Settings.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

class SettingsFileStandIn
{
public:
    static constexpr int kReleaseMs = 5000;

    // kind: "folder", "fifo" or "link to /dev/zero".
    explicit SettingsFileStandIn(const QString &kind) : m_path(Settings::fileName())
    {
        QDir().mkpath(QFileInfo(m_path).absolutePath());
        QFile::remove(m_path);
        const QByteArray path = QFile::encodeName(m_path);
        if (kind == QLatin1String("folder")) {
            made = QDir().mkdir(m_path);
        } else if (kind == QLatin1String("fifo")) {
            made = ::mkfifo(path.constData(), 0600) == 0;
            m_writer = std::thread([this, path] {
                QElapsedTimer clock;
                clock.start();
                while (!m_done) {
                    ::usleep(20000);
                    // Opens only while a reader waits in its open, which it then ends.
                    const int fd = clock.elapsed() >= kReleaseMs ? ::open(path.constData(), O_WRONLY | O_NONBLOCK) : -1;
                    if (fd >= 0)
                        ::close(fd);
                }
            });
        } else {
            made = QFile::link(QStringLiteral("/dev/zero"), m_path);
        }
    }
    ~SettingsFileStandIn()
    {
        m_done = true;
        if (m_writer.joinable())
            m_writer.join();
        if (QFileInfo(m_path).isDir() && !QFileInfo(m_path).isSymLink())
            QDir().rmdir(m_path);
        else
            QFile::remove(m_path);
    }
    SettingsFileStandIn(const SettingsFileStandIn &) = delete;
    SettingsFileStandIn &operator=(const SettingsFileStandIn &) = delete;

    bool made = false;

private:
    QString m_path;
    std::atomic<bool> m_done{false};
    std::thread m_writer;
};
