// The live-data window's controls as designed: positions in twips within their page, the
// design captions that the load replaces with the language's texts.
#include "livedata/frmRealtime.h"

#include "common/General.h"
#include "displays/AnalogGauges.h"
#include "displays/LambdaScope.h"
#include "displays/LedReadout.h"
#include "displays/LedShape.h"
#include "displays/RecordedChart.h"
#include "displays/RecordedTable.h"
#include "displays/StripGraph.h"
#include "platform/FlexGrid.h"
#include "platform/WindowHelpers.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Colour values hold blue in the high byte and red in the low one, so 0xC0FFFF is red 255, green
// 255, blue 192. Read as red-green-blue, it would come out light cyan.
constexpr quint32 kGridCells = 0xC0FFFF;   // light yellow (255, 255, 192)
constexpr quint32 kGridFixed = 0xC0E0FF;   // light orange (255, 224, 192)
constexpr quint32 kPanelGrey = 0x404040;   // the digit panel (64, 64, 64)
constexpr quint32 kBoxGreen = 0xC0FFC0;    // the view options' box (192, 255, 192)
constexpr quint32 kHeadingGreen = 0x00FF00; // the display headings
constexpr quint32 kRefusalYellow = 0x00FFFF; // a heading that says the car refused the channel
constexpr quint32 kLedDesign = 0x008000;   // the LEDs as designed: dark green

using WindowHelpers::setColour;

// Gives a child widget a background of its own. Without the auto-fill flag Qt lets the parent show
// through, and the palette's Window colour would have no effect.
void fill(QWidget *w, quint32 bgr)
{
    w->setAutoFillBackground(true);
    setColour(w, QPalette::Window, bgr);
}

using Design::at;

// Builds one grid of a page. Top and height are fixed here so that a left and a right grid line
// up. The click handling reads column 0 as the PID, column 1 as the support text and column 2 as
// the description. The page owns the grid.
FlexGrid *supportedPidGrid(QWidget *page, int left, int width)
{
    auto *grid = new FlexGrid(PidCatalogue::kGridRows, 3, page);
    placeTwips(grid, left, 2160, width, 4575);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setScrollsSideways(false); // the names' column reaches a little beyond three of the grids
    setColour(grid, QPalette::Base, kGridCells);
    setColour(grid, QPalette::Button, kGridFixed);
    // The highlight has the same colour as the cells, so a selected row does not stand out by its
    // background. What marks a click is the highlighted text, which fgdSupPID_Click turns red.
    setColour(grid, QPalette::Highlight, kGridCells);
    return grid;
}

QLabel *pageHeading(QWidget *page)
{
    auto *label = at<QLabel>(page, 600, 960, 8685, 375, QStringLiteral("SUPPORTED PIDs BY THIS VEHICLE IN MODE1"));
    label->setAlignment(Qt::AlignCenter);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    return label;
}

// The hint line has the left edge and width of the page heading, so both centre on the same axis.
// It ends at 1860 twips, above the grids that begin at 2160.
QLabel *hintLine(QWidget *page)
{
    auto *label = at<QLabel>(page, 600, 1560, 8685, 300);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

// Creates all tabs first, then fills them, then connects the window's own signals. The fill
// methods fetch their pages by fixed number, so the tab order is part of the contract: grid pages
// 0 to 2, live data 3, gauges 4, recorded table 5, recorded chart 6, Lambda-Scope 7.
frmRealtime::frmRealtime()
    : tabRealTime(new QTabWidget(this))
    , Timer2(new QTimer(this))
{
    setCaption(QStringLiteral("Real Time Data"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tabRealTime);
    for (int page = 0; page < PidCatalogue::kGridPages; ++page)
        tabRealTime->addTab(new QWidget, PidCatalogue::pageCaption(page));
    // The order of these captions sets the page numbers after the grid pages. Moving one would put
    // the controls of another page under it and break comparisons such as kGaugePage, which is 4.
    const QStringList design{QStringLiteral("Real Time Main"), QStringLiteral("Realtime Gauge"),
                             QStringLiteral("Logged Data Table"), QStringLiteral("Logged Data Chart"),
                             QStringLiteral("Lambda-Scope")};
    for (const QString &caption : design)
        tabRealTime->addTab(new QWidget, caption);
    // The pages must exist by now, because QTabWidget::widget returns null for a number that has
    // no tab.
    createGridPages();
    createLivePage();
    createOtherPages();

    Timer2->setInterval(2000);
    // Starting a running timer begins its interval again, so with several quick clicks the two
    // seconds count from the last one.
    Timer2->setSingleShot(true);
    connect(Timer2, &QTimer::timeout, this, &frmRealtime::Timer2_Timer);
    connect(this, &MdiChild::activated, this, &frmRealtime::Form_Activate);
    // Connected only after the pages are filled. The first tab added to an empty QTabWidget
    // becomes current and emits currentChanged, which would otherwise reach the handler before
    // cmdStart and Label26 exist.
    connect(tabRealTime, &QTabWidget::currentChanged, this, &frmRealtime::tabRealTime_Click);
}

// Grid numbers run in pairs: g / 2 gives the page and an even g the left side. Grid 3, for
// example, is the right grid of page 1.
void frmRealtime::createGridPages()
{
    // Each page's first grid on the left, its second on the right; the grids the table lists no
    // PID in are left out.
    for (int g = 0; g < PidCatalogue::kGridCount; ++g) {
        if (!PidCatalogue::gridShown(g))
            continue;
        QWidget *page = tabRealTime->widget(g / 2);
        m_grids[g] = g % 2 == 0 ? supportedPidGrid(page, 600, 4005 + kSupportedWidening)
                                : supportedPidGrid(page, 5160, 4125 + kSupportedWidening);
        // The number is captured by value since the loop variable is gone when a click arrives.
        // The column is dropped because any cell of a row stands for the same PID.
        connect(m_grids[g], &QTableWidget::cellClicked, this, [this, g](int row, int) { fgdSupPID_Click(g, row); });
    }
    // These names point to the same widgets as the array and create nothing new, so both ways of
    // reaching a grid stay in step.
    fgdSupPID1Fa = m_grids[0];
    fgdSupPID1Fb = m_grids[1];
    fgdSupPID3Fa = m_grids[2];
    fgdSupPID3Fb = m_grids[3];
    fgdSupPID4Fa = m_grids[4];
    QWidget *page0 = tabRealTime->widget(0), *page1 = tabRealTime->widget(1), *page2 = tabRealTime->widget(2);
    Label1 = pageHeading(page0);
    Label2 = pageHeading(page1);
    Label3 = pageHeading(page2);
    Label30 = {hintLine(page0), hintLine(page1), hintLine(page2)};
}

// Builds the live-data page. Displays and selectors are made in loops with index 0 to 3, while
// captions and click handlers use channel numbers 1 to 4, hence the n + 1 in both loops.
void frmRealtime::createLivePage()
{
    QWidget *page = tabRealTime->widget(3);
    Label7 = at<QLabel>(page, 360, 120, 9135, 330, QStringLiteral("REAL TIME DATA DISPLAY"));
    Label7->setAlignment(Qt::AlignCenter);
    Label17 = at<QLabel>(page, 360, 720, 9135, 285);

    // The digit panel and, in its place, the live chart.
    Frame1 = at<QFrame>(page, 360, 1080, 9135, 2655);
    fill(Frame1, kPanelGrey);
    SuperGraph1 = at<StripGraph>(page, 360, 1080, 9135, 2655);
    SuperGraph1->setVisiblePoints(kLiveChartPoints); // the reset's zeros fill it
    SuperGraph1->setMoveInterval(50);
    // The chart is created after Frame1 on the same rectangle and so lies above it. Left visible,
    // it would cover the digits of the digital view that is chosen at the start.
    SuperGraph1->hide();
    struct Place
    {
        int left, top;
    };
    // Left and top of each digit readout in twips within Frame1. The other parts are placed
    // relative to it: for display 1 at (240, 360) the LED sits at (240, 60), the heading at (540,
    // 30) and the unit at (3195, 645).
    constexpr Place kDisplays[] = {{240, 360}, {4920, 360}, {240, 1680}, {4920, 1680}};
    // Addresses of the member pointers, so that the loop can fill the named members. Their order
    // must match kDisplays, or a heading would belong to another readout.
    LedShape **leds[] = {&shpLED1, &shpLED2, &shpLED3, &shpLED4};
    QLabel **headings[] = {&Label8, &Label9, &Label12, &Label13};
    for (int n = 0; n < 4; ++n) {
        const Place p = kDisplays[n];
        auto *led = at<LedShape>(Frame1, p.left, p.top - 300, 225, 225);
        led->setFillColour(kLedDesign);
        auto *heading = at<QLabel>(Frame1, p.left + 300, p.top - 330, 2595, 285, QStringLiteral(" DISPLAY %1").arg(n + 1));
        setColour(heading, QPalette::WindowText, kHeadingGreen);
        QFont f(QStringLiteral("Arial"));
        f.setBold(true);
        heading->setFont(f);
        // The readout is not created through the twips helper, so its position has to be converted
        // to pixels here.
        LedReadout *digits = LedReadout::valueDisplay(Frame1);
        digits->move(Twips::toPx(p.left), Twips::toPx(p.top));
        auto *unit = at<QLabel>(Frame1, p.left + 2955, p.top + 285, 1200, 285);
        setColour(unit, QPalette::WindowText, kHeadingGreen);
        m_display[n] = digits;
        m_lblGen[n] = unit;
        *leds[n] = led;
        *headings[n] = heading;
        m_heading[n] = heading;
    }
    Picture1 = m_display[0];
    Picture2 = m_display[1];
    Picture3 = m_display[2];
    Picture4 = m_display[3];
    lblGen1 = m_lblGen[0];
    lblGen2 = m_lblGen[1];
    lblGen3 = m_lblGen[2];
    lblGen4 = m_lblGen[3];

    // Channel 1's legends under the chart, then the four selectors.
    Label19 = at<QLabel>(page, 360, 3780, 4500, 255, QStringLiteral("Min/Max"));
    Label20 = at<QLabel>(page, 4920, 3780, 4575, 255, QStringLiteral("Value"));
    // They belong to the graphic view: the window opens in the digital one.
    Label19->hide();
    Label20->hide();
    // Each caption is 1260 twips wide and its list starts where it ends: the first caption at 360,
    // its list at 1620. The caption sits 30 twips lower than the list.
    const Place kSelectors[] = {{360, 4140}, {4920, 4140}, {360, 4560}, {4920, 4560}};
    QLabel **captions[] = {&Label11, &Label14, &Label15, &Label16};
    for (int n = 0; n < 4; ++n) {
        const Place p = kSelectors[n];
        *captions[n] = at<QLabel>(page, p.left, p.top + 30, 1260, 285);
        m_cboGen[n] = at<QComboBox>(page, p.left + 1260, p.top, 3315, 315);
        // QComboBox emits activated for a user's choice only, not for setCurrentIndex. That is why
        // chooseEntry calls cboGen_Click itself after selecting an entry in code.
        connect(m_cboGen[n], &QComboBox::activated, this, [this, n] { cboGen_Click(n + 1); });
    }
    cboGen1 = m_cboGen[0];
    cboGen2 = m_cboGen[1];
    cboGen3 = m_cboGen[2];
    cboGen4 = m_cboGen[3];

    cmdStart = at<QPushButton>(page, 360, 5100, 1200, 375);
    cmdStop = at<QPushButton>(page, 1680, 5100, 1200, 375);
    cmdStop->setEnabled(false);
    connect(cmdStart, &QPushButton::clicked, this, &frmRealtime::cmdStart_Click);
    connect(cmdStop, &QPushButton::clicked, this, &frmRealtime::cmdStop_Click);
    Command7 = at<QPushButton>(page, 3000, 5100, 1200, 375);
    Command7->hide();
    connect(Command7, &QPushButton::clicked, this, &frmRealtime::Command7_Click);
    Calibrate = at<QPushButton>(page, 4320, 5100, 1200, 375);
    // Stays hidden until cboGen_Click finds the voltage entry chosen on channel 1.
    Calibrate->hide();
    connect(Calibrate, &QPushButton::clicked, this, &frmRealtime::Calibrate_Click);
    Label10 = at<QLabel>(page, 360, 5580, 1080, 285);
    lblCount = at<QLabel>(page, 1440, 5580, 1200, 285, QStringLiteral("0"));
    lblFrequency = at<QLabel>(page, 2760, 5580, 1200, 285, QStringLiteral("0"));

    Picture11 = at<QFrame>(page, 5640, 5040, 3855, 1215);
    fill(Picture11, kBoxGreen);
    chkFastMode = at<QCheckBox>(Picture11, 120, 60, 3600, 315);
    optDigital = at<QRadioButton>(Picture11, 120, 420, 1740, 315);
    optGraphic = at<QRadioButton>(Picture11, 1920, 420, 1800, 315);
    // Checked before the toggled signals are connected, so building the window does not run
    // optDigital_Click. The two buttons share Picture11 as parent, which makes them exclude each
    // other.
    optDigital->setChecked(true);
    chkLED = at<QCheckBox>(Picture11, 120, 780, 3600, 315);
    connect(chkFastMode, &QCheckBox::toggled, this, &frmRealtime::chkFastMode_Click);
    // A switch of view toggles both buttons, one off and one on. The test lets only the newly
    // chosen one act, so each switch runs one handler.
    connect(optDigital, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            optDigital_Click();
    });
    connect(optGraphic, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            optGraphic_Click();
    });

    CheckGauge = at<QCheckBox>(page, 360, 6000, 4000, 315);
    Check1 = at<QCheckBox>(page, 360, 6360, 3000, 315);
    connect(CheckGauge, &QCheckBox::toggled, this, &frmRealtime::CheckGauge_Click);
    connect(Check1, &QCheckBox::toggled, this, &frmRealtime::Check1_Click);
    Label28 = at<QLabel>(page, 3480, 6390, 1500, 285);
    HScroll6 = at<QScrollBar>(page, 5040, 6390, 4455, 255);
    HScroll6->setOrientation(Qt::Horizontal);
    // The range comes before the value: a new scroll bar ends at 99 and would cut 100 down to
    // that. The handler is connected later, so these first settings do not call it.
    HScroll6->setRange(1, 32000);
    HScroll6->setValue(100);
    HScroll6->setTracking(false); // the caption follows a step or the released thumb
    connect(HScroll6, &QScrollBar::valueChanged, this, &frmRealtime::HScroll6_Change);
    // Takes the same rectangle as HScroll6 and lies above it, so it is hidden until needed.
    ProgressBar1 = at<QProgressBar>(page, 5040, 6390, 4455, 255);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->hide();
    Label18 = at<QLabel>(page, 360, 6780, 3000, 285, QStringLiteral("Timebase 50ms"));
    Label18->hide();
    HScroll1 = at<QScrollBar>(page, 3480, 6795, 6015, 255);
    HScroll1->setOrientation(Qt::Horizontal);
    HScroll1->setRange(1, 200);
    // The starting 50 agrees with the chart's move interval and the caption of Label18. Change all
    // three together.
    HScroll1->setValue(50);
    HScroll1->setTracking(false); // a dragged thumb sets the time base once, when let go
    HScroll1->hide();
    connect(HScroll1, &QScrollBar::valueChanged, this, &frmRealtime::HScroll1_Change);
}

void frmRealtime::createOtherPages()
{
    QWidget *gauges = tabRealTime->widget(4);
    Gauge = at<AnalogGauges>(gauges, 120, 120, 9435, 6480);
    // tabRealTime_Click shows this line on opening the page only while cmdStart is enabled.
    Label26 = at<QLabel>(gauges, 120, 6660, 9435, 285);

    createRecordingPages();
}

void frmRealtime::createRecordingPages()
{
    QWidget *table = tabRealTime->widget(5);
    Picture9 = at<QFrame>(table, 60, 60, 9555, 495);
    lblRecordNumber = at<QLabel>(Picture9, 60, 105, 3900, 285, QStringLiteral("Selected record# :"));
    lblFile = at<QLabel>(Picture9, 4020, 105, 3780, 285);
    LoadFileBut = at<QPushButton>(Picture9, 7860, 60, 1635, 375, QStringLiteral("Load file"));
    connect(LoadFileBut, &QPushButton::clicked, this, &frmRealtime::LoadFileBut_Click);
    // Blue, green, red order here too: 0x0080FF is red 255, green 128, blue 0.
    constexpr quint32 kChannelBacks[] = {0x0000FF, 0x00FF00, 0x0080FF, 0x00FFFF}; // red, green, orange, yellow
    for (int c = 0; c < 4; ++c) {
        // The four fields stand side by side, the third at 60 + 2 * 2385 = 4830 twips. Together
        // they span 9540 of the table's 9555.
        QLineEdit *name = at<QLineEdit>(table, 60 + c * 2385, 600, 2385, 285, QStringLiteral("PID%1").arg(c + 1));
        name->setReadOnly(true);
        setColour(name, QPalette::Base, kChannelBacks[c]);
        setColour(name, QPalette::Text, 0x000000);
        Text5[c] = name;
    }
    MSFlexGrid1 = placedTwips<RecordedTable>(table, 60, 885, 9555, 5970);
    connect(MSFlexGrid1, &RecordedTable::rowPressed, this, &frmRealtime::MSFlexGrid1_MouseDown);
    connect(MSFlexGrid1, &RecordedTable::rowReleased, this, &frmRealtime::MSFlexGrid1_MouseUp);
    ExportCsv = new QAction(QStringLiteral("Export as CSV..."), MSFlexGrid1);
    // Enabled by buildTablePage once the table has a recording, and disabled again by
    // resetRecordedPages.
    ExportCsv->setEnabled(false);
    MSFlexGrid1->addAction(ExportCsv);
    MSFlexGrid1->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(ExportCsv, &QAction::triggered, this, &frmRealtime::ExportCsv_Click);
    ProgressLoadTable = at<QProgressBar>(table, 60, 6900, 9555, 255);
    ProgressLoadTable->setTextVisible(false);
    ProgressLoadTable->hide();

    chart = at<RecordedChart>(tabRealTime->widget(6), 0, 0, 9870, 7385);
    // The chart creates and holds these controls; the window keeps only pointers to them.
    Ausgabe = chart->Ausgabe;
    Label24 = chart->Label24;
    FRMSetup = chart->FRMSetup;
    Command8 = chart->Command8;
    RestoreSetup = chart->RestoreSetup;

    Lambdapicture = at<LambdaScope>(tabRealTime->widget(7), 0, 0, 9885, 7800);
    // Connected before the constructor connects tabRealTime_Click to the same signal, so on a page
    // change this slot runs first.
    connect(tabRealTime, &QTabWidget::currentChanged, this, &frmRealtime::recordingPageOpened);
}

// Shows a refusal in a channel's heading, or with an empty brief puts back the normal one,
// "DISPLAY 2" for channel 2. cboGen_Click uses the empty form to clear the refusal of the previous
// choice.
void frmRealtime::showChannelRefusal(int channel, const QString &brief, const QString &why)
{
    QLabel *heading = displayHeading(channel);
    const QString text = brief.isEmpty() ? Lang[Text::DisplayWord] + QStringLiteral(" %1").arg(channel) : brief;
    if (heading->text() == text)
        return; // a channel refused every cycle keeps what it shows
    heading->setText(text);
    setColour(heading, QPalette::WindowText, brief.isEmpty() ? kHeadingGreen : kRefusalYellow);
    heading->setToolTip(why);
    // The reason is set on the digits as well as on the heading, so that pointing at either shows
    // it.
    display(channel)->setToolTip(why);
}
