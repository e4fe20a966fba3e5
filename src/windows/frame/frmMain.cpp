/*
 * Builds the vehicle data half of the main window, fills the texts of both halves and answers the
 * tool and report buttons. The constructor creates the widgets mostly without captions; Form_Load
 * then places the window, reads the language, checks the data files and fills captions and lists.
 * setCaptions and InitMainForm both write the unknown state into the vehicle page, whose cells the
 * decoder's results later overwrite. The report pop-ups share one hide timer with the events
 * pop-ups, so opening either pair restarts it for both.
 */
#include "frame/frmMain.h"

#include "common/ComposedText.h"
#include "common/General.h"
#include "common/TextLoader.h"
#include "frame/frmControl.h"
#include "frame/frmMDI.h"
#include "platform/DateiAuswahlDialog.h"
#include "platform/DesktopOpen.h"
#include "platform/MessageBox.h"
#include "platform/ProgramFolder.h"
#include "platform/Settings.h"
#include "platform/WaitBox.h"
#include "platform/WindowHelpers.h"
#include "tools/ascii/frmASCIITable.h"
#include "tools/ascii/PreferencesBinary.h"
#include "tools/calculator/frmCalculator.h"
#include "tools/reports/frmPrint.h"
#include "tools/reports/frmSettings.h"
#include "vehicle/frmOBDInfo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>

namespace {

constexpr quint32 kResultBackground = 0x00C0FFFF; // light yellow

// The background sits in the palette's Window role, which the label paints over its own area
// because autoFillBackground is on; without that the yellow would not show.
QLabel *resultCell(QWidget *parent, int left, int top, int width)
{
    auto *cell = placedTwips<QLabel>(parent, left, top, width, 255);
    cell->setAutoFillBackground(true);
    QPalette p = cell->palette();
    p.setColor(QPalette::Window, WindowHelpers::fromBgr(kResultBackground));
    cell->setPalette(p);
    cell->setAlignment(Qt::AlignCenter);
    return cell;
}

QLabel *rowLabel(QWidget *parent, int left, int top, int width)
{
    return placedTwips<QLabel>(parent, left, top, width, 255);
}

// Text colour black and no emphasis: the cell's empty state.
void plainCell(QLabel *cell)
{
    // Working on copies of the cell's palette and font keeps its yellow background, font family
    // and size; just the text colour and weight are replaced.
    QPalette p = cell->palette();
    p.setColor(QPalette::WindowText, Qt::black);
    cell->setPalette(p);
    QFont f = cell->font();
    f.setBold(false);
    cell->setFont(f);
}

} // namespace

frmMain::frmMain()
{
    QFont small = font();
    small.setPointSize(8);
    setFont(small);
    buildTrafficSide();
    buildVehiclePage();
    connect(this, &MdiChild::activated, this, &frmMain::Form_Activate);
}

// The page starts at 5100 twips, right of the traffic side, which ends at 4935. Tops are fixed
// numbers with gaps of 60: the first box ends at 60 + 1740 = 1800, the next starts at 1860. A box
// that grows must push the lower ones down.
void frmMain::buildVehiclePage()
{
    constexpr int x = 5100;
    fmeContMon = new QGroupBox(this);
    placeTwips(fmeContMon, x, 60, 4600, 1740);
    continuousSupportedHeading = rowLabel(fmeContMon, 2280, 240, 1100);
    continuousCompletedHeading = rowLabel(fmeContMon, 3420, 240, 1100);
    for (int r = 0; r < 4; ++r) {
        const int top = 540 + r * 285;
        continuousMonitorLabels[r] = rowLabel(fmeContMon, 90, top, 2150);
        // One array holds both columns: 0 to 3 are the supported cells, 4 to 7 the completed ones.
        // showMonitors relies on this offset of 4.
        lblCM[r] = resultCell(fmeContMon, 2280, top, 1060);
        lblCM[r + 4] = resultCell(fmeContMon, 3420, top, 1060);
    }

    fmeNonContMon = new QGroupBox(this);
    placeTwips(fmeNonContMon, x, 1860, 4600, 2940);
    nonContinuousSupportedHeading = rowLabel(fmeNonContMon, 2280, 240, 1100);
    nonContinuousCompletedHeading = rowLabel(fmeNonContMon, 3420, 240, 1100);
    for (int r = 0; r < 8; ++r) {
        const int top = 540 + r * 285;
        nonContinuousMonitorLabels[r] = rowLabel(fmeNonContMon, 90, top, 2150);
        lblNCMSup[r] = resultCell(fmeNonContMon, 2280, top, 1060);
        lblNCMComp[r] = resultCell(fmeNonContMon, 3420, top, 1060);
    }

    fmeFuelStatus1 = new QGroupBox(this);
    placeTwips(fmeFuelStatus1, x, 4860, 2260, 660);
    lblFuelStatus1 = resultCell(fmeFuelStatus1, 90, 300, 2080);
    fmeFuelStatus2 = new QGroupBox(this);
    placeTwips(fmeFuelStatus2, x + 2340, 4860, 2260, 660);
    lblFuelStatus2 = resultCell(fmeFuelStatus2, 90, 300, 2080);

    fmeVehicle = new QGroupBox(this);
    placeTwips(fmeVehicle, x, 5580, 4600, 2040);
    for (int r = 0; r < 5; ++r)
        vehicleInfoLabels[r] = rowLabel(fmeVehicle, 90, 270 + r * 345, 2150);
    lblOBD = resultCell(fmeVehicle, 2280, 270, 2220);
    lblVIN = resultCell(fmeVehicle, 2280, 615, 2220);
    // Editable, because the edit line also shows texts that are no entries: the unknown text, the
    // note for a missing result and an entry still being read.
    auto list = [this](int top) {
        auto *c = new QComboBox(fmeVehicle);
        c->setEditable(true);
        placeTwips(c, 2280, top, 2220, 300);
        return c;
    };
    // The lists are taller than the labels (300 against 255), so they start 15 higher: row 2 has
    // its label at 270 + 2 * 345 = 960 and its list at 945.
    CALIDCombo = list(945);
    CALVERNOCombo = list(1290);
    INUSEPCombo = list(1635);
}

// The order matters: the language is read before the data files are checked, as the error boxes
// are worded in it, and LoadWindowTexts comes before setCaptions, which takes its texts from Lang.
void frmMain::Form_Load()
{
    WriteLog(QStringLiteral("Form Main start loading !"));

    frmControl::instance(); // reading the panel's place loads it first
    placeBesideControlPanel();

    ReadChosenLanguage();
    checkDataFiles();

    LoadWindowTexts(QStringLiteral("Main"), 30);
    setCaptions();
    SetProgressBarColors(ProgressBar1, kProgressBarGreen, kProgressBarGrey);

    // Emptied first, so that a second load does not double the entries. NA has index 0 and MODE1
    // to MODE9 have 1 to 9, so builtRequest can pass the index as the mode number.
    ComboMode->clear();
    ComboMode->addItem(QStringLiteral("NA"));
    for (int m = 1; m <= 9; ++m)
        ComboMode->addItem(QStringLiteral("MODE%1").arg(m));
    for (QComboBox *data : {ComboData1, ComboData2}) {
        data->clear();
        data->addItem(QStringLiteral("NA"));
    }
    // With NA at index 0 a byte stands at its value plus one: 0 at index 1, 255 at index 256.
    // ComboData_KeyUp counts on NA being first.
    for (int value = 0; value <= 255; ++value) {
        ComboData1->addItem(ByteToHex(quint8(value)));
        ComboData2->addItem(ByteToHex(quint8(value)));
    }
    ComboMode->setCurrentIndex(0);

    WriteLog(QStringLiteral("Form Main successfully loaded !"));
    WriteLog(kLogSeparator);
}

// Also writes the unknown texts into the result cells, but leaves their colours and emphasis
// alone; InitMainForm resets those as well. Lang must already hold this window's texts.
void frmMain::setCaptions()
{
    setCaption(Lang[Text::MainTitle]);
    eventsLabel->setText(Lang[Text::EventsCaption] + QStringLiteral(" :"));
    progressLabel->setText(Lang[Text::ProgressCaption] + QStringLiteral(" :"));
    // Verb and object in each language's order.
    const QString events = Lang[Text::EventsCaption];
    const QString eventsList = ComposedText::fill(Lang[Text::ListCaption], {events});
    ClearEvents->setText(ComposedText::fill(Lang[Text::ClearListCaption], {events}));
    ClearEvents->setToolTip(ComposedText::fill(Lang[Text::ClearListCaption], {eventsList}));
    LoadReportButton->setText(ComposedText::fill(Lang[Text::ViewReportCaption], {Lang[Text::ReportWord]}));
    LoadReportButton->setToolTip(LoadReportButton->text());
    SaveReportButton->setText(ComposedText::fill(Lang[Text::SaveReportCaption], {Lang[Text::ReportWord]}));
    SaveReportButton->setToolTip(SaveReportButton->text());
    EventsButton->setText(Lang[Text::EventsCaption]);
    EventsButton->setToolTip(Lang[Text::EventsCaption]);
    SaveEvents->setText(ComposedText::fill(Lang[Text::SaveListCaption], {events}));
    SaveEvents->setToolTip(ComposedText::fill(Lang[Text::SaveListCaption], {eventsList}));
    cmdPrintReport->setText(Lang[Text::PrintReportCaption]);
    cmdPrintReport->setToolTip(Lang[Text::PrintReportTip]);
    htmlReportButton->setText(ComposedText::fill(Lang[Text::HtmlReportCaption], {Lang[Text::ReportWord]}));
    htmlReportButton->setToolTip(htmlReportButton->text());
    cmdHelpus->setText(Lang[Text::HelpUsCaption]);
    cmdHelpus->setToolTip(Lang[Text::HelpUsTip]);

    fmeContMon->setTitle(Lang[Text::ContinuousMonitorsCaption]);
    // The names lie one after another in Lang, so row r reads the entry r places after the first.
    // The other monitor and vehicle headings work alike; a text inserted inside such a block would
    // shift the rows behind it.
    for (int r = 0; r < 4; ++r)
        continuousMonitorLabels[r]->setText(Lang[Text::ContinuousMonitorNames + r] + QStringLiteral(" :"));
    continuousSupportedHeading->setText(Lang[Text::ContinuousSupportedHeading]);
    continuousCompletedHeading->setText(Lang[Text::ContinuousCompletedHeading]);
    fmeNonContMon->setTitle(Lang[Text::NonContinuousMonitorsCaption]);
    for (int r = 0; r < 8; ++r)
        nonContinuousMonitorLabels[r]->setText(Lang[Text::NonContinuousMonitorNames + r] + QStringLiteral(" :"));
    nonContinuousSupportedHeading->setText(Lang[Text::NonContinuousSupportedHeading]);
    nonContinuousCompletedHeading->setText(Lang[Text::NonContinuousCompletedHeading]);
    fmeFuelStatus1->setTitle(Lang[Text::FuelSystem1StatusCaption]);
    lblFuelStatus1->setText(Lang[Text::FuelSystem1StatusUnknown]);
    fmeFuelStatus2->setTitle(Lang[Text::FuelSystem2StatusCaption]);
    lblFuelStatus2->setText(Lang[Text::FuelSystem2StatusUnknown]);
    fmeVehicle->setTitle(Lang[Text::VehicleInformationCaption]);
    for (int r = 0; r < 5; ++r)
        vehicleInfoLabels[r]->setText(Lang[Text::VehicleInformationHeadings + r] + QStringLiteral(" :"));
    lblOBD->setText(Lang[Text::ObdStandardUnknown]);
    lblVIN->setText(Lang[Text::VinUnknown]);
    CALIDCombo->setEditText(Lang[Text::CalibrationIdUnknown]);
    CALVERNOCombo->setEditText(Lang[Text::CalibrationNumberUnknown]);
    INUSEPCombo->setEditText(Lang[Text::InUsePerformanceUnknown]);
    for (int i = 0; i < 8; ++i) {
        lblCM[i]->setText(Lang[Text::MonitorNotAvailable]);
        lblNCMSup[i]->setText(Lang[Text::MonitorNotAvailable]);
        lblNCMComp[i]->setText(Lang[Text::MonitorNotAvailable]);
    }

    SendTerminal->setText(Lang[Text::SendCaption]);
    SendTerminal->setToolTip(Lang[Text::SendTip]);
    requestEdit->setText(Lang[Text::RequestPrompt]);
    requestEdit->setToolTip(Lang[Text::RequestTip]);
    CloseTerminal->setToolTip(Lang[Text::CloseTerminalTip]);
    DecodeInfo->setText(Lang[Text::DecodeDataCaption]);
    DecodeInfo->setToolTip(Lang[Text::DecodeDataTip]);
    FrameTerminal->setTitle(Lang[Text::TerminalCaption]);
    dataLabel->setText(Lang[Text::DataCaption]);
    calculatorButton->setText(Lang[Text::CalculatorCaption]);
    asciiTableButton->setText(Lang[Text::AsciiTableCaption]);
    calculatorButton->setToolTip(LangOr(Text::CalculatorTip, QStringLiteral("Show Bit-Calculator")));
    asciiTableButton->setToolTip(LangOr(Text::AsciiTableTip, QStringLiteral("Show ASCII-Table")));
    terminalButton->setText(Lang[Text::TerminalCaption]);
    terminalButton->setToolTip(Lang[Text::TerminalTip]);
}

// Returns the vehicle page to its unknown state, so that values of an earlier read do not stay
// beside new ones. Traffic list, terminal and progress bar are not touched.
void frmMain::InitMainForm()
{
    for (int i = 0; i < 8; ++i) {
        lblCM[i]->setText(Lang[Text::MonitorNotAvailable]);
        plainCell(lblCM[i]);
        // No plainCell for this one: showMonitor colours the completed cell and leaves the
        // supported cell's look alone.
        lblNCMSup[i]->setText(Lang[Text::MonitorNotAvailable]);
        lblNCMComp[i]->setText(Lang[Text::MonitorNotAvailable]);
        plainCell(lblNCMComp[i]);
    }
    lblOBD->setText(Lang[Text::ObdStandardUnknown]);
    lblVIN->setText(Lang[Text::VinUnknown]);
    for (QWidget *field : std::initializer_list<QWidget *>{lblOBD, lblVIN, CALIDCombo, CALVERNOCombo})
        field->setToolTip(QString()); // the reason of an earlier refusal
    // Emptied before the unknown texts are set, since removing entries can change the edit line
    // too.
    CALIDCombo->clear();
    CALVERNOCombo->clear();
    INUSEPCombo->clear();
    CALIDCombo->setEditText(Lang[Text::CalibrationIdUnknown]);
    CALVERNOCombo->setEditText(Lang[Text::CalibrationNumberUnknown]);
    INUSEPCombo->setEditText(Lang[Text::InUsePerformanceUnknown]);
    plainCell(lblFuelStatus1);
    lblFuelStatus1->setText(Lang[Text::FuelSystem1StatusUnknown]);
    plainCell(lblFuelStatus2);
    lblFuelStatus2->setText(Lang[Text::FuelSystem2StatusUnknown]);
    // nameUnit may have put a control unit's name into these three titles; the bare captions
    // remove it.
    fmeContMon->setTitle(Lang[Text::ContinuousMonitorsCaption]);
    fmeNonContMon->setTitle(Lang[Text::NonContinuousMonitorsCaption]);
    fmeVehicle->setTitle(Lang[Text::VehicleInformationCaption]);
}

void frmMain::Form_Activate()
{
    WriteLog(QStringLiteral("MAIN: Hide User-Start-Wait-Screen"));
    WaitBox::instance().hide();
}

// Toggles the pair, judged by one button because both are shown and hidden together. They overlap
// widgets created later and must be raised to be seen. Closing them this way leaves the timer
// running; its tick then just hides the pop-ups still open.
void frmMain::htmlReportButton_Click()
{
    const bool show = !SaveReportButton->isVisible();
    SaveReportButton->setVisible(show);
    LoadReportButton->setVisible(show);
    if (show) {
        SaveReportButton->raise();
        LoadReportButton->raise();
        hidePopUpsTimer->start();
    }
}

void frmMain::SaveReportButton_Click()
{
    // Timer and pop-ups are dealt with first, because exec returns only when the dialog has been
    // closed.
    hidePopUpsTimer->stop();
    hidePopUps();
    frmSettings::instance().exec();
}

void frmMain::LoadReportButton_Click()
{
    hidePopUpsTimer->stop();
    hidePopUps();
    // Created first, so that the file dialog can start in it. The false below asks for a file to
    // open, not to save.
    frmPrint::Create_Directory(ProgramFolder::path() + QStringLiteral("/Report/"));
    const QString path = chooseFile(QStringLiteral("*.htm"), ProgramFolder::path() + QStringLiteral("/Report"),
                                    QString(), false);
    if (!path.isEmpty())
        DesktopOpen::openFile(path);
}

void frmMain::cmdPrintReport_Click()
{
    frmPrint::instance().exec();
}

void frmMain::cmdHelpus_Click()
{
    // As long as this status field shows the automatic word, the protocol counts as unknown and
    // the vehicle window is not opened. The test compares displayed text, so it depends on the
    // field being written from the same Lang entry.
    if (Link::instance().panelText(Link::stbLineFeed) == Lang[Text::AutomaticWord]) {
        MessageBox::show(Lang[Text::ProtocolNotKnownMessage], MessageBox::Icon::Critical);
        return;
    }
    frmOBDInfo::instance().showFromFirstPage();
}

void frmMain::calculatorButton_Click()
{
    frmCalculator::instance().show();
}

void frmMain::asciiTableButton_Click()
{
    // Comes before instance(), which builds the table at its first use, so a new table finds the
    // order set.
    PreferencesBinary::instance().takeStandardOrder();
    frmASCIITable &table = frmASCIITable::instance(); // an open table is brought forward, not rebuilt
    table.show();
    table.raise();
    table.activateWindow();
}

void frmMain::ELM327Baudrate()
{
    Link::instance().ELM327Baudrate();
}
