#include "tools/simulation/frmDemo.h"

#include "common/General.h"
#include "common/TextLoader.h"
#include "link/Link.h"
#include "livedata/frmRealtime.h"
#include "obd/frmDTC.h"
#include "platform/CaptionFit.h"
#include "platform/Shell.h"
#include "platform/WindowEvents.h"
#include "platform/WindowHelpers.h"
#include "tools/frmUtil.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShowEvent>

namespace {

constexpr int kWidthTwips = 3345;
constexpr int kHeightTwips = 5220;
constexpr int kLeftColumn = 120;
constexpr int kRightColumn = 1800;
constexpr int kFrameWidth = 1560;
constexpr int kFrameHeight = 840;

const QColor kWindowBlue(192, 192, 255);
const QColor kBoxYellow(255, 255, 192);
const QColor kScanOrange(255, 192, 128);

struct SliderDesign {
    int minimum, maximum, smallStep, largeStep, value;
};

// The code rows the insert buttons write: stored codes, pending codes.
const QStringList kStoredCodes = {QStringLiteral("P0100"), QStringLiteral("P0200"), QStringLiteral("P0300")};
const QStringList kPendingCodes = {QStringLiteral("P0110"), QStringLiteral("P0210"), QStringLiteral("P0310")};

} // namespace

frmDemo::frmDemo()
{
    setWindowTitle(QStringLiteral("Simulation Tool"));
    WindowHelpers::setBackColour(this, kWindowBlue);

    // A frame with its read-only value box above its slider.
    auto valueFrame = [this](QWidget *parent, int left, int top, const char *caption, const SliderDesign &d,
                             QLineEdit *&box, QScrollBar *&slider) {
        auto *frame = placedTwips<QGroupBox>(parent, left, top, kFrameWidth, kFrameHeight);
        frame->setTitle(QString::fromLatin1(caption));
        box = placedTwips<QLineEdit>(frame, 120, 240, kFrameWidth - 240, 285);
        box->setReadOnly(true);
        box->setAlignment(Qt::AlignCenter);
        WindowHelpers::setBackColour(box, kBoxYellow, QPalette::Base);
        slider = placedTwips<QScrollBar>(frame, 120, 570, kFrameWidth - 240, 210);
        slider->setOrientation(Qt::Horizontal);
        slider->setRange(d.minimum, d.maximum);
        slider->setSingleStep(d.smallStep);
        slider->setPageStep(d.largeStep);
        slider->setValue(d.value);
        box->setText(QString::number(d.value));
        return frame;
    };
    coolantGroup = valueFrame(this, kLeftColumn, 120, "Coolant temp", {-40, 215, 1, 5, 50}, txtDisp1, hscDisp1);
    engineSpeedGroup = valueFrame(this, kLeftColumn, 1080, "Engine RPM", {0, 16383, 1, 100, 1460}, txtDisp2, hscDisp2);
    vehicleSpeedGroup = valueFrame(this, kLeftColumn, 2040, "Vehicle Speed", {0, 255, 1, 5, 60}, txtDisp3, hscDisp3);
    airFlowGroup = valueFrame(this, kLeftColumn, 3000, "MAF Air Flow", {0, 655, 1, 10, 320}, txtDisp4, hscDisp4);
    accelerationGroup = valueFrame(this, kLeftColumn, 3960, "Acceleration test", {0, 255, 1, 5, 0}, txtAccel, hscAccel);
    scanIntervalGroup = valueFrame(this, kRightColumn, 3000, "Scan Interval", {0, 100, 5, 10, 50}, txtScan, hscScan);
    scanIntervalGroup->resize(Twips::toPx(1320), scanIntervalGroup->height());
    for (QWidget *w : {static_cast<QWidget *>(txtScan), static_cast<QWidget *>(hscScan)})
        w->resize(Twips::toPx(1320 - 240), w->height());
    WindowHelpers::setBackColour(scanIntervalGroup, kScanOrange);

    auto button = [this](int top, const char *caption) {
        auto *b = placedTwips<QPushButton>(this, kRightColumn, top, 1320, 495);
        b->setText(QString::fromLatin1(caption));
        return b;
    };
    cmdInsDTC = button(240, "Insert DTC");
    cmdInsPDTC = button(840, "Insert Pending DTC");
    cmdExitDemo = button(4320, "Exit Demo Mode");

    const std::pair<QScrollBar *, QLineEdit *> pairs[] = {
        {hscDisp1, txtDisp1}, {hscDisp2, txtDisp2}, {hscDisp3, txtDisp3},
        {hscDisp4, txtDisp4}, {hscAccel, txtAccel}, {hscScan, txtScan}};
    // valueChanged covers both a finished change and every step of a drag.
    for (const auto &[slider, box] : pairs)
        connect(slider, &QScrollBar::valueChanged, box, [edit = box](int value) { edit->setText(QString::number(value)); });
    connect(hscScan, &QScrollBar::valueChanged, this, [this] { ScanDelay = boxValue(txtScan); });

    connect(cmdInsDTC, &QPushButton::clicked, this, &frmDemo::cmdInsDTC_Click);
    connect(cmdInsPDTC, &QPushButton::clicked, this, &frmDemo::cmdInsPDTC_Click);
    connect(cmdExitDemo, &QPushButton::clicked, this, &frmDemo::cmdExitDemo_Click);
}

QString frmDemo::channelInput(int channel) const
{
    const QLineEdit *boxes[] = {nullptr, txtDisp1, txtDisp2, txtDisp3, txtDisp4};
    return boxes[channel]->text();
}

int frmDemo::simulatedSpeed() const
{
    return boxValue(txtAccel);
}

void frmDemo::enableExit(bool enabled)
{
    cmdExitDemo->setEnabled(enabled);
}

void frmDemo::enableChannelInputs(bool enabled)
{
    for (QWidget *w : std::initializer_list<QWidget *>{hscDisp2, hscDisp3, hscDisp4, txtDisp2, txtDisp3, txtDisp4})
        w->setEnabled(enabled);
}

int frmDemo::boxValue(const QLineEdit *box)
{
    return box->text().toInt();
}

namespace {

// A caption too long for its button at the design size goes on two lines, broken at the blank
// nearest its middle: the button is tall enough for two.
void setButtonCaption(QPushButton *button, const QString &caption)
{
    button->setText(caption);
    if (CaptionFit::fits(button))
        return;
    const qsizetype middle = caption.size() / 2;
    qsizetype best = -1;
    for (qsizetype i = 1; i + 1 < caption.size(); ++i)
        if (caption.at(i) == QLatin1Char(' ') && (best < 0 || qAbs(i - middle) < qAbs(best - middle)))
            best = i;
    if (best > 0)
        button->setText(caption.left(best) + QLatin1Char('\n') + caption.mid(best + 1));
}

} // namespace

void frmDemo::Form_Load()
{
    if (LoadWindowSlice(QStringLiteral("DEMO"), 295, 314)) {
        setWindowTitle(Lang[Text::SimulationTitle]);
        QGroupBox *const frames[] = {coolantGroup, engineSpeedGroup,  vehicleSpeedGroup,
                                     airFlowGroup, accelerationGroup, scanIntervalGroup};
        for (int i = 0; i < 6; ++i)
            frames[i]->setTitle(Lang[Text::SimulatedValueCaptions + i]);
        setButtonCaption(cmdInsDTC, Lang[Text::InsertCodeCaption]);
        setButtonCaption(cmdInsPDTC, Lang[Text::InsertPendingCodeCaption]);
        cmdExitDemo->setText(Lang[Text::ExitSimulationCaption]);
    }
    ScanDelay = boxValue(txtScan);

    // A quarter of the screen down, beside the frame, where it leaves the acceleration test's
    // readouts in view: right of the frame, or left of it, where the screen has room; only a
    // screen without room on either side gets it inside, its right edge on the frame's. The
    // window is shown by switching the simulation on, not by its first reference.
    resize(Twips::toPx(kWidthTwips), Twips::toPx(kHeightTwips));
    const QRect screen = this->screen() ? this->screen()->geometry() : QRect();
    const QRect frame = Shell::instance().frameGeometry();
    int left = frame.x() + frame.width() - width();
    if (frame.right() + width() <= screen.right())
        left = frame.right() + 1;
    else if (frame.left() - width() >= screen.left())
        left = frame.left() - width();
    move(left, screen.y() + screen.height() / 4);
}

void frmDemo::showEvent(QShowEvent *event)
{
    ToolWindow::showEvent(event);
    if (!event->spontaneous())
        Form_Shown();
}

// Once per showing, not on every repaint: the control panel shows the simulated connection.
void frmDemo::Form_Shown()
{
    Shell::instance().showSimulationConnected();
    Link::connectionReady();
    emit WindowEvents::instance().linkChanged();
    AddTraffic(Lang[Text::ReadyForDiagnosticsLine]);
}

void frmDemo::closeEvent(QCloseEvent *event)
{
    // A simulated run or test reads this window and locks Exit while it lasts: the close box
    // waits for it as Exit does.
    if (SimulationMode && !cmdExitDemo->isEnabled()) {
        event->ignore();
        return;
    }
    // The close box leaves the simulation and unloads the window: the next switch-on starts
    // again from the design values.
    event->accept();
    frmUtil::instance().cmdDebugOFF_Click();
    unload();
}

void frmDemo::cmdInsDTC_Click()
{
    Shell &shell = Shell::instance();
    shell.showMil(Lang[Text::FreezeFrameYes]);
    shell.showLamp(true);
    shell.showCodeCount(QStringLiteral("3"));
    frmDTC::instance().showSimulatedCodes(false, kStoredCodes);
}

void frmDemo::cmdInsPDTC_Click()
{
    Shell::instance().showLamp(true);
    frmDTC::instance().showSimulatedCodes(true, kPendingCodes);
}

void frmDemo::enableExit()
{
    cmdExitDemo->setEnabled(true);
}

void frmDemo::cmdExitDemo_Click()
{
    frmDTC &dtc = frmDTC::instance();
    dtc.releaseSelectors();
    frmUtil::instance().cmdDebugOFF_Click();
    frmRealtime &realtime = frmRealtime::instance();
    realtime.InitRealTimeForm();
    dtc.clearSimulatedCodes();
    realtime.resetAfterDemonstration();
}
