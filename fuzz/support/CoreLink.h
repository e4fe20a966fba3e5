// The core's link without the windows, for the targets that send whole requests: made once per
// process, a core application in the scratch folder with the program folder of a core test, the
// texts kelvaro-cli loads, and the tests' in-memory lines as a kind of port. The request time-outs
// are shortened so that a silent request costs milliseconds: the link's own bounds keep their
// proportions to each other.
#pragma once

#include "support/InputChoices.h"

#include <QString>

namespace fuzz {

// Made on the first call.
void startCoreLink();

// COM1 is the in-memory line of this path ("mem:1"), opened as a connect opens the port: an
// ELM327 at its boot speed, echo and headers not known yet, no unit chosen.
void openPort(const QString &linePath);
// Closed as the close button closes it, without the pause after it; the units forgotten.
void closePort();

// The time-out of a request as the targets run it, in ms.
int requestTimeoutMs();

// The state an input's requests start from, as its flag byte (RequestFlag) says: the protocol
// class, the headers, "Show all COM data" and the unit whose answers count. (The live run is the
// caller's scope.)
void setUpRequests(uint8_t flags, const QString &protocolClass);
// The request sent the way the input chose.
void sendRequest(const QString &request, RequestWay way);

} // namespace fuzz
