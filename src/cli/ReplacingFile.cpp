#include "ReplacingFile.h"

#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace Cli {

namespace {

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

ReplacingFile::ReplacingFile(const QString &target)
    // A link is followed: the file it names is the one replaced, the link stays.
    : m_target(QFileInfo(target).isSymLink() ? QFileInfo(target).symLinkTarget() : target)
{
}

ReplacingFile::~ReplacingFile()
{
    m_file.close();
    if (!m_replaced && !m_partial.isEmpty())
        ::unlink(QFile::encodeName(m_partial).constData());
}

QString ReplacingFile::open()
{
    // A name of its own beside the target: the rename then stays within one file system.
    QByteArray name = QFile::encodeName(m_target) + ".XXXXXX.part";
    const int fd = ::mkstemps(name.data(), 5);
    if (fd < 0)
        return systemError();
    m_partial = QFile::decodeName(name);
    // mkstemps makes the file for its owner alone; the CSV gets the target's permissions, or
    // those of any new file.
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
        return m_file.errorString();
    }
    return QString();
}

QString ReplacingFile::append(const QByteArray &bytes)
{
    const int fd = m_file.handle();
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const QString reason = systemError();
            if (::ftruncate(fd, m_written) == 0)
                ::lseek(fd, m_written, SEEK_SET);
            return reason;
        }
        done += n;
    }
    m_written += done;
    return QString();
}

QString ReplacingFile::replace()
{
    if (m_replaced)
        return QString();
    // A disk that runs full may only say so when the bytes go onto it; the old file stays until then.
    if (::fdatasync(m_file.handle()) != 0)
        return systemError();
    if (::rename(QFile::encodeName(m_partial).constData(), QFile::encodeName(m_target).constData()) != 0)
        return systemError();
    m_replaced = true;
    return QString();
}

} // namespace Cli
