/*
 * Writes straight to the standard output descriptor, looping until the bytes are out or an error
 * ends the output for good.
 */
#include "StandardOutput.h"

#include "OutputFailure.h"

#include <cerrno>
#include <unistd.h>

namespace Cli {

StandardOutput::StandardOutput()
{
    open(STDOUT_FILENO, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle);
}

qint64 StandardOutput::writeData(const char *data, qint64 size)
{
    if (m_errorCode != 0)
        return -1;
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::write(STDOUT_FILENO, data + done, size_t(size - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            m_errorCode = n < 0 ? errno : ENOSPC;
            cutPartialLine(STDOUT_FILENO, m_partialBytes);
            setErrorString(failureReason(m_errorCode));
            return -1;
        }
        const QByteArrayView written(data + done, n);
        const qsizetype lineEnd = written.lastIndexOf('\n');
        // Only bytes after the last line end count as partial: "ab\ncd" leaves 2, and a following
        // "ef" makes it 4.
        m_partialBytes = lineEnd < 0 ? m_partialBytes + n : n - (lineEnd + 1);
        done += n;
    }
    return size;
}

} // namespace Cli
