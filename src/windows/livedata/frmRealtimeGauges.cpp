// The gauge page: the analog gauges in the chosen units, the clock, and what the tab control
// does when a page is opened.
#include "livedata/frmRealtime.h"

#include "common/General.h"
#include "displays/AnalogGauges.h"
#include "obd/ObdState.h"
#include "platform/EventPump.h"

#include <QCheckBox>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTabWidget>
#include <QTime>

namespace {

constexpr int kGaugePage = 4;

PIDCalcs::Units chosenUnits()
{
    return PIDCalcs::currentUnits();
}

// The unit texts of the coolant and air-flow dials, with DecodeFirstValue left as before.
QString unitOf(const QString &request)
{
    return PIDCalcs::unitOf(request, true);
}

} // namespace

void frmRealtime::GaugeInit()
{
    Gauge->GaugeInit(chosenUnits(), unitOf(QStringLiteral("0105")), unitOf(QStringLiteral("0110")));
}

void frmRealtime::DrawGaugeSpeed(qint16 kmh)
{
    Gauge->DrawGaugeSpeed(kmh);
}

void frmRealtime::DrawGaugeRPM(qint16 rpm)
{
    Gauge->DrawGaugeRPM(rpm);
}

void frmRealtime::DrawGaugeTemp(qint16 celsiusPlus40)
{
    Gauge->DrawGaugeTemp(celsiusPlus40, chosenUnits());
}

void frmRealtime::DrawGaugeMAF(qint16 airFlow)
{
    Gauge->DrawGaugeMAF(airFlow);
}

void frmRealtime::DrawGauge2()
{
    // Hour and minute as numbers, whatever format the system writes the time of day in.
    const QTime now = QTime::currentTime();
    WriteLog(QStringLiteral("Realtime Gauge: Start Sub ! Time = ") + now.toString(QStringLiteral("HH:mm:ss")));
    const double hour = now.hour() + now.minute() / 60.0;
    WriteLog(QStringLiteral("Realtime Gauge: Hour , Minute = ") + regionalNumber(hour) + QLatin1Char(' ')
             + QString::number(now.minute()));
    Gauge->drawClock(now.hour(), now.minute());
}

void frmRealtime::tabRealTime_Click()
{
    EventPump::doEvents(); // the new page is drawn before its work starts
    if (tabRealTime->currentIndex() == kGaugePage) {
        DrawGauge2();
        Label26->setVisible(cmdStart->isEnabled());
    }
}

void frmRealtime::enableGauges(bool enabled)
{
    CheckGauge->setEnabled(enabled);
}

void frmRealtime::switchGaugesOff()
{
    CheckGauge->setChecked(false);
}

bool frmRealtime::gaugePageShown() const
{
    return tabRealTime->currentIndex() == kGaugePage;
}
