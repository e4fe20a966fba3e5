#include "livedata/channels/LiveScan.h"

#include "link/Link.h"
#include "obd/PidCatalogue.h"
#include "platform/RegionalNumbers.h"

#include <QLocale>
#include <cmath>
#include <limits>

namespace {

constexpr int kVoltageChannelPause = 100;
const QString kVoltageRequest = QStringLiteral("01FF");

// Nearest 16-bit integer, halves to the even neighbour; beyond the range at its end.
qint16 gaugeValue(double v)
{
    const double r = std::nearbyint(v); // the default rounding mode takes halves to even
    return qint16(qBound<double>(std::numeric_limits<qint16>::min(), r, std::numeric_limits<qint16>::max()));
}

} // namespace

std::optional<double> valueNumber(const QString &text)
{
    const std::optional<double> v = RegionalNumbers::toDouble(text);
    if (v && std::isfinite(*v))
        return v;
    return std::nullopt;
}

std::optional<double> voltageNumber(const QString &text)
{
    bool ok = false;
    const double v = QLocale::c().toDouble(text, &ok);
    if (ok && std::isfinite(v))
        return v;
    return std::nullopt;
}

LiveScan::LiveScan(Host &host, const Setup &setup, Recording &recording)
    : m_host(host), m_setup(setup), m_rec(recording)
{
    m_setup.recordLength = qBound(1, m_setup.recordLength, kMaxSamples);
}

std::optional<double> LiveScan::rate(qint64 cycles, qint64 elapsedNs)
{
    if (elapsedNs <= 0)
        return std::nullopt;
    return cycles / (elapsedNs / 1e9);
}

LiveScan::Result LiveScan::run()
{
    const LiveRunScope live;
    m_stop = false;
    m_fastRepeatArmed = false;
    m_linkLost = false;
    m_cycles = 0;
    m_index = 1;
    if (m_setup.logging)
        m_rec.sampleCount = 0;
    m_clock.start();
    while (!m_stop)
        cycle();
    if (m_setup.logging)
        m_rec.sampleCount = int(m_cycles); // one sample a cycle
    // The figure left on screen is the rate of the whole run.
    m_host.showCycles(m_cycles, rate(m_cycles, m_clock.nsecsElapsed()));
    return {m_cycles, m_linkLost};
}

void LiveScan::cycle()
{
    ++m_cycles;
    // Cycles completed so far over the time they took.
    m_host.showCycles(m_cycles, m_cycles > 1 ? rate(m_cycles - 1, m_clock.nsecsElapsed()) : std::nullopt);
    bool polled = false;
    for (int channel = 1; channel <= 4; ++channel) {
        if (channel > 1 && m_setup.fast)
            break;
        if (!m_setup.channels[channel].active)
            continue;
        polled = true;
        // After Stop (or a lost link, which stops the run) no request goes out: the rest of the
        // cycle's sample is empty.
        if (m_stop)
            record(channel, {});
        else
            poll(channel);
    }
    if (!polled) {
        // Nothing to ask: let the handlers run all the same, so that Stop is heard.
        m_host.processEvents();
        m_host.pause(m_setup.simulation ? m_host.scanDelay() : 0);
    }
    if (m_setup.logging)
        endOfSample();
}

void LiveScan::poll(int channel)
{
    m_host.setBusy(channel, true);
    if (m_setup.simulation)
        simulatedValue(channel);
    else
        liveValue(channel);
    if (channel == 1)
        m_host.channelOneShown();
    m_host.setBusy(channel, false);
}

void LiveScan::liveValue(int channel)
{
    const LiveChannel &c = m_setup.channels[channel];
    const bool fastChannel = m_setup.fast && channel == 1;
    Value v;
    if (channel == 1 && c.request == kVoltageRequest) {
        m_host.send(QStringLiteral("ATRV"));
        const QString reply = m_host.voltage();
        v.number = voltageNumber(reply);
        if (v.number)
            v.shown = reply;
        m_host.showValue(channel, v.shown);
        record(channel, v);
        if (fastChannel && v.number)
            m_host.appendChart(*v.number);
        if (m_setup.voltageAlone)
            m_host.pause(kVoltageChannelPause);
    } else {
        const bool repeat = fastChannel && m_fastRepeatArmed && !m_setup.moby;
        m_host.send(repeat ? QString() : c.request);
        if (fastChannel)
            m_fastRepeatArmed = true;
        const QString text = m_host.value(c.request, PidCatalogue::isFirstValue(c.valueSel));
        v.number = valueNumber(text);
        if (v.number)
            v.shown = text;
        m_host.showValue(channel, v.shown);
        gauge(channel, v);
        record(channel, v);
        if (fastChannel && v.number)
            m_host.appendChart(*v.number);
    }
    if (!m_host.linkOpen()) {
        // The link closed under the run: it ends as Stop ends it, with what was recorded.
        m_linkLost = true;
        m_stop = true;
    }
}

void LiveScan::simulatedValue(int channel)
{
    const QString text = m_host.simulationInput(channel);
    Value v;
    v.number = valueNumber(text);
    if (!v.number)
        v.number = voltageNumber(text);
    if (v.number)
        v.shown = text;
    m_host.showValue(channel, v.shown);
    if (channel == 1 && v.number)
        m_host.appendChart(*v.number);
    if (m_setup.gauges && v.number) {
        // The simulation tool's inputs are coolant, engine speed, vehicle speed and air flow.
        static constexpr Gauge kByChannel[] = {Gauge::Temp, Gauge::Temp, Gauge::Rpm, Gauge::Speed, Gauge::Maf};
        const Gauge g = kByChannel[channel];
        m_host.drawGauge(g, gaugeValue(g == Gauge::Temp ? *v.number + 40 : *v.number));
    }
    record(channel, v);
    m_host.processEvents();
    m_host.pause(m_host.scanDelay()); // the slider can move during the run
}

void LiveScan::gauge(int channel, const Value &v)
{
    if (!m_setup.gauges || !v.number)
        return;
    struct Row
    {
        const char *request;
        Gauge gauge;
        double offset;
    };
    static constexpr Row kRows[] = {
        {"", Gauge::Speed, 0}, {"010D", Gauge::Speed, 0}, {"010C", Gauge::Rpm, 0},
        {"0105", Gauge::Temp, 40}, {"0110", Gauge::Maf, 0}};
    const Row &row = kRows[channel];
    if (m_setup.channels[channel].request == QLatin1String(row.request))
        m_host.drawGauge(row.gauge, gaugeValue(*v.number + row.offset));
}

double LiveScan::hundredthsSinceStart() const
{
    // Seconds to two decimals, halves to even, as hundredths.
    return std::nearbyint(m_clock.nsecsElapsed() / 1e7);
}

void LiveScan::record(int channel, const Value &v)
{
    if (!m_setup.logging)
        return;
    RecordedChannel &rec = m_rec.channel(channel);
    rec.time[m_index] = hundredthsSinceStart();
    rec.value[m_index] = v.number ? std::optional<double>(*v.number * 100) : std::nullopt;
}

void LiveScan::endOfSample()
{
    m_host.showProgress(m_index);
    ++m_index;
    if (m_index > m_setup.recordLength)
        m_stop = true;
}
