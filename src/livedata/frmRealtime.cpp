/*
 * Builds the live-data window's controls and, in Form_Load(), fills their captions from the Lang
 * table and places the window. The Calibrate button leads to the voltage calibration dialog, which
 * opens only while the serial port is open.
 */
#include "livedata/frmRealtime.h"

#include "frame/General.h"
#include "frame/TextLoader.h"
#include "frame/frmMDI.h"
#include "link/frmCalibrate.h"
#include "platform/MessageBox.h"
#include "platform/SerialPortControl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTime>
#include <QVBoxLayout>

// The window is parent to every control and deletes them with itself; the layout stacks them in
// the order added.
frmRealtime::frmRealtime()
    : tabRealTime(new QTabWidget(this))
    , CheckGauge(new QCheckBox(this))
    , cboGen1(new QComboBox(this))
    , Calibrate(new QPushButton(this))
    , Label7(new QLabel(this))
    , Label1(new QLabel(this))
    , Label2(new QLabel(this))
    , Label3(new QLabel(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tabRealTime);
    layout->addWidget(CheckGauge);
    layout->addWidget(cboGen1);
    layout->addWidget(Calibrate);
    for (QLabel *label : {Label7, Label1, Label2, Label3})
        layout->addWidget(label);
    Calibrate->setToolTip(QStringLiteral("Calibrate ELM327 Voltage"));
    // Hidden at first, as it belongs to the interface voltage on channel 1.
    Calibrate->hide();
    connect(Calibrate, &QPushButton::clicked, this, &frmRealtime::Calibrate_Click);
    // The pages need no parent here: addTab() hands them to the tab widget.
    for (int page = 0; page < 6; ++page)
        tabRealTime->addTab(new QWidget, QString());
}

void frmRealtime::Form_Load()
{
    WriteLog(QStringLiteral("Start loading Realtime form !"));
    LoadWindowTexts(QStringLiteral("REALTIME"), 436);
    WriteLog(QStringLiteral("Initialise Realtime form !"));
    setCaption(Lang[436]);
    Calibrate->setText(Lang[446]);
    Label7->setText(Lang[441]);
    for (QLabel *label : {Label1, Label2, Label3})
        label->setText(Lang[463]);
    placeBesideControlPanel();
    WriteLog(QStringLiteral("Form RealTime successfully loaded !"));
    WriteLog(kLogSeparator);
}

void frmRealtime::InitRealTimeForm()
{
}

void frmRealtime::UpdatePIDSupported()
{
}

void frmRealtime::DrawGauge2()
{
    // Read once, so that hour and minute belong together: separate reads around 10:59:59 could log
    // 10 and 0.
    const QTime now = QTime::currentTime();
    WriteLog(QStringLiteral("Realtime Gauge: Start Sub ! Time = ") + now.toString(QStringLiteral("HH:mm:ss")));
    WriteLog(QStringLiteral("Realtime Gauge: Hour , Minute = ") + QString::number(now.hour()) + QStringLiteral(" ")
             + QString::number(now.minute()));
}

void frmRealtime::Calibrate_Click()
{
    // With the port closed the user gets the message and the dialog is not opened.
    if (!frmMDI::instance().Comm1->isOpen()) {
        MessageBox::show(Lang[252] + QStringLiteral("\r\n") + Lang[253] + QLatin1Char('"') + Lang[1] + QLatin1Char('"'),
                         MessageBox::Icon::Critical, MessageBox::Buttons::Ok, Lang[254]);
        return;
    }
    // Blocks until the calibration dialog is closed.
    frmCalibrate::instance().exec();
}
