/*
 * Collects a snapshot of the diagnosis for the reports, copying texts from the shell, the
 * trouble-code window and the last on-board test reading. Grid rows count from 1 but lists from 0,
 * so the row accessors shift by one and give an empty row outside the list.
 */
#include "tools/reports/ReportData.h"

#include "common/General.h"
#include "obd/OnBoardTestReader.h"
#include "obd/frmDTC.h"
#include "platform/Shell.h"

#include <QLocale>

CodeRow Diagnosis::row(const QList<CodeRow> &rows, int r)
{
    return r >= 1 && r <= rows.size() ? rows.at(r - 1) : CodeRow{};
}

FreezeFrameRow Diagnosis::freezeFrameRow(int r) const
{
    return r >= 1 && r <= freezeFrame.size() ? freezeFrame.at(r - 1) : FreezeFrameRow{};
}

namespace {

QList<CodeRow> codeRows(const frmDTC &dtc, bool pending)
{
    QList<CodeRow> rows;
    // Each list gets all 99 rows, blank ones included, so its size doesn't tell how many codes
    // there are.
    for (int r = 1; r <= Diagnosis::kRows; ++r) {
        const auto [code, description] = dtc.codeRow(pending, r);
        rows.append({code, description});
    }
    return rows;
}

} // namespace

QList<MonitorTestRow> monitorTestRows()
{
    QList<MonitorTestRow> rows;
    const QString point = QLocale().decimalPoint();
    for (const OnBoardTests::TestResult &r : OnBoardTests::lastReading().results) {
        const OnBoardTests::ResultTexts t = OnBoardTests::texts(r, PIDCalcs::currentUnits(), point);
        // The first unit is the result's own and the later one belongs to its value; both are
        // strings, so swapping them would still compile.
        rows.append({r.unit, OnBoardTests::resultLabel(r, Language), OnBoardTests::testLabel(r, Language), t.value,
                     t.minimum, t.maximum, t.unit, r.passed});
    }
    return rows;
}

Diagnosis currentDiagnosis()
{
    Shell &shell = Shell::instance();
    Diagnosis d;
    d.obdStandard = shell.obdStandardShown();
    d.vin = shell.vinShown();
    const frmDTC &dtc = frmDTC::instance();
    d.fuelStatus1 = dtc.freezeFrameFuelStatus(1);
    d.fuelStatus2 = dtc.freezeFrameFuelStatus(2);
    d.fuelSystem1Name = dtc.fuelSystemName(1);
    d.fuelSystem2Name = dtc.fuelSystemName(2);
    d.storedCodes = codeRows(dtc, false);
    d.pendingCodes = codeRows(dtc, true);
    d.freezeFrameStored = dtc.freezeFrameCodeShown();
    for (int r = 1; r <= Diagnosis::kRows; ++r)
        d.freezeFrame.append(dtc.freezeFrameRow(r));
    // Kept apart from the rows, since an empty list alone can't tell an unread state from a
    // reading without results.
    d.monitorTestsRead = OnBoardTests::lastReading().read;
    d.monitorTests = monitorTestRows();
    return d;
}
