/*
 * Lets the user identify a car and stores it as one record in SupportTable. Choosing an entry in
 * the make, model, engine or ECU list resets and refills the next list from VehicleTable, and
 * CheckAll then decides whether saving is possible. The lists and the connector number count as
 * filled through m_filled, which changes only together with their colours in paintPrompt and
 * paintFilled. Form_Load has to pick up the prompt colours before ComboINI first paints with them.
 * After a save or a deletion the grid on the second tab is built again from the table.
 */
#include "vehicle/frmOBDInfo.h"

#include "common/General.h"
#include "common/TextLoader.h"
#include "link/Link.h"
#include "link/LinkState.h"
#include "obd/ObdState.h"
#include "platform/MdiChild.h"
#include "platform/MessageBox.h"
#include "platform/ProgramFolder.h"
#include "platform/Settings.h"
#include "platform/Shell.h"
#include "platform/WindowHelpers.h"
#include "vehicle/frmEingabeManu.h"
#include "vehicle/SupportTable.h"
#include "vehicle/VehicleTable.h"

#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Pink with red marks a field still to be filled, pale yellow with green one that shows a value.
// paintPrompt and paintFilled don't use these constants but colours read back from the widgets, so
// a change here reaches them through list() and box().
const QColor kOpenBack(255, 192, 255);
const QColor kOpenText(255, 0, 0);
const QColor kShownBack(255, 255, 192);
const QColor kShownText(0, 192, 0);

// Twips, like the other positions here. The boxes start at 2820 and end at 2820 + 2760 = 5580,
// just short of the picture at 5640.
constexpr int kListWidth = 2600;
constexpr int kBoxWidth = 2760;
constexpr int kMarkerWidth = 375, kMarkerHeight = 495;
// Marker n's position (twips) on the picture.
constexpr std::array<std::pair<int, int>, 9> kMarkers{{
    {0, 0}, {1920, 1680}, {1080, 1680}, {2640, 1680}, {2880, 600}, {960, 600}, {3480, 1680}, {4200, 1680}, {3720, 2760},
}};

// Sets three background and three text roles because line edits, labels and buttons each paint
// from a different one. A label fills its background only with autoFillBackground on.
void setColours(QWidget *w, const QColor &back, const QColor &text)
{
    QPalette p = w->palette();
    for (QPalette::ColorRole role : {QPalette::Base, QPalette::Window, QPalette::Button})
        p.setColor(role, back);
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        p.setColor(role, text);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

// The frame needs its final size first, since the width is taken from it: 2600 twips less a margin
// of 120 on each side leaves about 2360.
QComboBox *list(QGroupBox *frame)
{
    auto *combo = placedTwips<QComboBox>(frame, 120, 300, Twips::fromPx(frame->width()) - 240, 315);
    // Editable, so that the prompt can be shown without being an entry. NoInsert keeps a text
    // confirmed with Enter from becoming an entry of the list.
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setMaxCount(10000);
    setColours(combo, kOpenBack, kOpenText);
    return combo;
}

// Starts in the filled colours. Those of Text10 are never repainted and so serve paintFilled as
// its pattern.
QLineEdit *box(QGroupBox *frame)
{
    auto *edit = placedTwips<QLineEdit>(frame, 120, 300, Twips::fromPx(frame->width()) - 240, 315);
    edit->setReadOnly(true);
    setColours(edit, kShownBack, kShownText);
    return edit;
}

} // namespace

frmOBDInfo::frmOBDInfo()
{
    setModal(true);
    // Comes before the connections because it creates the widgets. Adding the first tab also emits
    // currentChanged, which must not reach SSTab1_Click while the grid is still null.
    layOut();
    // The activated signal comes from a choice by the user only, so ComboINI, resetList and fill
    // can clear and refill the lists without setting off these handlers.
    connect(Combo2, &QComboBox::activated, this, &frmOBDInfo::Combo2_Click);
    connect(Combo3, &QComboBox::activated, this, &frmOBDInfo::Combo3_Click);
    connect(Combo4, &QComboBox::activated, this, &frmOBDInfo::Combo4_Click);
    connect(Combo5, &QComboBox::activated, this, &frmOBDInfo::Combo5_Click);
    connect(Combo6, &QComboBox::activated, this, &frmOBDInfo::Combo6_Click);
    connect(Combo7, &QComboBox::activated, this, &frmOBDInfo::Combo7_Click);
    connect(Command1, &QPushButton::clicked, this, &frmOBDInfo::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &frmOBDInfo::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &frmOBDInfo::Command3_Click);
    connect(Command4, &QPushButton::clicked, this, &frmOBDInfo::Command4_Click);
    // A tab chosen with the mouse or the keyboard alike, once.
    connect(SSTab1, &QTabWidget::currentChanged, this, &frmOBDInfo::SSTab1_Click);
    connect(MSFlexGrid1, &QTableWidget::cellClicked, this, &frmOBDInfo::MSFlexGrid1_Click);
    // Catches selections made with the keyboard or by dragging, which cellClicked misses. An empty
    // selection is passed over, so that clearSelection in showRecords does not count as a choice
    // of rows.
    connect(MSFlexGrid1, &QTableWidget::itemSelectionChanged, this, [this] {
        if (!MSFlexGrid1->selectedRanges().isEmpty())
            MSFlexGrid1_Click();
    });
}

// The captions set here are defaults; Form_Load replaces most of them with the texts of the chosen
// language.
void frmOBDInfo::layOut()
{
    setWindowTitle(QStringLiteral("OBD2 Vehicle  Informations"));
    setFixedSize(Twips::toPx(11160), Twips::toPx(7200));
    SSTab1 = new QTabWidget(this);
    auto *fill = new QVBoxLayout(this);
    fill->setContentsMargins(4, 4, 4, 4);
    fill->addWidget(SSTab1);
    auto *selection = new QWidget;
    auto *stored = new QWidget;
    SSTab1->addTab(selection, QStringLiteral("OBD2 Info"));
    SSTab1->addTab(stored, QStringLiteral("Support.dbf"));

    Frame1 = placedTwips<QGroupBox>(selection, 120, 60, 10680, 1080);
    Frame1->setTitle(QStringLiteral("Info"));
    Text1 = placedTwips<QPlainTextEdit>(Frame1, 120, 270, 10440, 720);
    Text1->setReadOnly(true);
    // No scroll bar: its two lines are fitted to the box by their font (CaptionFit).
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    // The selection lists on the left, the connection's boxes beside them.
    const struct {
        QGroupBox **frame;
        int left, top;
        const char *title;
    } frames[] = {
        {&Frame2, 120, 1260, "Manufacturer"},    {&Frame4, 120, 2040, "Model"},
        {&Frame5, 120, 2820, "Engine"},          {&Frame6, 120, 3600, "ECU Number or Type"},
        {&Frame3, 120, 4380, "Year"},            {&Frame7, 120, 5160, "Fuel"},
        {&Frame8, 2820, 1260, "Interface"},      {&Frame10, 2820, 2040, "Protocol"},
        {&Frame9, 2820, 2820, "OBD Standard"},   {&Frame12, 2820, 3600, "Supported PIDs"},
        {&Frame11, 2820, 4380, "Connector location"},
    };
    // The left edge tells the two columns apart: frames at 120 hold the selection lists, the
    // others the read-only boxes. The frames must exist before list() and box() put their fields
    // into them.
    for (const auto &f : frames) {
        *f.frame = placedTwips<QGroupBox>(selection, f.left, f.top, f.left == 120 ? kListWidth : kBoxWidth, 720);
        (*f.frame)->setTitle(QString::fromLatin1(f.title));
    }
    Combo2 = list(Frame2);
    Combo4 = list(Frame4);
    Combo5 = list(Frame5);
    Combo6 = list(Frame6);
    Combo3 = list(Frame3);
    Combo7 = list(Frame7);
    Text8 = box(Frame8);
    Text10 = box(Frame10);
    Text9 = box(Frame9);
    Text12 = box(Frame12);
    Text11 = box(Frame11);
    // Each box shows its frame's title until there is a value, which works because box() makes the
    // frame the parent of the field.
    for (QLineEdit *shown : {Text8, Text10, Text9, Text12, Text11})
        shown->setText(qobject_cast<QGroupBox *>(shown->parentWidget())->title());
    Text8->setText(QStringLiteral("Chiptype"));
    Text11->setText(QStringLiteral("Click on one number !"));
    // The connector number is the one box the user has to fill, so it starts in the prompt colours
    // and outside m_filled.
    setColours(Text11, kOpenBack, kOpenText);

    Picture1 = placedTwips<QLabel>(selection, 5640, 1320, 5115, 3390);
    Picture1->setPixmap(QPixmap(ProgramFolder::delivered(QStringLiteral("Connector.png"))));
    Picture1->setScaledContents(true);
    // Counts from 1 so that the index is also the number printed on the marker. Entry 0 of
    // kMarkers is only a filler, and Label1[0] stays null.
    for (int n = 1; n <= 8; ++n) {
        QLabel *marker = placedTwips<QLabel>(Picture1, kMarkers[n].first, kMarkers[n].second, kMarkerWidth,
                                             kMarkerHeight);
        marker->setText(QString::number(n));
        marker->setAlignment(Qt::AlignCenter);
        QFont bold = marker->font();
        bold.setBold(true);
        bold.setPointSize(12);
        marker->setFont(bold);
        marker->setCursor(Qt::PointingHandCursor);
        setColours(marker, QColor(255, 255, 0), QColor(0, 0, 0));
        marker->setToolTip(QStringLiteral("Click on me !"));
        // A QLabel has no clicked signal, so the presses are picked up in eventFilter.
        marker->installEventFilter(this);
        Label1[n] = marker;
    }

    Command1 = placedTwips<QPushButton>(selection, 5640, 4860, 2460, 500);
    Command1->setText(QStringLiteral("Save this vehicle"));
    Command1->setToolTip(QStringLiteral("Save data !"));
    Command1->setEnabled(false);
    Command2 = placedTwips<QPushButton>(selection, 8280, 4860, 2460, 500);
    Command2->setText(QStringLiteral("NEW"));
    Command2->setToolTip(QStringLiteral("Click here for new selection !"));
    Command2->hide();

    // One column for each field of the support table; row 0 is the header, so record rows start at
    // 1.
    MSFlexGrid1 = new FlexGrid(1, SupportTable::fields().size(), stored);
    placeTwips(MSFlexGrid1, 120, 120, 10680, 5100);
    MSFlexGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Only one unbroken block can be selected, which is why a first and a last row are enough to
    // describe it for deletion.
    MSFlexGrid1->setSelectionMode(QAbstractItemView::ContiguousSelection);
    Label2 = placedTwips<QLabel>(stored, 120, 5460, 1800, 315);
    Label2->setText(QStringLiteral("Stored Vehicles :"));
    Text4 = placedTwips<QLineEdit>(stored, 1980, 5460, 900, 315);
    Text4->setReadOnly(true);
    Text4->setText(QStringLiteral("Text4"));
    Command3 = placedTwips<QPushButton>(stored, 3360, 5400, 2400, 450);
    Command3->setText(QStringLiteral("Delete Selected"));
    Command3->setToolTip(QStringLiteral("Delete Selected"));
    Command4 = placedTwips<QPushButton>(stored, 6000, 5400, 2400, 450);
    Command4->setText(QStringLiteral("Delete All"));
    Command4->setToolTip(QStringLiteral("Delete All"));
}

// The page is set first because exec returns only when the window has been closed.
void frmOBDInfo::showFromFirstPage()
{
    SSTab1->setCurrentIndex(0);
    exec();
}

// The order matters: the language texts come first since everything below reads them, then the
// prompt colours, then the connection's values, and last the lists and the grid.
void frmOBDInfo::Form_Load()
{
    LoadWindowTexts(QStringLiteral("OBDINFO"), 326);
    setWindowTitle(QStringLiteral("OBD2 ") + Lang[Text::VehicleInformationTitle]);
    SSTab1->setTabText(0, QStringLiteral("OBD2 ") + Lang[Text::InfoTabCaption]);
    Frame1->setTitle(Lang[Text::InfoCaption]);
    const QString address = Settings::get(QStringLiteral("SupportAddress"), QStringLiteral("vehicles@kelvaro.org"));
    Text1->setPlainText(Lang[Text::HelpUsMessage] + QStringLiteral(" ") + Lang[Text::SendFileMessage]
                        + QStringLiteral(" Support.dbf ") + Lang[Text::FromProgramFolderMessage]
                        + QStringLiteral("\r\n") + Lang[Text::EmailAddressCaption] + QStringLiteral(" : ") + address);
    Text1->setToolTip(Lang[Text::ThankYouTip]);
    Frame2->setTitle(Lang[Text::ManufacturerCaption]);
    Frame3->setTitle(Lang[Text::YearCaption]);
    Frame4->setTitle(Lang[Text::ModelCaption]);
    Frame5->setTitle(Lang[Text::EngineCaption]);
    Frame6->setTitle(Lang[Text::EcuNumberCaption]);
    Frame7->setTitle(Lang[Text::FuelCaption]);
    for (QComboBox *combo : lists())
        combo->setEditText(Lang[Text::SelectPrompt]);
    Frame8->setTitle(Lang[Text::InterfaceCaption]);
    Text8->setText(Lang[Text::ChipTypeCaption]);
    Frame9->setTitle(Lang[Text::ObdStandardCaption]);
    Text9->setText(Lang[Text::ObdStandardCaption]);
    Frame10->setTitle(Lang[Text::ProtocolCaption]);
    Text10->setText(Lang[Text::ProtocolCaption]);
    Frame11->setTitle(Lang[Text::ConnectorLocationCaption]);
    Text11->setText(Lang[Text::ClickNumberPrompt]);
    Frame12->setTitle(Lang[Text::SupportedPidsCaption]);
    Text12->setText(Lang[Text::SupportedPidsCaption]);
    Command1->setText(Lang[Text::SaveVehicleCaption]);
    Command2->setText(Lang[Text::NewSelectionCaption]);
    Command2->setToolTip(Lang[Text::NewSelectionTip]);
    Picture1->setToolTip(Lang[Text::ClickConnectorTip]);
    Label2->setText(Lang[Text::StoredVehiclesCaption]);
    Command3->setText(Lang[Text::DeleteSelectedCaption]);
    Command4->setText(Lang[Text::DeleteAllCaption]);
    for (int n = 1; n <= 8; ++n)
        Label1[n]->setToolTip(Lang[Text::ClickMeTip]);

    // Combo2 still has the colours list() gave it. Read after a paintFilled, these would be the
    // filled colours, and a reset list would look filled.
    PromptBackColor = Combo2->palette().color(QPalette::Base);
    PromptForeColor = Combo2->palette().color(QPalette::Text);
    RowSelected = false;

    // What the link stored about the connection, not the status panels' translated texts.
    Text9->setText(Shell::instance().obdStandardShown());
    const QString protocolPanel = Link::instance().panelText(Link::stbLineFeed);
    // Without a snapshot the interface and protocol boxes keep the captions set above. The OBD
    // standard and the supported PIDs do not depend on it.
    if (const auto snapshot = connectionSnapshot(SelIF, ChipIdReply, MobyMode, MobyVersion, protocolPanel)) {
        Text8->setText(snapshot->interface);
        Text10->setText(snapshot->protocol);
    }

    ComboINI();
    Text12->setText(supportedPidText(PIDSupported));
    showRecords();
}

QList<QComboBox *> frmOBDInfo::lists() const
{
    return {Combo2, Combo3, Combo4, Combo5, Combo6, Combo7};
}

// Membership in m_filled decides, not the text or the colour on the screen.
bool frmOBDInfo::filled(const QWidget *field) const
{
    return m_filled.contains(field);
}

// Takes the field out of m_filled as well as recolouring it, so the next CheckAll withholds
// saving.
void frmOBDInfo::paintPrompt(QWidget *field)
{
    m_filled.removeAll(field);
    setColours(field, PromptBackColor, PromptForeColor);
}

// The check keeps a field from being listed twice, as CheckAll calls this again for lists already
// filled.
void frmOBDInfo::paintFilled(QWidget *field)
{
    if (!m_filled.contains(field))
        m_filled.append(field);
    setColours(field, Text10->palette().color(QPalette::Base), Text10->palette().color(QPalette::Text));
}

// Puts the six lists back to their starting state, with the model, engine and ECU lists locked
// until the one before is chosen. The connector number, the markers and the buttons are not
// touched; Command2_Click resets those itself.
void frmOBDInfo::ComboINI()
{
    for (QComboBox *combo : {Combo2, Combo4, Combo5, Combo6})
        combo->clear();
    Combo2->addItem(Lang[Text::ManualInputEntry]);
    // Qt selects the first entry added to an empty combo box and shows its text, so the prompt has
    // to be written after the entries. The same order is kept for the other lists.
    Combo2->setEditText(Lang[Text::SelectPrompt]);
    paintPrompt(Combo2);
    Combo2->setEnabled(true);

    Combo3->clear();
    Combo3->addItems(VehicleTable::modelYears(QDate::currentDate()));
    Combo3->setEditText(Lang[Text::SelectPrompt]);
    paintPrompt(Combo3);

    for (QComboBox *combo : {Combo4, Combo5, Combo6}) {
        combo->addItems({Lang[Text::ManualInputEntry], Lang[Text::UnknownEntry]});
        combo->setEditText(Lang[Text::SelectPrompt]);
        paintPrompt(combo);
        combo->setEnabled(false);
    }

    Combo7->clear();
    Combo7->addItems({Lang[Text::GasolineEntry], Lang[Text::DieselEntry]});
    Combo7->setEditText(Lang[Text::SelectPrompt]);
    paintPrompt(Combo7);

    fill(Combo2, VehicleTable::makes());
}

// Adds the table's values below the fixed entries and puts back the text shown before, so that a
// prompt stays a prompt.
void frmOBDInfo::fill(QComboBox *list, const QStringList &values)
{
    const QString shown = list->currentText();
    list->addItems(values);
    list->setEditText(shown);
}

// Drops the entries and the choice that belonged to the previous selection and unlocks the list.
// The fixed entries come back here; the caller adds the table's values with fill.
void frmOBDInfo::resetList(QComboBox *list)
{
    list->clear();
    list->addItems({Lang[Text::ManualInputEntry], Lang[Text::UnknownEntry]});
    list->setEditText(Lang[Text::SelectPrompt]);
    paintPrompt(list);
    list->setEnabled(true);
}

// Returns true when the caller may go on: another entry was chosen, or a text was typed in the
// dialog. False means that the dialog left ManualInput empty. A typed text is shown but not added
// to the list, which is then locked.
bool frmOBDInfo::manualEntry(QComboBox *list, int caption, int frame)
{
    if (list->currentText() != Lang[Text::ManualInputEntry])
        return true;
    // A caption of 0, as passed for the make, hands the dialog no texts.
    if (caption > 0)
        frmEingabeManu::instance().ask(Lang[caption], Lang[frame]);
    EingabeManu();
    if (ManualInput.isEmpty())
        return false;
    list->setEditText(ManualInput);
    // ManualInput is shared by all the lists, so it is emptied once used and cannot be taken for
    // the answer of a later dialog.
    ManualInput.clear();
    list->setEnabled(false);
    return true;
}

void frmOBDInfo::EingabeManu()
{
    frmEingabeManu::instance().exec();
}

void frmOBDInfo::Combo2_Click()
{
    resetList(Combo4);
    // Has to be noted before manualEntry, which replaces the text it compares.
    const bool typedByHand = Combo2->currentText() == Lang[Text::ManualInputEntry];
    if (!manualEntry(Combo2, 0, 0))
        return;
    // manualEntry has locked the make list by now, so the button for a new selection must be there
    // as the way back.
    if (typedByHand)
        Command2->show();
    fill(Combo4, VehicleTable::models(Combo2->currentText()));
    CheckAll();
}

void frmOBDInfo::Combo4_Click()
{
    // The lists are editable, so the make can have been erased by hand. Models and engines can't
    // be looked up without it, and the selection starts over.
    if (Combo2->currentText().isEmpty()) {
        ComboINI();
        return;
    }
    resetList(Combo5);
    if (!manualEntry(Combo4, Text::EditModelTitle, Text::NewModelCaption))
        return;
    fill(Combo5, VehicleTable::engines(Combo2->currentText(), Combo4->currentText()));
    CheckAll();
    // The engines just listed belong to this make, so it is locked until Command2_Click or another
    // reset opens it again.
    Combo2->setEnabled(false);
}

void frmOBDInfo::Combo5_Click()
{
    if (Combo2->currentText().isEmpty() || Combo4->currentText().isEmpty()) {
        ComboINI();
        return;
    }
    resetList(Combo6);
    if (!manualEntry(Combo5, Text::EditEngineTitle, Text::NewEngineCaption))
        return;
    // The search narrows with each step: models by make, engines by make and model, ECU numbers by
    // all three.
    fill(Combo6, VehicleTable::ecuNumbers(Combo2->currentText(), Combo4->currentText(), Combo5->currentText()));
    CheckAll();
    Combo4->setEnabled(false);
}

// The last link of the chain: there is no further list to reset, and both the engine and the ECU
// number are locked at the end.
void frmOBDInfo::Combo6_Click()
{
    if (!manualEntry(Combo6, Text::EditEcuNumberTitle, Text::NewEcuNumberCaption))
        return;
    if (Combo2->currentText().isEmpty() || Combo4->currentText().isEmpty() || Combo5->currentText().isEmpty()) {
        ComboINI();
        return;
    }
    CheckAll();
    Combo5->setEnabled(false);
    Combo6->setEnabled(false);
}

void frmOBDInfo::Combo3_Click()
{
    CheckAll();
}

void frmOBDInfo::Combo7_Click()
{
    CheckAll();
}

// Marks each list whose text differs from the prompt as filled, then allows saving only when all
// six lists and the connector number are. It never takes a mark away; that is left to paintPrompt.
void frmOBDInfo::CheckAll()
{
    for (QComboBox *combo : lists()) {
        if (combo->currentText() == Lang[Text::SelectPrompt])
            continue;
        paintFilled(combo);
        // Choosing a model locks the make, so from here on the user needs the button to start
        // again.
        if (combo == Combo4)
            Command2->show();
    }
    // With all six lists filled but no marker clicked, Text11 is not in m_filled and the save
    // button stays disabled.
    bool all = filled(Text11);
    for (QComboBox *combo : lists())
        all = all && filled(combo);
    Command1->setEnabled(all);
    if (all)
        Command1->setFocus();
}

// Takes over the marker's number and locks all eight markers, so the choice holds until
// Command2_Click. CheckAll comes last because it needs Text11 marked as filled, and this may be
// the field that completes the record.
void frmOBDInfo::Label1_Click(int index)
{
    Picture1->setToolTip(Lang[Text::ConnectorSelectedTip]);
    paintFilled(Text11);
    Text11->setText(Label1[index]->text());
    for (int n = 1; n <= 8; ++n)
        Label1[n]->setEnabled(false);
    Command2->show();
    CheckAll();
}

// Starts a new selection, at the user's wish or after a successful save. Stored records and the
// connection's boxes stay as they are.
void frmOBDInfo::Command2_Click()
{
    Picture1->setToolTip(Lang[Text::ClickConnectorTip]);
    Command1->setEnabled(false);
    Text11->setText(Lang[Text::ClickConnectorTip]);
    paintPrompt(Text11);
    for (int n = 1; n <= 8; ++n)
        Label1[n]->setEnabled(true);
    ComboINI();
    Command2->hide();
}

bool frmOBDInfo::typedTextsStorable()
{
    // A text typed straight into a list is stored like a manual entry: cut to the column's width
    // and made of the entry's characters only. A list that fails shows its prompt again.
    bool storable = true;
    // Goes through all the lists even after a failure, so that each unusable text is reset in one
    // pass. Texts from the manual entry dialog are checked again, since they are not entries of
    // the list.
    for (QComboBox *combo : lists()) {
        const QString text = combo->currentText();
        // Only an exact match is accepted as it stands; a text that differs from an entry in case
        // alone counts as typed.
        if (combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0)
            continue;
        const QString cut = text.left(ManualEntry::kMaxLength);
        if (ManualEntry::allowed(cut)) {
            combo->setEditText(cut);
            continue;
        }
        combo->setEditText(Lang[Text::SelectPrompt]);
        paintPrompt(combo);
        storable = false;
    }
    // paintPrompt has taken the failed lists out of m_filled, so this disables the save button
    // again.
    if (!storable)
        CheckAll();
    return storable;
}

void frmOBDInfo::Command1_Click()
{
    if (!typedTextsStorable())
        return;
    // The values go in by position. No field of the window supplies the second one, so the unknown
    // entry is stored there.
    if (!SupportTable::add({Combo6->currentText(), Lang[Text::UnknownEntry], Combo2->currentText(),
                            Combo4->currentText(), Combo5->currentText(), Combo3->currentText(), Combo7->currentText(),
                            Text11->text(), Text8->text(), Text10->text(), Text9->text(), Text12->text()})) {
        // Nothing was stored: the entries stay for another try.
        MessageBox::show(Shell::instance().fileErrorHeading() + QStringLiteral(" : ")
                             + QDir::toNativeSeparators(SupportTable::path()),
                         MessageBox::Icon::Critical);
        return;
    }
    showRecords();
    Text4->setText(QString::number(SupportTable::count()));
    // Clears the window for the next vehicle, and only after a successful save, since it discards
    // the entries.
    Command2_Click();
}

void frmOBDInfo::showRecords()
{
    const QList<QStringList> records = SupportTable::records();
    // Done before the row count changes, so that no old selection stays on rows that now hold
    // other records.
    MSFlexGrid1->clearSelection();
    // One row more than there are records, for the header: 3 records give 4 rows.
    MSFlexGrid1->setRowCount(int(records.size()) + 1);
    const QList<DbfField> &fields = SupportTable::fields();
    for (int column = 0; column < fields.size(); ++column) {
        MSFlexGrid1->setText(0, column, fields[column].name);
        MSFlexGrid1->setColumnWidthTwips(column, fields[column].width == 1 ? 1000 : 1500);
    }
    // Record 0 goes into row 1. value() gives an empty text where a record has fewer columns than
    // the table.
    for (int row = 1; row <= records.size(); ++row)
        for (int column = 0; column < fields.size(); ++column)
            MSFlexGrid1->setText(row, column, records[row - 1].value(column));
}

// Works out the block of chosen rows from the current row and the selected ranges. With rows 3 to
// 5 selected and 5 current, both ends start at 5 and the range moves the first to 3. With no
// current row, -1, the first end comes from the range.
void frmOBDInfo::MSFlexGrid1_Click()
{
    RowSelected = true;
    int first = MSFlexGrid1->currentRow(), last = first;
    for (const QTableWidgetSelectionRange &range : MSFlexGrid1->selectedRanges()) {
        first = qMin(first < 0 ? range.topRow() : first, range.topRow());
        last = qMax(last, range.bottomRow());
    }
    FirstSelRow = qint16(first);
    LastSelRow = qint16(last);
}

void frmOBDInfo::Command3_Click()
{
    const int count = SupportTable::count();
    if (count == 0) {
        MessageBox::show(Lang[Text::NoVehiclesStoredMessage], MessageBox::Icon::Critical);
        return;
    }
    // The header row or no row chosen deletes nothing.
    if (!RowSelected || FirstSelRow < 1) {
        MessageBox::show(Lang[Text::SelectRowsFirstMessage], MessageBox::Icon::Critical);
        return;
    }
    // Cleared before the question, so that rows must be chosen again even after a No.
    RowSelected = false;
    if (MessageBox::show(Lang[Text::DeleteSelectedQuestion], MessageBox::Icon::Exclamation, MessageBox::Buttons::YesNo)
        != MessageBox::Answer::Yes)
        return;
    SupportTable::deleteRows(FirstSelRow, LastSelRow);
    // The rows below the deleted ones move up, so the grid is read again rather than edited.
    showRecords();
    Text4->setText(QString::number(SupportTable::count()));
}

void frmOBDInfo::Command4_Click()
{
    if (SupportTable::count() == 0) {
        MessageBox::show(Lang[Text::NoVehiclesStoredMessage], MessageBox::Icon::Critical);
        return;
    }
    if (MessageBox::show(Lang[Text::DeleteAllQuestion], MessageBox::Icon::Exclamation, MessageBox::Buttons::YesNo)
        != MessageBox::Answer::Yes)
        return;
    SupportTable::deleteAll();
    showRecords();
    Text4->setText(QString::number(SupportTable::count()));
}

// Takes the count from the grid, less its header row, without reading the table again.
void frmOBDInfo::SSTab1_Click()
{
    Text4->setText(QString::number(MSFlexGrid1->rowCount() - 1));
}

// Turns a press on a marker into Label1_Click and consumes it. The enabled state is tested here
// because an event filter sees the press before a disabled widget discards it.
bool frmOBDInfo::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress)
        for (int n = 1; n <= 8; ++n)
            if (watched == Label1[n] && Label1[n]->isEnabled()) {
                Label1_Click(n);
                return true;
            }
    return QDialog::eventFilter(watched, event);
}

// Accepting, rejecting and closing the dialog all end here. The base call comes first, so that the
// window is hidden and its result set before unload.
void frmOBDInfo::done(int result)
{
    QDialog::done(result);
    unload(); // nothing of the selection survives to the next opening
}
