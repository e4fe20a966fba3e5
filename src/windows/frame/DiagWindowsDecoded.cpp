// The decoder's results as the windows show them: the control panel's lamp and counts, the
// trouble-code window's grids, the main window's monitors and vehicle data, the oxygen-sensor
// window's list and tests.
#include "frame/DiagWindows.h"

#include "common/General.h"
#include "frame/frmControl.h"
#include "frame/frmMain.h"
#include "link/NegativeAnswers.h"
#include "link/SendCommand.h"
#include "obd/frmDTC.h"
#include "vehicle/frmMode5.h"

void DiagWindows::monitorStatus(const MonitorReport &report)
{
    frmDTC &dtc = frmDTC::instance(); // loaded first: its reset writes the lamp labels
    frmControl::instance().showLampStatus(report.lampOn, report.codes);
    dtc.showLampStatus(report.lampOn, report.codes);
    frmMain::instance().showMonitors(report);
}

// The status of now is the vehicle page's; the freeze frame shows its own (below).
void DiagWindows::fuelSystemStatus(quint8 first, quint8 second)
{
    frmMain &main = frmMain::instance();
    main.showFuelStatus(1, first);
    main.showFuelStatus(2, second);
}

void DiagWindows::obdStandard(const QString &text)
{
    frmMain::instance().showObdStandard(text);
}

void DiagWindows::vehicleIdFrame(bool first, const QString &characters)
{
    frmMain::instance().addVehicleId(first, characters);
}

void DiagWindows::infoListFrame(InfoList which, bool first, const QStringList &completed, const QString &building)
{
    frmMain::instance().showInfoList(which, first, completed, building);
}

void DiagWindows::troubleCode(bool pending, int row, const QString &code)
{
    frmDTC::instance().showTroubleCode(pending, row, code);
}

void DiagWindows::troubleCodesForgotten(bool pending)
{
    frmDTC::instance().forgetTroubleCodes(pending);
}

void DiagWindows::resultMissing(const QString &request, const QString &text, const QString &brief)
{
    frmDTC &dtc = frmDTC::instance();
    frmMain &main = frmMain::instance();
    // The narrow fields show the brief text and keep the whole one as their tool tip.
    const QString tip = text == brief ? QString() : text;
    dtc.showResultMissing(request, text, brief, tip);
    main.showResultMissing(request, brief, tip);
}

void DiagWindows::answerUnreadable(const QString &request)
{
    // A VIN or calibration list that could not be read is none: no part of it stands there.
    const bool vehicleText = request == QLatin1String("0902") || request == QLatin1String("0904")
                             || request == QLatin1String("0906");
    if (vehicleText) {
        resultMissing(request, QString(), QString());
        return;
    }
    if (request == QLatin1String("0101") || request == QLatin1String("03") || request == QLatin1String("07"))
        resultMissing(request, Lang[kUnreadableText], Lang[kUnreadableText]);
}

void DiagWindows::answerRefused(const QString &request, int code)
{
    // The freeze-frame grid's value cells say that the unit refused, their tool tips why.
    const bool valueCell = request == QLatin1String("0101") || request.startsWith(QLatin1String("0202"));
    resultMissing(request, NegativeAnswers::refusalText(request, quint8(code)),
                  valueCell ? NegativeAnswers::refusedWord() : NegativeAnswers::briefRefusalText(request, quint8(code)));
}

void DiagWindows::answerWithoutHeader(const QString &request)
{
    answerUnreadable(request);
}

// The traffic list says which refusal came; in place of the result, that it could not be read.
void DiagWindows::answerOfAnotherService(const QString &request, quint8, quint8)
{
    answerUnreadable(request);
}

// The traffic list says the time-out; in place of the result, that it could not be read, not an
// empty list.
void DiagWindows::answerTimedOut(const QString &request)
{
    answerUnreadable(request);
}

void DiagWindows::codesClearable()
{
    frmDTC::instance().enableClear();
}

void DiagWindows::freezeFrameCode(const std::optional<QString> &code)
{
    frmDTC &dtc = frmDTC::instance();
    frmControl &control = frmControl::instance();
    if (!code) {
        control.showFreezeFrameState(Lang[Text::FreezeFrameNo]);
        dtc.showFreezeFrame(std::nullopt);
        return;
    }
    dtc.showFreezeFrame(code);
    control.showFreezeFrameState(Lang[Text::FreezeFrameYes]);
}

void DiagWindows::freezeFrameRow(int row, const std::array<QString, 5> &cells)
{
    frmDTC::instance().showFreezeFrameRow(row, cells);
}

void DiagWindows::freezeFrameFuelSystemStatus(quint8 first, quint8 second)
{
    frmDTC::instance().showFuelSystemStatus(first, second);
}

void DiagWindows::oxygenSensorsListed(const QList<QPair<QString, int>> &sensors)
{
    frmMode5::instance().addSensors(sensors);
}

void DiagWindows::oxygenTestsStarted()
{
    frmMode5::instance();
}

void DiagWindows::oxygenTestsSupported(int count)
{
    frmMode5::instance().startTestProgress(count);
}

void DiagWindows::oxygenTestResult(int tid, const QStringList &results)
{
    frmMode5::instance().showTestResult(tid, results);
}
