/*
 * Sets a terminal to raw mode at a numeric speed, then sends one request at a time and reads up to
 * the '>' prompt before the next. Every failure is reported through error, and the descriptor is
 * closed on each path that opened it.
 */
#include "RawExchanges.h"

#include <QElapsedTimer>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

// termios2 carries the speed as a number, custom rates included; it cannot share a file with
// <termios.h>, so the raw mode is set through it too.
#include <asm/ioctls.h>
#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace {

bool makeRaw(int fd, int baud)
{
    struct termios2 t {};
    if (::ioctl(fd, TCGETS2, &t) != 0)
        return false;
    t.c_iflag = 0;
    t.c_oflag = 0;
    t.c_lflag = 0;
    // BOTHER makes the kernel take the rate from c_ispeed and c_ospeed instead of a fixed speed
    // code.
    t.c_cflag = CS8 | CREAD | CLOCAL | BOTHER;
    // With VMIN 1 and VTIME 0 a read returns as soon as one byte is there, without waiting for
    // more.
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    t.c_ispeed = t.c_ospeed = unsigned(baud); // the chip hears only its own rate
    // The flush drops bytes left from earlier traffic, so an old prompt does not pass for the
    // first answer.
    return ::ioctl(fd, TCSETS2, &t) == 0 && ::ioctl(fd, TCFLSH, TCIOFLUSH) == 0;
}

} // namespace

RawExchanges runRawExchanges(const QString &devicePath, int baud, const QByteArray &request, double seconds)
{
    RawExchanges result;
    const int fd = ::open(devicePath.toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    if (fd < 0) {
        result.error = QString::fromLocal8Bit(std::strerror(errno));
        return result;
    }
    if (!makeRaw(fd, baud)) {
        result.error = QStringLiteral("cannot set the port");
        ::close(fd);
        return result;
    }
    const QByteArray line = request + '\r';
    char buffer[256];
    QElapsedTimer clock;
    clock.start();
    while (result.error.isEmpty() && clock.nsecsElapsed() < qint64(seconds * 1e9)) {
        if (::write(fd, line.constData(), size_t(line.size())) != line.size()) {
            result.error = QStringLiteral("write failed");
            break;
        }
        bool prompt = false;
        while (!prompt) {
            pollfd p{fd, POLLIN, 0};
            // The limit of 1000 ms starts anew for each chunk, so it bounds the silence between
            // chunks, not the whole answer.
            if (::poll(&p, 1, 1000) <= 0) {
                result.error = QStringLiteral("no answer");
                break;
            }
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            for (ssize_t i = 0; i < n; ++i)
                prompt = prompt || buffer[i] == '>';
        }
        if (prompt)
            ++result.count;
    }
    result.seconds = clock.nsecsElapsed() / 1e9;
    ::close(fd);
    return result;
}
