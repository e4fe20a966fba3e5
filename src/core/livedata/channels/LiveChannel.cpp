/*
 * Switches a channel on for a selected entry, storing its request before PIDUnit looks up the unit
 * from it.
 */
#include "livedata/channels/LiveChannel.h"

#include "obd/ObdState.h"
#include "obd/PIDCalcs.h"
#include "obd/PidCatalogue.h"

QString LiveChannel::choose(const QString &code, const QString &letter)
{
    active = true;
    request = QStringLiteral("01") + code;
    pid = code;
    valueSel = letter;
    return PIDUnit(request, PidCatalogue::isFirstValue(letter));
}
