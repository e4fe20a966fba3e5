#include "livedata/recordings/ReplacingFile.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstdio>

ReplacingFile::ReplacingFile(const QString &path)
{
    // A link is followed: the file it points to is replaced, the link stays.
    const QFileInfo info(path);
    m_target = info.isSymLink() ? info.symLinkTarget() : path;
}

ReplacingFile::~ReplacingFile()
{
    if (!m_renamed && !m_file.fileName().isEmpty()) {
        m_file.close();
        m_file.remove();
    }
}

bool ReplacingFile::open()
{
    // A new name beside the target, in case an earlier run left one behind.
    for (int attempt = 0; attempt < 8; ++attempt) {
        m_file.setFileName(m_target + QLatin1Char('.')
                           + QString::number(QRandomGenerator::global()->generate(), 36) + QStringLiteral(".part"));
        if (m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
            if (QFileInfo::exists(m_target))
                m_file.setPermissions(QFile::permissions(m_target));
            return true;
        }
        if (!m_file.exists())
            break;
    }
    const QString error = m_file.errorString();
    m_file.setFileName(QString()); // nothing of ours to remove
    return fail(error);
}

bool ReplacingFile::write(const char *data, qsizetype size)
{
    if (!m_error.isEmpty())
        return false;
    // A write the disk takes only in part sets no error; the next one, of the rest, gives the reason.
    while (size > 0) {
        const qint64 written = m_file.write(data, size);
        if (written <= 0)
            return fail(m_file.errorString());
        data += written;
        size -= written;
    }
    return true;
}

bool ReplacingFile::commit()
{
    if (!m_error.isEmpty())
        return false;
    m_file.close();
    if (m_file.error() != QFileDevice::NoError)
        return fail(m_file.errorString());
    // POSIX rename replaces the target in one step; QFile::rename would refuse an existing one.
    if (std::rename(QFile::encodeName(m_file.fileName()).constData(), QFile::encodeName(m_target).constData()) != 0)
        return fail(qt_error_string(errno));
    m_renamed = true;
    return true;
}

bool ReplacingFile::fail(const QString &error)
{
    if (m_error.isEmpty())
        m_error = error.isEmpty() ? qt_error_string() : error;
    return false;
}
