/*
 * Builds the trouble-code window with its two tabs, one for stored and pending codes and one for
 * the freeze frame, and looks up the codes' texts. The constructor creates the controls with
 * English captions; Form_Load then loads the texts, and only after that can InitDTCForm write the
 * empty state, since it reads HeadingText. InitDTCForm runs again when the units change. The grids
 * and labels are themselves the store of what was read: codeRow, freezeFrameRow and
 * freezeFrameCodeShown read it back from them. Refresh looks texts up again for the codes shown,
 * whereas choosing a frame calls the link's Refresh.
 */
#include "obd/frmDTC.h"

#include "common/General.h"
#include "common/TextLoader.h"
#include "link/Link.h"
#include "obd/DTCText.h"
#include "obd/DTCTextSelectors.h"
#include "obd/MonitorStatus.h"
#include "obd/ObdState.h"
#include "platform/EventPump.h"
#include "platform/Hints.h"
#include "platform/MousePointer.h"
#include "platform/Shell.h"
#include "platform/WindowEvents.h"
#include "platform/WindowHelpers.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Geometry in twips.
constexpr int kFrameWidth = 8800;
constexpr int kCodeGridHeight = 2640;
constexpr int kFreezeFrameGridWidth = 6100;
constexpr int kFreezeFrameGridHeight = 4600;
constexpr int kFuelFrameWidth = 2300;
constexpr int kFuelFrameHeight = 4000;

QLabel *placedLabel(QWidget *parent, int left, int top, int width, int height)
{
    auto *label = placedTwips<QLabel>(parent, left, top, width, height);
    label->setWordWrap(true);
    return label;
}

QComboBox *placedEditableCombo(QWidget *parent, int left, int top, int width, const QStringList &items)
{
    auto *combo = placedTwips<QComboBox>(parent, left, top, width, 315);
    combo->setEditable(true);
    // Typed text does not become an entry of the list, but it does stay in the edit field.
    // RefreshButton_Click therefore checks each field against its list before using it.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->addItems(items);
    return combo;
}

} // namespace

frmDTC::frmDTC()
{
    QFont small = font();
    small.setPointSize(8);
    setFont(small);

    SSTab1 = new QTabWidget(this);
    Picture1 = new QWidget;
    Picture2 = new QWidget;
    SSTab1->addTab(Picture1, QStringLiteral("DTCs"));
    SSTab1->addTab(Picture2, QStringLiteral("Freeze Frame"));
    auto *fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(SSTab1);
    // Creates the controls that the connections below refer to, so it has to come before them.
    layOut();

    connect(cmdClear, &QPushButton::clicked, this, &frmDTC::cmdClear_Click);
    connect(cmdClearFF, &QPushButton::clicked, this, &frmDTC::cmdClearFF_Click);
    connect(RefreshButton, &QPushButton::clicked, this, &frmDTC::RefreshButton_Click);
    connect(Combo1, &QComboBox::activated, this, &frmDTC::Combo1_Click);
    // The signal connected next reports changes only, so the text present at the start is handed
    // over by hand.
    FreezeFrameChosen(Combo1->currentText());
    connect(Combo1, &QComboBox::currentTextChanged, this, &FreezeFrameChosen);
    // With the window gone no choice is left, so the chosen frame falls back to the first one.
    resetWhenUnloaded(this, [] { FreezeFrameChosen(QStringLiteral("Frame #00")); });
    // One action of the user may raise more than one of these signals. ManCombo_Change depends
    // only on the current text, so running it repeatedly gives the same state.
    connect(ManCombo, &QComboBox::editTextChanged, this, &frmDTC::ManCombo_Change);
    connect(ManCombo, &QComboBox::currentTextChanged, this, &frmDTC::ManCombo_Change);
    connect(ManCombo, &QComboBox::activated, this, &frmDTC::ManCombo_Change);
}

// Places the controls in twips at fixed offsets. The left edges of the outer frames are
// provisional, as placeFrames centres them later, and the contents of the freeze-frame box get
// their final places in setUpFreezeFrameGrid.
void frmDTC::layOut()
{
    // Tab 0: options, stored codes, pending codes.
    fmeDTCControl = placedTwips<QGroupBox>(Picture1, 0, 60, kFrameWidth, 1100);
    cmdClear = placedTwips<QPushButton>(fmeDTCControl, 120, 420, 1700, 420);
    cmdClear->setText(QStringLiteral("&Clear DTC"));
    cmdClear->setToolTip(QStringLiteral("CLEAR all Diagnostic Trouble Codes"));
    RefreshButton = placedTwips<QPushButton>(fmeDTCControl, 1920, 420, 1300, 420);
    RefreshButton->setText(QStringLiteral("Refresh"));
    const char *const selectorCaptions[] = {"Manufacturer", "Fuel", "Language"};
    const int selectorLeft[] = {3400, 5250, 6900};
    const int selectorWidth[] = {1750, 1550, 1750};
    for (int i = 0; i < 3; ++i) {
        Label3[i] = placedLabel(fmeDTCControl, selectorLeft[i], 240, selectorWidth[i], 240);
        Label3[i]->setText(QString::fromLatin1(selectorCaptions[i]));
    }
    // Starts without entries; Form_Load adds the manufacturers.
    ManCombo = placedEditableCombo(fmeDTCControl, selectorLeft[0], 500, selectorWidth[0], {});
    ManCombo->setEditText(DTCTextSelectors::kGeneric);
    FuelCombo = placedEditableCombo(fmeDTCControl, selectorLeft[1], 500, selectorWidth[1], DTCTextSelectors::fuels());
    FuelCombo->setEditText(DTCTextSelectors::kUnknownFuel);
    // Fuel can be chosen only beside a specific manufacturer; ManCombo_Change unlocks it.
    FuelCombo->setEnabled(false);
    LanCombo = placedEditableCombo(fmeDTCControl, selectorLeft[2], 500, selectorWidth[2], DTCTextSelectors::languages());

    fmeDTC = placedTwips<QGroupBox>(Picture1, 0, 1260, kFrameWidth, kCodeGridHeight + 420);
    fmeDTC->setTitle(QStringLiteral("Current DTCs :"));
    fgdDTC = new FlexGrid(kGridRows, 2, fmeDTC);
    placeTwips(fgdDTC, 120, 300, kFrameWidth - 240, kCodeGridHeight);
    // The frame above ends at 1260 + 2640 + 420 = 4320 and this one starts at 1260 + 2640 + 520 =
    // 4420, which leaves 100 twips between them. Both follow kCodeGridHeight.
    fmePDTC = placedTwips<QGroupBox>(Picture1, 0, 1260 + kCodeGridHeight + 520, kFrameWidth, kCodeGridHeight + 420);
    fmePDTC->setTitle(QStringLiteral("Pending DTCs :"));
    fgdPDTC = new FlexGrid(kGridRows, 2, fmePDTC);
    placeTwips(fgdPDTC, 120, 300, kFrameWidth - 240, kCodeGridHeight);

    // Tab 1: options with the frame choice, the freeze-frame code, the stored values.
    ffmeDTCControl = placedTwips<QGroupBox>(Picture2, 0, 60, kFrameWidth, 1100);
    cmdClearFF = placedTwips<QPushButton>(ffmeDTCControl, 120, 420, 1700, 420);
    cmdClearFF->setText(QStringLiteral("&Clear DTC"));
    cmdClearFF->setToolTip(QStringLiteral("CLEAR all Diagnostic Trouble Codes"));
    Combo1 = placedTwips<QComboBox>(ffmeDTCControl, 1920, 470, 1500, 315);
    // A placeholder that Form_Load replaces with the numbered frames.
    Combo1->addItem(QStringLiteral("Select Frame# !"));
    Combo1->setEnabled(false);
    Label4 = placedLabel(ffmeDTCControl, 3600, 300, kFrameWidth - 3720, 700);

    ffmeDTC = placedTwips<QGroupBox>(Picture2, 0, 1260, kFrameWidth, 900);
    ffmeDTC->setTitle(QStringLiteral("Freeze Frame DTC :"));
    lblFF_DTC = placedLabel(ffmeDTC, 120, 300, kFrameWidth - 240, 480);

    fmeFF_StoredData = placedTwips<QGroupBox>(Picture2, 0, 2260, kFrameWidth, 5200);
    fmeFF_StoredData->setTitle(QStringLiteral("Freeze Frame Data :"));
    fgdFFData = new FlexGrid(kGridRows, 5, fmeFF_StoredData);
    placeTwips(fgdFFData, 0, 0, kFreezeFrameGridWidth, kFreezeFrameGridHeight);
    lblFuelSystem = placedLabel(fmeFF_StoredData, 0, 0, kFuelFrameWidth, 480);
    lblFuelSystem->setText(QStringLiteral("Fuel System Status"));
    fmeFuel = placedTwips<QGroupBox>(fmeFF_StoredData, 0, 0, kFuelFrameWidth, kFuelFrameHeight);
    Label1 = placedLabel(fmeFuel, 100, 150, kFuelFrameWidth - 200, 240);
    Label1->setText(QStringLiteral("System1:"));
    Label2 = placedLabel(fmeFuel, 100, 2100, kFuelFrameWidth - 200, 240);
    Label2->setText(QStringLiteral("System2:"));
    // The empty first entry lets the states use the same index, 1 to 5, as the check boxes.
    const char *const states[] = {"", "Open loop", "Closed loop", "Open loop driving", "Open loop fault",
                                  "Closed loop fault"};
    // Rows are 300 twips apart. The last box of the first system spans 1650 to 1930, clear of the
    // second system's heading at 2100; a sixth state would run into it.
    for (int k = 1; k <= 5; ++k) {
        chkFuel1[k] = placedTwips<QCheckBox>(fmeFuel, 100, 150 + k * 300, kFuelFrameWidth - 200, 280);
        chkFuel1[k]->setText(QString::fromLatin1(states[k]));
        chkFuel2[k] = placedTwips<QCheckBox>(fmeFuel, 100, 2100 + k * 300, kFuelFrameWidth - 200, 280);
        chkFuel2[k]->setText(QString::fromLatin1(states[k]));
    }
}

void frmDTC::Form_Load()
{
    WriteLog(QStringLiteral("Start loading form DTC !"));
    LoadWindowTexts(QStringLiteral("DTC"), 85);

    setCaption(Lang[Text::TroubleCodesTitle]);
    SSTab1->setTabText(0, Lang[Text::CodesTabCaption]);
    SSTab1->setTabText(1, Lang[Text::FreezeFrameTabCaption]);
    fmeDTCControl->setTitle(Lang[Text::CodeOptionsCaption]);
    cmdClear->setText(Lang[Text::ClearCodesCaption]);
    cmdClear->setToolTip(Lang[Text::ClearCodesTip]);
    fmeDTC->setTitle(Lang[Text::CurrentCodesCaption]);
    fmePDTC->setTitle(Lang[Text::PendingCodesCaption]);
    ffmeDTCControl->setTitle(Lang[Text::FreezeFrameOptionsCaption]);
    cmdClearFF->setText(Lang[Text::FreezeFrameClearCodesCaption]);
    cmdClearFF->setToolTip(Lang[Text::FreezeFrameClearCodesTip]);
    ffmeDTC->setTitle(Lang[Text::FreezeFrameCodeCaption]);
    fmeFF_StoredData->setTitle(Lang[Text::FreezeFrameDataCaption]);
    lblFuelSystem->setText(Lang[Text::FuelSystemStatusCaption]);
    Label1->setText(Lang[Text::FuelSystem1Caption]);
    Label2->setText(Lang[Text::FuelSystem2Caption]);
    // Both systems share one run of five names in Lang, so box 1 takes the entry at
    // FuelSystemStatusNames itself.
    for (int k = 1; k <= 5; ++k) {
        chkFuel1[k]->setText(Lang[Text::FuelSystemStatusNames + k - 1]);
        chkFuel2[k]->setText(Lang[Text::FuelSystemStatusNames + k - 1]);
    }
    for (int i = 0; i < 3; ++i)
        Label3[i]->setText(Lang[Text::CodeSelectorCaptions + i]);
    RefreshButton->setText(Lang[Text::RefreshCodesCaption]);
    // HeadingText counts from 1 while the texts in Lang start at TroubleCodeTexts, hence the - 1.
    // InitDTCForm and the clearing question read these entries, so they have to be filled before
    // either runs.
    for (int k = 1; k <= 40; ++k)
        HeadingText[k] = Lang[Text::TroubleCodeTexts + k - 1];

    // Offers all 256 values of a byte, from "Frame #00" to "Frame #FF". chosenFrame cuts the
    // number out by position, so the prefix must keep its seven characters.
    Combo1->clear();
    for (int n = 0; n <= 255; ++n)
        Combo1->addItem(QStringLiteral("Frame #") + ByteToHex(quint8(n)));
    // Setting the index from code does not raise activated, so no request is started here;
    // FreezeFrameChosen still hears of a changed text.
    Combo1->setCurrentIndex(0);

    placeBesideControlPanel();
    placeFrames();
    setUpCodeGrid(fgdDTC);
    setUpCodeGrid(fgdPDTC);

    EventPump::doEvents();
    // Needs HeadingText and the filled frame list, because the text for a missing freeze frame
    // names the current frame.
    InitDTCForm();
    connect(&WindowEvents::instance(), &WindowEvents::unitsChanged, this, &frmDTC::InitDTCForm);
    WriteLog(QStringLiteral("DTC: Set database properties !"));

    // InitDTCForm locks both Clear buttons, so unlocking them has to come after it.
    Shell &shell = Shell::instance();
    if (shell.codeCount() > 0)
        cmdClear->setEnabled(true);
    setUpFreezeFrameGrid();
    if (shell.freezeFrameShownStored())
        cmdClearFF->setEnabled(true);

    LanCombo->setEditText(DTCTextSelectors::languageKey(Language));
    ManCombo->clear();
    ManCombo->setEditText(DTCTextSelectors::kGeneric);
    ManCombo->addItems(DTCTextSelectors::manufacturers());

    WriteLog(QStringLiteral("Form DTC successfully loaded !"));
    WriteLog(kLogSeparator);
}

// Centres each outer frame by the window's width and leaves its height alone. A frame of 8800
// twips in a window of 9400 gets 300 on either side, apart from the rounding to pixels.
void frmDTC::placeFrames()
{
    const int w = widthTwips();
    const auto moveLeft = [](QWidget *frame, int left) { frame->move(Twips::toPx(left), frame->y()); };
    const int controlLeft = (w - Twips::fromPx(fmeDTCControl->width())) / 2;
    const int codeLeft = (w - Twips::fromPx(fmeDTC->width())) / 2;
    moveLeft(fmeDTCControl, controlLeft);
    moveLeft(ffmeDTCControl, controlLeft);
    moveLeft(fmeDTC, codeLeft);
    moveLeft(fmePDTC, codeLeft);
    moveLeft(ffmeDTC, controlLeft);
    moveLeft(fmeFF_StoredData, controlLeft);
}

void frmDTC::setUpCodeGrid(FlexGrid *grid)
{
    grid->setColumnAlignment(0, FlexGrid::AlignCentre);
    grid->setColumnWidthTwips(0, 1000);
    grid->setColumnAlignment(1, FlexGrid::AlignLeft);
    grid->setColumnWidthTwips(1, 7200);
}

// Sets the columns, writes the headings and then spreads the grid and the fuel frame over the box.
// It works from the controls' real sizes, so layOut must have run.
void frmDTC::setUpFreezeFrameGrid()
{
    // The "Sup." and value columns are wider than designed, so that their headings read as words
    // at seven points or more; the code, name and unit columns give the room.
    static constexpr int kWidths[] = {450, 2750, 700, 835, 1000};
    for (int column = 0; column < 5; ++column)
        fgdFFData->setColumnWidthTwips(column, kWidths[column]);
    fgdFFData->setColumnAlignment(0, FlexGrid::AlignCentre);
    fgdFFData->setColumnAlignment(2, FlexGrid::AlignCentre);
    fgdFFData->setColumnAlignment(3, FlexGrid::AlignRight);
    fgdFFData->setColumnAlignment(4, FlexGrid::AlignLeft);
    writeFreezeFrameHeaders();

    const int frameWidth = Twips::fromPx(fmeFF_StoredData->width());
    const int frameHeight = Twips::fromPx(fmeFF_StoredData->height());
    const int gridWidth = Twips::fromPx(fgdFFData->width());
    const int gridHeight = Twips::fromPx(fgdFFData->height());
    // The free width is split into three equal gaps: (8800 - 6100 - 2300) / 3 = 133. The fuel
    // frame then starts at 2 * 133 + 6100 = 6366, with the third gap to its right.
    const int left = (frameWidth - gridWidth - Twips::fromPx(fmeFuel->width())) / 3;
    const int top = (frameHeight - gridHeight) / 2;
    placeTwips(fgdFFData, left, top, gridWidth, gridHeight);
    const int fuelLeft = 2 * left + gridWidth;
    placeTwips(lblFuelSystem, fuelLeft, top, kFuelFrameWidth, 480);
    // Lines up the fuel frame's bottom with the grid's: 300 + 4600 - 4000 = 900. The label above
    // it begins at 300 with the grid and is 480 high, so the two do not overlap.
    placeTwips(fmeFuel, fuelLeft, top + gridHeight - kFuelFrameHeight, kFuelFrameWidth, kFuelFrameHeight);
}

// Besides the headings this resets rows 1 to 3 to "?" and "---", so calling it after values have
// been shown wipes their support and value cells.
void frmDTC::writeFreezeFrameHeaders()
{
    fgdFFData->setText(0, 0, Lang[Text::PidHeading]);
    fgdFFData->setText(0, 1, HeadingText[21] + QStringLiteral(" :"));
    fgdFFData->setText(0, 2, HeadingText[22]);
    fgdFFData->setText(0, 3, HeadingText[23] + QStringLiteral(" :"));
    fgdFFData->setText(0, 4, HeadingText[24] + QStringLiteral(" :"));
    for (int row = 1; row <= 3; ++row) {
        fgdFFData->setText(row, 0, QStringLiteral("$") + ByteToHex(quint8(row)));
        fgdFFData->setText(row, 2, QStringLiteral("?"));
        fgdFFData->setText(row, 3, QStringLiteral("---"));
    }
}

// Brings the window back to the state before any reading: empty grids, no fuel status, frame
// choice and Clear buttons locked. The cells are cleared first because the headings and
// placeholders are written into them afterwards.
void frmDTC::InitDTCForm()
{
    fgdDTC->clearCells();
    fgdPDTC->clearCells();
    fgdFFData->clearCells();

    fmeDTC->setTitle(Lang[Text::CurrentCodesCaption]);
    fmePDTC->setTitle(Lang[Text::PendingCodesCaption]);
    ffmeDTC->setTitle(Lang[Text::FreezeFrameCodeCaption]);
    fmeFF_StoredData->setTitle(Lang[Text::FreezeFrameDataCaption]);
    setCaption(Lang[Text::TroubleCodesTitle]);
    Combo1->setEnabled(false);

    resetControlPanelReadout();

    showNoFreezeFrameCode();

    for (FlexGrid *grid : {fgdDTC, fgdPDTC}) {
        grid->setText(0, 0, HeadingText[1] + QStringLiteral(" :"));
        grid->setText(0, 1, HeadingText[2] + QStringLiteral(" :"));
        grid->setText(1, 1, Lang[Text::NoCodesStoredMessage]);
    }
    writeFreezeFrameHeaders();
    for (int k = 1; k <= 5; ++k) {
        chkFuel1[k]->setChecked(false);
        chkFuel2[k]->setChecked(false);
    }
    // Goes together with the unchecked boxes: freezeFrameFuelStatus answers from this value and
    // not from the boxes, so the two have to be reset as a pair.
    m_frameFuelStatus.reset();
    // Entries 25 to 27 of HeadingText name the three fixed rows.
    for (int row = 1; row <= 3; ++row)
        fgdFFData->setText(row, 1, HeadingText[24 + row]);
    fgdFFData->setText(3, 4, QStringLiteral("- - - - - - ->"));

    cmdClear->setEnabled(false);
    cmdClearFF->setEnabled(false);
}

void frmDTC::resetControlPanelReadout()
{
    Shell::instance().resetLampBox();
}

void frmDTC::showFreezeFrameSupport()
{
    // A lamp whose status could not be read is neither on nor off: its cells keep saying so.
    const QString lamp = Shell::instance().milShown();
    // The lamp is judged by the word on display, so the panel has to write it from the same Lang
    // entries. With any other text row 1 keeps the "?" and "---" of writeFreezeFrameHeaders.
    if (lamp == Lang[Text::OnWord] || lamp == Lang[Text::OffWord]) {
        const bool milOn = lamp == Lang[Text::OnWord];
        fgdFFData->setText(1, 2, Lang[milOn ? Text::YesWord : Text::NoWord]);
        fgdFFData->setText(1, 3, Lang[milOn ? Text::OnWord : Text::OffWord]);
    }
}

// Row 0 holds the headings, so codes begin at row 1. An empty first text means that the row has no
// code, even if the second holds the message that none are stored.
std::array<QString, 2> frmDTC::codeRow(bool pending, int row) const
{
    const FlexGrid *grid = pending ? fgdPDTC : fgdDTC;
    return {grid->text(row, 0), grid->text(row, 1)};
}

std::array<QString, 5> frmDTC::freezeFrameRow(int row) const
{
    std::array<QString, 5> cells;
    for (int column = 0; column < int(cells.size()); ++column)
        cells[column] = fgdFFData->text(row, column);
    return cells;
}

// Finds out by exclusion whether the label holds a code: it is neither empty, nor the text for no
// data, nor the refusal last shown.
bool frmDTC::freezeFrameCodeShown() const
{
    const QString code = lblFF_DTC->text();
    return !code.isEmpty() && code != noFreezeFrameText() && code != m_refusalShown;
}

// Gives an empty text while no status has been read. Any system other than 1 counts as the second.
QString frmDTC::freezeFrameFuelStatus(int system) const
{
    if (!m_frameFuelStatus)
        return QString();
    return fuelStatusText((*m_frameFuelStatus)[system == 1 ? 0 : 1]).caption;
}

QString frmDTC::fuelSystemName(int system) const
{
    return (system == 1 ? Label1 : Label2)->text();
}

// "Frame #" takes seven characters, so "Frame #0A" gives "0A". This holds only once Form_Load has
// filled the list.
QString frmDTC::chosenFrame() const
{
    return Combo1->currentText().mid(7, 2);
}

QString frmDTC::noFreezeFrameText() const
{
    return Lang[Text::NoFreezeFrameDataMessage] + QStringLiteral(" ") + Combo1->currentText();
}

void frmDTC::showNoFreezeFrameCode()
{
    m_refusalShown.clear();
    lblFF_DTC->setText(noFreezeFrameText());
    Label4->setText(Lang[Text::CodeOptionsCaption] + QStringLiteral(":"));
}

void frmDTC::showFreezeFrameRefused(const QString &why)
{
    // This call empties m_refusalShown, so the refusal is stored after it. In the reverse order
    // freezeFrameCodeShown would take the refusal for a code.
    showNoFreezeFrameCode();
    m_refusalShown = why;
    lblFF_DTC->setText(why);
}

QString frmDTC::codeText(const QString &code) const
{
    return GetDTCText(code, ManCombo->currentText(), LanCombo->currentText(), FuelCombo->currentText());
}

// The code has to stand at the very start of the label and be five characters long, because
// RefreshButton_Click takes it back from there with left(5).
void frmDTC::showFreezeFrameCode(const QString &code)
{
    m_refusalShown.clear();
    lblFF_DTC->setText(code + QStringLiteral("   ") + codeText(code));
    showLookupKeys();
}

void frmDTC::showLookupKeys()
{
    Label4->setText(Lang[Text::FreezeFrameOptionsCaption] + QStringLiteral(": ")
                    + Lang[Text::ManufacturerSelectorCaption] + QStringLiteral(" = ") + ManCombo->currentText()
                    + QStringLiteral("   ") + Lang[Text::FuelSelectorCaption] + QStringLiteral(" = ")
                    + FuelCombo->currentText() + QStringLiteral("   ") + Lang[Text::LanguageSelectorCaption]
                    + QStringLiteral(" = ") + LanCombo->currentText());
}

// The generic choice fixes the fuel at unknown and locks it. A specific manufacturer only unlocks
// it and leaves the fuel text as it was.
void frmDTC::ManCombo_Change()
{
    if (ManCombo->currentText() == DTCTextSelectors::kGeneric) {
        FuelCombo->setEnabled(false);
        FuelCombo->setEditText(DTCTextSelectors::kUnknownFuel);
    } else {
        FuelCombo->setEnabled(true);
    }
}

void frmDTC::Combo1_Click()
{
    if (Combo1->isEnabled())
        Link::instance().Refresh(); // refuses while a run or a request is under way
}

// Locks the window, checks the three selectors in turn and then renews the texts. The first entry
// missing from its list is set back to its default with a message and ends the run, so two wrong
// entries take two presses to surface.
void frmDTC::RefreshButton_Click()
{
    setEnabled(false);
    MousePointer::setBusy();
    // Every way out has to call this, or the window stays locked and the pointer busy.
    const auto done = [this] {
        setEnabled(true);
        MousePointer::setNormal();
    };

    if (!DTCTextSelectors::manufacturers().contains(ManCombo->currentText())) {
        ManCombo->setEditText(DTCTextSelectors::kGeneric);
        ShowInfo(0);
        done();
        return;
    }
    if (!DTCTextSelectors::fuels().contains(FuelCombo->currentText())) {
        FuelCombo->setEditText(DTCTextSelectors::kUnknownFuel);
        ShowInfo(1);
        done();
        return;
    }
    if (!DTCTextSelectors::languages().contains(LanCombo->currentText())) {
        LanCombo->setEditText(DTCTextSelectors::languageKey(Language));
        ShowInfo(2);
        done();
        return;
    }

    // Starts below the headings. Rows with an empty code cell are skipped, which also keeps the
    // message in row 1 that no codes are stored.
    for (int row = 1; row < kGridRows; ++row) {
        for (FlexGrid *grid : {fgdDTC, fgdPDTC}) {
            const QString code = grid->text(row, 0);
            if (!code.isEmpty())
                grid->setText(row, 1, codeText(code));
        }
    }
    // Only a code is looked up again: a refusal in its place stays as it is.
    if (freezeFrameCodeShown())
        showFreezeFrameCode(lblFF_DTC->text().left(5));
    done();
}
