#include "frame/frmMDI.h"

#include "common/ComposedText.h"
#include "common/General.h"
#include "common/TextLoader.h"
#include "displays/PaintPacer.h"
#include "frame/frmControl.h"
#include "frame/frmMain.h"
#include "link/LinkState.h"
#include "link/PortChoice.h"
#include "livedata/frmRealtime.h"
#include "obd/ObdState.h"
#include "platform/EventPump.h"
#include "platform/GetIEVersion.h"
#include "platform/MessageBox.h"
#include "platform/ProgramFolder.h"
#include "platform/SerialPortControl.h"
#include "platform/Settings.h"
#include "platform/ToolkitTexts.h"
#include "platform/WaitBox.h"
#include "platform/WindowHelpers.h"
#include "tools/frmUtil.h"
#include "tools/reports/frmPrint.h"
#include "vehicle/frmMode5.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTime>
#include <QTimer>
#include <cerrno>

namespace {

struct PanelDesign {
    const char *key;
    const char *tooltip;
};

constexpr PanelDesign kPanels[8] = {
    {"", ""},
    {"stbPort", "Current selected port & status"},
    {"stbChip", "Currently connected interface"},
    {"stbEcho", "Interface Echo setting"},
    {"stbLineFeed", "Interface LineFeed setting"},
    {"stbInterface", "Interface status"},
    {"stbECU", "ECU status"},
    {"stbTime", "Guess what, this is a clock!"},
};

constexpr int kFrameWidthTwips = 12000;
constexpr int kFrameHeightTwips = 9000;

// What the user can do about settings that cannot be stored, by the reason the store gives in
// the system's words: room on a full disk, a file system mounted read-only, the right to write.
// Another reason (a file or folder in the way, a file-size limit) gets no advice.
QString settingsAdvice(const QString &why)
{
    struct Advice
    {
        int error;
        int text;
    };
    static constexpr Advice kAdvice[] = {{ENOSPC, Text::SettingsAdviceDiskFull}, {EDQUOT, Text::SettingsAdviceDiskFull}, {EROFS, Text::SettingsAdviceReadOnly}, {EACCES, Text::SettingsAdviceNoPermission}, {EPERM, Text::SettingsAdviceNoPermission}};
    for (const Advice &a : kAdvice)
        if (why == qt_error_string(a.error))
            return QLatin1Char(' ') + Lang[a.text];
    return QString();
}

// Settings that did not reach the disk are said once, by the frame's texts, which are loaded
// from the start's end on: then for the start's own, later as soon as one fails.
void tellSettingsNotStored()
{
    if (const std::optional<QString> why = Settings::storeFailureToTell())
        MessageBox::show(ComposedText::fill(Lang[Text::SettingsNotStoredMessage], {QDir::toNativeSeparators(Settings::fileName()), *why})
                             + settingsAdvice(*why),
                         MessageBox::Icon::Exclamation);
}

// The language table's backup copy, which the main window checks; only a plain table name is copied.
void copyLanguageBackup()
{
    if (isPlainTableName(Language))
        frmMain::makeBackupCopy(Language + QStringLiteral(".dbf"), Language + QStringLiteral(".bak"));
}

} // namespace

frmMDI::frmMDI()
    : m_area(new QMdiArea(this))
{
    setCentralWidget(m_area);
    m_area->setBackground(QColor(0x80, 0x80, 0x80));
    // The live data, its chart and the traffic list change with every exchange.
    PaintPacer::pace(this);

    QFont arial(QStringLiteral("Arial"));
    statusBar()->setFont(arial);
    statusBar()->setSizeGripEnabled(false);
    Link &link = Link::instance();
    for (int i = 1; i <= 7; ++i) {
        auto *label = new QLabel(link.panelText(i));
        label->setObjectName(QString::fromLatin1(kPanels[i].key));
        label->setToolTip(QString::fromLatin1(kPanels[i].tooltip));
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        statusBar()->addWidget(label, i == Link::stbTime ? 0 : 1);
        m_panels[i] = label;
    }

    clockTimer = new QTimer(this);
    clockTimer->setInterval(10000);
    connect(clockTimer, &QTimer::timeout, this, &frmMDI::clockTimer_Timer);
    clockTimer->start();

    WindowHelpers::makeFixedFrame(this, Twips::toPx(kFrameWidthTwips), Twips::toPx(kFrameHeightTwips));
    connect(qApp, &QCoreApplication::aboutToQuit, this, &frmMDI::MDIForm_Unload);
}

frmMDI::~frmMDI()
{
    Settings::onStoreFailure({}); // a failure after the frame's run has no window to be said in
}

QSize frmMDI::clientSizeTwips() const
{
    layout()->activate(); // places the MDI area inside the fixed frame before the first show
    return QSize(Twips::fromPx(m_area->width()), Twips::fromPx(m_area->height()));
}

QLabel *frmMDI::panel(int index) const
{
    return (index >= 1 && index <= 7) ? m_panels[index] : nullptr;
}

void frmMDI::showPanelText(int index, const QString &text)
{
    if (QLabel *p = panel(index))
        p->setText(text);
}

void frmMDI::showPanelToolTip(int index, const QString &tip)
{
    if (QLabel *p = panel(index))
        p->setToolTip(tip.isEmpty() ? QString::fromLatin1(kPanels[index].tooltip) : tip);
}

QString frmMDI::versionText()
{
    return QStringLiteral("%1.%2%3").arg(KELVARO_VERSION_MAJOR).arg(KELVARO_VERSION_MINOR).arg(KELVARO_VERSION_PATCH);
}

void frmMDI::MDIForm_Load()
{
    ReadLogSwitch();

    // A chosen language without its table: English for this run, said once the windows are up.
    const QString chosen = Settings::get(QStringLiteral("Language"), QStringLiteral("English"));
    const bool chosenTableMissing = UseEnglishForThisRun();
    ReadChosenLanguage();
    if (logging()) {
        QFile::remove(ProgramFolder::file(QStringLiteral("Log/KelvaroLog.txt")));
        WriteLog(QStringLiteral("MDI: Started loading form MDI !"));
    }
    WriteLog(QStringLiteral("MDI: Copy Files !"));
    if (frmPrint::isLoaded())
        frmPrint::unload();
    frmMain::makeBackupCopy(QStringLiteral("Codes.dbf"), QStringLiteral("Codes.bak"));
    copyLanguageBackup();

    WriteLog(QStringLiteral("MDI: ") + GetIEVersionString());

    // A table that is there but cannot be read shows English until the check names it.
    LoadWindowTextsWithFallback(QStringLiteral("GENERAL"), 752);
    LoadWindowTextsWithFallback(QStringLiteral("MDI"), 164);
    ToolkitTexts::useLanguage(Language);

    WriteLog(QStringLiteral("MDI: Show User-Start-Wait-Screen"));
    WaitBox::instance().showStartUp();
    EventPump::doEvents();

    Link::instance().InitMDIForm();
    clockTimer_Timer();
    // The live-data window loads when first used; the texts the other windows and the core take
    // from its slice are there from the start.
    LoadWindowTexts(QStringLiteral("REALTIME"), 436);

    ForgetSupportedTests();
    PicUpdateStarted = false;

    FillSpeedTables();

    WriteLog(QStringLiteral("MDI: SavePicture Default.jpg"));
    frmUtil::instance().saveDefaultPicture(ProgramFolder::file(QStringLiteral("Default.jpg")));

    WriteLog(QStringLiteral("MDI: Retrieve last port settings"));
    WriteLog(QStringLiteral("MDI: Retrieve last Chipset selected settings"));
    WriteLog(QStringLiteral("MDI: Retrieve last saved interface type"));
    PortChoice::loadStored();
    FormMdiCaption(SelIF == 1 ? ELM327Baud : QStringLiteral("9600"));

    const bool metric = Settings::get(QStringLiteral("US_METRIC"), QStringLiteral("metric")) == QLatin1String("metric");
    frmUtil::instance().takeStoredUnits(metric);

    // The frame is fixed at construction: no minimise, maximise or close box, no resizing.
    WriteLog(QStringLiteral("MDI: Remove MIN/MAX buttons"));
    WriteLog(QStringLiteral("MDI: Disable the X-box"));
    WriteLog(QStringLiteral("MDI: Disable the X-button menu"));

    frmMode5::instance();

    WriteLog(QStringLiteral("MDI: Show default windows at startup"));
    show();
    frmControl::instance().showWindow();
    frmMain::instance().showWindow();
    if (chosenTableMissing)
        MessageBox::show(ComposedText::fill(Lang[Text::LanguageTableMissingMessage], {QDir::toNativeSeparators(ProgramFolder::delivered(chosen + QStringLiteral(".dbf"))),
                                                        chosen}),
                         MessageBox::Icon::Exclamation);
    tellSettingsNotStored();
    // Out of the save that failed: the box waits for the event loop.
    Settings::onStoreFailure([] { QTimer::singleShot(0, qApp, tellSettingsNotStored); });

    WriteLog(QStringLiteral("Form MDI successfully loaded !"));
    WriteLog(kLogSeparator);
}

void frmMDI::MDIForm_Unload()
{
    Link::instance().ClosePort();
}

void frmMDI::closeEvent(QCloseEvent *event)
{
    // The program ends through the control panel's exit only.
    event->ignore();
}

void frmMDI::FormMdiCaption(const QString &baud)
{
    // InterfaceTitle and MultiProtocolInterfaceTitle name the interface around its chip, in the language's word order.
    const QString head = QStringLiteral(" Kelvaro v") + versionText() + QStringLiteral(" - ");
    switch (SelIF) {
    case 0:
        setWindowTitle(head + Lang[Text::InterfaceTitle].arg(QStringLiteral("ELM320/322/323")));
        break;
    case 1:
        // An open port without a speed (a network adapter) has none to show.
        if (const SerialPortControl *port = Link::instance().Comm1; port->isOpen() && !port->has().speed)
            setWindowTitle(head + Lang[Text::MultiProtocolInterfaceTitle].arg(QStringLiteral("ELM327")) + QStringLiteral(" - ") + Lang[Text::SerialSettingsWord]
                           + QStringLiteral(" = ") + Link::speedlessSettings(*port));
        else
            setWindowTitle(head + Lang[Text::MultiProtocolInterfaceTitle].arg(QStringLiteral("ELM327")) + QLatin1Char(' ') + baud + QStringLiteral(" Baud"));
        break;
    case 2:
        setWindowTitle(head + Lang[Text::MultiProtocolInterfaceTitle].arg(QStringLiteral("mOByDic")));
        break;
    default:
        break;
    }
}

void frmMDI::clockTimer_Timer()
{
    Link::instance().setPanelText(Link::stbTime, QTime::currentTime().toString(QStringLiteral("hh:mm:ss")).left(5));
    // The clock gauge is drawn only while its tab shows, which needs the live-data window loaded.
    if (frmRealtime::isLoaded() && frmRealtime::instance().gaugePageShown())
        frmRealtime::instance().DrawGauge2();
}
