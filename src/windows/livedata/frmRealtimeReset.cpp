// The reset of the live-data window when the units or the data source change: the recording is
// no longer shown, and the gauges and the display bounds are rebuilt for the units now chosen.
#include "livedata/frmRealtime.h"

#include "common/General.h"
#include "displays/AnalogGauges.h"
#include "livedata/channels/Recording.h"

#include <QLabel>
#include <QTabWidget>

namespace {
constexpr int kMainPage = 3;
}

void frmRealtime::showMainPage()
{
    tabRealTime->setCurrentIndex(kMainPage);
}

void frmRealtime::forgetShownRecording()
{
    RecTableLoaded = false;
    RecChartLoaded = false;
    Rec.sampleCount = 0; // the samples stay, unshown
}

void frmRealtime::resetRecordedData()
{
    forgetShownRecording();
    resetRecordedPages(); // the chart's captions and boxes, the table and its channel names
    lblRecordNumber->setText(Lang[Text::SelectedRecordCaption]);
    tabRealTime->setCurrentIndex(kMainPage);
    Gauge->restoreBareFaces();
    GaugeInit();
    InitMINMAX();
}
