#include "platform/ReplacingFile.h"

#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

ReplacingFile::ReplacingFile(const QString &target)
    // A link is followed: the file it names is the one replaced, the link stays.
    : m_target(QFileInfo(target).isSymLink() ? QFileInfo(target).symLinkTarget() : target)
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
    // A name of its own beside the target, in case an earlier run left one behind; the rename then
    // stays within one file system.
    QByteArray name = QFile::encodeName(m_target) + ".XXXXXX.part";
    const int fd = ::mkstemps(name.data(), 5);
    if (fd < 0)
        return fail();
    m_partial = QFile::decodeName(name);
    // mkstemps makes the file for its owner alone.
    struct stat existing {};
    mode_t mode = 0;
    if (::stat(QFile::encodeName(m_target).constData(), &existing) == 0) {
        mode = existing.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::fchmod(fd, mode);
    if (!m_file.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        m_error = m_file.errorString();
        return false;
    }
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
            if (::ftruncate(fd, m_written) == 0)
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
    if (m_error.isEmpty())
        m_error = qt_error_string(errno);
    return false;
}
