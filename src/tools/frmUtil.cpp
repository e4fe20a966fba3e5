/*
 * Runs the options window for interface, speed, port, units, language and simulation. The
 * constructor creates the controls and connects them; Form_Load then fills in texts and stored
 * settings, so it relies on every control existing. A click on a unit button goes through
 * storeUnits, which saves the choice and resets what depends on it. Simulation mode is global
 * state that decides whether that reset happens at once.
 */
#include "tools/frmUtil.h"

#include "frame/General.h"
#include "frame/TextLoader.h"
#include "frame/frmMDI.h"
#include "link/LinkState.h"
#include "link/PortChoice.h"
#include "obd/frmDTC.h"
#include "platform/ProgramFolder.h"
#include "platform/Settings.h"
#include "platform/WindowHelpers.h"
#include "tools/frmCalculator.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

frmUtil::frmUtil()
{
    Image1 = new QLabel(this);
    placeTwips(Image1, 6600, 240, 3000, 2250);
    Image1->setScaledContents(true);
    // If the file cannot be read the pixmap is null: the label stays blank and saveDefaultPicture
    // returns false.
    Image1->setPixmap(QPixmap(ProgramFolder::file(QStringLiteral("UtilDefault.png"))));

    auto radio = [this](int left, int top) { return placedTwips<QRadioButton>(this, left, top, 2600, 270); };
    // All the radio buttons share this window as parent, which would make them one exclusive set.
    // The three groups let interface, speed and units each keep a choice of their own.
    auto *interfaces = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i) {
        optInterface[i] = radio(240, 360 + i * 330);
        interfaces->addButton(optInterface[i], i);
    }
    auto *speeds = new QButtonGroup(this);
    // The index is also the button's id in the group, so it starts at 3 while the position counts
    // from 0: button 3 sits at 360 and button 4 at 360 + 330 = 690, level with the first two
    // interfaces.
    for (int i = 3; i <= 4; ++i) {
        OptionBaud[i] = radio(3240, 360 + (i - 3) * 330);
        speeds->addButton(OptionBaud[i], i);
    }
    auto *units = new QButtonGroup(this);
    MetricOption = radio(240, 1560);
    USOption = radio(240, 1890);
    units->addButton(MetricOption);
    units->addButton(USOption);
    Line1 = new QFrame(this);
    Line1->setFrameShape(QFrame::HLine);
    // Fills the gap between the two radio columns, which runs from 240 + 2600 = 2840 to 3240, at
    // about the middle of the first row (360 + 270 / 2 = 495). Line2 does the same one row lower.
    placeTwips(Line1, 2880, 500, 330, 30);
    Line2 = new QFrame(this);
    Line2->setFrameShape(QFrame::HLine);
    placeTwips(Line2, 2880, 830, 330, 30);

    auto button = [this](int left, int top) { return placedTwips<QPushButton>(this, left, top, 1800, 375); };
    cmdSelectPort = button(240, 2640);
    cmdFindPorts = button(2160, 2640);
    CMDAll = button(4080, 2640);
    cmdDebugON = button(240, 4560);
    cboPort = new QComboBox(this);
    placeTwips(cboPort, 240, 3120, 1800, 315);
    lblFindPorts = new QLabel(this);
    lblFindPorts->setWordWrap(true);
    placeTwips(lblFindPorts, 2160, 3120, 4200, 600);
    chkShowReply = new QCheckBox(this);
    placeTwips(chkShowReply, 240, 3840, 3000, 270);
    chkPicUpdate = new QCheckBox(this);
    placeTwips(chkPicUpdate, 6600, 2640, 3000, 270);
    Combo1 = new QComboBox(this);
    placeTwips(Combo1, 240, 5160, 1800, 315);
    Timer2 = new QTimer(this);
    createFinder();
    createSimulationSwitch();

    // clicked, unlike toggled, is not sent when code calls setChecked, so showing the stored units
    // does not save them again.
    connect(MetricOption, &QRadioButton::clicked, this, &frmUtil::MetricOption_Click);
    connectPortSelection();
    connect(cmdFindPorts, &QPushButton::clicked, this, &frmUtil::cmdFindPorts_Click);
    connect(USOption, &QRadioButton::clicked, this, &frmUtil::USOption_Click);
}

void frmUtil::Form_Load()
{
    WriteLog(QStringLiteral("Start loading Util form !"));
    WriteLog(QStringLiteral("Loading Util form part 1 !"));
    LoadWindowTexts(QStringLiteral("UTIL"), 673);
    setCaption(Lang[673]);
    placeBesideControlPanel();
    WriteLog(QStringLiteral("Loading Util form part 2 !"));
    // Emptied first, so that loading the form again does not list the languages twice. If the
    // query gives no result the list stays empty.
    Combo1->clear();
    if (const auto names = queryLanguageRows(Language, QStringLiteral("Language")))
        for (const QString &name : *names)
            Combo1->addItem(UnscrambleText(name));
    // Selects the entry equal to Language; when none matches, the selection stays as it was.
    Combo1->setCurrentText(Language);
    WriteLog(QStringLiteral("Loading Util form part 3 !"));
    cmdFindPorts->setText(Lang[685]);
    lblFindPorts->setText(PortChoice::searchHint());
    chkShowReply->setText(QStringLiteral("Show all COM data"));
    chkShowReply->setToolTip(QStringLiteral("At Events window !"));
    WriteLog(QStringLiteral("Util form : LoadPropertySettings start !"));
    // Runs after the search hint is set and before the simulation state is shown.
    LoadPropertySettings();
    WriteLog(QStringLiteral("Util form : LoadPropertySettings successful !"));
    cmdDebugON->setText(Lang[700]);
    cmdDebugOFF->setText(Lang[702]);
    showSimulationState(SimulationMode);
    WriteLog(QStringLiteral("Loading Util form part 4 !"));
    loadFinder();
    WriteLog(QStringLiteral("Form Util successfully loaded !"));
    WriteLog(kLogSeparator);
}

void frmUtil::LoadPropertySettings()
{
    // The stored port is read before the port search at the end, so BPortSelected is already set
    // when that search runs.
    BPortSelected = PortChoice::storedCommPort();
    WriteLog(QStringLiteral("LoadPropertySettings : BPortSelected = ") + QString::number(BPortSelected)
             + QStringLiteral(" !"));
    // With nothing stored the box starts unchecked.
    chkPicUpdate->setChecked(Settings::toBool(Settings::get(QStringLiteral("Autolink"), QStringLiteral("False"))));
    WriteLog(QStringLiteral("LoadPropertySettings : chkPicUpdate.Value = ")
             + QString::number(chkPicUpdate->isChecked() ? 1 : 0) + QStringLiteral(" !"));
    cboPort->clear();
    WriteLog(QStringLiteral("LoadPropertySettings : cmdFindOnlyCOMPort start !"));
    cmdFindOnlyCOMPort();
    WriteLog(QStringLiteral("LoadPropertySettings : cmdFindOnlyCOMPort successful !"));
}

void frmUtil::MetricOption_Click()
{
    storeUnits(QStringLiteral("metric"));
}

void frmUtil::USOption_Click()
{
    storeUnits(QStringLiteral("us"));
}

// Clicking the unit already stored saves nothing and resets nothing, but the calculator is
// unloaded on every click.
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
    frmDTC::instance().InitDTCForm();
}

void frmUtil::setLineColour(quint32 bgr)
{
    // The value is kept as well as painted, so the colour last set can be known without reading it
    // back from a palette.
    m_lineColour = bgr;
    for (QFrame *line : {Line1, Line2}) {
        QPalette p = line->palette();
        // A plain QFrame line is drawn in the WindowText colour, so changing that role recolours
        // it.
        p.setColor(QPalette::WindowText, WindowHelpers::fromBgr(bgr));
        line->setPalette(p);
    }
}

bool frmUtil::saveDefaultPicture(const QString &path) const
{
    // Writes JPEG whatever extension the path has, from the full pixmap and not the size scaled to
    // the label.
    return Image1->pixmap().save(path, "JPG");
}
