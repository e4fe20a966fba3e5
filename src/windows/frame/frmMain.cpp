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
#include "tools/ascii/PrefencesBinary.h"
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

void frmMain::buildVehiclePage()
{
    constexpr int x = 5100;
    fmeContMon = new QGroupBox(this);
    placeTwips(fmeContMon, x, 60, 4600, 1740);
    Label6 = rowLabel(fmeContMon, 2280, 240, 1100);
    Label7 = rowLabel(fmeContMon, 3420, 240, 1100);
    QLabel **contRows[] = {&Label3, &Label4, &Label5, &Label18};
    for (int r = 0; r < 4; ++r) {
        const int top = 540 + r * 285;
        *contRows[r] = rowLabel(fmeContMon, 90, top, 2150);
        lblCM[r] = resultCell(fmeContMon, 2280, top, 1060);
        lblCM[r + 4] = resultCell(fmeContMon, 3420, top, 1060);
    }

    fmeNonContMon = new QGroupBox(this);
    placeTwips(fmeNonContMon, x, 1860, 4600, 2940);
    Label11 = rowLabel(fmeNonContMon, 2280, 240, 1100);
    Label13 = rowLabel(fmeNonContMon, 3420, 240, 1100);
    QLabel **nonContRows[] = {&Label8, &Label9, &Label10, &Label20, &Label21, &Label22, &Label14, &Label15};
    for (int r = 0; r < 8; ++r) {
        const int top = 540 + r * 285;
        *nonContRows[r] = rowLabel(fmeNonContMon, 90, top, 2150);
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
    QLabel **vehicleRows[] = {&Label16, &Label17, &Label2, &Label23, &Label25};
    for (int r = 0; r < 5; ++r)
        *vehicleRows[r] = rowLabel(fmeVehicle, 90, 270 + r * 345, 2150);
    lblOBD = resultCell(fmeVehicle, 2280, 270, 2220);
    lblVIN = resultCell(fmeVehicle, 2280, 615, 2220);
    auto list = [this](int top) {
        auto *c = new QComboBox(fmeVehicle);
        c->setEditable(true);
        placeTwips(c, 2280, top, 2220, 300);
        return c;
    };
    CALIDCombo = list(945);
    CALVERNOCombo = list(1290);
    INUSEPCombo = list(1635);
}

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

    ComboMode->clear();
    ComboMode->addItem(QStringLiteral("NA"));
    for (int m = 1; m <= 9; ++m)
        ComboMode->addItem(QStringLiteral("MODE%1").arg(m));
    for (QComboBox *data : {ComboData1, ComboData2}) {
        data->clear();
        data->addItem(QStringLiteral("NA"));
    }
    for (int value = 0; value <= 255; ++value) {
        ComboData1->addItem(ByteToHex(quint8(value)));
        ComboData2->addItem(ByteToHex(quint8(value)));
    }
    ComboMode->setCurrentIndex(0);

    WriteLog(QStringLiteral("Form Main successfully loaded !"));
    WriteLog(kLogSeparator);
}

void frmMain::setCaptions()
{
    setCaption(Lang[30]);
    Label12->setText(Lang[31] + QStringLiteral(" :"));
    Label1->setText(Lang[32] + QStringLiteral(" :"));
    // Verb and object in each language's order.
    const QString events = Lang[31];
    const QString eventsList = ComposedText::fill(Lang[84], {events});
    ClearEvents->setText(ComposedText::fill(Lang[81], {events}));
    ClearEvents->setToolTip(ComposedText::fill(Lang[81], {eventsList}));
    LoadReportButton->setText(ComposedText::fill(Lang[862], {Lang[75]}));
    LoadReportButton->setToolTip(LoadReportButton->text());
    SaveReportButton->setText(ComposedText::fill(Lang[863], {Lang[75]}));
    SaveReportButton->setToolTip(SaveReportButton->text());
    EventsButton->setText(Lang[31]);
    EventsButton->setToolTip(Lang[31]);
    SaveEvents->setText(ComposedText::fill(Lang[83], {events}));
    SaveEvents->setToolTip(ComposedText::fill(Lang[83], {eventsList}));
    cmdPrintReport->setText(Lang[35]);
    cmdPrintReport->setToolTip(Lang[36]);
    Command2->setText(ComposedText::fill(Lang[864], {Lang[75]}));
    Command2->setToolTip(Command2->text());
    cmdHelpus->setText(Lang[37]);
    cmdHelpus->setToolTip(Lang[38]);

    fmeContMon->setTitle(Lang[39]);
    const std::array<QLabel *, 4> contRows{Label3, Label4, Label5, Label18};
    for (int r = 0; r < 4; ++r)
        contRows[r]->setText(Lang[40 + r] + QStringLiteral(" :"));
    Label6->setText(Lang[44]);
    Label7->setText(Lang[45]);
    fmeNonContMon->setTitle(Lang[46]);
    const std::array<QLabel *, 8> nonContRows{Label8, Label9, Label10, Label20, Label21, Label22, Label14, Label15};
    for (int r = 0; r < 8; ++r)
        nonContRows[r]->setText(Lang[47 + r] + QStringLiteral(" :"));
    Label11->setText(Lang[55]);
    Label13->setText(Lang[56]);
    fmeFuelStatus1->setTitle(Lang[57]);
    lblFuelStatus1->setText(Lang[58]);
    fmeFuelStatus2->setTitle(Lang[59]);
    lblFuelStatus2->setText(Lang[60]);
    fmeVehicle->setTitle(Lang[61]);
    const std::array<QLabel *, 5> vehicleRows{Label16, Label17, Label2, Label23, Label25};
    for (int r = 0; r < 5; ++r)
        vehicleRows[r]->setText(Lang[62 + r] + QStringLiteral(" :"));
    lblOBD->setText(Lang[67]);
    lblVIN->setText(Lang[68]);
    CALIDCombo->setEditText(Lang[69]);
    CALVERNOCombo->setEditText(Lang[70]);
    INUSEPCombo->setEditText(Lang[71]);
    for (int i = 0; i < 8; ++i) {
        lblCM[i]->setText(Lang[72]);
        lblNCMSup[i]->setText(Lang[72]);
        lblNCMComp[i]->setText(Lang[72]);
    }

    SendTerminal->setText(Lang[806]);
    SendTerminal->setToolTip(Lang[807]);
    Text1->setText(Lang[808]);
    Text1->setToolTip(Lang[817]);
    CloseTerminal->setToolTip(Lang[809]);
    DecodeInfo->setText(Lang[810]);
    DecodeInfo->setToolTip(Lang[811]);
    FrameTerminal->setTitle(Lang[812]);
    Label26->setText(Lang[813]);
    Command3->setText(Lang[814]);
    Command4->setText(Lang[815]);
    Command3->setToolTip(LangOr(871, QStringLiteral("Show Bit-Calculator")));
    Command4->setToolTip(LangOr(872, QStringLiteral("Show ASCII-Table")));
    Command5->setText(Lang[812]);
    Command5->setToolTip(Lang[816]);
}

void frmMain::InitMainForm()
{
    for (int i = 0; i < 8; ++i) {
        lblCM[i]->setText(Lang[72]);
        plainCell(lblCM[i]);
        lblNCMSup[i]->setText(Lang[72]);
        lblNCMComp[i]->setText(Lang[72]);
        plainCell(lblNCMComp[i]);
    }
    lblOBD->setText(Lang[67]);
    lblVIN->setText(Lang[68]);
    for (QWidget *field : std::initializer_list<QWidget *>{lblOBD, lblVIN, CALIDCombo, CALVERNOCombo})
        field->setToolTip(QString()); // the reason of an earlier refusal
    CALIDCombo->clear();
    CALVERNOCombo->clear();
    INUSEPCombo->clear();
    CALIDCombo->setEditText(Lang[69]);
    CALVERNOCombo->setEditText(Lang[70]);
    INUSEPCombo->setEditText(Lang[71]);
    plainCell(lblFuelStatus1);
    lblFuelStatus1->setText(Lang[58]);
    plainCell(lblFuelStatus2);
    lblFuelStatus2->setText(Lang[60]);
    fmeContMon->setTitle(Lang[39]);
    fmeNonContMon->setTitle(Lang[46]);
    fmeVehicle->setTitle(Lang[61]);
}

void frmMain::Form_Activate()
{
    WriteLog(QStringLiteral("MAIN: Hide User-Start-Wait-Screen"));
    WaitBox::instance().hide();
}

void frmMain::Command2_Click()
{
    const bool show = !SaveReportButton->isVisible();
    SaveReportButton->setVisible(show);
    LoadReportButton->setVisible(show);
    if (show) {
        SaveReportButton->raise();
        LoadReportButton->raise();
        Timer1->start();
    }
}

void frmMain::SaveReportButton_Click()
{
    Timer1->stop();
    hidePopUps();
    frmSettings::instance().exec();
}

void frmMain::LoadReportButton_Click()
{
    Timer1->stop();
    hidePopUps();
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
    if (Link::instance().panelText(Link::stbLineFeed) == Lang[219]) {
        MessageBox::show(Lang[73], MessageBox::Icon::Critical);
        return;
    }
    frmOBDInfo::instance().showFromFirstPage();
}

void frmMain::Command3_Click()
{
    frmCalculator::instance().show();
}

void frmMain::Command4_Click()
{
    PrefencesBinary::instance().takeStandardOrder();
    frmASCIITable &table = frmASCIITable::instance(); // an open table is brought forward, not rebuilt
    table.show();
    table.raise();
    table.activateWindow();
}

void frmMain::ELM327Baudrate()
{
    Link::instance().ELM327Baudrate();
}
