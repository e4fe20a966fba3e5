#include "OutputFailure.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace Cli {

QString failureReason(int errorCode)
{
    return errorCode == EPIPE ? QStringLiteral("its reader went away") : qt_error_string(errorCode);
}

void cutPartialLine(int fd, qint64 partialBytes)
{
    struct stat info {};
    if (partialBytes <= 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return;
    // The descriptor's offset is where its last write ended, also in append mode.
    const off_t end = ::lseek(fd, 0, SEEK_CUR);
    // What is written after (a message into the same file) then follows the last whole line.
    if (end >= partialBytes && ::ftruncate(fd, end - off_t(partialBytes)) == 0)
        ::lseek(fd, end - off_t(partialBytes), SEEK_SET);
}

} // namespace Cli
