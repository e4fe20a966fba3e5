// The least a program can do for one exchange with the interface: write a request and a carriage
// return to the port and read until the prompt, with plain system calls.
#pragma once

#include <QString>

struct RawExchanges
{
    qint64 count = 0;
    double seconds = 0;
    QString error;
};

// Sends request over and over for the given time on the device at baud.
RawExchanges runRawExchanges(const QString &devicePath, int baud, const QByteArray &request, double seconds);
