// The scan loop of the live-value windows: scan after scan it takes the value of every open
// window, the master first and then windows 2 to 16, each on the scans its priority selects, and
// hands it to the window's graph, its digits while it shows them, and its statistics, until the
// stop flag is set. In simulation it sends nothing and shows the ramp in every open window.
//
// The loop knows no widget and no port: a Host sends the requests, reads the answers and draws
// on the windows. Every other handler runs nested inside run() while the host waits for an
// answer or pauses, so windows open, close, reset and change priority between two steps; the
// loop reads the table afresh at every window it reaches.
#pragma once

#include "multiwindow/LiveWindows.h"
#include "multiwindow/WindowStatistics.h"

#include <QString>
#include <array>
#include <functional>

class ScanLoop
{
public:
    using Table = std::array<LiveWindowEntry, kLiveWindows + 1>;

    class Host
    {
    public:
        virtual ~Host() = default;

        // Sends request and waits for its answer or the time-out.
        virtual void send(const QString &request) = 0;
        // The value text of the answer just received, the first or the second value; empty when
        // no value came (a time-out, NO DATA, an error word, a closed port).
        virtual QString value(const QString &request, bool firstValue) = 0;
        virtual bool linkOpen() = 0;
        // Read at the start of every scan.
        virtual bool simulation() = 0;
        // Delay(n), and one pass over the pending events.
        virtual void pause(int n) = 0;
        virtual void processEvents() = 0;
        // The upper display bound of a PID's first value.
        virtual double pidMax(quint8 pid) = 0;

        // Window k still exists on the screen (its table entry may say open a moment longer).
        virtual bool windowShown(int window) = 0;
        virtual void setAutoMove(int window, bool on) = 0;
        virtual void appendGraph(int window, double value) = 0;
        // The window shows its digits (the small graph).
        virtual bool showsDigits(int window) = 0;
        virtual void showDigits(int window, const QString &text) = 0;
        virtual void showLabels(int window, const StatisticsLabels &labels) = 0;
        // No value came this time: the window keeps its last value, marked as old, until the next.
        virtual void showStale(int window, bool stale) = 0;

        // Stop All, as its button does it.
        virtual void stopAll() = 0;
        // The sum of a window ran out of range; Stop All has run.
        virtual void sumOutOfRange() = 0;
        // The last scan of a simulated run: the captions say so, Stop All, the hint.
        virtual void simulationEnded() = 0;
    };

    ScanLoop(Host &host, Table &table, bool &stop);

    // Runs scans until the stop flag is set; the scan under way ends at its next stop check.
    void run();
    bool running() const { return m_running; }
    // Whether the last run ended because the link was found closed.
    bool linkLost() const { return m_linkLost; }

    // The master's reset: scan 1 again (every window is due) and the ramp back at 0.
    void restart();
    quint64 scanCount() const { return m_scanCount; }
    qint32 ramp() const { return m_ramp; }

    // A window of this priority takes part in scan: scan 1 and every scan the priority divides.
    // A priority of 0 is taken as 1.
    static bool due(quint64 scan, quint8 priority);

private:
    void normalScan();
    void simulatedScan();
    // Takes window k's value: the request, the answer, the graph, the digits, the statistics.
    void poll(int window);
    // "01" and the PID: made once for each window's PID, not at every request.
    QString requestFor(int window, const QString &pid);
    // Hands a value text to window k's displays and statistics; false when it was no value.
    void show(int window, const QString &text, bool simulated);
    void endOfSimulatedScan();
    bool present(int window) const;

    Host &m_host;
    Table &m_table;
    bool &m_stop;
    bool m_running = false;
    bool m_linkLost = false;
    quint64 m_scanCount = 1;
    qint32 m_ramp = 0;
    std::array<QString, kLiveWindows + 1> m_requests;
};
