// The live-data run: cycle after cycle it polls the active channels in the order 1 to 4, shows
// each value, drives the gauges in gauge mode, feeds the live chart in fast mode and in
// simulation, and records one time-stamped sample per channel while logging, until stopped.
//
// The run knows no widget and no port: a Host sends the requests, reads the answers and shows
// what the run hands it. Every other handler of the program runs nested inside run() while the
// host waits for an answer or pauses; stop() sets the flag that each channel tests before its
// request, so the run ends with the request under way.
#pragma once

#include "livedata/channels/LiveChannel.h"
#include "livedata/channels/Recording.h"

#include <QElapsedTimer>
#include <QString>
#include <array>
#include <optional>

class LiveScan
{
public:
    enum class Gauge { Speed, Rpm, Temp, Maf };

    class Host
    {
    public:
        virtual ~Host() = default;

        // Live mode: sends request (empty: the bare carriage return that repeats the last one)
        // and waits for its answer or the time-out.
        virtual void send(const QString &request) = 0;
        // The value text that the answer just received gives for request's PID, the first or the
        // second value; empty when no value came (a time-out, NO DATA, an error, a closed port).
        virtual QString value(const QString &request, bool firstValue) = 0;
        // The voltage reply without its unit ("12.3"); empty when none came.
        virtual QString voltage() = 0;
        virtual bool linkOpen() = 0;
        // Simulation: the text of the simulation tool's input n, and its scan delay as set now.
        virtual QString simulationInput(int channel) = 0;
        virtual int scanDelay() = 0;
        // Delay(n), and one pass over the pending events.
        virtual void pause(int n) = 0;
        virtual void processEvents() = 0;

        virtual void showValue(int channel, const QString &text) = 0;
        virtual void setBusy(int channel, bool busy) = 0;
        virtual void drawGauge(Gauge gauge, qint16 value) = 0;
        virtual void appendChart(double value) = 0;
        // After channel 1 in every cycle: the chart's value legend.
        virtual void channelOneShown() = 0;
        // The cycle count, and the cycles per second measured so far once there is a figure.
        virtual void showCycles(qint64 count, std::optional<double> perSecond) = 0;
        virtual void showProgress(int sample) = 0;
    };

    struct Setup
    {
        std::array<LiveChannel, 5> channels; // 1 to 4; element 0 unused
        bool simulation = false;
        bool moby = false;         // a mOByDic: fast mode sends the full request every cycle
        bool fast = false;         // channel 1 alone
        bool gauges = false;       // gauge mode
        bool logging = false;
        bool voltageAlone = false; // channels 2 to 4 at their none entry: the voltage paces itself
        int recordLength = 100;    // samples of a logging run, 1 to 32000
    };

    struct Result
    {
        qint64 cycles = 0;
        bool linkLost = false; // the link closed under the run
    };

    LiveScan(Host &host, const Setup &setup, Recording &recording = Rec);

    // Runs until stop() or the record length; returns once the request under way has ended, the
    // cycle's channels not yet polled recorded without a value.
    Result run();
    void stop() { m_stop = true; }
    bool stopping() const { return m_stop; }

    // The cycle rate as the run measures it: cycles over the time since the start.
    static std::optional<double> rate(qint64 cycles, qint64 elapsedNs);

private:
    struct Value
    {
        QString shown;                // what the display gets
        std::optional<double> number; // the value; none when no value came
    };

    void cycle();
    void poll(int channel);
    void liveValue(int channel);
    void simulatedValue(int channel);
    void gauge(int channel, const Value &v);
    void record(int channel, const Value &v);
    void endOfSample();
    double hundredthsSinceStart() const;

    Host &m_host;
    Setup m_setup;
    Recording &m_rec;
    QElapsedTimer m_clock;
    bool m_stop = false;
    bool m_fastRepeatArmed = false;
    bool m_linkLost = false;
    qint64 m_cycles = 0;
    int m_index = 1; // the sample being recorded
};

// A value text back to its number, by the regional rules the PID formulas wrote it with.
std::optional<double> valueNumber(const QString &text);
// The interface voltage of a reply such as "12.3": the decimal mark is the period always.
std::optional<double> voltageNumber(const QString &text);
