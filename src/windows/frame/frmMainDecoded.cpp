// The decoder's results as the main window's vehicle data page shows them: the monitors, the
// fuel systems, the OBD standard, the VIN and the calibration lists, and what stands where one
// is missing; the discovery's progress below.
#include "frame/frmMain.h"

#include "common/ComposedText.h"
#include "common/General.h"
#include "obd/DecodedResults.h"
#include "obd/MonitorStatus.h"
#include "platform/WindowHelpers.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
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

// Colour and weight go to the completed cell alone. InitMainForm relies on this when it resets the
// looks, so colouring the supported cell here would need a reset there too.
void showMonitor(QLabel *supported, QLabel *complete, const MonitorCells &cells)
{
    supported->setText(cells.supported);
    complete->setText(cells.complete);
    setLook(complete, cells.colour, cells.bold);
}

} // namespace

void frmMain::showMonitors(const MonitorReport &report)
{
    // lblCM holds both columns, so monitor 2 writes its supported text to cell 2 and its completed
    // text to cell 6. The other monitors have an array for each column.
    for (int k = 0; k < 4; ++k)
        showMonitor(lblCM[k], lblCM[k + 4], report.continuous[k]);
    for (int k = 0; k < 8; ++k)
        showMonitor(lblNCMSup[k], lblNCMComp[k], report.nonContinuous[k]);
}

void frmMain::showFuelStatus(int system, quint8 value)
{
    // Any number other than 1 means the second fuel system.
    QLabel *label = system == 1 ? lblFuelStatus1 : lblFuelStatus2;
    const FuelStatusText status = fuelStatusText(value);
    label->setText(status.caption);
    label->setToolTip(status.toolTip);
    setLook(label, status.colour, status.bold);
}

void frmMain::showObdStandard(const QString &text)
{
    lblOBD->setText(text);
    lblOBD->setToolTip(QString()); // no refusal of an earlier read
}

QString frmMain::obdStandardShown() const
{
    return lblOBD->text();
}

void frmMain::addVehicleId(bool first, const QString &characters)
{
    // The first frame replaces the unknown text or an older VIN, later ones append: "AB" with
    // first set, then "CD" without it, shows "ABCD".
    lblVIN->setText((first ? QString() : lblVIN->text()) + characters);
    lblVIN->setToolTip(QString());
}

QString frmMain::vinShown() const
{
    return lblVIN->text();
}

void frmMain::showInfoList(InfoList which, bool first, const QStringList &completed, const QString &building)
{
    QComboBox *list = which == InfoList::CalibrationIds ? CALIDCombo
                      : which == InfoList::Cvns         ? CALVERNOCombo
                                                        : INUSEPCombo;
    // Later frames keep the entries collected so far and add to them.
    if (first) {
        list->clear();
        list->setToolTip(QString());
    }
    list->addItems(completed);
    // Set after addItems, because the first entry added to an empty list becomes current and would
    // replace the edit line. An empty `building` clears the line.
    list->setEditText(building);
}

void frmMain::showResultMissing(const QString &request, const QString &brief, const QString &tip)
{
    // The caller's text replaces what the field showed, and the tool tip stays until a later
    // result or InitMainForm clears it.
    if (request == QLatin1String("0902") || request == QLatin1String("011C")) {
        QLabel *field = request == QLatin1String("0902") ? lblVIN : lblOBD;
        field->setText(brief);
        field->setToolTip(tip);
        return;
    }
    if (request == QLatin1String("0904") || request == QLatin1String("0906")) {
        QComboBox *list = request == QLatin1String("0904") ? CALIDCombo : CALVERNOCombo;
        list->clear();
        list->setEditText(brief);
        list->setToolTip(tip);
    }
}

void frmMain::nameUnit(const QString &name)
{
    // Starts from the bare caption instead of the title shown, so a second unit's name replaces
    // the first and does not add to it.
    const auto named = [&name](const QString &caption) { return ComposedText::qualified(caption, name); };
    fmeContMon->setTitle(named(Lang[Text::ContinuousMonitorsCaption]));
    fmeNonContMon->setTitle(named(Lang[Text::NonContinuousMonitorsCaption]));
    fmeVehicle->setTitle(named(Lang[Text::VehicleInformationCaption]));
}

void frmMain::showDiscoveryProgress(int done, int total)
{
    // The maximum goes first, because the bar ignores a value above it: step 8 of 10 would be lost
    // while the maximum was still 5.
    ProgressBar1->setMaximum(total);
    ProgressBar1->setValue(done);
}

void frmMain::clearDiscoveryProgress()
{
    ProgressBar1->setValue(0);
}

void frmMain::enableVehicleInfo(bool enabled)
{
    cmdHelpus->setEnabled(enabled);
}
