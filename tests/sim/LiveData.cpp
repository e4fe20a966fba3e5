#include "sim/LiveData.h"

#include <cmath>

namespace sim {

namespace {

// One value of a PID: its raw width and the raw range its wave spans.
struct Field
{
    int bytes = 0; // 0: none
    int low = 0, high = 0;
};

struct Row
{
    quint8 first, last;
    Field a;
    Field b = {};
};

// Raw ranges a running engine shows: idle to moderate revs, town speeds, warm coolant.
const Row kRows[] = {
    {0x04, 0x04, {1, 40, 160}},           // load 16 % to 63 %
    {0x05, 0x05, {1, 110, 135}},          // coolant 70 to 95 °C
    {0x06, 0x09, {1, 118, 138}, {1, 120, 136}}, // fuel trims of banks 1/2 and 3/4
    {0x0A, 0x0A, {1, 90, 120}},           // fuel pressure
    {0x0B, 0x0B, {1, 30, 90}},            // manifold pressure
    {0x0C, 0x0C, {2, 3200, 12000}},       // 800 to 3000 rpm
    {0x0D, 0x0D, {1, 0, 110}},            // 0 to 110 km/h
    {0x0E, 0x0E, {1, 136, 170}},          // timing advance
    {0x0F, 0x0F, {1, 60, 80}},            // intake air
    {0x10, 0x10, {2, 250, 4500}},         // air flow 2.5 to 45 g/s
    {0x11, 0x11, {1, 30, 200}},           // throttle
    {0x14, 0x1B, {1, 20, 180}, {1, 118, 138}}, // O2 voltage and trim
    {0x1F, 0x1F, {2, 0, 3600}},           // run time
    {0x21, 0x21, {2, 0, 40}},             // distance with the lamp on
    {0x22, 0x22, {2, 100, 900}},
    {0x23, 0x23, {2, 300, 1500}},
    {0x24, 0x2B, {2, 30000, 36000}, {2, 20000, 30000}}, // equivalence ratio and voltage
    {0x2C, 0x2C, {1, 0, 60}},
    {0x2D, 0x2D, {1, 120, 136}},
    {0x2E, 0x2E, {1, 0, 100}},
    {0x2F, 0x2F, {1, 60, 200}},           // fuel level
    {0x30, 0x30, {1, 10, 20}},
    {0x31, 0x31, {2, 1000, 1200}},
    {0x32, 0x32, {2, 32000, 33500}},      // vapour pressure around 0 Pa
    {0x33, 0x33, {1, 95, 102}},           // barometric pressure
    {0x34, 0x3B, {2, 30000, 36000}, {2, 32000, 33200}}, // equivalence ratio and current
    {0x3C, 0x3F, {2, 4000, 8000}},        // catalysts 360 to 760 °C
    {0x42, 0x42, {2, 13000, 14500}},      // module voltage
    {0x43, 0x43, {2, 20, 200}},
    {0x44, 0x44, {2, 31000, 34000}},
    {0x45, 0x4C, {1, 30, 200}},           // throttles and pedals
    {0x46, 0x46, {1, 55, 70}},            // ambient air
    {0x4D, 0x4E, {2, 0, 600}},            // times in minutes
};

const Row *rowOf(quint8 pid)
{
    // Later rows refine earlier ranges (ambient air inside the throttle rows).
    const Row *found = nullptr;
    for (const Row &row : kRows)
        if (pid >= row.first && pid <= row.last)
            found = &row;
    return found;
}

void append(QByteArray &bytes, const Field &f, quint8 pid, quint32 step, double shift)
{
    if (f.bytes == 0)
        return;
    // A wave of its own for every PID: period 40 to 100 steps, phase by the PID.
    const double period = 40 + (pid * 7) % 61;
    const double phase = 2 * M_PI * (step / period) + pid * 0.7 + shift;
    const int v = int(std::lround(f.low + (f.high - f.low) * (0.5 + 0.5 * std::sin(phase))));
    if (f.bytes == 2)
        bytes.append(char(v >> 8));
    bytes.append(char(v & 0xFF));
}

} // namespace

const QList<quint8> &livePids()
{
    static const QList<quint8> pids = [] {
        QList<quint8> list;
        for (int pid = 1; pid <= 0xFF; ++pid)
            if (rowOf(quint8(pid)))
                list << quint8(pid);
        return list;
    }();
    return pids;
}

bool isLivePid(quint8 pid)
{
    return rowOf(pid) != nullptr;
}

QByteArray liveData(quint8 pid, quint32 step)
{
    const Row *row = rowOf(pid);
    QByteArray bytes;
    if (!row)
        return bytes;
    append(bytes, row->a, pid, step, 0);
    append(bytes, row->b, pid, step, 1.3);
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
