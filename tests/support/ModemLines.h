// A pty that reports modem lines and error counts as a UART does. A pty answers neither
// TIOCMGET nor TIOCGICOUNT; while a ModemLines object lives, the test program answers them itself
// (it defines the system's ioctl, which every other request passes through to) and counts the
// reads, so a test sees how often the line status is polled.
#pragma once

namespace ModemLines {

class Fake
{
public:
    Fake();
    ~Fake();
    Fake(const Fake &) = delete;
    Fake &operator=(const Fake &) = delete;

    // TIOCMGET and TIOCGICOUNT calls answered since the start.
    int reads() const;
    void setCarrierDetect(bool on);
    void addFramingError();
};

} // namespace ModemLines
