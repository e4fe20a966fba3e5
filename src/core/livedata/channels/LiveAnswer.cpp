#include "livedata/channels/LiveAnswer.h"

#include "link/AnswerCheck.h"
#include "link/LinkState.h"
#include "obd/ObdState.h"
#include "obd/PIDCalcs.h"

namespace LiveAnswer {

namespace {

// The answer just received is the chosen unit's to this PID.
bool answersItsPid(const std::optional<quint8> &pid)
{
    // The cleared buffer of a time-out, NO DATA or an error word holds no answer to it.
    return !TimeoutFlag && pid && RxBuf[1] == 0x41 && RxBuf[2] == *pid;
}

} // namespace

QString value(const QString &request, bool firstValue)
{
    const std::optional<quint8> pid = PIDCalcs::pidOf(request);
    if (!answersItsPid(pid))
        return QString();
    // Several units answered without headers, with different values: none of them is the value.
    if (AnswerUnitsDisagree)
        return QString();
    // An answer shorter than the formula reads would be decoded with zeros for the missing bytes.
    if (shortOfItsPid(request, firstValue))
        return QString();
    return PIDValue(request, firstValue);
}

bool shortOfItsPid(const QString &request, bool firstValue)
{
    const std::optional<quint8> pid = PIDCalcs::pidOf(request);
    return answersItsPid(pid) && AnswerBytes >= 0 && AnswerBytes < 2 + PIDCalcs::dataBytes(*pid, firstValue);
}

std::optional<quint8> otherPid(const QString &request)
{
    const std::optional<quint8> pid = PIDCalcs::pidOf(request);
    if (TimeoutFlag || !pid || RxBuf[1] != 0x41 || RxBuf[2] == *pid)
        return std::nullopt;
    return RxBuf[2];
}

} // namespace LiveAnswer
