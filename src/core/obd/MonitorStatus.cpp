/*
 * Turns raw status values into the captions, tips, colours and weight that a page shows, keeping
 * no state of its own. Words that depend on the language are read from Lang on each call, so
 * results made before a language change keep the old words. Values outside the known ones still
 * give a text, so callers need no check beforehand.
 */
#include "obd/MonitorStatus.h"

#include "common/General.h"
#include "obd/PidCatalogue.h"

#include <array>

namespace {
// Colours have red in the lowest byte: 32768 is 0x008000, green at 128, and 128 is 0x000080, red
// at 128.
constexpr quint32 kGreen = 32768;
constexpr quint32 kRed = 128;
} // namespace

MonitorCells monitorCells(bool supported, bool incomplete)
{
    MonitorCells cells;
    // Without support the incomplete bit is ignored, and colour and weight stay at their defaults
    // of 0 and not bold.
    if (!supported) {
        cells.supported = Lang[Text::MonitorNo];
        cells.complete = Lang[Text::MonitorNotAvailable];
        return cells;
    }
    cells.supported = Lang[Text::MonitorYes];
    cells.bold = true;
    cells.complete = incomplete ? Lang[Text::MonitorNo] : Lang[Text::MonitorYes];
    cells.colour = incomplete ? kRed : kGreen;
    return cells;
}

FuelStatusText fuelStatusText(quint8 value)
{
    FuelStatusText status;
    // The byte is matched whole, not bit by bit: 4 gives check item 3, but 3 (bits 1 and 2
    // together) falls to the unknown text. Both 0 and unknown values carry check item 0, so no box
    // is set for them.
    switch (value) {
    case 1: status = {Lang[Text::FuelStatusOpenLoop], Lang[Text::FuelStatusOpenLoopTip], kGreen, true, 1}; break;
    case 2: status = {Lang[Text::FuelStatusClosedLoop], Lang[Text::FuelStatusClosedLoopTip], kGreen, true, 2}; break;
    case 4: status = {Lang[Text::FuelStatusOpenLoopDriving], Lang[Text::FuelStatusOpenLoopDrivingTip], kGreen, true, 3}; break;
    case 8: status = {Lang[Text::FuelStatusOpenLoopFault], Lang[Text::FuelStatusOpenLoopFaultTip], kRed, true, 4}; break;
    case 16: status = {Lang[Text::FuelStatusClosedLoopFault], Lang[Text::FuelStatusClosedLoopFaultTip], kRed, true, 5}; break;
    case 0: status = {Lang[Text::FuelStatusNotUsed], QString(), 0, false, 0}; break;
    default: status = {Lang[Text::FuelSystem1StatusUnknown], QString(), 0, false, 0}; break;
    }
    return status;
}

QString obdStandardText(quint8 value)
{
    switch (value) {
    case 1: return QStringLiteral("OBD-II (California ARB)");
    case 2: return QStringLiteral("OBD (Federal EPA)");
    case 3: return QStringLiteral("OBD & OBD-II");
    case 4: return QStringLiteral("OBD-I");
    case 5: return Lang[Text::NotObdCompliant];
    case 6: return QStringLiteral("EOBD (Europe)");
    case 7: return QStringLiteral("EOBD & OBD-II");
    case 8: return QStringLiteral("EOBD & OBD");
    case 9: return QStringLiteral("EOBD, OBD & OBD-II");
    case 10: return QStringLiteral("JOBD");
    case 11: return QStringLiteral("JOBD & OBD-II");
    case 12: return QStringLiteral("JOBD & EOBD");
    case 13: return QStringLiteral("JOBD, EOBD & OBD-II");
    // Reached by 0 and by values from 14 up.
    default: return Lang[Text::NotDefinedInWords] + QStringLiteral(" SAE-J1979");
    }
}

QStringList o2SensorNames(bool fourBanks)
{
    const auto layout = fourBanks ? PidCatalogue::Layout::FourBanks : PidCatalogue::Layout::TwoBanks;
    QStringList names;
    // k is the sensor's place from 0 to 7; the layout changes only the suffix, so there are eight
    // names either way.
    for (int k = 0; k < 8; ++k)
        names.append(Lang[Text::OxygenSensorName] + PidCatalogue::sensorSuffixAt(k, layout));
    return names;
}
