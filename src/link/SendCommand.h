// The one way a request reaches the interface: write it and wait for the answer or the time-out.
#pragma once

#include <QString>

void SendCommand(bool framed, const QString &request);

// True while a request waits for its answer inside SendCommand.
bool RequestWaiting();
