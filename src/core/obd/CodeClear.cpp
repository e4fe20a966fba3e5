#include "obd/CodeClear.h"

#include "link/LinkState.h"
#include "link/SendCommand.h"
#include "obd/ObdState.h"

ClearOutcome ClearTroubleCodes()
{
    DTCCleared = false; // only the answer to this request may confirm the clear
    DTCClearRefusal = -1;
    SendCommand(true, QStringLiteral("04"));
    if (TimeoutFlag)
        return ClearOutcome::NoAnswer;
    return DTCCleared ? ClearOutcome::Cleared : ClearOutcome::Refused;
}
