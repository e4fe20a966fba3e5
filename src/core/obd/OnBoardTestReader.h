// Reads the on-board monitoring test results (service 06) of the answering control units through
// the link, and keeps the last reading until the port closes. On CAN: the supported monitor IDs
// (06 00, 06 20, ...), then each monitor; on the older protocols: the supported test IDs, then
// each test. A unit that answers NO DATA adds nothing; an answer that does not decode is kept
// as unread, and a request without any answer ends the reading.
#pragma once

#include "obd/OnBoardTests.h"

namespace OnBoardTests {

// A monitor's or test's answer that did not decode: cut short, or damaged when asked again.
struct Unread
{
    QString unit; // empty: the answer's unit is not known (a damaged line)
    quint8 id = 0; // the monitor ID on CAN, the test ID on the older protocols
    bool can = true;
};

struct Reading
{
    QList<TestResult> results; // by unit, then in the order the monitors were read
    bool read = false;         // a reading was made since the port opened
    bool supported = false;    // some unit named a monitor or test it supports
    // A request got no answer at all (no prompt within the time-out): the reading stopped there,
    // and "supports none" is not known.
    bool unanswered = false;
    bool listUnreadable = false; // a supported-ID answer could not be read
    QList<Unread> unread;        // in the order the monitors were read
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
