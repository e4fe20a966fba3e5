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

// A descriptor's link in /proc names no file but what the descriptor holds: "pipe:[4711]".
bool namesNoFile(const QByteArray &linkTarget)
{
    return !linkTarget.startsWith('/') && linkTarget.contains(":[");
}

// The file a chain of links ends at; the path itself when it is no link. A dangling link names
// the file it would point to, which is made there. A descriptor's link to a pipe or socket ends
// the chain where it stands: opening it opens what the descriptor holds.
QString followedLinks(QString path)
{
    constexpr int kMostLinks = 40; // the system's own bound on a chain
    for (int k = 0; k < kMostLinks && QFileInfo(path).isSymLink(); ++k) {
        char raw[4096];
        const ssize_t n = ::readlink(QFile::encodeName(path).constData(), raw, sizeof raw - 1);
        if (n > 0 && namesNoFile(QByteArray(raw, int(n))))
            break;
        path = QFileInfo(path).symLinkTarget();
    }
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

bool ReplacingFile::open(InPlace inPlace)
{
    const QByteArray target = QFile::encodeName(m_target);
    struct stat existing {};
    if (::stat(target.constData(), &existing) == 0) {
        if (S_ISDIR(existing.st_mode)) {
            errno = EISDIR;
            return fail();
        }
        // The rename needs only the folder's rights: the file's own are asked for here.
        if (::access(target.constData(), W_OK) != 0)
            return fail();
        if (!S_ISREG(existing.st_mode))
            return openInPlace(inPlace);
        m_mode = existing.st_mode & 07777;
    } else if (errno != ENOENT) {
        return fail();
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        m_mode = 0666 & ~mask;
    }
    // A file made and at once unlinked tells whether the folder takes one and the disk its
    // first byte; the new file itself comes with the first write.
    QByteArray name = target + ".XXXXXX.part";
    const int fd = ::mkstemps(name.data(), 5);
    if (fd < 0)
        return fail();
    ::unlink(name.constData());
    const char byte = 0;
    ssize_t n = -1;
    do
        n = ::write(fd, &byte, 1);
    while (n < 0 && errno == EINTR);
    const int reason = errno;
    ::close(fd);
    if (n != 1) {
        errno = n < 0 ? reason : ENOSPC;
        return fail();
    }
    m_opened = true;
    return true;
}

bool ReplacingFile::makeNewFile()
{
    // A name of its own beside the target, in case an earlier run left one behind; the rename then
    // stays within one file system.
    QByteArray name = QFile::encodeName(m_target) + ".XXXXXX.part";
    const int fd = ::mkstemps(name.data(), 5);
    if (fd < 0)
        return fail();
    m_partial = QFile::decodeName(name);
    // mkstemps makes the file for its owner alone.
    ::fchmod(fd, m_mode);
    if (!m_file.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        m_error = m_file.errorString();
        return false;
    }
    return true;
}

bool ReplacingFile::openInPlace(InPlace inPlace)
{
    const QByteArray target = QFile::encodeName(m_target);
    // Opened without waiting: a FIFO nobody reads yet refuses such an open, and is asked again
    // while the event loop runs, for a reader started just after this program.
    QElapsedTimer waited;
    waited.start();
    int fd = -1;
    bool fifo = false;
    for (;;) {
        fd = ::open(target.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
        struct stat opened {};
        fifo = fd < 0 && errno == ENXIO && ::stat(target.constData(), &opened) == 0 && S_ISFIFO(opened.st_mode);
        if (!fifo || waited.elapsed() >= kReaderWaitMs)
            break;
        Delay(99);
    }
    if (fd < 0 && fifo) {
        // The system's "No such device or address" would not say what was missing.
        m_errorCode = ENXIO;
        m_error = QStringLiteral("nothing read it within %1 s").arg(kReaderWaitMs / 1000);
        return false;
    }
    if (fd < 0)
        return fail();
    // Writes wait for the reader, as they do behind a redirection, unless the caller keeps them.
    if (inPlace == InPlace::WritesWait)
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!m_file.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        m_error = m_file.errorString();
        return false;
    }
    m_inPlace = true;
    m_opened = true;
    return true;
}

bool ReplacingFile::write(const char *data, qsizetype size)
{
    if (!m_error.isEmpty() || !m_opened)
        return false;
    if (!m_file.isOpen() && !makeNewFile())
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
    if (!m_error.isEmpty() || !m_opened)
        return false;
    if (m_committed)
        return true;
    if (m_inPlace) {
        m_committed = true;
        return true;
    }
    if (!m_file.isOpen() && !makeNewFile()) // nothing was written: an empty file takes the place
        return false;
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
