// The value a live request's answer gives, the rule every live run shares: only an answer to the
// requested PID is a value.
#pragma once

#include <QString>
#include <optional>

namespace LiveAnswer {

// The value text of the answer just received (RxBuf) for request's PID, its first or second
// value, through the PID formulas and units; empty when no value came: a time-out, NO DATA, an
// error word, or the answer to another PID.
QString value(const QString &request, bool firstValue);
// The answer just received is the chosen unit's to request's PID, but holds fewer bytes than the
// PID's formula reads: no value, and not one the car did not send either.
bool shortOfItsPid(const QString &request, bool firstValue);
// The PID the answer just received names when it is the chosen unit's answer to another PID than
// request's, which gives request no value.
std::optional<quint8> otherPid(const QString &request);

} // namespace LiveAnswer
