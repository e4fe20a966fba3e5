// The live-data window: the supported-PID grids, the four channel selectors with their digit
// displays, the live chart, the gauge page, the recorded-data pages and the Lambda-Scope page,
// on the eight pages of one tab control.
#pragma once

#include "obd/PidCatalogue.h"
#include "platform/Forms.h"
#include "platform/MdiChild.h"

#include <array>

class AnalogGauges;
class QAction;
class ChartSurface;
class FlexGrid;
class LambdaScope;
class LedReadout;
class LiveScan;
class LedShape;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QTabWidget;
class QTimer;
class RecordedChart;
class RecordedTable;
class StripGraph;

// The recorded-data table and chart have been built from the recording last opened.
inline bool RecTableLoaded = false;
inline bool RecChartLoaded = false;

class frmRealtime : public MdiChild, public FirstUse<frmRealtime>
{
    Q_OBJECT
public:
    // Item data of a selector entry: the PID code ("0C", "FF") and the value letter; entries the
    // catalogue update added also carry kCatalogueRole.
    static constexpr int kCodeRole = Qt::UserRole;
    static constexpr int kLetterRole = Qt::UserRole + 1;
    static constexpr int kCatalogueRole = Qt::UserRole + 2;
    // Points across the live chart: as many as its reset appends.
    static constexpr int kLiveChartPoints = 701;
    // The supported-PID grids' "Sup." column: wider than its design's 500 twips, so that its
    // heading reads as a word in every language; the grids are wider by as much.
    static constexpr int kSupportedColumn = 750;
    static constexpr int kSupportedWidening = kSupportedColumn - 500;

    frmRealtime();
    void Form_Load();
    void Form_Activate();
    void Timer2_Timer();
    void discard() { MdiChild::discard(); }

    // Where the window shows its tab bar and its supported-PID grids, on the screen in twips: the
    // places new live-value windows leave free.
    QList<QRectF> gridAreas() const;
    // The pages a live-value window holds while it is open.
    void enablePages(const QList<int> &pages, bool enabled);
    // The gauges' box: live once a link is ready, switched off as a connect or a close begins.
    void enableGauges(bool enabled);
    void switchGaugesOff();
    // The gauge page is the one shown: its clock follows the time.
    bool gaugePageShown() const;
    // The page of the channels' selectors and displays, which the control panel's button opens.
    void showMainPage();
    // The channels' headings and the caption name the control unit read.
    void nameUnit(const QString &name);
    // The name of a PID of the grids as its row shows it.
    QString shownPidName(const PidCatalogue::GridCell &cell) const;

    // The channel reset: selectors back to their first entries (or the simulated channels).
    void InitRealTimeForm();
    // Marks the supported PIDs in the grids, names the two-value rows by the sensor layout and
    // lists every value of a supported PID in the four selectors.
    void UpdatePIDSupported();

    // The choice handling of selector 1 to 4; it runs when the user picks an entry. Code that
    // picks one calls chooseEntry, which selects it and runs the handling, as the user's pick does
    // (setCurrentIndex alone runs nothing).
    void cboGen_Click(int channel);
    void chooseEntry(int channel, int index);
    void Calibrate_Click(); // the voltage calibration, modal, only while the port is open

    // Digit display 1 to 4: the text right-aligned on six places, "XXXERR" when it is longer.
    void Anzeige(int display, const QString &text);
    // The car refused channel 1 to 4's request: the heading over its display says so briefly,
    // the heading's and the display's tool tips why. An empty brief text gives the heading back.
    void showChannelRefusal(int channel, const QString &brief, const QString &why);
    QLabel *displayHeading(int channel) const { return m_heading[channel - 1]; }
    void GaugeInit();
    void InitMINMAX();
    void DrawGaugeSpeed(qint16 kmh);
    void DrawGaugeRPM(qint16 rpm);
    void DrawGaugeTemp(qint16 celsiusPlus40);
    void DrawGaugeMAF(qint16 airFlow);
    void DrawGauge2(); // the analog clock gauge with the current time
    void tabRealTime_Click();
    // The window's part of the reset after a change of units or of simulation (RTInitChartGraph).
    void resetRecordedData();
    // The part of that reset which outlives the window: the recording is no longer shown. A window
    // not loaded needs no more, as its load builds the gauges and bounds for the units chosen.
    static void forgetShownRecording();

    // The live-data run: Start polls until Stop; Stop only asks the run to end, and the controls
    // come back once its cycle is over.
    void cmdStart_Click();
    void cmdStop_Click();
    bool scanning() const { return m_scan != nullptr; }
    void HScroll6_Change();

    // The view switches.
    void Check1_Click();
    void chkFastMode_Click();
    void CheckGauge_Click();
    void optDigital_Click();
    void optGraphic_Click();
    // The live chart: its time base, and the reset that pushes zeros through it.
    void HScroll1_Change();
    void Command7_Click();

    // A click on a row of supported-PID grid 0 to 5 (fgdSupPID1Fa .. fgdSupPID4Fa, then the one
    // beside it once the table has a PID from 51 to 5F).
    void fgdSupPID_Click(int grid, int row);

    // Recordings. After a logged run: the header of the samples in memory, then the save window.
    void finishLoggedRun();
    // The first line of the recorded-data file FileName in Folder; "---NOFILE---0" when there is none.
    QString LoadINI(const QString &FileName, const QString &Folder);
    // Lets the user choose the file the logged-data pages show, and rebuilds the page on view.
    void LoadFileBut_Click();
    // The logged-data pages, built once per change of the recorded data; the table re-applies its
    // column layout at every opening.
    void buildChartPage();
    void buildTablePage();
    // A mouse button down and up on a row of the recorded-data table: the marked record range.
    void MSFlexGrid1_MouseDown(int row);
    void MSFlexGrid1_MouseUp(int row);
    void showMarkedRecords(int first, int last);
    // The table's context menu: the recording it lists written as a CSV file the user chooses.
    void ExportCsv_Click();
    // The logged-data pages emptied by the reset after a change of units or data source.
    void resetRecordedPages();
    // The work of the logged-data pages and the Lambda-Scope page when one of them is opened.
    static constexpr int kTablePage = 5, kChartPage = 6, kLambdaScopePage = 7;
    void recordingPageOpened();

    // The simulated car: on, the four channel choices held and the gauges shown; off, the choices
    // free and the gauges off.
    void holdChannelsForSimulation(bool on);
    // After the demonstration: the gauges and the data logging off, as for a new connect.
    void resetAfterDemonstration();
    QComboBox *cboGen(int channel) const { return m_cboGen[channel - 1]; }
    QLabel *lblGen(int channel) const { return m_lblGen[channel - 1]; }
    LedReadout *display(int n) const { return m_display[n - 1]; }
    // Grid 0 to 5; nullptr for a grid the table lists no PID in.
    FlexGrid *supportGrid(int grid) const { return m_grids[grid]; }

    QTabWidget *tabRealTime = nullptr;

    // Pages 0 to 2: the supported-PID grids with their headings and hint lines.
    FlexGrid *fgdSupPID1Fa = nullptr, *fgdSupPID1Fb = nullptr, *fgdSupPID3Fa = nullptr, *fgdSupPID3Fb = nullptr,
             *fgdSupPID4Fa = nullptr;
    QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr; // headings; name the chosen unit
    std::array<QLabel *, 3> Label30{};                            // hint lines
    QTimer *Timer2 = nullptr; // turns the selection text of the grids black again after a click

    // Page 3: the live display.
    QLabel *Label7 = nullptr; // heading
    QComboBox *cboGen1 = nullptr, *cboGen2 = nullptr, *cboGen3 = nullptr, *cboGen4 = nullptr;
    QLabel *Label11 = nullptr, *Label14 = nullptr, *Label15 = nullptr, *Label16 = nullptr; // selector captions
    QLabel *lblGen1 = nullptr, *lblGen2 = nullptr, *lblGen3 = nullptr, *lblGen4 = nullptr; // units
    QFrame *Frame1 = nullptr; // the digit panel
    LedReadout *Picture1 = nullptr, *Picture2 = nullptr, *Picture3 = nullptr, *Picture4 = nullptr;
    QLabel *Label8 = nullptr, *Label9 = nullptr, *Label12 = nullptr, *Label13 = nullptr; // display headings
    LedShape *shpLED1 = nullptr, *shpLED2 = nullptr, *shpLED3 = nullptr, *shpLED4 = nullptr;
    StripGraph *SuperGraph1 = nullptr; // live chart of channel 1, in the digit panel's place
    QLabel *Label17 = nullptr;         // chart caption
    QLabel *Label18 = nullptr;         // time base
    QScrollBar *HScroll1 = nullptr;    // the live chart's time base, 1 to 200 ms
    QLabel *Label19 = nullptr;         // channel 1's bounds
    QLabel *Label20 = nullptr;         // channel 1's value
    QPushButton *Command7 = nullptr;   // clears the live chart
    QPushButton *Calibrate = nullptr;  // shown while channel 1 is the interface voltage
    QPushButton *cmdStart = nullptr, *cmdStop = nullptr;
    QLabel *Label10 = nullptr, *lblCount = nullptr, *lblFrequency = nullptr; // scans and their rate
    QFrame *Picture11 = nullptr; // the light-green box of the view options
    QCheckBox *chkFastMode = nullptr, *chkLED = nullptr;
    QRadioButton *optDigital = nullptr, *optGraphic = nullptr;
    QCheckBox *CheckGauge = nullptr;
    QCheckBox *Check1 = nullptr;    // data logging
    QLabel *Label28 = nullptr;      // record length
    QScrollBar *HScroll6 = nullptr; // record length, 1 to 32000
    QProgressBar *ProgressBar1 = nullptr; // the recording's progress, over the record length

    // Page 4: the gauges, with their bare faces and their labelled background inside.
    AnalogGauges *Gauge = nullptr;
    QLabel *Label26 = nullptr;

    // Page 5: the recorded-data table, the channel names above it and the file panel.
    RecordedTable *MSFlexGrid1 = nullptr;
    QAction *ExportCsv = nullptr; // on the table's context menu, enabled while it lists a recording
    std::array<QLineEdit *, 4> Text5{};
    QProgressBar *ProgressLoadTable = nullptr;
    QFrame *Picture9 = nullptr;
    QLabel *lblRecordNumber = nullptr;
    QLabel *lblFile = nullptr;
    QPushButton *LoadFileBut = nullptr;
    int RecordSelStart = 0; // the row where the last press in the table began

    // Page 6: the recorded-data chart with its setup frame; the names are the chart's controls.
    RecordedChart *chart = nullptr;
    ChartSurface *Ausgabe = nullptr;
    QLabel *Label24 = nullptr;
    QGroupBox *FRMSetup = nullptr;
    QPushButton *Command8 = nullptr, *RestoreSetup = nullptr;

    // Page 7: the Lambda-Scope.
    LambdaScope *Lambdapicture = nullptr;

    // The LEDs' colours while scanning: lit, and the second colour while flashing.
    quint32 LedOnColour = 0;
    QString LedOffColour;

    // The last grid click: column 1 of its row and its PID code without "$".
    QString ClickedSupportText;
    QString ClickedPID;

private:
    void createGridPages();
    void createLivePage();
    void createOtherPages();
    void applyTexts();
    void layOutGrids();
    void resetChannel(int channel, const QList<PidCatalogue::Entry> &entries);
    void removeCatalogueEntries(QComboBox *list);
    void channelOneAdditions();
    void openLiveWindow(int grid, int row);
    void createRecordingPages();
    // The current recording's header and count from its file; false when there is no file.
    bool openRecording();
    void lockForRun(bool simulation, bool logging);
    void restoreAfterRun(bool simulation);
    void lockChannelTo(int channel, const QString &code);

    class RunHost;
    LiveScan *m_scan = nullptr; // the run in progress
    quint32 m_ledIdleColour = 0;

    std::array<QComboBox *, 4> m_cboGen{};
    std::array<QLabel *, 4> m_lblGen{};
    std::array<LedReadout *, 4> m_display{};
    std::array<QLabel *, 4> m_heading{};
    std::array<FlexGrid *, PidCatalogue::kGridCount> m_grids{};
};

// The stop box shown when Calibrate or Start find the port closed: it asks for a connect first.
void ShowPortClosedMessage();
// A run found the link ended: why, where the link says so (bus errors, a lost network adapter),
// else the port-closed message.
void ShowLinkEndedMessage();

// A number as the user's locale writes it in general format, without group separators.
QString regionalNumber(double value);
