/*
 * Builds a settings window in code and ties its controls to the stored settings. The constructor
 * creates the widgets group by group at twip positions, with design captions or none; Form_Load
 * then copies in the translated texts, fills the lists and shows the stored state. Each activation
 * fits the width beside the control panel and starts the picture timer, which Form_Unload and
 * discard stop again. Handlers write the user's choices to Settings: a new language ends the
 * program after a confirmation, and new units throw away the data recorded in the old ones.
 * Program-wide flags such as SimulationMode and ShowAllComDataOn are shared with other windows.
 */
#include "tools/frmUtil.h"

#include "common/General.h"
#include "common/TextLoader.h"
#include "link/Link.h"
#include "link/LinkState.h"
#include "link/PortChoice.h"
#include "livedata/frmRealtime.h"
#include "obd/frmDTC.h"
#include "obd/PIDCalcs.h"
#include "platform/EventPump.h"
#include "platform/MessageBox.h"
#include "platform/ProgramFolder.h"
#include "platform/ReplacingFile.h"
#include "platform/Settings.h"
#include "platform/Shell.h"
#include "platform/UrlLabel.h"
#include "platform/WindowEvents.h"
#include "platform/WindowHelpers.h"
#include "tools/calculator/frmCalculator.h"
#include "tools/utilities/LanguageList.h"
#include "tools/utilities/StyleManifest.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QBuffer>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace {

// Appended to translated titles and headings, so the table texts used with it need no colon of
// their own.
const QString kColon = QStringLiteral(" :");
const QString kCrLf = QStringLiteral("\r\n");

// The contact links: the project's own pages.
struct ContactLink {
    const char *caption;
    const char *url;
};
// The position is the index into UrlLabels: createContacts passes it as k. setLoadedCaptions
// replaces the captions of entries 2 and 3 by position, so reordering the rows would put those
// texts on the wrong links.
constexpr ContactLink kContactLinks[4] = {
    {"kelvaro.example", "https://kelvaro.example/"},
    {"info@kelvaro.example", "mailto:info@kelvaro.example"},
    {"Forum", "https://kelvaro.example/forum/"},
    {"Language tables", "https://kelvaro.example/languages/"},
};

// W can be any widget with a setText method, here radio buttons and check boxes. Position and size
// are in twips; the caption is read as Latin-1, so a UTF-8 literal with other characters would
// show wrongly.
template <class W>
W *captioned(QWidget *parent, int left, int top, int width, int height, const char *caption)
{
    W *w = placedTwips<W>(parent, left, top, width, height);
    w->setText(QString::fromLatin1(caption));
    return w;
}

QGroupBox *group(QWidget *parent, int left, int top, int width, int height, const char *title)
{
    auto *box = placedTwips<QGroupBox>(parent, left, top, width, height);
    box->setTitle(QString::fromLatin1(title));
    return box;
}

} // namespace

// Only widgets and connections are made here; translated texts and stored values wait for
// Form_Load. connectPortSelection runs after all the groups exist, so it can rely on every control
// being there.
frmUtil::frmUtil()
    : m_rotation(ProgramFolder::path())
{
    QFont small = font();
    small.setPointSize(8);
    setFont(small);
    createLanguageGroup();
    createProgramSettings();
    createPortGroup();
    createBleSearch();
    createSimulationSwitch();
    createPictureGroup();
    createFinder();
    createContacts();
    connectPortSelection();
    connect(this, &MdiChild::activated, this, &frmUtil::Form_Activate);
}

// The list is filled later by loadLanguageList. The box is editable so that setEditText can show a
// text that is independent of the selected row.
void frmUtil::createLanguageGroup()
{
    languageGroup = group(this, 60, 60, 3300, 1320, "Language:");
    languageCombo = placedTwips<QComboBox>(languageGroup, 120, 300, 3060, 315);
    languageCombo->setEditable(true);
    languageCombo->setInsertPolicy(QComboBox::NoInsert);
    // An editable combo box gets a completer of its own by default; without one, nothing is filled
    // in or suggested.
    languageCombo->setCompleter(nullptr);
    // Typed text would not be kept (languageCombo_KeyUp), and a read-only box blinks no cursor
    // while it has the focus, so the idle program sleeps.
    languageCombo->lineEdit()->setReadOnly(true);
    // Key events go to whichever part has the focus: the box, its inner line edit or the open
    // list. The filter therefore sits on all three.
    languageCombo->installEventFilter(this);
    languageCombo->lineEdit()->installEventFilter(this);
    languageCombo->view()->installEventFilter(this);
    unitsPanel = placedTwips<QWidget>(languageGroup, 120, 720, 3060, 480);
    MetricOption = captioned<QRadioButton>(unitsPanel, 60, 90, 1440, 300, "Metric");
    USOption = captioned<QRadioButton>(unitsPanel, 1560, 90, 1440, 300, "USA");
    auto *units = new QButtonGroup(this);
    units->addButton(MetricOption);
    units->addButton(USOption);
    // Only a starting state. The options are connected to clicked, which setChecked does not emit,
    // so nothing is stored by this.
    MetricOption->setChecked(true);
    connect(languageCombo, &QComboBox::activated, this, &frmUtil::languageCombo_Click);
    connect(MetricOption, &QRadioButton::clicked, this, &frmUtil::MetricOption_Click);
    connect(USOption, &QRadioButton::clicked, this, &frmUtil::USOption_Click);
}

// Creates the check boxes and, in a nested frame, the interface options with the speeds that
// belong to the ELM327 one.
void frmUtil::createProgramSettings()
{
    settingsGroup = group(this, 60, 1440, 3300, 3300, "Program Settings:");
    auto box = [this](int top, const char *caption) {
        return captioned<QCheckBox>(settingsGroup, 120, top, 3060, 270, caption);
    };
    XPStyle = box(270, "Windows-XP style");
    XPStyle->setToolTip(QStringLiteral("For Windows-XP and larger !"));
    chkPicUpdate = box(570, "Auto Live Link update");
    writeLogCheckBox = box(870, "");
    chkShowReply = box(1170, "Show all COM data");
    // The flag takes the box's state before the connection exists; from then on each toggle keeps
    // the two equal, whether it comes from the user or from turnOnShowReply and turnOffShowReply.
    ShowAllComDataOn = chkShowReply->isChecked();
    connect(chkShowReply, &QCheckBox::toggled, this, [](bool on) {
        ShowAllComDataOn = on;
        // The link is told of the change only when it is loaded already; ticking the box is no
        // reason to reach for it otherwise.
        if (Link::isLoaded())
            Link::instance().watchLineEvents();
    });
    // The flag is program-wide and would outlive the box that shows it, so it is tied to this
    // window's unloading.
    resetWhenUnloaded(this, [] { ShowAllComDataOn = false; });

    interfaceGroup = group(settingsGroup, 120, 1500, 3060, 1680, "");
    // The button ids equal the array indexes, 0 to 2 here and 3 to 4 for the speeds, the same
    // numbers the index parameters of the handlers use.
    auto *interfaces = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i) {
        optInterface[i] = placedTwips<QRadioButton>(interfaceGroup, 120, 270 + i * 330, 2820, 300);
        interfaces->addButton(optInterface[i], i);
    }
    // Radio buttons with the same parent exclude each other by default. Interface and speed
    // options share interfaceGroup, so without two separate button groups choosing a speed would
    // clear the interface.
    auto *speeds = new QButtonGroup(this);
    for (int i = 3; i <= 4; ++i) {
        // Index 3 lands at left 480 and index 4 at 480 + 1260 = 1740, side by side in one row.
        // Elements 0 to 2 of OptionBaud stay null and must not be used.
        OptionBaud[i] = placedTwips<QRadioButton>(interfaceGroup, 480 + (i - 3) * 1260, 1260, 1260, 300);
        speeds->addButton(OptionBaud[i], i);
    }
    // The two lines lead from the ELM327 option down to its speeds.
    speedLineAcross = placedTwips<QFrame>(interfaceGroup, 300, 1200, 30, 90);
    speedLineDown = placedTwips<QFrame>(interfaceGroup, 1560, 1200, 30, 90);
    // The final geometry replaces the placement above: length is converted from twips, thickness
    // is a fixed 2 pixels. The horizontal line runs from 300 to 1560 twips, and the vertical one
    // drops from its left end at 1200 to 1440.
    speedLineAcross->setGeometry(speedLineAcross->x(), speedLineAcross->y(), Twips::toPx(1260), 2);
    speedLineDown->setGeometry(Twips::toPx(300), Twips::toPx(1200), 2, Twips::toPx(240));
    for (QFrame *line : {speedLineAcross, speedLineDown})
        line->setFrameShape(line == speedLineAcross ? QFrame::HLine : QFrame::VLine);

    connect(XPStyle, &QCheckBox::toggled, this, &frmUtil::XPStyle_Click);
    connect(chkPicUpdate, &QCheckBox::toggled, this, &frmUtil::chkPicUpdate_Click);
    connect(writeLogCheckBox, &QCheckBox::toggled, this, &frmUtil::writeLogCheckBox_Click);
}

// Creates the port controls without captions; setLoadedCaptions and Form_Load supply the texts. Of
// the buttons only the search is connected here.
void frmUtil::createPortGroup()
{
    fmeCommPort = group(this, 3480, 60, 3180, 2460, "Com Port Selector:");
    cmdSelectPort = placedTwips<QPushButton>(fmeCommPort, 120, 270, 1400, 375);
    cmdFindPorts = placedTwips<QPushButton>(fmeCommPort, 1620, 270, 1440, 375);
    // The list is as wide as the address field below it, the "All" button as narrow as "Add".
    // A longer entry ("COM5 = 192.168.0.10:35000") ends in an ellipsis in the closed box; the chosen
    // one and each one in the open list show whole in their tool tips.
    cboPort = placedTwips<QComboBox>(fmeCommPort, 120, 720, 1880, 315);
    // An entry holds a kept adapter's name, which may look like markup: the tips read it as written.
    connect(cboPort, &QComboBox::currentTextChanged, cboPort,
            [this](const QString &text) { cboPort->setToolTip(WindowHelpers::plainToolTip(text)); });
    // Tips are set as rows arrive, so code that adds an entry need not care. An entry whose text
    // is changed afterwards keeps the tip of its old text unless that is set too.
    connect(cboPort->model(), &QAbstractItemModel::rowsInserted, cboPort,
            [this](const QModelIndex &, int first, int last) {
                for (int i = first; i <= last; ++i)
                    cboPort->setItemData(i, WindowHelpers::plainToolTip(cboPort->itemText(i)), Qt::ToolTipRole);
            });
    CMDAll = placedTwips<QPushButton>(fmeCommPort, 2040, 690, 1020, 375);
    // The address field is wider than the list above it: an IPv4 address and port are 18 characters,
    // and the example shows them whole.
    txtNetworkPort = placedTwips<QLineEdit>(fmeCommPort, 120, 1140, 1880, 315);
    cmdNetworkPort = placedTwips<QPushButton>(fmeCommPort, 2040, 1110, 1020, 375);
    lblFindPorts = placedTwips<QLabel>(fmeCommPort, 120, 1560, 2940, 780);
    lblFindPorts->setWordWrap(true);
    lblFindPorts->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    connect(cmdFindPorts, &QPushButton::clicked, this, &frmUtil::cmdFindPorts_Click);
}

void frmUtil::createPictureGroup()
{
    fmeLiveLink = group(this, 3480, 2580, 3180, 2580, "Live Link:");
    liveLinkImage = placedTwips<QLabel>(fmeLiveLink, 120, 270, 2940, 2205);
    // Pictures of any size are stretched to the label, so a new one never alters the layout.
    liveLinkImage->setScaledContents(true);
    liveLinkImage->setPixmap(QPixmap(ProgramFolder::delivered(QStringLiteral("UtilDefault.png"))));
    // The timer is only prepared here; Form_Activate starts it, so no picture changes before the
    // window has been shown as active.
    pictureRotationTimer = new QTimer(this);
    pictureRotationTimer->setInterval(PictureRotation::kIntervalMs);
    connect(pictureRotationTimer, &QTimer::timeout, this, &frmUtil::pictureRotationTimer_Timer);
}

void frmUtil::createContacts()
{
    contactGroup = group(this, 6780, 60, 3060, 5100, "Contact:");
    auto heading = [this](QWidget *parent, int top) { return placedTwips<QLabel>(parent, 120, top, 2820, 255); };
    // Creates the label for entry k of kContactLinks and stores it in UrlLabels[k]. The calls
    // below must cover 0 to 3, since setLoadedCaptions uses elements 2 and 3 without a null test.
    auto link = [this](QWidget *parent, int top, int k) {
        auto *label = new UrlLabel(parent);
        placeTwips(label, 240, top, 2700, 255);
        label->setCaption(QString::fromLatin1(kContactLinks[k].caption));
        label->setURL(QString::fromLatin1(kContactLinks[k].url));
        UrlLabels[k] = label;
    };
    internetLabel = heading(contactGroup, 270);
    link(contactGroup, 540, 0);
    emailLabel = heading(contactGroup, 900);
    link(contactGroup, 1170, 1);
    addressLabel = heading(contactGroup, 1530);
    addressLinesLabel = placedTwips<QLabel>(contactGroup, 240, 1800, 2700, 540);
    supportGroup = group(contactGroup, 60, 2460, 2940, 1800, "");
    supportLabel = heading(supportGroup, 180);
    link(supportGroup, 450, 2);
    link(supportGroup, 720, 3);
    questionsLabel = placedTwips<QLabel>(supportGroup, 180, 1080, 2700, 540);
    versionLabel = placedTwips<QLabel>(contactGroup, 120, 4380, 2820, 540);
    versionLabel->setWordWrap(true);
    versionLabel->setText(QStringLiteral("Kelvaro v") + Shell::instance().versionText());
}

// Shows texts first, then lists, then stored settings. The log lines between the steps tell how
// far a load got when it stops half-way.
void frmUtil::Form_Load()
{
    WriteLog(QStringLiteral("Start loading Util form !"));
    LoadWindowSlice(QStringLiteral("UTIL"), 673, 751);
    // Copies the texts into the widgets, so it has to follow the loading of the window's texts; a
    // later change to Lang shows only after another call.
    setLoadedCaptions();
    // Shows the stored name at once; loadLanguageList replaces it with the name the list uses.
    languageCombo->setEditText(storedLanguage());
    WriteLog(QStringLiteral("Loading Util form part 1 !"));
    loadLanguageList();
    WriteLog(QStringLiteral("Loading Util form part 2 !"));
    loadFinder(); // the letter filter, the code list and, after the control panel loaded, its caption
    WriteLog(QStringLiteral("Loading Util form part 3 !"));
    placeBesideControlPanel();
    lblFindPorts->setText(PortChoice::searchHint());
    WriteLog(QStringLiteral("Util form : LoadPropertySettings start !"));
    LoadPropertySettings();
    WriteLog(QStringLiteral("Util form : LoadPropertySettings successful !"));
    addressLinesLabel->setText(Lang[Text::AddressLine1] + kCrLf);
    addressLinesLabel->setText(addressLinesLabel->text() + Lang[Text::AddressLine2] + kCrLf);
    questionsLabel->setText(Lang[Text::QuestionsLine1] + kCrLf);
    questionsLabel->setText(questionsLabel->text() + Lang[Text::QuestionsLine2] + kCrLf);
    showSimulationState(SimulationMode);
    {
        // Setting the box emits toggled, which would run XPStyle_Click. The braces end the
        // blocking right after this one change, so the user's own clicks get through.
        const QSignalBlocker quiet(XPStyle); // the state mirrors the file; nothing to write or delete
        XPStyle->setChecked(FileExists(StyleManifest::path()));
    }
    WriteLog(QStringLiteral("Loading Util form part 4 !"));
    WriteLog(QStringLiteral("Form Util successfully loaded !"));
    WriteLog(kLogSeparator);
}

// Needs every group from the constructor. Much of it overwrites design captions; the numbered
// loops depend on the order of the Text constants.
void frmUtil::setLoadedCaptions()
{
    setCaption(Lang[Text::UtilitiesTitle]);
    languageGroup->setTitle(Lang[Text::LanguageCaption] + kColon);
    MetricOption->setText(Lang[Text::MetricCaption]);
    settingsGroup->setTitle(Lang[Text::ProgramSettingsCaption] + kColon);
    chkPicUpdate->setText(Lang[Text::PictureUpdateCaption]);
    chkPicUpdate->setToolTip(Lang[Text::PictureUpdateTip]);
    writeLogCheckBox->setText(Lang[Text::WriteLogCaption]);
    writeLogCheckBox->setToolTip(Lang[Text::WriteLogTip]);
    chkShowReply->setText(Lang[Text::ShowAllDataCaption]);
    chkShowReply->setToolTip(Lang[Text::ShowAllDataTip]);
    interfaceGroup->setTitle(Lang[Text::InterfaceChoiceCaption] + kColon);
    // The three captions are consecutive in Lang, in the order of the option indexes: option 2
    // reads InterfaceOptionCaptions + 2.
    for (int i = 0; i < 3; ++i)
        optInterface[i]->setText(Lang[Text::InterfaceOptionCaptions + i]);
    OptionBaud[3]->setText(Lang[Text::Speed9600Caption]);
    OptionBaud[4]->setText(Lang[Text::Speed38400Caption]);
    fmeCommPort->setTitle(Lang[Text::PortSelectorCaption] + kColon);
    cmdSelectPort->setText(Lang[Text::SelectPortCaption]);
    cmdSelectPort->setToolTip(Lang[Text::SelectPortTip]);
    cmdFindPorts->setText(Lang[Text::SearchCaption]);
    cmdFindPorts->setToolTip(Lang[Text::SearchForWords] + QStringLiteral(" ELM , mOByDic ")
                             + Lang[Text::OnAllPortsWords]);
    CMDAll->setText(Lang[Text::AllPortsCaption]);
    CMDAll->setToolTip(Lang[Text::AllPortsTip]);
    txtNetworkPort->setPlaceholderText(PortChoice::kExampleEndpoint);
    txtNetworkPort->setToolTip(Lang[Text::NetworkAddressTip]);
    cmdNetworkPort->setToolTip(Lang[Text::NetworkAddressButtonTip]);
    showNetworkPortButton();
    fmeBle->setTitle(Lang[Text::BleAdaptersCaption] + kColon);
    cmdBleScan->setText(Lang[Text::BleScanCaption]);
    showBlePortButton();
    simulationGroup->setTitle(Lang[Text::DemoModeCaption] + kColon);
    cmdDebugON->setText(Lang[Text::SimulationOnCaption]);
    cmdDebugOFF->setText(Lang[Text::SimulationOffCaption]);
    simulationNoteLabel->setText(Lang[Text::SimulationExplainedCaption] + QStringLiteral(" ")
                                 + Lang[Text::WithoutVehicleWords]);
    fmeLiveLink->setTitle(Lang[Text::LiveLinkCaption] + kColon);
    contactGroup->setTitle(Lang[Text::ContactCaption] + kColon);
    // The two arrays are matched by position, so a heading added to one needs its text at the same
    // place in the other.
    QLabel *const headings[] = {internetLabel, emailLabel, addressLabel, supportLabel};
    const int headingTexts[] = {Text::InternetHeading, Text::EmailHeading, Text::AddressHeading, Text::SupportHeading};
    for (int i = 0; i < 4; ++i)
        headings[i]->setText(Lang[headingTexts[i]] + kColon);
    // Design captions that the language tables translate too.
    XPStyle->setText(Lang[Text::XpStyleCaption]);
    XPStyle->setToolTip(Lang[Text::XpStyleTip]);
    UrlLabels[2]->setCaption(Lang[Text::ForumLinkCaption]);
    UrlLabels[3]->setCaption(Lang[Text::LanguageTablesLinkCaption]);
}

QString frmUtil::storedLanguage() const
{
    return Settings::get(QStringLiteral("Language"), QStringLiteral("English"));
}

// Refills the list from the language table. A failed query counts as no rows, and entries() then
// decides from an empty list what is offered.
void frmUtil::loadLanguageList()
{
    const std::optional<QStringList> rows = queryLanguageRowsOrEnglish(QStringLiteral("Language"));
    QStringList texts;
    for (const QString &row : rows.value_or(QStringList()))
        texts << readableText(row);
    languageCombo->clear();
    languageCombo->addItems(LanguageList::entries(texts));
    // Filling an empty combo box selects its first row. Taking the selection away also clears the
    // text, so the shown language is written afterwards. None of this emits activated, and
    // languageCombo_Click does not run.
    languageCombo->setCurrentIndex(-1);
    languageCombo->setEditText(shownLanguage());
}

// Looks the stored name up among the entries now in the box, so the answer depends on the list
// being loaded.
QString frmUtil::shownLanguage() const
{
    QStringList shown;
    for (int i = 0; i < languageCombo->count(); ++i)
        shown << languageCombo->itemText(i);
    return LanguageList::entryOf(storedLanguage(), shown);
}

// Brings the port and the picture option from the settings, then lists the ports afresh.
void frmUtil::LoadPropertySettings()
{
    // Comes first because the log line below reports BPortSelected, and the port list is built
    // after the choice is known.
    PortChoice::loadStoredPort();
    WriteLog(QStringLiteral("LoadPropertySettings : BPortSelected = ") + QString::number(BPortSelected)
             + QStringLiteral(" !"));
    // A stored value that is not a whole number keeps the box as it is.
    bool numeric = false;
    // "0" clears the box, any other whole number such as "1" ticks it, and an empty text or "yes"
    // leaves it alone. A real change emits toggled and so runs chkPicUpdate_Click.
    const int autolink = Settings::get(QStringLiteral("Autolink")).toInt(&numeric);
    if (numeric)
        chkPicUpdate->setChecked(autolink != 0);
    WriteLog(QStringLiteral("LoadPropertySettings : chkPicUpdate.Value = ")
             + QString::number(chkPicUpdate->isChecked() ? 1 : 0) + QStringLiteral(" !"));
    cboPort->clear();
    WriteLog(QStringLiteral("LoadPropertySettings : cmdFindOnlyCOMPort start !"));
    cmdFindOnlyCOMPort();
    WriteLog(QStringLiteral("LoadPropertySettings : cmdFindOnlyCOMPort successful !"));
}

// Runs at every activation, not only the first: the width is fitted again and the code finder goes
// back to its prompts.
void frmUtil::Form_Activate()
{
    const QSize client = Shell::instance().clientSizeTwips();
    setTwipsGeometry(leftTwips(), topTwips(), client.width() - Shell::instance().controlPanelWidthTwips(), heightTwips());
    // Deselecting empties the edit text, so the prompt must be written after it.
    codeListCombo->setCurrentIndex(-1);
    codeListCombo->setEditText(Lang[Text::SelectCodePrompt]);
    lblDTC->setText(findPrompt());
    // PicUpdateStarted belongs to the program, not to the window, so closing and reopening the
    // window does not start the update a second time.
    if (chkPicUpdate->isChecked() && !PicUpdateStarted) {
        EventPump::doEvents();
        PicUpdateStarted = true;
        GetPicture();
    }
    // Starting a running timer restarts its interval, so the next picture comes a full interval
    // after the latest activation.
    pictureRotationTimer->start();
}

void frmUtil::Form_Unload()
{
    pictureRotationTimer->stop();
}

void frmUtil::stopPictureRotation()
{
    pictureRotationTimer->stop();
}

// The timer is stopped before the base class discards the window, so no tick reaches a window on
// its way out.
void frmUtil::discard()
{
    Form_Unload();
    MdiChild::discard();
}

// The box already shows the picked entry when this runs. Every path that does not switch the
// language must therefore put the old name back.
void frmUtil::languageCombo_Click(int position)
{
    const QString stored = storedLanguage();
    const QString shown = shownLanguage();
    // Position and count decide together whether an entry stands for a language table; one without
    // a table brings the message that the language is not available.
    const std::optional<QString> table = LanguageList::tableAt(position, languageCombo->count());
    if (!table) {
        MessageBox::show(Lang[Text::LanguageNotAvailableMessage] + QStringLiteral(" , ")
                             + Lang[Text::ChooseAnotherLanguageMessage] + kCrLf + Lang[Text::AskForLanguageMessage]
                             + QStringLiteral(" Kelvaro !"),
                         MessageBox::Icon::Information, MessageBox::Buttons::Ok);
        languageCombo->setEditText(shown);
        return;
    }
    // Picking the current language again needs neither the question nor a restart.
    if (*table == stored) {
        languageCombo->setEditText(shown);
        return;
    }
    const MessageBox::Answer answer = MessageBox::show(
        QStringLiteral("Kelvaro ") + Lang[Text::WillCloseForLanguageMessage] + kCrLf + Lang[Text::StartAgainMessage],
        MessageBox::Icon::None, MessageBox::Buttons::OkCancel);
    if (answer != MessageBox::Answer::Ok) {
        languageCombo->setEditText(shown);
        return;
    }
    // Saved only after OK and before the exit, so the next start finds the new language; Cancel
    // leaves the setting untouched.
    Settings::save(QStringLiteral("Language"), *table);
    Shell::instance().cmdExit_Click();
}

// Writes the stored language's name over whatever a key left in the box.
void frmUtil::languageCombo_KeyUp()
{
    languageCombo->setEditText(shownLanguage());
}

// Stores the choice as the words "True" and "False", not as the 0 and 1 kept for some other
// options.
void frmUtil::writeLogCheckBox_Click()
{
    Settings::save(QStringLiteral("Log"),
                   writeLogCheckBox->isChecked() ? QStringLiteral("True") : QStringLiteral("False"));
}

void frmUtil::MetricOption_Click()
{
    storeUnits(QStringLiteral("metric"));
}

void frmUtil::USOption_Click()
{
    storeUnits(QStringLiteral("us"));
}

// click() emits clicked, so the option's handler and storeUnits run, unlike in showStoredUnits. It
// does nothing on a disabled button.
void frmUtil::takeStoredUnits(bool metric)
{
    (metric ? MetricOption : USOption)->click();
}

void frmUtil::holdShowReply(bool held)
{
    chkShowReply->setEnabled(!held);
}

// The result tells the caller whether it made the change: after true it may call turnOffShowReply
// later, after false the user's own tick should stay. Setting the box works while holdShowReply
// keeps it disabled, and its toggle updates ShowAllComDataOn.
bool frmUtil::turnOnShowReply()
{
    if (chkShowReply->isChecked())
        return false;
    chkShowReply->setChecked(true);
    return true;
}

void frmUtil::turnOffShowReply()
{
    chkShowReply->setChecked(false);
}

// setChecked emits no clicked, so the display follows the units in force without storing anything
// or resetting data.
void frmUtil::showStoredUnits()
{
    (PIDCalcs::currentUnits() == PIDCalcs::Units::Metric ? MetricOption : USOption)->setChecked(true);
}

// With "metric" stored, a click on Metric saves and resets nothing, while a click on USA saves
// "us" and, outside a simulation, clears the recorded data. The calculator is unloaded in either
// case.
void frmUtil::storeUnits(const QString &value)
{
    if (Settings::get(QStringLiteral("US_METRIC")) != value) {
        Settings::save(QStringLiteral("US_METRIC"), value);
        // While simulating the units are forced; the reset follows when the simulation ends.
        if (!SimulationMode)
            RTInitChartGraph();
    }
    frmCalculator::unload(); // its values were in the old units
}

// The recording and the control panel's readout are reset before the signal goes out, so a window
// that redraws itself on unitsChanged does not pick up old values.
void frmUtil::RTInitChartGraph()
{
    // The recording shown and the control panel's lamp box go back also without their windows;
    // a window not loaded yet has nothing more to reset, its load starts from the reset state.
    frmRealtime::forgetShownRecording();
    frmDTC::resetControlPanelReadout();
    emit WindowEvents::instance().unitsChanged();
}

// Remembers the colour for lineColour() and applies it to both lines. A plain frame line is drawn
// in the palette's WindowText colour, so that role is the one to change.
void frmUtil::setLineColour(quint32 bgr)
{
    m_lineColour = bgr;
    for (QFrame *line : {speedLineAcross, speedLineDown}) {
        QPalette p = line->palette();
        p.setColor(QPalette::WindowText, WindowHelpers::fromBgr(bgr));
        line->setPalette(p);
    }
}

// Writes the picture now on the label as a JPEG and returns true only when the commit succeeded.
bool frmUtil::saveDefaultPicture(const QString &path) const
{
    // Made in memory and put in place whole: a full disk leaves no empty picture behind.
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    // An empty label picture fails here as well, since a null pixmap cannot be saved; the target
    // path has not been touched by then.
    if (!buffer.open(QIODevice::WriteOnly) || !liveLinkImage->pixmap().save(&buffer, "JPG"))
        return false;
    ReplacingFile file(path);
    // The steps stop at the first failure, so commit is reached only after the whole picture was
    // written.
    return file.open() && file.write(jpeg) && file.commit();
}
