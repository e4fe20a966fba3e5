// A pipe or FIFO that takes no more: its write end then waits, as a shell's does behind a reader
// that takes nothing (a pager left on its first page).
#pragma once

#include <QByteArray>
#include <fcntl.h>
#include <unistd.h>

// Shrinks the pipe or FIFO of fd to one page, the least the system makes, and fills it through fd
// with line ends, so that its reader's next bytes are those written after; the descriptor's flags
// are left as they were.
inline void fillPipe(int fd)
{
    ::fcntl(fd, F_SETPIPE_SZ, 4096);
    const int flags = ::fcntl(fd, F_GETFL);
    ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    const QByteArray ends(4096, '\n');
    for (const qsizetype size : {qsizetype(4096), qsizetype(1)})
        while (::write(fd, ends.constData(), size_t(size)) > 0) {
        }
    ::fcntl(fd, F_SETFL, flags);
}
