#include "livedata/channels/LiveAnswer.h"

#include "link/AnswerCheck.h"
#include "link/LinkState.h"
#include "obd/ObdState.h"
#include "obd/PIDCalcs.h"

namespace LiveAnswer {

QString value(const QString &request, bool firstValue)
{
    // The cleared buffer of a time-out, NO DATA or an error word holds no answer to this PID.
    const std::optional<quint8> pid = PIDCalcs::pidOf(request);
    if (TimeoutFlag || !pid || RxBuf[1] != 0x41 || RxBuf[2] != *pid)
        return QString();
    // Several units answered without headers, with different values: none of them is the value.
    if (AnswerUnitsDisagree)
        return QString();
    // An answer shorter than the formula reads would be decoded with zeros for the missing bytes.
    if (AnswerBytes >= 0 && AnswerBytes < 2 + PIDCalcs::dataBytes(*pid, firstValue))
        return QString();
    return PIDValue(request, firstValue);
}

std::optional<quint8> otherPid(const QString &request)
{
    const std::optional<quint8> pid = PIDCalcs::pidOf(request);
    if (TimeoutFlag || !pid || RxBuf[1] != 0x41 || RxBuf[2] == *pid)
        return std::nullopt;
    return RxBuf[2];
}

} // namespace LiveAnswer
