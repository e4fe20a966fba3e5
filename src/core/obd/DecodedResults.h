// The decoder's results, as values: monitor status, vehicle data, trouble codes and the freeze
// frame, the oxygen-sensor tests, and which tables are known. Nothing is drawn here.
#pragma once

#include "link/AnswerEvents.h"
#include "obd/MonitorStatus.h"
#include "obd/VehicleInfo.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

// A decoded monitor status (service 01 PID 01).
struct MonitorReport
{
    int codes = 0;       // stored trouble codes
    bool lampOn = false; // the malfunction indicator lamp
    // Continuous monitors 1 to 4 (misfire, fuel system, components, reserved) and the eight
    // non-continuous ones (catalyst ... EGR), supported and complete cells each.
    std::array<MonitorCells, 4> continuous;
    std::array<MonitorCells, 8> nonContinuous;
};

// The service 09 lists read across frames.
enum class InfoList { CalibrationIds, Cvns, InUse };

class DecodedResults : public AnswerEvents
{
public:
    virtual ~DecodedResults() = default;

    virtual void monitorStatus(const MonitorReport &report);
    // Fuel systems 1 and 2 (bytes A and B of PID 03); their texts from fuelStatusText.
    virtual void fuelSystemStatus(quint8 first, quint8 second);
    virtual void obdStandard(const QString &text);
    // One frame of the VIN: its characters; `first` starts the VIN afresh, else they continue it.
    virtual void vehicleIdFrame(bool first, const QString &characters);
    // One frame of a service 09 list; `first` starts the list. `completed`: the items this frame
    // finished ("#1: JM6A1234AB", "#2 [00 00 12 34]", "OBDCOND 1234 counts"); `building`: the
    // item as it stands, which later frames go on with (the last item when none is under way).
    virtual void infoListFrame(InfoList list, bool first, const QStringList &completed, const QString &building);

    // Trouble code `row` (from 1) of the stored or pending list.
    virtual void troubleCode(bool pending, int row, const QString &code);
    // The stored or pending list is empty again: the codes are read once more.
    virtual void troubleCodesForgotten(bool pending);
    // Codes are known, so they can be cleared.
    virtual void codesClearable();
    // The code that stored the freeze frame; nothing when the answer names none.
    virtual void freezeFrameCode(const std::optional<QString> &code);
    // Row `row` of the freeze-frame values: PID cell, name, "stored" text, value, unit.
    virtual void freezeFrameRow(int row, const std::array<QString, 5> &cells);
    // The fuel systems' status the freeze frame holds (PID 03 of service 02), as fuelSystemStatus.
    virtual void freezeFrameFuelSystemStatus(quint8 first, quint8 second);
    // A freeze frame is stored and can be cleared; no freeze-frame code was read; the frames to
    // choose from are known.
    virtual void freezeFrameClearable();
    virtual void freezeFrameCodeMissing();
    virtual void freezeFramesKnown();

    // The oxygen sensors present are read afresh: the list emptied, then its prompt, then the
    // sensors, name and sensor number each, in sensor order.
    virtual void oxygenSensorsCleared();
    virtual void oxygenSensorPrompt(const QString &prompt);
    virtual void oxygenSensorsListed(const QList<QPair<QString, int>> &sensors);
    // An oxygen-sensor test answer is being decoded; a sensor supports `count` tests; then one
    // result per test: three result texts.
    virtual void oxygenTestsStarted();
    virtual void oxygenTestsSupported(int count);
    virtual void oxygenTestResult(int tid, const QStringList &results);

    // The supported-PID or supported-test tables changed (`resetGrid`: emptied with the port).
    virtual void supportedPidsChanged();
    virtual void supportedTestsChanged(bool resetGrid);
};
