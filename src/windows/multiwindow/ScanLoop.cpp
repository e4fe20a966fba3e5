/*
 * Drives the live-value windows in rounds: run() takes a normal or a simulated scan each time, and
 * both pass their value texts through show(), which feeds the graph, digits and statistics. The
 * two kinds of scan share one scan counter; the ramp moves only in simulation. The stop flag
 * belongs to the caller and is only read here, so it must be clear before run() is called, or no
 * scan takes place.
 */
#include "multiwindow/ScanLoop.h"

#include "common/General.h"
#include "link/Link.h"
#include "livedata/channels/LiveScan.h"
#include "multiwindow/SimulationRamp.h"

#include <QScopedValueRollback>
#include <limits>

ScanLoop::ScanLoop(Host &host, Table &table, bool &stop)
    : m_host(host), m_table(table), m_stop(stop)
{
}

bool ScanLoop::due(quint64 scan, quint8 priority)
{
    // Priority 4 takes part in scans 1, 4, 8 and 12. Replacing 0 by 1 also keeps the remainder
    // from dividing by zero.
    return scan == 1 || scan % (priority ? priority : 1) == 0;
}

void ScanLoop::restart()
{
    m_scanCount = 1;
    m_ramp = 0;
}

bool ScanLoop::present(int window) const
{
    // The master counts as present without its open flag; the other windows need both conditions.
    return (window == 1 || m_table[window].open) && m_host.windowShown(window);
}

void ScanLoop::run()
{
    // Puts the earlier value back however run() is left, even by an exception.
    const QScopedValueRollback<bool> running(m_running, true);
    m_linkLost = false;
    const LiveRunScope live;
    for (int k = 1; k <= kLiveWindows; ++k)
        if (present(k))
            m_host.setAutoMove(k, true);
    while (!m_stop) {
        if (m_host.simulation())
            simulatedScan();
        else
            normalScan();
        m_host.processEvents();
    }
}

void ScanLoop::normalScan()
{
    for (int k = 1; k <= kLiveWindows; ++k) {
        if (present(k) && due(m_scanCount, m_table[k].priority))
            poll(k);
        // The last window's block is followed by the end of the scan, not by a check.
        if (m_stop && k < kLiveWindows)
            return;
    }
    if (m_scanCount == std::numeric_limits<quint64>::max()) {
        m_host.stopAll(); // the counter never wraps
        return;
    }
    ++m_scanCount;
}

void ScanLoop::poll(int window)
{
    // A closed port answers nothing: the scanning ends as Stop All ends it.
    if (!m_host.linkOpen()) {
        // Set before stopAll(), so that whatever this call runs can already read linkLost().
        m_linkLost = true;
        m_host.stopAll();
        return;
    }
    LiveWindowEntry &w = m_table[window];
    // Copies, because w refers to the live table entry, which may change during send(); the
    // comparison afterwards needs the old values.
    const QString pid = w.pid;
    const bool firstValue = w.firstValue;
    const QString request = requestFor(window, pid);
    m_host.send(request);
    // Closed (or opened afresh for another value) while its request waited: not touched again.
    if (!present(window) || w.pid != pid || w.firstValue != firstValue)
        return;
    show(window, m_host.value(request, firstValue), false);
    if (!m_host.linkOpen()) {
        m_linkLost = true;
        m_host.stopAll();
    }
}

QString ScanLoop::requestFor(int window, const QString &pid)
{
    QString &request = m_requests[window];
    // The size test comes first: a request not yet made is empty, and sliced(2) needs at least two
    // characters. PID "0C" gives "010C".
    if (request.size() != pid.size() + 2 || QStringView(request).sliced(2) != pid)
        request = QStringLiteral("01") + pid;
    return request;
}

void ScanLoop::show(int window, const QString &text, bool simulated)
{
    const std::optional<double> value = text.isEmpty() ? std::nullopt : valueNumber(text);
    m_host.showStale(window, !value);
    if (!value)
        return; // graph, digits and statistics stay as they are
    m_host.appendGraph(window, *value);
    if (m_host.showsDigits(window))
        m_host.showDigits(window, text);
    LiveWindowEntry &w = m_table[window];
    // Seeding does not replace take(): the first value goes through both, in this order.
    if (WindowStatistics::awaitsFirstValue(w))
        m_host.showLabels(window, WindowStatistics::seed(w, text, *value, simulated));
    const WindowStatistics::Taken taken = WindowStatistics::take(w, text, *value);
    m_host.showLabels(window, taken.labels);
    if (taken.sumOverflow) {
        m_host.stopAll();
        m_host.sumOutOfRange();
    }
}

void ScanLoop::simulatedScan()
{
    const double masterMax = m_host.pidMax(HexToByte(m_table[1].pid));
    for (int k = 1; k <= kLiveWindows; ++k) {
        if (present(k)) {
            const qint32 value = k == 1 ? m_ramp
                                        : SimulationRamp::scaled(m_ramp, m_host.pidMax(HexToByte(m_table[k].pid)),
                                                                 masterMax);
            show(k, QString::number(value), true);
        }
        // Leaving here skips the end of the scan, so ramp and counter stay put; a stop during the
        // last window still advances them.
        if (m_stop && k < kLiveWindows)
            return;
    }
    endOfSimulatedScan();
}

void ScanLoop::endOfSimulatedScan()
{
    const double masterMax = m_host.pidMax(HexToByte(m_table[1].pid));
    m_ramp = SimulationRamp::stepped(m_ramp, masterMax);
    // Handlers running during the pause see the ramp stepped but not yet wrapped.
    m_host.pause(SimulationRamp::kPause);
    m_ramp = SimulationRamp::wrapped(m_ramp, masterMax);
    if (m_scanCount == SimulationRamp::kScansPerRun)
        m_host.simulationEnded();
    ++m_scanCount;
}
