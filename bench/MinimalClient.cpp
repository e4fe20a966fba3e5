/*
 * Runs request and answer in strict turn on a raw terminal until the time is up. A failed write or
 * a silent second ends the run with error set, while the exchanges completed so far and the
 * elapsed time are still returned.
 */
#include "MinimalClient.h"

#include "TtyRate.h"

#include <QElapsedTimer>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

ClientResult runMinimalClient(const QString &devicePath, qint32 baud, double seconds)
{
    ClientResult result;
    const int fd = ::open(devicePath.toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    if (fd < 0) {
        result.error = QString::fromLocal8Bit(std::strerror(errno));
        return result;
    }
    termios t{};
    ::tcgetattr(fd, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(fd, TCSANOW, &t);
    // This changes only the speed fields of the current settings, so the raw mode set above stays
    // in force.
    setTtyRate(fd, baud); // the chip hears only its own rate
    ::tcflush(fd, TCIOFLUSH);

    static const char request[] = "010C\r";
    char buffer[256];
    QElapsedTimer clock;
    clock.start();
    while (clock.nsecsElapsed() < qint64(seconds * 1e9)) {
        // The array holds 6 bytes with its terminating NUL; only the 5 of the request go out.
        if (::write(fd, request, sizeof request - 1) != qint64(sizeof request - 1)) {
            result.error = QStringLiteral("write failed");
            break;
        }
        bool prompt = false;
        while (!prompt) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 1000) <= 0) {
                result.error = QStringLiteral("no answer");
                break;
            }
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            for (ssize_t i = 0; i < n; ++i)
                prompt = prompt || buffer[i] == '>';
        }
        // The break after a failed poll leaves only the inner loop; this one ends the run before
        // the exchange is counted.
        if (!result.error.isEmpty())
            break;
        ++result.exchanges;
    }
    result.seconds = clock.nsecsElapsed() / 1e9;
    ::close(fd);
    return result;
}
