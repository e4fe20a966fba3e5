#include "tools/reports/ReportData.h"

#include "common/General.h"
#include "frame/frmMain.h"
#include "obd/OnBoardTestReader.h"
#include "obd/frmDTC.h"

#include <QComboBox>
#include <QLabel>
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

QList<CodeRow> codeRows(const FlexGrid *grid)
{
    QList<CodeRow> rows;
    for (int r = 1; r <= Diagnosis::kRows; ++r)
        rows.append({grid->text(r, 0), grid->text(r, 1)});
    return rows;
}

} // namespace

QList<MonitorTestRow> monitorTestRows()
{
    QList<MonitorTestRow> rows;
    const QString point = QLocale().decimalPoint();
    for (const OnBoardTests::TestResult &r : OnBoardTests::lastReading().results) {
        const OnBoardTests::ResultTexts t = OnBoardTests::texts(r, PIDCalcs::currentUnits(), point);
        rows.append({r.unit, OnBoardTests::resultLabel(r, Language), OnBoardTests::testLabel(r, Language), t.value,
                     t.minimum, t.maximum, t.unit, r.passed});
    }
    return rows;
}

Diagnosis currentDiagnosis()
{
    const frmMain &main = frmMain::instance();
    const frmDTC &dtc = frmDTC::instance();
    Diagnosis d;
    d.obdStandard = main.lblOBD->text();
    d.vin = main.lblVIN->text();
    d.fuelStatus1 = main.lblFuelStatus1->text();
    d.fuelStatus2 = main.lblFuelStatus2->text();
    d.fuelSystem1Name = dtc.Label1->text();
    d.fuelSystem2Name = dtc.Label2->text();
    d.storedCodes = codeRows(dtc.fgdDTC);
    d.pendingCodes = codeRows(dtc.fgdPDTC);
    const QString code = dtc.lblFF_DTC->text();
    d.freezeFrameStored = !code.isEmpty() && code != dtc.noFreezeFrameText();
    for (int r = 1; r <= Diagnosis::kRows; ++r) {
        FreezeFrameRow row;
        for (int c = 0; c < int(row.size()); ++c)
            row[c] = dtc.fgdFFData->text(r, c);
        d.freezeFrame.append(row);
    }
    d.monitorTestsRead = OnBoardTests::lastReading().read;
    d.monitorTests = monitorTestRows();
    return d;
}
