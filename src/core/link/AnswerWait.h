// The chip's answer wait (AT ST): how long it listens for the control units after a request.
// Its default suits most cars; slower units get a longer one, within the chip's range.
#pragma once

#include <QString>

namespace AnswerWait {

// AT ST 32 (200 ms) after a reset; AT ST FF (1020 ms) the longest.
inline constexpr int kDefaultSteps = 0x32;
inline constexpr int kLongestSteps = 0xFF;
// NO DATA in a row, for a request that answered before, that make a live run wait longer.
inline constexpr int kSilentAnswersBeforeRaise = 3;

// The chip's default again, as after its reset: a connect begins with it.
void reset();
// The wait the chip has now, in its steps of 4 ms.
int steps();

// The longest wait at once, for one more try of a request that found no unit. False when the
// wait was at its longest already, or the request did not come back on an open port.
bool raiseToLongest();

// A live request ended: answered with data, with no data from the chosen unit (NO DATA, or only
// other units' lines), or neither.
void liveRequestEnded(const QString &request, bool answered, bool noData);
// Before a live request: a longer wait that has become due goes to the chip first. True when
// an "AT ST" was sent.
bool sendDue();
// The chip reset itself and is back at its default wait: a longer one it had is due again.
void chipReset();

} // namespace AnswerWait
