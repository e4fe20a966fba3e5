// Reads the on-board monitoring test results (service 06) of the answering control units through
// the link, and keeps the last reading until the port closes. On CAN: the supported monitor IDs
// (06 00, 06 20, ...), then each monitor; on the older protocols: the supported test IDs, then
// each test. A unit that answers NO DATA, or an answer that does not decode, adds nothing.
#pragma once

#include "obd/OnBoardTests.h"

namespace OnBoardTests {

struct Reading
{
    QList<TestResult> results; // by unit, then in the order the monitors were read
    bool read = false;         // a reading was made since the port opened
    bool supported = false;    // some unit named a monitor or test it supports
};

// The reading of the last read() or showSimulated(); empty before the first and after a close.
const Reading &lastReading();
void forgetReading();

// Sends the requests and waits for each answer; keeps the outcome as the last reading. Stops when
// the port closes underneath.
const Reading &read();

// The simulation mode's reading: a plausible engine unit with passing tests and one failing
// misfire count, decoded from answer bytes as a car would send them.
const Reading &showSimulated();

// The decoder's 0x46 branch: the answer's bytes and the unit that sent them, kept for the reading
// under way (and dropped outside one, such as a request typed in the terminal).
void answerReceived(QByteArrayView answer, const QString &unit);

} // namespace OnBoardTests
