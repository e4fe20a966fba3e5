/*
 * Builds the control panel and turns its button presses into connecting, closing the port,
 * switching windows and ending the program. The constructor places the widgets and wires the
 * buttons; Form_Load() then fills in the language's texts. The widgets also hold state that is
 * read back: the Connect button's caption tells whether a link came up, and the lamp box's labels
 * give the code count and the freeze frame state. Window switches go through showOnly(), which
 * hides the other main windows, shows the chosen one and disables its button.
 */
#include "frame/frmControl.h"

#include "common/General.h"
#include "common/TextLoader.h"
#include "frame/frmMain.h"
#include "frame/frmMDI.h"
#include "link/LinkState.h"
#include "link/SendCommand.h"
#include "livedata/frmRealtime.h"
#include "multiwindow/LiveWindows.h"
#include "obd/Connect.h"
#include "obd/Discovery.h"
#include "obd/frmDTC.h"
#include "obd/ObdState.h"
#include "platform/EventPump.h"
#include "platform/MousePointer.h"
#include "platform/ProgramEnd.h"
#include "platform/ProgramFolder.h"
#include "platform/SerialPortControl.h"
#include "platform/WaitBox.h"
#include "platform/WindowHelpers.h"
#include "tools/ascii/frmASCIITable.h"
#include "tools/calculator/frmCalculator.h"
#include "tools/frmUtil.h"
#include "vehicle/frmAcceleration.h"
#include "vehicle/frmMode5.h"
#include "vehicle/frmMode6.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMdiArea>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QTabWidget>

namespace {

QPixmap lampPicture(const char *name)
{
    return QPixmap(ProgramFolder::delivered(QString::fromLatin1(name)));
}

} // namespace

frmControl::frmControl()
{
    QFont small = font();
    small.setPointSize(8);
    setFont(small);
    // The tops are 480 twips apart for buttons 420 high, which leaves a gap of 60; the steps of
    // 720 before cmdMainScreen and cmdExit set the groups apart.
    auto button = [this](int top) { return placedTwips<QPushButton>(this, 120, top, 1700, 420); };
    cmdConnect = button(120);
    cmdClosePort = button(600);
    cmdMainScreen = button(1320);
    cmdDTC = button(1800);
    cmdRealData = button(2280);
    cmdMode5 = button(2760);
    cmdAccel = button(3240);
    cmdUtil = button(3720);
    cmdExit = button(4440);
    cmdClosePort->setEnabled(false);
    cmdMainScreen->setEnabled(false);
    resetWhenUnloaded(this, [] { Link::connectionEnded(); });

    fmeDTCStatus = new QGroupBox(this);
    placeTwips(fmeDTCStatus, 60, 5160, 1820, 2400);
    auto label = [this](int left, int top, int width) {
        return placedTwips<QLabel>(fmeDTCStatus, left, top, width, 260);
    };
    milCaption = label(60, 300, 1260);
    lblMIL = label(1320, 300, 480);
    codeCountCaption = label(60, 600, 1260);
    lblDTC = label(1320, 600, 480);
    freezeFrameStateCaption = label(60, 900, 1260);
    lblFFData = label(1320, 900, 480);
    milLamp = new QLabel(fmeDTCStatus);
    placeTwips(milLamp, 660, 1380, 480, 480);
    milLamp->setScaledContents(true);
    // MilON and MilOFF stay hidden and only keep the two pictures loaded; milLamp is the label the
    // user sees, and showLamp() gives it one picture or the other.
    MilON = new QLabel(this);
    MilON->setPixmap(lampPicture("MilOn.png"));
    MilON->hide();
    MilOFF = new QLabel(this);
    MilOFF->setPixmap(lampPicture("MilOff.png"));
    MilOFF->hide();
    milLamp->setPixmap(MilOFF->pixmap());

    connect(cmdConnect, &QPushButton::clicked, this, &frmControl::cmdConnect_Click);
    connect(cmdClosePort, &QPushButton::clicked, this, &frmControl::cmdClosePort_Click);
    connect(cmdMainScreen, &QPushButton::clicked, this, &frmControl::cmdMainScreen_Click);
    connect(cmdDTC, &QPushButton::clicked, this, &frmControl::cmdDTC_Click);
    connect(cmdRealData, &QPushButton::clicked, this, &frmControl::cmdRealData_Click);
    connect(cmdMode5, &QPushButton::clicked, this, &frmControl::cmdMode5_Click);
    connect(cmdAccel, &QPushButton::clicked, this, &frmControl::cmdAccel_Click);
    connect(cmdUtil, &QPushButton::clicked, this, &frmControl::cmdUtil_Click);
    connect(cmdExit, &QPushButton::clicked, this, &frmControl::cmdExit_Click);
}

void frmControl::Form_Load()
{
    WriteLog(QStringLiteral("Form Control start loading !"));
    WriteLog(QStringLiteral("Form Control GetSettings successfully !"));
    LoadWindowTexts(QStringLiteral("Control"), 0, 30, 663);

    // The panel fills the left edge of the frame's client area from top to bottom, so its height
    // is taken from the frame while its width is fixed.
    const int clientHeight = frmMDI::instance().clientSizeTwips().height();
    setTwipsGeometry(0, 0, kPanelWidthTwips, clientHeight);

    setCaption(QStringLiteral(" ") + Lang[Text::ControlTitle]);
    // The order must match the language table: entry i of the captions, and of the tips further
    // down, belongs to button i, from Connect at 0 to Exit at 8. Moving a button here without its
    // texts would mislabel it.
    QPushButton *const buttons[] = {cmdConnect, cmdClosePort, cmdMainScreen, cmdDTC, cmdRealData,
                                    cmdMode5,   cmdAccel,     cmdUtil,       cmdExit};
    for (int i = 0; i < 9; ++i)
        buttons[i]->setText(Lang[Text::ControlButtonCaptions + i]);
    fmeDTCStatus->setTitle(Lang[Text::CodeStatusCaption]);
    milCaption->setText(Lang[Text::MilCaption] + QStringLiteral(" :"));
    codeCountCaption->setText(Lang[Text::CodeCountCaption] + QStringLiteral(" :"));
    freezeFrameStateCaption->setText(Lang[Text::FreezeFrameStateCaption] + QStringLiteral(" :"));
    milLamp->setToolTip(Lang[Text::MilTip]);
    for (int i = 0; i < 9; ++i)
        buttons[i]->setToolTip(Lang[Text::ControlButtonTips + i]);

    WriteLog(QStringLiteral("Form Control successfully loaded !"));
    WriteLog(kLogSeparator);
}

// Reads the count back from the label, so the label is its only store. "12" gives 12 and "?" gives
// 0.
int frmControl::codeCount() const
{
    int value = 0;
    for (QChar c : lblDTC->text().trimmed()) {
        // The limit stops the loop long before an int could overflow: "1234567" ends at 123456,
        // which is already above 100000, and the highest value that can come out is 1000009.
        if (!c.isDigit() || value > 100000)
            break;
        value = value * 10 + c.digitValue();
    }
    return value;
}

void frmControl::showLamp(bool on)
{
    milLamp->setPixmap(on ? MilON->pixmap() : MilOFF->pixmap());
}

// Leaves the freeze frame label alone. The count is written as a bare number so that codeCount()
// can read it back.
void frmControl::showLampStatus(bool lampOn, int codes)
{
    lblDTC->setText(QString::number(codes));
    lblMIL->setText(lampOn ? Lang[Text::OnWord] : Lang[Text::OffWord]);
    showLamp(lampOn);
}

void frmControl::showMil(const QString &text)
{
    lblMIL->setText(text);
}

void frmControl::showCodeCount(const QString &text)
{
    lblDTC->setText(text);
}

void frmControl::showFreezeFrameState(const QString &text)
{
    lblFFData->setText(text);
}

// After this codeCount() returns 0, the same as for a count of no codes; milShown() still tells
// the two apart by its "?".
void frmControl::resetLampBox()
{
    lblMIL->setText(QStringLiteral("?"));
    lblDTC->setText(QStringLiteral("?"));
    lblFFData->setText(QStringLiteral("?"));
    showLamp(false);
}

QString frmControl::milShown() const
{
    return lblMIL->text();
}

// Compares the label with the language's own text, so it holds only when showFreezeFrameState()
// was given that same Lang entry.
bool frmControl::freezeFrameShownStored() const
{
    return lblFFData->text() == Lang[Text::FreezeFrameYes];
}

// The new caption is more than a label: cmdConnect_Click() compares it with ConnectCaption to
// learn whether the connect succeeded.
void frmControl::showConnected()
{
    cmdConnect->setText(Lang[Text::RefreshCaption]);
    cmdClosePort->setEnabled(true);
}

void frmControl::enableConnect(bool enabled)
{
    cmdConnect->setEnabled(enabled);
}

void frmControl::enableClosePort(bool enabled)
{
    cmdClosePort->setEnabled(enabled);
}

bool frmControl::portCloseable() const
{
    return cmdClosePort->isEnabled();
}

// Either value of `enabled` leaves the kept button as it was. A `kept` other than RealData means
// cmdAccel, and cmdExit is not in the list, so the program can still be ended while the rest are
// disabled.
void frmControl::enableWindowButtons(bool enabled, Shell::PanelButton kept)
{
    QPushButton *const keptButton = kept == Shell::PanelButton::RealData ? cmdRealData : cmdAccel;
    for (QPushButton *b : {cmdClosePort, cmdConnect, cmdMainScreen, cmdDTC, cmdRealData, cmdMode5, cmdAccel, cmdUtil})
        if (b != keptButton)
            b->setEnabled(enabled);
}

QString frmControl::mainScreenButtonText() const
{
    return cmdMainScreen->text();
}

// Puts the connection buttons back to their unconnected state; the caption must be ConnectCaption
// again, as cmdConnect_Click() takes another one for a link that is up.
void frmControl::InitControlForm()
{
    cmdConnect->setText(Lang[Text::ConnectCaption]);
    Link::connectionEnded();
    // The live-value windows hold the connection buttons until their Close All gives them back,
    // also when the link is lost under them.
    cmdConnect->setEnabled(!LiveWin[1].open);
    cmdClosePort->setEnabled(false);
}

void frmControl::cmdConnect_Click()
{
    // A press while a connect, a discovery or a request is under way would clear the supported
    // tables and the traffic list under it: it is ignored.
    if (m_connecting || Discovery::Running() || RequestWaiting())
        return;
    // The rollback clears m_connecting however the function is left, so an early return added
    // later cannot leave the button ignoring presses.
    const QScopedValueRollback<bool> guard(m_connecting, true);
    ConnectOptions options;
    // The live-data window redraws its channels on the supported tables, empty by now.
    options.forgotten = [this] {
        frmMain::instance().enableVehicleInfo(false);
        MousePointer::setBusy();
        frmRealtime::instance().switchGaugesOff();
        frmUtil::instance().lockForConnect(true);
        frmMode5::instance().clearTestProgress();
        // A connect to a silent adapter can take minutes of speed search: the close button stops it.
        cmdClosePort->setEnabled(true);
    };
    Connect(options);

    // A caption still reading ConnectCaption means no link came up, so the close button and the
    // utility window's lock, both set in the callback above, are taken back. After a successful
    // connect they stay as they are.
    if (cmdConnect->text() == Lang[Text::ConnectCaption]) {
        cmdClosePort->setEnabled(false);
        frmUtil::instance().lockForConnect(false);
    }
}

// Also run by cmdExit_Click() when the port is open, so whatever is added here happens at program
// end too.
void frmControl::cmdClosePort_Click()
{
    frmMain::instance().enableVehicleInfo(false);
    // Connect is disabled before the port is closed, so that a press cannot start a new connect
    // while the old link is being taken down.
    cmdConnect->setEnabled(false);
    showLamp(false);
    frmRealtime::instance().switchGaugesOff();
    frmMode5::instance().showConnectPrompt();

    Link::instance().closePortByUser();
    frmDTC::instance().InitDTCForm();
    if (SimulationMode)
        frmUtil::instance().cmdDebugOFF_Click();
    frmUtil::instance().lockForConnect(false);
}

void frmControl::cmdExit_Click()
{
    EventPump::doEvents();
    // The units are stored before the port is closed, because cmdClosePort_Click() also runs
    // cmdDebugOFF_Click() in simulation mode.
    if (SimulationMode)
        frmUtil::instance().storeUnitsBeforeSimulation();
    if (Link::instance().Comm1->isOpen()) {
        cmdClosePort_Click();
    } else {
        WaitBox::instance().showExit();
        Delay(700);
    }

    // ProgramEnd::now() does not return, so the positions of the two tool windows have to be
    // stored before it.
    frmCalculator &calculator = frmCalculator::instance();
    calculator.hide();
    calculator.storePosition(frmCalculator::kKeyX, frmCalculator::kKeyY);
    frmASCIITable &table = frmASCIITable::instance();
    table.hide();
    table.storePosition(frmASCIITable::kKeyX, frmASCIITable::kKeyY);

    WriteLog(QStringLiteral("Control: 'End' - Command"));
    ProgramEnd::now();
}

// Hides first and shows last, so two main windows are not up together during the switch.
void frmControl::showOnly(MainWindow which)
{
    // Hiding a window that is not loaded yet loads it (hidden), texts and all.
    if (which != MainWindow::Main)
        frmMain::instance().hideWindow();
    if (which != MainWindow::DTC)
        frmDTC::instance().hideWindow();
    if (which != MainWindow::Mode5)
        frmMode5::instance().hideWindow();
    // This window alone is asked whether it is loaded, so that switching between the others does
    // not load it just to hide it.
    if (which != MainWindow::Mode6 && frmMode6::isLoaded())
        frmMode6::instance().hideWindow();
    if (which != MainWindow::Realtime)
        frmRealtime::instance().hideWindow();
    if (which != MainWindow::Accel)
        frmAcceleration::instance().hideWindow();
    if (which != MainWindow::Util)
        frmUtil::instance().hideWindow();

    // A new MainWindow value needs a case here, a hide step above and, if it has a button, a line
    // below.
    switch (which) {
    case MainWindow::Main: frmMain::instance().showWindow(); break;
    case MainWindow::DTC: frmDTC::instance().showWindow(); break;
    case MainWindow::Mode5: frmMode5::instance().showWindow(); break;
    case MainWindow::Mode6: frmMode6::instance().showWindow(); break;
    case MainWindow::Realtime: frmRealtime::instance().showWindow(); break;
    case MainWindow::Accel: frmAcceleration::instance().showWindow(); break;
    case MainWindow::Util: frmUtil::instance().showWindow(); break;
    }

    // Sets these six buttons outright, whatever enableWindowButtons() left them at. Mode6 has no
    // button on the panel, so with it showing the six are all enabled and cmdRealData can lead
    // back.
    cmdMainScreen->setEnabled(which != MainWindow::Main);
    cmdDTC->setEnabled(which != MainWindow::DTC);
    cmdRealData->setEnabled(which != MainWindow::Realtime);
    cmdMode5->setEnabled(which != MainWindow::Mode5);
    cmdAccel->setEnabled(which != MainWindow::Accel);
    cmdUtil->setEnabled(which != MainWindow::Util);
}

void frmControl::cmdMainScreen_Click()
{
    showOnly(MainWindow::Main);
    frmUtil::instance().stopPictureRotation();
}

void frmControl::cmdDTC_Click()
{
    // The codes are read before the window is switched; the codes page is brought up once the
    // window shows.
    ReadCodesFromTheTop();
    showOnly(MainWindow::DTC);
    frmUtil::instance().stopPictureRotation();
    frmDTC::instance().showCodesPage();
}

void frmControl::cmdRealData_Click()
{
    // Chosen before the switch, so the window already stands on its main page when it appears.
    frmRealtime::instance().showMainPage();
    showOnly(MainWindow::Realtime);
    frmUtil::instance().stopPictureRotation();
}

void frmControl::cmdMode5_Click()
{
    showOnly(MainWindow::Mode5);
    frmUtil::instance().stopPictureRotation();
    frmMode5::instance().UpdateTIDSupported();
}

void frmControl::showMonitorTests()
{
    showOnly(MainWindow::Mode6);
    frmUtil::instance().stopPictureRotation();
    frmMode6::instance().showAndRead();
}

void frmControl::cmdAccel_Click()
{
    showOnly(MainWindow::Accel);
    frmUtil::instance().stopPictureRotation();
}

// Unlike the other window buttons, this one does not stop the picture rotation, which belongs to
// the window being shown.
void frmControl::cmdUtil_Click()
{
    showOnly(MainWindow::Util);
}
