// The switches that shape the next run: data logging, fast mode, gauge mode, and the digital or
// graphic view. Fast mode and logging are never on together; the graphic view implies fast mode.
#include "livedata/frmRealtime.h"
#include "platform/Hints.h"

#include "common/General.h"
#include "displays/LedReadout.h"
#include "displays/StripGraph.h"
#include "platform/MessageBox.h"
#include "platform/Shell.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

namespace {

// The simulation tool's inputs of channels 2 to 4.
void setSimulatedInputsEnabled(bool enabled)
{
    Shell::instance().enableSimulatedInputs(enabled);
}

} // namespace

void frmRealtime::Check1_Click()
{
    if (!chkFastMode->isChecked())
        return;
    ShowInfo(9);
    chkFastMode->setChecked(false);
    optDigital->setChecked(true);
}

void frmRealtime::chkFastMode_Click()
{
    if (Check1->isChecked()) {
        if (chkFastMode->isChecked())
            MessageBox::show(Lang[Text::NoFastModeWhileLoggingMessage] + QStringLiteral("\r\n")
                                 + Lang[Text::LoggingOffFirstMessage],
                             MessageBox::Icon::Information);
        chkFastMode->setChecked(false);
        optDigital->setChecked(true);
        optDigital_Click();
    } else if (chkFastMode->isChecked()) {
        cboGen1->setEnabled(true);
        for (int channel = 2; channel <= 4; ++channel) {
            cboGen(channel)->setEnabled(false);
            chooseEntry(channel, 0);
            Anzeige(channel, QStringLiteral("0"));
        }
        optDigital->setEnabled(true);
        optGraphic->setEnabled(true);
        for (QLabel *unit : {lblGen2, lblGen3, lblGen4})
            unit->setText(QStringLiteral("---"));
        if (SimulationMode) {
            InitRealTimeForm();
            setSimulatedInputsEnabled(false);
        }
        return;
    }
    for (int channel = 1; channel <= 4; ++channel)
        cboGen(channel)->setEnabled(true);
    for (QWidget *w : std::initializer_list<QWidget *>{Label18, HScroll1, SuperGraph1, Label19, Label20})
        w->hide();
    optDigital->setChecked(true);
    optGraphic->setChecked(false);
    if (SimulationMode) {
        InitRealTimeForm();
        setSimulatedInputsEnabled(true);
    }
}

void frmRealtime::lockChannelTo(int channel, const QString &code)
{
    QComboBox *list = cboGen(channel);
    for (int i = 1; i < list->count(); ++i)
        if (list->itemText(i).startsWith(code)) {
            chooseEntry(channel, i);
            break;
        }
    list->setEnabled(false); // also when the car does not report that PID
}

void frmRealtime::CheckGauge_Click()
{
    if (SimulationMode)
        return;
    if (!CheckGauge->isChecked()) {
        InitRealTimeForm();
        UpdatePIDSupported();
        const bool fast = chkFastMode->isChecked();
        for (int channel = 1; channel <= 4; ++channel)
            cboGen(channel)->setEnabled(channel == 1 || !fast);
        return;
    }
    lockChannelTo(1, QStringLiteral("0D"));
    if (chkFastMode->isChecked())
        return;
    lockChannelTo(2, QStringLiteral("0C"));
    lockChannelTo(3, QStringLiteral("05"));
    lockChannelTo(4, QStringLiteral("10"));
}

void frmRealtime::optDigital_Click()
{
    optGraphic->setChecked(false);
    Frame1->show();
    for (QWidget *w : std::initializer_list<QWidget *>{SuperGraph1, Label18, HScroll1, Label19, Label20, Command7})
        w->hide();
    for (int display = 1; display <= 4; ++display)
        this->display(display)->show();
}

void frmRealtime::optGraphic_Click()
{
    if (Check1->isChecked()) {
        MessageBox::show(Lang[Text::NoGraphWhileLoggingMessage] + QStringLiteral("\r\n")
                             + Lang[Text::LoggingOffFirstMessage],
                         MessageBox::Icon::Information);
        optDigital->setChecked(true);
        return;
    }
    optDigital->setChecked(false);
    SuperGraph1->show();
    Frame1->hide();
    for (QWidget *w : std::initializer_list<QWidget *>{Label18, HScroll1, Label19, Label20})
        w->show();
    chkFastMode->setChecked(true);
    Command7->show();
    for (int display = 1; display <= 4; ++display)
        this->display(display)->hide();
}

void frmRealtime::HScroll1_Change()
{
    const int interval = HScroll1->value();
    SuperGraph1->setMoveInterval(interval);
    Label18->setText(Lang[Text::TimebaseCaption] + QStringLiteral(" %1 ms").arg(interval));
}

void frmRealtime::Command7_Click()
{
    for (int i = 0; i < kLiveChartPoints; ++i)
        SuperGraph1->append(0.0);
    SuperGraph1->setMoveInterval(HScroll1->value());
}
