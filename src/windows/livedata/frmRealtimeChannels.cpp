// Choosing the value of a live-data channel, and channel 1's additions: the interface voltage
// with its Calibrate button, the legends and the live chart's range.
#include "livedata/frmRealtime.h"

#include "common/General.h"
#include "displays/StripGraph.h"
#include "link/frmCalibrate.h"
#include "link/Link.h"
#include "livedata/channels/LiveChannel.h"
#include "livedata/statistics/PIDMinMax.h"
#include "platform/MessageBox.h"
#include "platform/SerialPortControl.h"
#include "platform/Shell.h"
#include "vehicle/frmAcceleration.h"

#include <QComboBox>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <cmath>
#include <limits>

using namespace PidCatalogue;

namespace {

const QString kOff = QStringLiteral("---");

// A bound as a whole number for the chart: nearest, halves to the even neighbour.
int chartBound(double value)
{
    const double rounded = std::nearbyint(value); // the default rounding mode: to nearest even
    constexpr double lo = std::numeric_limits<qint32>::min(), hi = std::numeric_limits<qint32>::max();
    return int(qBound(lo, rounded, hi));
}

} // namespace

QString regionalNumber(double value)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'g', 15);
}

void frmRealtime::chooseEntry(int channel, int index)
{
    cboGen(channel)->setCurrentIndex(index);
    cboGen_Click(channel);
}

void frmRealtime::cboGen_Click(int channel)
{
    QComboBox *list = cboGen(channel);
    const QString entry = list->currentText();
    LiveChannel &state = Channel[channel];
    showChannelRefusal(channel, QString(), QString()); // a refusal of the request chosen before
    if (list->currentIndex() < 0 || entry == Lang[Text::NoneEntry]) {
        state.switchOff();
        lblGen(channel)->setText(kOff);
        if (channel == 1) {
            Calibrate->hide();
            Label19->setText(Lang[Text::MinimumWord] + QLatin1Char('/') + Lang[Text::MaximumWord]);
            Label20->setText(Lang[Text::ValueCaption]);
        }
        return;
    }
    if (channel == 1)
        Calibrate->setVisible(entry == voltageEntry().text);
    // The entry's own code and letter; an entry without them is read from its text.
    QString code = list->currentData(kCodeRole).toString();
    QString letter = list->currentData(kLetterRole).toString();
    if (code.isEmpty())
        code = codeOf(entry);
    if (letter.isEmpty())
        letter = letterOf(entry).value_or(QStringLiteral("A"));
    lblGen(channel)->setText(state.choose(code, letter));
    if (channel == 1)
        channelOneAdditions();
}

void frmRealtime::channelOneAdditions()
{
    const LiveChannel &state = Channel[1];
    const DisplayBounds bounds = displayBounds(HexToByte(state.request.mid(2, 2)), isFirstValue(state.valueSel));
    const double lo = bounds.low, hi = bounds.high;
    const QString unit = lblGen1->text();
    Label19->setText(Lang[Text::MinimumWord] + QLatin1Char(' ') + regionalNumber(lo) + QLatin1Char(' ') + unit
                     + QLatin1Char(' ') + Lang[Text::MaximumWord] + QLatin1Char(' ') + regionalNumber(hi)
                     + QLatin1Char(' ') + unit);
    // The value legend waits for the first value of the new choice.
    Label20->setText(Lang[Text::ValueCaption]);
    int lower = chartBound(lo), upper = chartBound(hi);
    if (upper <= lower) { // an empty range: the chart would divide by it
        if (lower < std::numeric_limits<qint32>::max())
            upper = lower + 1;
        else
            lower = upper - 1;
    }
    SuperGraph1->setLower(lower);
    SuperGraph1->setUpper(upper);
}

void frmRealtime::Calibrate_Click()
{
    if (!Link::instance().Comm1->isOpen()) {
        ShowPortClosedMessage();
        return;
    }
    frmCalibrate::instance().exec();
}

void ShowLinkEndedMessage()
{
    const QString why = Link::instance().endReason();
    if (why.isEmpty()) {
        ShowPortClosedMessage();
        return;
    }
    frmAcceleration::instance(); // the title's slice
    MessageBox::show(why, MessageBox::Icon::Critical, MessageBox::Buttons::Ok, Lang[Text::PortClosedTitle]);
}

void ShowPortClosedMessage()
{
    // Its texts belong to the acceleration test's and the control panel's slices.
    frmAcceleration::instance();
    Shell::instance().loadControlPanel();
    MessageBox::show(Lang[Text::PortNotOpenMessage] + QStringLiteral("\r\n") + Lang[Text::ConnectFirstMessage]
                         + QLatin1Char('"') + Lang[Text::ConnectCaption] + QLatin1Char('"'),
                     MessageBox::Icon::Critical, MessageBox::Buttons::Ok, Lang[Text::PortClosedTitle]);
}
