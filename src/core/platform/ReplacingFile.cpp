#include "platform/ReplacingFile.h"

#include "platform/EventPump.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The file a chain of links ends at; the path itself when it is no link. A dangling link names
// the file it would point to, which is made there.
QString followedLinks(QString path)
{
    constexpr int kMostLinks = 40; // the system's own bound on a chain
    for (int k = 0; k < kMostLinks && QFileInfo(path).isSymLink(); ++k)
        path = QFileInfo(path).symLinkTarget();
    return path;
}

} // namespace

ReplacingFile::ReplacingFile(const QString &target)
    // A link is followed: the file it names is the one replaced, the link stays.
    : m_target(followedLinks(target))
{
}

ReplacingFile::~ReplacingFile()
{
    m_file.close();
    if (!m_committed && !m_partial.isEmpty())
        ::unlink(QFile::encodeName(m_partial).constData());
}

bool ReplacingFile::open()
{
    const QByteArray target = QFile::encodeName(m_target);
    struct stat existing {};
    mode_t mode = 0;
    if (::stat(target.constData(), &existing) == 0) {
        if (S_ISDIR(existing.st_mode)) {
            errno = EISDIR;
            return fail();
        }
        // The rename needs only the folder's rights: the file's own are asked for here.
        if (::access(target.constData(), W_OK) != 0)
            return fail();
        if (!S_ISREG(existing.st_mode))
            return openInPlace();
        mode = existing.st_mode & 07777;
    } else if (errno != ENOENT) {
        return fail();
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    // A name of its own beside the target, in case an earlier run left one behind; the rename then
    // stays within one file system.
    QByteArray name = target + ".XXXXXX.part";
    const int fd = ::mkstemps(name.data(), 5);
    if (fd < 0)
        return fail();
    m_partial = QFile::decodeName(name);
    // mkstemps makes the file for its owner alone.
    ::fchmod(fd, mode);
    if (!m_file.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        m_error = m_file.errorString();
        return false;
    }
    return true;
}

bool ReplacingFile::openInPlace()
{
    const QByteArray target = QFile::encodeName(m_target);
    // Opened without waiting: a FIFO nobody reads yet refuses such an open, and is asked again
    // while the event loop runs, for a reader started just after this program.
    QElapsedTimer waited;
    waited.start();
    int fd = -1;
    for (;;) {
        fd = ::open(target.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
        struct stat opened {};
        if (fd >= 0 || errno != ENXIO || ::stat(target.constData(), &opened) != 0 || !S_ISFIFO(opened.st_mode)
            || waited.elapsed() >= kReaderWaitMs)
            break;
        Delay(99);
    }
    if (fd < 0)
        return fail();
    // Writes wait for the reader, as they do behind a redirection.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!m_file.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        m_error = m_file.errorString();
        return false;
    }
    m_inPlace = true;
    return true;
}

bool ReplacingFile::write(const char *data, qsizetype size)
{
    if (!m_error.isEmpty() || !m_file.isOpen())
        return false;
    const int fd = m_file.handle();
    qint64 done = 0;
    // A write the disk takes only in part sets no error; the next one, of the rest, gives the reason.
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size_t(size - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int reason = n < 0 ? errno : ENOSPC;
            // What a device or a FIFO took is gone from here: only a file is cut back.
            if (!m_inPlace && ::ftruncate(fd, m_written) == 0)
                ::lseek(fd, m_written, SEEK_SET);
            errno = reason;
            return fail();
        }
        done += n;
    }
    m_written += done;
    return true;
}

bool ReplacingFile::commit()
{
    if (!m_error.isEmpty() || !m_file.isOpen())
        return false;
    if (m_committed)
        return true;
    if (m_inPlace) {
        m_committed = true;
        return true;
    }
    if (::fdatasync(m_file.handle()) != 0)
        return fail();
    // POSIX rename replaces the target in one step; QFile::rename would refuse an existing one.
    if (std::rename(QFile::encodeName(m_partial).constData(), QFile::encodeName(m_target).constData()) != 0)
        return fail();
    m_committed = true;
    return true;
}

bool ReplacingFile::fail()
{
    if (m_error.isEmpty()) {
        m_errorCode = errno;
        m_error = qt_error_string(m_errorCode);
    }
    return false;
}
