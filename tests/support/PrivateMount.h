// A file system of the test's own over a folder while the object lives: the folder bound again
// read-only, or covered by a tmpfs filled to its last block. The process first moves into a mount
// namespace of its own, whose mounts reach no other process, so nothing outside the test ever
// sees them. Mounting needs the right to (root); active() says whether the folder is covered.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cerrno>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

class PrivateMount
{
public:
    enum class Kind { ReadOnly, Full };

    PrivateMount(const QString &folder, Kind kind) : m_folder(QFile::encodeName(folder))
    {
        if (!ownNamespace())
            return;
        const char *path = m_folder.constData();
        if (kind == Kind::ReadOnly) {
            m_active = ::mount(path, path, nullptr, MS_BIND, nullptr) == 0;
            if (m_active && ::mount(nullptr, path, nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0)
                m_active = false;
            return;
        }
        m_active = ::mount("tmpfs", path, "tmpfs", 0, "size=16k,mode=755") == 0 && fill();
    }
    ~PrivateMount()
    {
        if (m_active)
            ::umount2(m_folder.constData(), MNT_DETACH);
    }
    PrivateMount(const PrivateMount &) = delete;
    PrivateMount &operator=(const PrivateMount &) = delete;

    bool active() const { return m_active; }

private:
    // Once for the process: the namespace of its own, its mounts kept from every other one's.
    static bool ownNamespace()
    {
        static const bool own = ::unshare(CLONE_NEWNS) == 0
                                && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        return own;
    }

    // Writes into the tmpfs until it takes no more.
    bool fill()
    {
        const QByteArray filler = m_folder + "/filler";
        const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0)
            return false;
        const QByteArray block(4096, 'x');
        ssize_t n = 0;
        while ((n = ::write(fd, block.constData(), size_t(block.size()))) > 0) {
        }
        const bool full = n < 0 && errno == ENOSPC;
        ::close(fd);
        return full;
    }

    QByteArray m_folder;
    bool m_active = false;
};
