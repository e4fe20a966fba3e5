#include "sim/LiveData.h"

#include "obd/PidTable.h"

#include <cmath>
#include <utility>

namespace sim {

namespace {

// The raw range one value's wave spans.
struct Range
{
    int low = 0, high = 0;
};

struct Row
{
    quint8 first, last;
    Range a;
    Range b = {};
};

// Raw ranges a running engine shows: idle to moderate revs, town speeds, warm coolant. Which PIDs
// have values and how wide those are is the PID table's.
const Row kRows[] = {
    {0x04, 0x04, {40, 160}},                // load 16 % to 63 %
    {0x05, 0x05, {110, 135}},               // coolant 70 to 95 °C
    {0x06, 0x09, {118, 138}, {120, 136}},   // fuel trims of banks 1/2 and 3/4
    {0x0A, 0x0A, {90, 120}},                // fuel pressure
    {0x0B, 0x0B, {30, 90}},                 // manifold pressure
    {0x0C, 0x0C, {3200, 12000}},            // 800 to 3000 rpm
    {0x0D, 0x0D, {0, 110}},                 // 0 to 110 km/h
    {0x0E, 0x0E, {136, 170}},               // timing advance
    {0x0F, 0x0F, {60, 80}},                 // intake air
    {0x10, 0x10, {250, 4500}},              // air flow 2.5 to 45 g/s
    {0x11, 0x11, {30, 200}},                // throttle
    {0x14, 0x1B, {20, 180}, {118, 138}},    // O2 voltage and trim
    {0x1F, 0x1F, {0, 3600}},                // run time
    {0x21, 0x21, {0, 40}},                  // distance with the lamp on
    {0x22, 0x22, {100, 900}},
    {0x23, 0x23, {300, 1500}},
    {0x24, 0x2B, {30000, 36000}, {20000, 30000}}, // equivalence ratio and voltage
    {0x2C, 0x2C, {0, 60}},
    {0x2D, 0x2D, {120, 136}},
    {0x2E, 0x2E, {0, 100}},
    {0x2F, 0x2F, {60, 200}},                // fuel level
    {0x30, 0x30, {10, 20}},
    {0x31, 0x31, {1000, 1200}},
    {0x32, 0x32, {32000, 33500}},           // vapour pressure around 0 Pa
    {0x33, 0x33, {95, 102}},                // barometric pressure
    {0x34, 0x3B, {30000, 36000}, {32000, 33200}}, // equivalence ratio and current
    {0x3C, 0x3F, {4000, 8000}},             // catalysts 360 to 760 °C
    {0x42, 0x42, {13000, 14500}},           // module voltage
    {0x43, 0x43, {20, 200}},
    {0x44, 0x44, {31000, 34000}},
    {0x45, 0x4C, {30, 200}},                // throttles and pedals
    {0x46, 0x46, {55, 70}},                 // ambient air
    {0x4D, 0x4E, {0, 600}},                 // times in minutes
};

// The ranges of pid's first and second value; a PID of the table without a range of its own here
// spans all its bytes hold.
std::pair<Range, Range> rangesOf(quint8 pid, int width)
{
    // Later rows refine earlier ranges (ambient air inside the throttle rows).
    const Row *found = nullptr;
    for (const Row &row : kRows)
        if (pid >= row.first && pid <= row.last)
            found = &row;
    if (found)
        return {found->a, found->b};
    const Range all{0, width >= 2 ? 0xFFFF : 0xFF}; // a wider value's high bytes stay 0
    return {all, all};
}

// A PID the table gives a value answer.
const PidTable::Row *liveRow(quint8 pid)
{
    const PidTable::Row *row = PidTable::find(pid);
    return row && row->answerBytes > 0 ? row : nullptr;
}

void append(QByteArray &bytes, int width, const Range &r, quint8 pid, quint32 step, double shift)
{
    // A wave of its own for every PID: period 40 to 100 steps, phase by the PID.
    const double period = 40 + (pid * 7) % 61;
    const double phase = 2 * M_PI * (step / period) + pid * 0.7 + shift;
    const int v = int(std::lround(r.low + (r.high - r.low) * (0.5 + 0.5 * std::sin(phase))));
    for (int shift = 8 * (width - 1); shift >= 0; shift -= 8)
        bytes.append(char((v >> shift) & 0xFF));
}

} // namespace

const QList<quint8> &livePids()
{
    static const QList<quint8> pids = [] {
        QList<quint8> list;
        for (const PidTable::Row *row : PidTable::rows())
            if (row->answerBytes > 0)
                list << row->pid;
        return list;
    }();
    return pids;
}

bool isLivePid(quint8 pid)
{
    return liveRow(pid) != nullptr;
}

QByteArray liveData(quint8 pid, quint32 step)
{
    const PidTable::Row *row = liveRow(pid);
    QByteArray bytes;
    if (!row)
        return bytes;
    // A two-value PID's answer holds its values side by side, of equal width.
    const bool two = row->second != nullptr;
    const int width = two ? row->answerBytes / 2 : row->answerBytes;
    const auto [a, b] = rangesOf(pid, width);
    append(bytes, width, a, pid, step, 0);
    if (two)
        append(bytes, width, b, pid, step, 1.3);
    return bytes;
}

QByteArray supportBitmap(quint8 base, const QList<quint8> &pids)
{
    quint32 bits = 0;
    for (quint8 pid : pids) {
        if (pid > base && pid <= base + 0x20)
            bits |= 1u << (32 - (pid - base));
        if (pid > base + 0x20)
            bits |= 1u; // the next bitmap exists
    }
    QByteArray bytes;
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.append(char((bits >> shift) & 0xFF));
    return bytes;
}

} // namespace sim
