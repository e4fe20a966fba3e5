// The least a program can do for one exchange: write "010C" and a carriage return to the pty and
// read until the prompt, with plain system calls.
#pragma once

#include <QString>

struct ClientResult
{
    qint64 exchanges = 0;
    double seconds = 0;
    QString error;
};

ClientResult runMinimalClient(const QString &devicePath, qint32 baud, double seconds);
