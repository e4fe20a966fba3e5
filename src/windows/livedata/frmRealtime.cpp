/*
 * Sets up the live-data window and keeps its captions, supported-PID grids and four channel
 * selectors up to date. Form_Load lays out the texts and grid rows and resets the channels;
 * UpdatePIDSupported later rewrites those rows from PIDSupported and swaps the selector entries
 * that came from the catalogue. Grid cells are found in both directions, by pidAt from a row and
 * by cellOf from a PID. Selector entries carry their origin in kCatalogueRole, which decides what
 * an update may remove.
 */
#include "livedata/frmRealtime.h"

#include "common/ComposedText.h"
#include "common/General.h"
#include "common/TextLoader.h"
#include "displays/LedReadout.h"
#include "displays/LedShape.h"
#include "displays/RecordedChart.h"
#include "displays/RecordedTable.h"
#include "link/LinkState.h"
#include "livedata/channels/Recording.h"
#include "livedata/statistics/PIDMinMax.h"
#include "obd/frmDTC.h"
#include "obd/ObdState.h"
#include "obd/PIDCalcs.h"
#include "platform/FlexGrid.h"
#include "platform/Shell.h"
#include "platform/WindowEvents.h"
#include "platform/WindowHelpers.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

using namespace PidCatalogue;

namespace {

void setToolTips(std::initializer_list<std::pair<QWidget *, int>> tips)
{
    for (const auto &[w, text] : tips)
        w->setToolTip(Lang[text]);
}

} // namespace

void frmRealtime::Form_Load()
{
    WriteLog(QStringLiteral("Start loading Realtime form !"));
    tabRealTime->setTabEnabled(kLambdaScopePage, false);
    tabRealTime->setTabVisible(kLambdaScopePage, false); // never switched on again: its tab only takes room
    LoadWindowTexts(QStringLiteral("REALTIME"), 436);
    applyTexts();
    placeBesideControlPanel();

    LedOnColour = 0x00FF00;
    // Read from the LED itself, so this has to happen before anything lights shpLED1. The colour
    // is kept as decimal digits in a string.
    LedOffColour = QString::number(shpLED1->fillColour());

    // With no recording in the header and both flags cleared, the recorded-data pages count as not
    // yet built.
    RecTableLoaded = false;
    Rec.header = kNoRecording;
    RecChartLoaded = false;

    Shell::instance().showStoredUnits();

    GaugeInit();
    InitMINMAX();
    layOutGrids();

    WriteLog(QStringLiteral("Initialise Realtime form !"));
    InitRealTimeForm();
    // Qt adds a further connection at each call, so Form_Load must run once per window object; a
    // second run would reset the recorded data twice for each change of units.
    connect(&WindowEvents::instance(), &WindowEvents::unitsChanged, this, &frmRealtime::resetRecordedData);
    WriteLog(QStringLiteral("Form RealTime successfully loaded !"));
    WriteLog(kLogSeparator);
}

// Builds each caption from the language table, not from the label's present text, so a second call
// with another name replaces the first instead of adding to it. InitRealTimeForm puts the plain
// captions back.
void frmRealtime::nameUnit(const QString &name)
{
    const auto named = [&name](const QString &caption) { return ComposedText::qualified(caption, name); };
    Label7->setText(named(Lang[Text::RealtimeDisplayCaption]));
    Label1->setText(named(Lang[Text::SupportedPidsHeading]));
    Label2->setText(named(Lang[Text::SupportedPidsHeading]));
    Label3->setText(named(Lang[Text::SupportedPidsHeading]));
    setCaption(named(Lang[Text::RealtimeTitle]));
}

void frmRealtime::applyTexts()
{
    setCaption(Lang[Text::RealtimeTitle]);
    // The four captions must stand in the table in page order: page 3 takes RealtimeTabCaptions +
    // 0 and page 6 takes + 3. The tabs are named before Label26 is filled, since that hint quotes
    // the text of page 3's tab.
    for (int page = 3; page <= 6; ++page)
        tabRealTime->setTabText(page, Lang[Text::RealtimeTabCaptions + page - 3]);
    Label7->setText(Lang[Text::RealtimeDisplayCaption]);
    Label19->setText(Lang[Text::MinimumWord] + QLatin1Char('/') + Lang[Text::MaximumWord]);
    Label20->setText(Lang[Text::ValueCaption]);
    // Both arrays are in channel order, matching m_cboGen: for n = 0, Label8 reads as the display
    // word with "1", and Label11 the same with a colon.
    const std::array<QLabel *, 4> headings{Label8, Label9, Label12, Label13};
    const std::array<QLabel *, 4> captions{Label11, Label14, Label15, Label16};
    for (int n = 0; n < 4; ++n) {
        headings[n]->setText(Lang[Text::DisplayWord] + QStringLiteral(" %1").arg(n + 1));
        captions[n]->setText(Lang[Text::DisplayWord] + QStringLiteral(" %1:").arg(n + 1));
        // Qt shows the placeholder while the selector has no current entry (index -1).
        m_cboGen[n]->setPlaceholderText(Lang[Text::NoneEntry]);
    }
    Calibrate->setText(Lang[Text::CalibrateVoltageCaption]);
    Calibrate->setToolTip(LangOr(Text::CalibrateVoltageTip, QStringLiteral("Calibrate ELM327 Voltage")));
    Label18->setText(Lang[Text::TimebaseCaption] + QStringLiteral(" 50 ms"));
    Label17->setText(Lang[Text::ChartOfWords] + QLatin1Char(' ') + Lang[Text::DisplayWord] + QStringLiteral(" 1 ")
                     + Lang[Text::ValuesWord]);
    chkFastMode->setText(Lang[Text::FastModeCaption]);
    optDigital->setText(Lang[Text::DigitalCaption]);
    optGraphic->setText(Lang[Text::GraphicalCaption]);
    Check1->setText(Lang[Text::DataLoggingCaption] + QStringLiteral(" 100 ") + Lang[Text::CountsWord]);
    cmdStart->setText(Lang[Text::StartCaption]);
    Label10->setText(Lang[Text::ScansCaption]);
    cmdStop->setText(Lang[Text::StopCaption]);
    for (QLabel *heading : {Label1, Label2, Label3})
        heading->setText(Lang[Text::SupportedPidsHeading]);
    for (QLabel *hint : Label30)
        hint->setText(Lang[Text::OpenLiveValueHint]);
    Command7->setText(Lang[Text::ResetGraphCaption]);
    chkLED->setText(Lang[Text::NoFlashingLedCaption]);
    lblRecordNumber->setText(Lang[Text::SelectedRecordCaption]);
    CheckGauge->setText(Lang[Text::GaugeModeCaption]);
    Label28->setText(Lang[Text::RecordLengthCaption]);
    // The hint names the live-data tab by the caption the tab shows.
    Label26->setText(ComposedText::fill(Lang[Text::GaugesHint], {tabRealTime->tabText(3)}));
    LoadFileBut->setText(Lang[Text::LoadFileCaption]);
    ExportCsv->setText(Lang[Text::ExportCsvCaption]);
    setToolTips({{chkFastMode, Text::FastModeTip},
                 {optDigital, Text::DigitalTip},
                 {optGraphic, Text::GraphicalTip},
                 {Check1, Text::DataLoggingTip},
                 {cmdStart, Text::StartTip},
                 {cmdStop, Text::StopTip},
                 {Command7, Text::ResetGraphTip},
                 {chkLED, Text::NoFlashingLedTip},
                 {CheckGauge, Text::GaugeModeTip},
                 {Label24, Text::ChartSetupTip},
                 {Command8, Text::CloseSetupTip},
                 {MSFlexGrid1, Text::RecordRangeTip},
                 {Ausgabe, Text::RecordedChartTip},
                 {RestoreSetup, Text::ResetChartSetupTip},
                 {LoadFileBut, Text::ChooseRecordingTip}});
}

void frmRealtime::layOutGrids()
{
    for (int g = 0; g < kGridCount; ++g) {
        FlexGrid *grid = m_grids[g];
        if (!grid)
            continue;
        grid->setColumnAlignment(0, FlexGrid::AlignCentre);
        grid->setColumnAlignment(1, FlexGrid::AlignCentre);
        grid->setColumnAlignment(2, FlexGrid::AlignLeft);
        grid->setColumnWidthTwips(0, 500);
        grid->setColumnWidthTwips(1, kSupportedColumn);
        // With the first two columns at 500 and 750 twips, the rows come to 4250 twips in the two
        // narrower grids and 4450 in the others.
        grid->setColumnWidthTwips(2, grid == fgdSupPID1Fa || grid == fgdSupPID4Fa ? 3000 : 3200);
        for (int column = 0; column < 3; ++column)
            grid->setText(0, column, Lang[Text::SupportedPidHeadings + column]);
        // Row 0 holds the headings. The PIDs fill a grid from the top without gaps, so the first
        // row without one ends the grid.
        for (int row = 1; row < kGridRows; ++row) {
            const std::optional<quint8> pid = pidAt(g, row);
            if (!pid)
                break;
            grid->setText(row, 0, QLatin1Char('$') + pidCode(*pid));
            grid->setText(row, 2, loadName(*pid));
            // Every PID starts as not supported; UpdatePIDSupported rewrites this column once
            // PIDSupported is known.
            grid->setText(row, 1, Lang[Text::SupportedNo]);
        }
    }
}

void frmRealtime::Form_Activate()
{
    // Only the width is worked out anew, as what the control panel leaves of the client area:
    // 19200 less 4200 twips gives 15000. Position and height stay as they are.
    const int width = Shell::instance().clientSizeTwips().width() - Shell::instance().controlPanelWidthTwips();
    setTwipsGeometry(leftTwips(), topTwips(), width, heightTwips());
}

QList<QRectF> frmRealtime::gridAreas() const
{
    const QTabBar *bar = tabRealTime->tabBar();
    QList<QRectF> areas{Twips::fromPx(QRect(bar->mapToGlobal(QPoint(0, 0)), bar->size()))};
    // The grids' pages share the place of the page shown now.
    const QWidget *page = tabRealTime->currentWidget();
    if (!page)
        return areas;
    // geometry() is relative to the parent, so adding the page's origin is right only for grids
    // placed directly on their page. With the page at (200, 150), a grid at (10, 40) lies at (210,
    // 190) on the screen, before the change to twips.
    const QPoint origin = page->mapToGlobal(QPoint(0, 0));
    for (const QWidget *grid : m_grids)
        if (grid)
            areas << Twips::fromPx(grid->geometry().translated(origin));
    return areas;
}

void frmRealtime::enablePages(const QList<int> &pages, bool enabled)
{
    for (int page : pages)
        tabRealTime->setTabEnabled(page, enabled);
}

// The cell must belong to a grid that exists, as the table entry is used without a test for null.
QString frmRealtime::shownPidName(const GridCell &cell) const
{
    return m_grids[cell.grid]->text(cell.row, 2);
}

void frmRealtime::Timer2_Timer()
{
    // A QTimer repeats by default; stopping it here makes each start give a single call.
    Timer2->stop();
    for (FlexGrid *grid : m_grids) {
        if (!grid)
            continue;
        QPalette p = grid->palette();
        p.setColor(QPalette::HighlightedText, Qt::black);
        grid->setPalette(p);
    }
}

void frmRealtime::InitRealTimeForm()
{
    // These plain captions also take away the unit name that nameUnit() may have added.
    Label7->setText(Lang[Text::RealtimeDisplayCaption]);
    for (QLabel *heading : {Label1, Label2, Label3})
        heading->setText(Lang[Text::SupportedPidsHeading]);
    setCaption(Lang[Text::RealtimeTitle]);
    const QList<Entry> none{noneEntry()};
    if (SimulationMode) {
        // In simulation channel 1 holds its one simulated value with no "none" entry before it, so
        // the reset below selects that value at once. In fast mode channels 2 to 4 offer nothing
        // but "none".
        setCaption(Lang[Text::RealtimeTitle] + QStringLiteral(" DEMO !"));
        resetChannel(1, {nameEntry(0x05, Lang[Text::SimulatedCoolantName])});
        const bool fast = chkFastMode->isChecked();
        resetChannel(2, fast ? none : QList<Entry>{nameEntry(0x0C, Lang[Text::SimulatedRpmName])});
        resetChannel(3, fast ? none : QList<Entry>{nameEntry(0x0D, Lang[Text::SimulatedSpeedName])});
        resetChannel(4, fast ? none : QList<Entry>{nameEntry(0x10, Lang[Text::SimulatedAirFlowName])});
        return;
    }
    // The voltage is offered on channel 1 alone, and only while SelIF is 1. "None" stays in front
    // of it, because the reset chooses entry 0.
    resetChannel(1, SelIF == 1 ? QList<Entry>{noneEntry(), voltageEntry()} : none);
    for (int channel = 2; channel <= 4; ++channel)
        resetChannel(channel, none);
    Label19->setText(Lang[Text::MinimumWord] + QLatin1Char('/') + Lang[Text::MaximumWord]);
    Label20->setText(Lang[Text::ValueCaption]);
}

namespace {
// Data is stored only where it applies. An entry added without fromCatalogue has no
// kCatalogueRole, which reads back as false, and that is how removeCatalogueEntries tells it from
// the rest.
void addEntry(QComboBox *list, const Entry &entry, bool fromCatalogue)
{
    list->addItem(entry.text);
    const int at = list->count() - 1;
    if (!entry.code.isEmpty()) {
        list->setItemData(at, entry.code, frmRealtime::kCodeRole);
        list->setItemData(at, entry.letter, frmRealtime::kLetterRole);
    }
    if (fromCatalogue)
        list->setItemData(at, true, frmRealtime::kCatalogueRole);
}

} // namespace

// The list must have at least one entry, since entry 0 is chosen at the end. Entries added here
// are not marked as catalogue entries, so later PID updates leave them in place.
void frmRealtime::resetChannel(int channel, const QList<Entry> &entries)
{
    QComboBox *list = cboGen(channel);
    list->clear();
    for (const Entry &entry : entries)
        addEntry(list, entry, false);
    // Goes through chooseEntry so that the choice handling runs as well; the display is set to "0"
    // after that.
    chooseEntry(channel, 0);
    Anzeige(channel, QStringLiteral("0"));
}

void frmRealtime::removeCatalogueEntries(QComboBox *list)
{
    // Runs from the end because removing an item moves the later ones down: once item 3 is gone,
    // the old item 4 is at 3, but it has already been checked.
    for (int i = list->count() - 1; i >= 0; --i)
        if (list->itemData(i, kCatalogueRole).toBool())
            list->removeItem(i);
}

void frmRealtime::UpdatePIDSupported()
{
    const Layout layout = currentLayout();
    // The counter is a quint8, so kLastGridPid must stay below 255; at 255 it would wrap to 0 and
    // the loop would not end. Only names that depend on the sensor layout are rewritten, and a PID
    // without a grid row is passed over.
    for (quint8 pid = 1; pid <= kLastGridPid; ++pid)
        if (const std::optional<GridCell> cell = cellOf(pid); cell && isLayoutNamed(pid))
            m_grids[cell->grid]->setText(cell->row, 2, gridName(pid, layout));

    frmDTC::instance().showFreezeFrameSupport();

    for (quint8 pid = 1; pid <= kLastGridPid; ++pid)
        if (const std::optional<GridCell> cell = cellOf(pid))
            m_grids[cell->grid]->setText(cell->row, 1,
                                         Lang[PIDSupported[pid] ? Text::SupportedYes : Text::SupportedNo]);

    // The entries of the last update go first, so that a second discovery lists nothing twice;
    // a chosen entry that is still offered stays chosen, one that is not gives way to the first.
    const QList<Entry> entries = entriesOf(PIDSupported);
    for (int channel = 1; channel <= 4; ++channel) {
        QComboBox *list = cboGen(channel);
        // Both are read before the removal, which deletes the chosen entry if it came from the
        // catalogue and makes Qt select another.
        const bool choseCatalogue = list->currentData(kCatalogueRole).toBool();
        const QString chosen = list->currentText();
        removeCatalogueEntries(list);
        for (const Entry &entry : entries)
            addEntry(list, entry, true);
        // A fixed entry that was chosen was not removed and keeps its selection, although its
        // index may have changed.
        if (!choseCatalogue)
            continue;
        // The match is by the full text, so an entry whose name has changed counts as no longer
        // offered.
        const int again = list->findText(chosen, Qt::MatchExactly | Qt::MatchCaseSensitive);
        // The same value is selected again, so its handling need not run. The fallback is a new
        // choice and goes through chooseEntry, which runs it.
        if (again >= 0)
            list->setCurrentIndex(again);
        else
            chooseEntry(channel, 0);
    }
}

void frmRealtime::Anzeige(int display, const QString &text)
{
    m_display[display - 1]->draw(text);
}

// The leading :: in the call is needed: inside the class the plain name finds this method, which
// takes no argument, and the call would not compile.
void frmRealtime::InitMINMAX()
{
    ::InitMINMAX(PIDCalcs::currentUnits());
}
