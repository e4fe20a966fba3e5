// The live-data run in the window: the checks before a start, the controls a run locks and gives
// back, and the host through which the run reaches the link, the simulation tool and the
// displays.
#include "livedata/frmRealtime.h"

#include "common/General.h"
#include "displays/LedReadout.h"
#include "displays/LedShape.h"
#include "displays/StripGraph.h"
#include "link/Link.h"
#include "link/LinkState.h"
#include "link/NegativeAnswers.h"
#include "link/SendCommand.h"
#include "livedata/channels/LiveAnswer.h"
#include "livedata/channels/LiveScan.h"
#include "livedata/channels/RefreshPacer.h"
#include "obd/ObdState.h"
#include "obd/PIDCalcs.h"
#include "platform/EventPump.h"
#include "platform/MessageBox.h"
#include "platform/RegionalNumbers.h"
#include "platform/SerialPortControl.h"
#include "platform/Shell.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>

namespace {

constexpr quint32 kLedBright = 0x00FF00;
// Pages a run locks: the supported-PID grids and the two logged-data pages.
constexpr int kGridPages[] = {0, 1, 2};
constexpr int kLoggedPages[] = {5, 6};

void setControlPanelEnabled(bool enabled)
{
    Shell::instance().enableWindowButtons(enabled, Shell::PanelButton::RealData);
}

} // namespace

class frmRealtime::RunHost : public LiveScan::Host
{
public:
    // The figures are written where they cannot hold up an answer: right after a request went out.
    explicit RunHost(frmRealtime &w)
        : m_w(w), m_port(Link::instance().Comm1),
          m_figures([this] { writeFigures(); }, RefreshPacer::kIntervalMs, RefreshPacer::Pace::AroundAnswers)
    {
    }

    // The figures still waiting for their turn on screen, as the run ends.
    void flush() { m_figures.flush(); }

    void send(const QString &request) override
    {
        m_refusal = SendLiveRequest(request).refusal;
        if (!request.isEmpty()) // the bare carriage return repeats the last one
            m_request = request;
    }

    QString value(const QString &request, bool firstValue) override { return LiveAnswer::value(request, firstValue); }

    QString voltage() override { return TimeoutFlag ? QString() : RxString; }
    bool linkOpen() override { return m_port->isOpen(); }

    QString simulationInput(int channel) override
    {
        return Shell::instance().simulatedInput(channel);
    }

    int scanDelay() override { return Shell::instance().simulatedScanDelay(); }
    void pause(int n) override { Delay(n); }
    void processEvents() override { EventPump::doEvents(); }
    // A channel without a value because the car refused its request says why over its display,
    // until a value comes.
    void showValue(int channel, const QString &text) override
    {
        m_w.Anzeige(channel, text);
        if (text.isEmpty() && m_refusal >= 0)
            m_w.showChannelRefusal(channel, NegativeAnswers::briefRefusalText(m_request, quint8(m_refusal)),
                                   NegativeAnswers::refusalText(m_request, quint8(m_refusal)));
        else if (!text.isEmpty())
            m_w.showChannelRefusal(channel, QString(), QString());
    }

    void setBusy(int channel, bool busy) override
    {
        LedShape *leds[] = {nullptr, m_w.shpLED1, m_w.shpLED2, m_w.shpLED3, m_w.shpLED4};
        leds[channel]->setFillColour(busy ? m_w.LedOnColour : m_w.m_ledIdleColour);
    }

    void drawGauge(LiveScan::Gauge gauge, qint16 value) override
    {
        switch (gauge) {
        case LiveScan::Gauge::Speed: m_w.DrawGaugeSpeed(value); break;
        case LiveScan::Gauge::Rpm: m_w.DrawGaugeRPM(value); break;
        case LiveScan::Gauge::Temp: m_w.DrawGaugeTemp(value); break;
        case LiveScan::Gauge::Maf: m_w.DrawGaugeMAF(value); break;
        }
    }

    void appendChart(double value) override { m_w.SuperGraph1->append(value); }

    // The cycle count, the rate and channel 1's value legend change with every cycle: they are
    // written at the pace of the screen.
    void channelOneShown() override
    {
        m_legendPending = true;
        m_figures.changed();
    }

    void showCycles(qint64 count, std::optional<double> perSecond) override
    {
        m_count = count;
        if (perSecond)
            m_perSecond = perSecond;
        m_figures.changed();
    }

    void showProgress(int sample) override { m_w.ProgressBar1->setValue(sample); }

private:
    void writeFigures()
    {
        if (m_count) {
            m_w.lblCount->setText(QString::number(*m_count));
            m_count.reset();
        }
        if (m_perSecond) {
            // "0.0" with the regional decimal sign and no digit grouping: "11239.8".
            m_w.lblFrequency->setText(
                QString::number(*m_perSecond, 'f', 1).replace(QLatin1Char('.'), RegionalNumbers::decimalPoint()));
            m_perSecond.reset();
        }
        if (m_legendPending) {
            m_w.Label20->setText(Lang[Text::CurrentValueWord] + QStringLiteral(" : ")
                                 + regionalNumber(m_w.SuperGraph1->lastValue()) + QLatin1Char(' ')
                                 + m_w.lblGen1->text());
            m_legendPending = false;
        }
    }

    frmRealtime &m_w;
    SerialPortControl *m_port;
    QString m_request; // the last request sent, and the code of the car's refusal of it (-1: none)
    int m_refusal = -1;
    std::optional<qint64> m_count;
    std::optional<double> m_perSecond;
    bool m_legendPending = false;
    RefreshPacer m_figures;
};

namespace {

// A start that is refused: the box, gauge mode off, and Calibrate back.
void refuseStart(frmRealtime &w, const QString &prompt, MessageBox::Icon icon, const QString &title)
{
    MessageBox::show(prompt, icon, MessageBox::Buttons::Ok, title);
    w.CheckGauge->setChecked(false);
    w.Calibrate->setEnabled(true);
}

} // namespace

void frmRealtime::cmdStart_Click()
{
    if (m_scan)
        return; // one run at a time
    const bool simulation = SimulationMode;
    const bool logging = Check1->isChecked();
    if (!simulation) {
        if (!Link::instance().Comm1->isOpen()) {
            ShowPortClosedMessage();
            CheckGauge->setChecked(false);
            return;
        }
        Calibrate->setEnabled(false);
        if (!Channel[1].active && !Channel[2].active && !Channel[3].active && !Channel[4].active) {
            refuseStart(*this,
                        Lang[Text::NoChannelSelectedMessage] + QStringLiteral("\r\n")
                            + Lang[Text::SelectChannelPidMessage],
                        MessageBox::Icon::Critical, Lang[Text::RealtimeMessageTitle]);
            return;
        }
        if (logging) {
            for (int channel = 1; channel <= 4; ++channel)
                if (cboGen(channel)->currentText() == Lang[Text::NoneEntry]) {
                    refuseStart(*this, Lang[Text::LoggingNeedsPidsMessage], MessageBox::Icon::Information, QString());
                    return;
                }
        }
    }

    LiveScan::Setup setup;
    setup.channels = Channel;
    setup.simulation = simulation;
    setup.moby = MobyChip;
    setup.fast = chkFastMode->isChecked();
    setup.gauges = CheckGauge->isChecked();
    setup.logging = logging;
    setup.voltageAlone = cboGen2->currentText() == Lang[Text::NoneEntry]
                         && cboGen3->currentText() == Lang[Text::NoneEntry]
                         && cboGen4->currentText() == Lang[Text::NoneEntry];
    setup.recordLength = HScroll6->value();

    lockForRun(simulation, logging);
    RunHost host(*this);
    LiveScan scan(host, setup);
    m_scan = &scan;
    const LiveScan::Result result = scan.run();
    host.flush();
    m_scan = nullptr;
    restoreAfterRun(simulation);
    // The reason the run ended comes before the offer to save what it recorded.
    if (result.linkLost)
        ShowLinkEndedMessage();

    if (logging) {
        finishLoggedRun(); // returns when the save window has closed
        ProgressBar1->hide();
    }
    for (int display = 1; display <= 4; ++display)
        Anzeige(display, QStringLiteral("0"));
    DrawGaugeSpeed(0);
    DrawGaugeRPM(0);
    DrawGaugeTemp(0);
    DrawGaugeMAF(0);
    for (LedShape *led : {shpLED1, shpLED2, shpLED3, shpLED4})
        led->setFillColour(LedOffColour.toUInt());
    for (int page : kLoggedPages)
        tabRealTime->setTabEnabled(page, true);
    // A simulation that ended under the run no longer holds the gauge box.
    if (!SimulationMode)
        CheckGauge->setEnabled(true);
}

void frmRealtime::lockForRun(bool simulation, bool logging)
{
    if (simulation)
        Shell::instance().enableSimulationExit(false);
    lblCount->setText(QStringLiteral("0"));
    lblFrequency->setText(QStringLiteral("0"));
    for (int channel = 1; channel <= 4; ++channel) // the refusals of an earlier run are not this one's
        showChannelRefusal(channel, QString(), QString());
    CheckGauge->setEnabled(false);
    if (logging) {
        // The record length stays as the run started: the slider is covered and locked.
        ProgressBar1->setRange(0, HScroll6->value());
        ProgressBar1->setValue(0);
        ProgressBar1->show();
        ProgressBar1->raise();
        HScroll6->setEnabled(false);
    }
    setControlPanelEnabled(false);
    Shell::instance().unloadCalculator(); // it shares channel 1's letter and the decoding flag
    for (QWidget *w : std::initializer_list<QWidget *>{cboGen1, cboGen2, cboGen3, cboGen4, optDigital, optGraphic,
                                                        cmdStart, chkFastMode, Check1, chkLED})
        w->setEnabled(false);
    cmdStop->setEnabled(true);
    for (int page : kGridPages)
        tabRealTime->setTabEnabled(page, false);
    for (int page : kLoggedPages)
        tabRealTime->setTabEnabled(page, false);
    Command7->setEnabled(false);
    AddTraffic(Lang[Text::RealtimeScanStartedLine]);
    if (optGraphic->isChecked())
        SuperGraph1->setAutoMove(true); // the live chart runs while the run lasts
    m_ledIdleColour = chkLED->isChecked() ? kLedBright : LedOffColour.toUInt();
}

void frmRealtime::cmdStop_Click()
{
    // The request under way ends first; the controls come back after it (restoreAfterRun).
    if (m_scan)
        m_scan->stop();
    cmdStop->setEnabled(false);
}

void frmRealtime::restoreAfterRun(bool simulation)
{
    Command7->setEnabled(true);
    Calibrate->setEnabled(true);
    if (simulation && Shell::instance().simulationToolLoaded())
        Shell::instance().enableSimulationExit(true);
    SuperGraph1->setAutoMove(false);
    setControlPanelEnabled(true);
    if (!Link::instance().Comm1->isOpen() && !SimulationMode) {
        // The link (or the simulation) ended under the run: the panel shows the idle state the
        // close left.
        Shell::instance().InitControlForm();
    }
    cmdStart->setEnabled(true);
    cmdStop->setEnabled(false);
    HScroll6->setEnabled(true);
    for (QWidget *w : std::initializer_list<QWidget *>{chkFastMode, Check1, optDigital, optGraphic, chkLED})
        w->setEnabled(true);
    chkLED->setChecked(false);
    for (int page : kGridPages)
        tabRealTime->setTabEnabled(page, true);
    chkFastMode_Click();
    if (!simulation)
        CheckGauge->setChecked(false);
}

void frmRealtime::HScroll6_Change()
{
    const int v = HScroll6->value();
    Check1->setText(Lang[Text::DataLoggingCaption] + QStringLiteral(" %1 ").arg(v)
                    + Lang[v == 1 ? Text::CountWord : Text::CountsWord]);
}
