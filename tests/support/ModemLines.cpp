#include "support/ModemLines.h"

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

std::atomic<bool> g_armed{false};
std::atomic<int> g_reads{0};
std::atomic<bool> g_carrier{false};
std::atomic<int> g_frame{0};

} // namespace

// Interposes the C library's ioctl for the whole test program; the kernel's answers for all but
// the two faked requests.
extern "C" int ioctl(int fd, unsigned long request, ...) noexcept
{
    va_list args;
    va_start(args, request);
    void *arg = va_arg(args, void *);
    va_end(args);
    if (g_armed && request == TIOCMGET) {
        ++g_reads;
        *static_cast<int *>(arg) = TIOCM_CTS | TIOCM_DSR | (g_carrier ? TIOCM_CD : 0);
        return 0;
    }
    if (g_armed && request == TIOCGICOUNT) {
        ++g_reads;
        serial_icounter_struct counts{};
        counts.frame = g_frame;
        *static_cast<serial_icounter_struct *>(arg) = counts;
        return 0;
    }
    return int(::syscall(SYS_ioctl, fd, request, arg));
}

namespace ModemLines {

Fake::Fake()
{
    g_reads = 0;
    g_carrier = false;
    g_frame = 0;
    g_armed = true;
}

Fake::~Fake()
{
    g_armed = false;
}

int Fake::reads() const
{
    return g_reads;
}

void Fake::setCarrierDetect(bool on)
{
    g_carrier = on;
}

void Fake::addFramingError()
{
    ++g_frame;
}

} // namespace ModemLines
