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

const QString kColon = QStringLiteral(" :");
const QString kCrLf = QStringLiteral("\r\n");

// The contact links: the project's own pages.
struct ContactLink {
    const char *caption;
    const char *url;
};
constexpr ContactLink kContactLinks[4] = {
    {"kelvaro.example", "https://kelvaro.example/"},
    {"info@kelvaro.example", "mailto:info@kelvaro.example"},
    {"Forum", "https://kelvaro.example/forum/"},
    {"Language tables", "https://kelvaro.example/languages/"},
};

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

void frmUtil::createLanguageGroup()
{
    Frame7 = group(this, 60, 60, 3300, 1320, "Language:");
    Combo1 = placedTwips<QComboBox>(Frame7, 120, 300, 3060, 315);
    Combo1->setEditable(true);
    Combo1->setInsertPolicy(QComboBox::NoInsert);
    Combo1->setCompleter(nullptr);
    // Typed text would not be kept (Combo1_KeyUp), and a read-only box blinks no cursor while it
    // has the focus, so the idle program sleeps.
    Combo1->lineEdit()->setReadOnly(true);
    Combo1->installEventFilter(this);
    Combo1->lineEdit()->installEventFilter(this);
    Combo1->view()->installEventFilter(this);
    Picture2 = placedTwips<QWidget>(Frame7, 120, 720, 3060, 480);
    MetricOption = captioned<QRadioButton>(Picture2, 60, 90, 1440, 300, "Metric");
    USOption = captioned<QRadioButton>(Picture2, 1560, 90, 1440, 300, "USA");
    auto *units = new QButtonGroup(this);
    units->addButton(MetricOption);
    units->addButton(USOption);
    MetricOption->setChecked(true);
    connect(Combo1, &QComboBox::activated, this, &frmUtil::Combo1_Click);
    connect(MetricOption, &QRadioButton::clicked, this, &frmUtil::MetricOption_Click);
    connect(USOption, &QRadioButton::clicked, this, &frmUtil::USOption_Click);
}

void frmUtil::createProgramSettings()
{
    Frame2 = group(this, 60, 1440, 3300, 3300, "Program Settings:");
    auto box = [this](int top, const char *caption) { return captioned<QCheckBox>(Frame2, 120, top, 3060, 270, caption); };
    XPStyle = box(270, "Windows-XP style");
    XPStyle->setToolTip(QStringLiteral("For Windows-XP and larger !"));
    chkPicUpdate = box(570, "Auto Live Link update");
    Check1 = box(870, "");
    chkShowReply = box(1170, "Show all COM data");
    ShowAllComDataOn = chkShowReply->isChecked();
    connect(chkShowReply, &QCheckBox::toggled, this, [](bool on) {
        ShowAllComDataOn = on;
        if (Link::isLoaded())
            Link::instance().watchLineEvents();
    });
    resetWhenUnloaded(this, [] { ShowAllComDataOn = false; });

    Frame3 = group(Frame2, 120, 1500, 3060, 1680, "");
    auto *interfaces = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i) {
        optInterface[i] = placedTwips<QRadioButton>(Frame3, 120, 270 + i * 330, 2820, 300);
        interfaces->addButton(optInterface[i], i);
    }
    auto *speeds = new QButtonGroup(this);
    for (int i = 3; i <= 4; ++i) {
        OptionBaud[i] = placedTwips<QRadioButton>(Frame3, 480 + (i - 3) * 1260, 1260, 1260, 300);
        speeds->addButton(OptionBaud[i], i);
    }
    // The two lines lead from the ELM327 option down to its speeds.
    Line1 = placedTwips<QFrame>(Frame3, 300, 1200, 30, 90);
    Line2 = placedTwips<QFrame>(Frame3, 1560, 1200, 30, 90);
    Line1->setGeometry(Line1->x(), Line1->y(), Twips::toPx(1260), 2);
    Line2->setGeometry(Twips::toPx(300), Twips::toPx(1200), 2, Twips::toPx(240));
    for (QFrame *line : {Line1, Line2})
        line->setFrameShape(line == Line1 ? QFrame::HLine : QFrame::VLine);

    connect(XPStyle, &QCheckBox::toggled, this, &frmUtil::XPStyle_Click);
    connect(chkPicUpdate, &QCheckBox::toggled, this, &frmUtil::chkPicUpdate_Click);
    connect(Check1, &QCheckBox::toggled, this, &frmUtil::Check1_Click);
}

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
    Image1 = placedTwips<QLabel>(fmeLiveLink, 120, 270, 2940, 2205);
    Image1->setScaledContents(true);
    Image1->setPixmap(QPixmap(ProgramFolder::delivered(QStringLiteral("UtilDefault.png"))));
    Timer2 = new QTimer(this);
    Timer2->setInterval(PictureRotation::kIntervalMs);
    connect(Timer2, &QTimer::timeout, this, &frmUtil::Timer2_Timer);
}

void frmUtil::createContacts()
{
    Frame5 = group(this, 6780, 60, 3060, 5100, "Contact:");
    auto heading = [this](QWidget *parent, int top) { return placedTwips<QLabel>(parent, 120, top, 2820, 255); };
    auto link = [this](QWidget *parent, int top, int k) {
        auto *label = new UrlLabel(parent);
        placeTwips(label, 240, top, 2700, 255);
        label->setCaption(QString::fromLatin1(kContactLinks[k].caption));
        label->setURL(QString::fromLatin1(kContactLinks[k].url));
        UrlLabels[k] = label;
    };
    Label5 = heading(Frame5, 270);
    link(Frame5, 540, 0);
    Label6 = heading(Frame5, 900);
    link(Frame5, 1170, 1);
    Label7 = heading(Frame5, 1530);
    Label3 = placedTwips<QLabel>(Frame5, 240, 1800, 2700, 540);
    Frame9 = group(Frame5, 60, 2460, 2940, 1800, "");
    Label1 = heading(Frame9, 180);
    link(Frame9, 450, 2);
    link(Frame9, 720, 3);
    Label8 = placedTwips<QLabel>(Frame9, 180, 1080, 2700, 540);
    Label4 = placedTwips<QLabel>(Frame5, 120, 4380, 2820, 540);
    Label4->setWordWrap(true);
    Label4->setText(QStringLiteral("Kelvaro v") + Shell::instance().versionText());
}

void frmUtil::Form_Load()
{
    WriteLog(QStringLiteral("Start loading Util form !"));
    LoadWindowSlice(QStringLiteral("UTIL"), 673, 751);
    setLoadedCaptions();
    Combo1->setEditText(storedLanguage());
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
    Label3->setText(Lang[Text::AddressLine1] + kCrLf);
    Label3->setText(Label3->text() + Lang[Text::AddressLine2] + kCrLf);
    Label8->setText(Lang[Text::QuestionsLine1] + kCrLf);
    Label8->setText(Label8->text() + Lang[Text::QuestionsLine2] + kCrLf);
    showSimulationState(SimulationMode);
    {
        const QSignalBlocker quiet(XPStyle); // the state mirrors the file; nothing to write or delete
        XPStyle->setChecked(FileExists(StyleManifest::path()));
    }
    WriteLog(QStringLiteral("Loading Util form part 4 !"));
    WriteLog(QStringLiteral("Form Util successfully loaded !"));
    WriteLog(kLogSeparator);
}

void frmUtil::setLoadedCaptions()
{
    setCaption(Lang[Text::UtilitiesTitle]);
    Frame7->setTitle(Lang[Text::LanguageCaption] + kColon);
    MetricOption->setText(Lang[Text::MetricCaption]);
    Frame2->setTitle(Lang[Text::ProgramSettingsCaption] + kColon);
    chkPicUpdate->setText(Lang[Text::PictureUpdateCaption]);
    chkPicUpdate->setToolTip(Lang[Text::PictureUpdateTip]);
    Check1->setText(Lang[Text::WriteLogCaption]);
    Check1->setToolTip(Lang[Text::WriteLogTip]);
    chkShowReply->setText(Lang[Text::ShowAllDataCaption]);
    chkShowReply->setToolTip(Lang[Text::ShowAllDataTip]);
    Frame3->setTitle(Lang[Text::InterfaceChoiceCaption] + kColon);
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
    Frame4->setTitle(Lang[Text::DemoModeCaption] + kColon);
    cmdDebugON->setText(Lang[Text::SimulationOnCaption]);
    cmdDebugOFF->setText(Lang[Text::SimulationOffCaption]);
    Label2->setText(Lang[Text::SimulationExplainedCaption] + QStringLiteral(" ") + Lang[Text::WithoutVehicleWords]);
    fmeLiveLink->setTitle(Lang[Text::LiveLinkCaption] + kColon);
    Frame5->setTitle(Lang[Text::ContactCaption] + kColon);
    QLabel *const headings[] = {Label5, Label6, Label7, Label1};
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

void frmUtil::loadLanguageList()
{
    const std::optional<QStringList> rows = queryLanguageRowsOrEnglish(QStringLiteral("Language"));
    QStringList texts;
    for (const QString &row : rows.value_or(QStringList()))
        texts << readableText(row);
    Combo1->clear();
    Combo1->addItems(LanguageList::entries(texts));
    Combo1->setCurrentIndex(-1);
    Combo1->setEditText(shownLanguage());
}

QString frmUtil::shownLanguage() const
{
    QStringList shown;
    for (int i = 0; i < Combo1->count(); ++i)
        shown << Combo1->itemText(i);
    return LanguageList::entryOf(storedLanguage(), shown);
}

void frmUtil::LoadPropertySettings()
{
    PortChoice::loadStoredPort();
    WriteLog(QStringLiteral("LoadPropertySettings : BPortSelected = ") + QString::number(BPortSelected)
             + QStringLiteral(" !"));
    // A stored value that is not a whole number keeps the box as it is.
    bool numeric = false;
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

void frmUtil::Form_Activate()
{
    const QSize client = Shell::instance().clientSizeTwips();
    setTwipsGeometry(leftTwips(), topTwips(), client.width() - Shell::instance().controlPanelWidthTwips(), heightTwips());
    Combo2->setCurrentIndex(-1);
    Combo2->setEditText(Lang[Text::SelectCodePrompt]);
    lblDTC->setText(findPrompt());
    if (chkPicUpdate->isChecked() && !PicUpdateStarted) {
        EventPump::doEvents();
        PicUpdateStarted = true;
        GetPicture();
    }
    Timer2->start();
}

void frmUtil::Form_Unload()
{
    Timer2->stop();
}

void frmUtil::stopPictureRotation()
{
    Timer2->stop();
}

void frmUtil::discard()
{
    Form_Unload();
    MdiChild::discard();
}

void frmUtil::Combo1_Click(int position)
{
    const QString stored = storedLanguage();
    const QString shown = shownLanguage();
    const std::optional<QString> table = LanguageList::tableAt(position, Combo1->count());
    if (!table) {
        MessageBox::show(Lang[Text::LanguageNotAvailableMessage] + QStringLiteral(" , ")
                             + Lang[Text::ChooseAnotherLanguageMessage] + kCrLf + Lang[Text::AskForLanguageMessage]
                             + QStringLiteral(" Kelvaro !"),
                         MessageBox::Icon::Information, MessageBox::Buttons::Ok);
        Combo1->setEditText(shown);
        return;
    }
    if (*table == stored) {
        Combo1->setEditText(shown);
        return;
    }
    const MessageBox::Answer answer = MessageBox::show(
        QStringLiteral("Kelvaro ") + Lang[Text::WillCloseForLanguageMessage] + kCrLf + Lang[Text::StartAgainMessage],
        MessageBox::Icon::None, MessageBox::Buttons::OkCancel);
    if (answer != MessageBox::Answer::Ok) {
        Combo1->setEditText(shown);
        return;
    }
    Settings::save(QStringLiteral("Language"), *table);
    Shell::instance().cmdExit_Click();
}

void frmUtil::Combo1_KeyUp()
{
    Combo1->setEditText(shownLanguage());
}

void frmUtil::Check1_Click()
{
    Settings::save(QStringLiteral("Log"), Check1->isChecked() ? QStringLiteral("True") : QStringLiteral("False"));
}

void frmUtil::MetricOption_Click()
{
    storeUnits(QStringLiteral("metric"));
}

void frmUtil::USOption_Click()
{
    storeUnits(QStringLiteral("us"));
}

void frmUtil::takeStoredUnits(bool metric)
{
    (metric ? MetricOption : USOption)->click();
}

void frmUtil::holdShowReply(bool held)
{
    chkShowReply->setEnabled(!held);
}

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

void frmUtil::showStoredUnits()
{
    (PIDCalcs::currentUnits() == PIDCalcs::Units::Metric ? MetricOption : USOption)->setChecked(true);
}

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

void frmUtil::RTInitChartGraph()
{
    // The recording shown and the control panel's lamp box go back also without their windows;
    // a window not loaded yet has nothing more to reset, its load starts from the reset state.
    frmRealtime::forgetShownRecording();
    frmDTC::resetControlPanelReadout();
    emit WindowEvents::instance().unitsChanged();
}

void frmUtil::setLineColour(quint32 bgr)
{
    m_lineColour = bgr;
    for (QFrame *line : {Line1, Line2}) {
        QPalette p = line->palette();
        p.setColor(QPalette::WindowText, WindowHelpers::fromBgr(bgr));
        line->setPalette(p);
    }
}

bool frmUtil::saveDefaultPicture(const QString &path) const
{
    // Made in memory and put in place whole: a full disk leaves no empty picture behind.
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    if (!buffer.open(QIODevice::WriteOnly) || !Image1->pixmap().save(&buffer, "JPG"))
        return false;
    ReplacingFile file(path);
    return file.open() && file.write(jpeg) && file.commit();
}
