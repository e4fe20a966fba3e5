// What the text and HTML reports are made of: the header the user typed or stored, and the
// diagnosis as the vehicle page and the trouble-code window show it.
#pragma once

#include <QList>
#include <QString>
#include <array>

struct ReportHeader {
    QString shopName, userName, customerName, brand, model, license, year, engine;
};

struct CodeRow {
    QString code, description;
};

// One on-board monitoring test as the reports list it, texts in the chosen units and language.
struct MonitorTestRow {
    QString unit, monitor, test, value, minimum, maximum, valueUnit;
    bool passed = true;
};

// Cells of a freeze-frame row: PID label, PID name, support mark, value, unit.
using FreezeFrameRow = std::array<QString, 5>;

struct Diagnosis {
    // Data rows of the code and freeze-frame grids, below their header row.
    static constexpr int kRows = 99;
    // The freeze-frame row of the fuel system status.
    static constexpr int kFuelSystemRow = 3;

    QString obdStandard, vin;
    QString fuelStatus1, fuelStatus2; // the freeze frame's, empty without one
    QString fuelSystem1Name, fuelSystem2Name;
    QList<CodeRow> storedCodes, pendingCodes; // row 1 first; rows past the end read as empty
    bool freezeFrameStored = false;           // a freeze-frame code is shown
    QList<FreezeFrameRow> freezeFrame;        // row 1 first; rows past the end read as empty
    bool monitorTestsRead = false;            // the on-board monitoring tests were read
    QList<MonitorTestRow> monitorTests;

    static CodeRow row(const QList<CodeRow> &rows, int r);
    FreezeFrameRow freezeFrameRow(int r) const;
};

// The rows of the core's last reading of the on-board monitoring tests.
QList<MonitorTestRow> monitorTestRows();

// The diagnosis the windows show at this moment (loads the trouble-code window hidden when it
// was never opened).
Diagnosis currentDiagnosis();
