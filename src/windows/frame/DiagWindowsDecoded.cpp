// The decoder's results as the windows show them: the control panel's lamp and counts, the
// trouble-code window's grids, the main window's monitors and vehicle data, the oxygen-sensor
// window's list and tests.
#include "frame/DiagWindows.h"

#include "common/General.h"
#include "frame/frmControl.h"
#include "frame/frmMain.h"
#include "link/NegativeAnswers.h"
#include "link/SendCommand.h"
#include "livedata/frmRealtime.h"
#include "obd/frmDTC.h"
#include "platform/WindowHelpers.h"
#include "vehicle/frmMode5.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

namespace {

void setLook(QLabel *label, quint32 colour, bool bold)
{
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, WindowHelpers::fromBgr(colour));
    label->setPalette(p);
    QFont f = label->font();
    f.setBold(bold);
    label->setFont(f);
}

void showMonitor(QLabel *supported, QLabel *complete, const MonitorCells &cells)
{
    supported->setText(cells.supported);
    complete->setText(cells.complete);
    setLook(complete, cells.colour, cells.bold);
}

void showFuelStatus(QLabel *label, const std::array<QCheckBox *, 6> &states, quint8 value)
{
    const FuelStatusText status = fuelStatusText(value);
    label->setText(status.caption);
    label->setToolTip(status.toolTip);
    setLook(label, status.colour, status.bold);
    // Only ever ticked here; the trouble-code window's reset clears them.
    if (status.checkItem > 0 && states[status.checkItem])
        states[status.checkItem]->setChecked(true);
}

} // namespace

void DiagWindows::monitorStatus(const MonitorReport &report)
{
    frmDTC &dtc = frmDTC::instance(); // loaded first: its reset writes the lamp labels
    frmControl &control = frmControl::instance();
    const bool lampOn = report.lampOn;
    control.lblDTC->setText(QString::number(report.codes));
    control.lblMIL->setText(lampOn ? Lang[165] : Lang[178]);
    control.showLamp(lampOn);
    dtc.fgdFFData->setText(1, 2, lampOn ? Lang[767] : Lang[768]);
    dtc.fgdFFData->setText(1, 3, lampOn ? Lang[165] : Lang[178]);
    // A count of 0 leaves the clear button as it was.
    if (lampOn || report.codes > 0)
        dtc.cmdClear->setEnabled(true);

    frmMain &main = frmMain::instance();
    for (int k = 0; k < 4; ++k)
        showMonitor(main.lblCM[k], main.lblCM[k + 4], report.continuous[k]);
    for (int k = 0; k < 8; ++k)
        showMonitor(main.lblNCMSup[k], main.lblNCMComp[k], report.nonContinuous[k]);
}

void DiagWindows::fuelSystemStatus(quint8 first, quint8 second)
{
    frmDTC &dtc = frmDTC::instance();
    dtc.fgdFFData->setText(3, 3, ByteToHex(first) + ByteToHex(second));
    frmMain &main = frmMain::instance();
    showFuelStatus(main.lblFuelStatus1, dtc.chkFuel1, first);
    showFuelStatus(main.lblFuelStatus2, dtc.chkFuel2, second);
}

void DiagWindows::obdStandard(const QString &text)
{
    frmMain::instance().lblOBD->setText(text);
    frmMain::instance().lblOBD->setToolTip(QString()); // no refusal of an earlier read
}

void DiagWindows::vehicleIdFrame(bool first, const QString &characters)
{
    QLabel *label = frmMain::instance().lblVIN;
    label->setText((first ? QString() : label->text()) + characters);
    label->setToolTip(QString());
}

void DiagWindows::infoListFrame(InfoList which, bool first, const QStringList &completed, const QString &building)
{
    frmMain &main = frmMain::instance();
    QComboBox *list = which == InfoList::CalibrationIds ? main.CALIDCombo
                      : which == InfoList::Cvns         ? main.CALVERNOCombo
                                                        : main.INUSEPCombo;
    if (first) {
        list->clear();
        list->setToolTip(QString());
    }
    list->addItems(completed);
    list->setEditText(building);
}

void DiagWindows::troubleCode(bool pending, int row, const QString &code)
{
    frmDTC &dtc = frmDTC::instance();
    FlexGrid *grid = pending ? dtc.fgdPDTC : dtc.fgdDTC;
    grid->setText(row, 0, code);
    grid->setText(row, 1, dtc.codeText(code));
}

void DiagWindows::troubleCodesForgotten(bool pending)
{
    frmDTC &dtc = frmDTC::instance();
    FlexGrid *grid = pending ? dtc.fgdPDTC : dtc.fgdDTC;
    for (int row = 1; row < frmDTC::kGridRows; ++row) {
        grid->setText(row, 0, QString());
        grid->setText(row, 1, QString());
    }
    grid->setText(1, 1, Lang[174]); // none, until the answer lists its codes
}

void DiagWindows::resultMissing(const QString &request, const QString &text, const QString &brief)
{
    frmDTC &dtc = frmDTC::instance();
    frmMain &main = frmMain::instance();
    // The narrow fields show the brief text and keep the whole one as their tool tip.
    const QString tip = text == brief ? QString() : text;
    if (request == QLatin1String("0101")) {
        dtc.fgdFFData->setText(1, 3, brief); // the lamp's cell: neither on nor off
        dtc.fgdFFData->setCellToolTip(1, 3, tip);
        return;
    }
    if (request == QLatin1String("0902") || request == QLatin1String("011C")) {
        QLabel *field = request == QLatin1String("0902") ? main.lblVIN : main.lblOBD;
        field->setText(brief);
        field->setToolTip(tip);
        return;
    }
    if (request == QLatin1String("0904") || request == QLatin1String("0906")) {
        QComboBox *list = request == QLatin1String("0904") ? main.CALIDCombo : main.CALVERNOCombo;
        list->clear();
        list->setEditText(brief);
        list->setToolTip(tip);
        return;
    }
    if (request.startsWith(QLatin1String("0202"))) {
        // The freeze frame's code, and above the grid why there is none in place of "no data".
        dtc.fgdFFData->setText(2, 3, brief);
        dtc.fgdFFData->setCellToolTip(2, 3, tip);
        if (!text.isEmpty())
            dtc.showFreezeFrameRefused(text);
        return;
    }
    if (request != QLatin1String("03") && request != QLatin1String("07"))
        return;
    // After the codes the answer gave, in place of "No DTCs stored" when it gave none.
    FlexGrid *grid = request == QLatin1String("07") ? dtc.fgdPDTC : dtc.fgdDTC;
    for (int row = 1; row < frmDTC::kGridRows; ++row) {
        if (grid->text(row, 0).isEmpty()) {
            grid->setText(row, 1, text);
            return;
        }
    }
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
    // The freeze-frame grid's value cells hold the answer's words alone, their tool tips why.
    const bool valueCell = request == QLatin1String("0101") || request.startsWith(QLatin1String("0202"));
    resultMissing(request, NegativeAnswers::refusalText(request, quint8(code)),
                  valueCell ? NegativeAnswers::answerWords(request, quint8(code))
                            : NegativeAnswers::briefRefusalText(request, quint8(code)));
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
    frmDTC::instance().cmdClear->setEnabled(true);
}

void DiagWindows::freezeFrameCode(const std::optional<QString> &code)
{
    frmDTC &dtc = frmDTC::instance();
    QLabel *state = frmControl::instance().lblFFData;
    if (!code) {
        state->setText(Lang[171]);
        dtc.fgdFFData->setText(2, 2, Lang[171]);
        return;
    }
    dtc.fgdFFData->setText(2, 3, *code);
    dtc.fgdFFData->setText(2, 2, Lang[172]);
    dtc.showFreezeFrameCode(*code);
    state->setText(Lang[172]);
}

void DiagWindows::freezeFrameRow(int row, const std::array<QString, 5> &cells)
{
    FlexGrid *grid = frmDTC::instance().fgdFFData;
    for (int column = 0; column < 5; ++column)
        grid->setText(row, column, cells[column]);
}

void DiagWindows::oxygenSensorsListed(const QList<QPair<QString, int>> &sensors)
{
    QComboBox *list = frmMode5::instance().O2Sensor;
    // The first item put into an empty list would become its choice and replace the prompt.
    const bool chosen = list->currentIndex() >= 0;
    const QString shown = list->currentText();
    for (const auto &[name, number] : sensors)
        list->addItem(name, number); // the entry knows its sensor number
    if (!chosen && list->currentIndex() >= 0) {
        list->setCurrentIndex(-1);
        list->setEditText(shown);
    }
}

void DiagWindows::oxygenTestsStarted()
{
    frmMode5::instance();
}

void DiagWindows::oxygenTestsSupported(int count)
{
    QProgressBar *bar = frmMode5::instance().ProgressBar1;
    bar->setMaximum(count + 1);
    bar->setValue(1);
}

void DiagWindows::oxygenTestResult(int tid, const QStringList &results)
{
    frmMode5 &window = frmMode5::instance();
    window.MSFlexGrid1->setText(tid, 2, Lang[945]);
    QProgressBar *bar = window.ProgressBar1;
    if (bar->value() < bar->maximum())
        bar->setValue(bar->value() + 1);
    for (int column = 3; column <= 5; ++column)
        window.MSFlexGrid1->setText(tid, column, results[column - 3]);
    window.resultField(tid)->setText(window.MSFlexGrid1->text(tid, 3));
}
