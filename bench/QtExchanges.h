// The least a program built on the toolkit's serial port can do for one exchange: write the
// request straight to the system, then wait in the event loop for the port's readyRead up to the
// prompt. What it costs beyond the plain system calls is the floor under the program's own cost.
#pragma once

#include "RawExchanges.h"

RawExchanges runQtExchanges(const QString &devicePath, int baud, const QByteArray &request, double seconds);
