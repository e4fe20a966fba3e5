// What the benches measure and how they print it: exchanges a second with the CPU this thread
// spent on each, a client of its own on the program's pty, and the median of paired rounds.
#pragma once

#include "RawExchanges.h"

#include <QList>
#include <QString>
#include <ctime>

class SerialPortControl;

// Seconds of processor time by the given clock (CLOCK_THREAD_CPUTIME_ID, CLOCK_PROCESS_CPUTIME_ID).
double cpuSeconds(clockid_t clock);

// What one way of talking to the chip reached: exchanges a second, and the CPU time this thread
// spent on each exchange.
struct Rate
{
    double perSecond = 0;
    double cpuUsPerExchange = 0;
    // The best of several rounds: the highest rate, the least CPU.
    void keepBest(const Rate &r);
};

// Times f, which returns how many exchanges it made.
template <typename F>
Rate measure(F f)
{
    const double cpu = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    const double wall = cpuSeconds(CLOCK_MONOTONIC);
    const double exchanges = f();
    const double took = cpuSeconds(CLOCK_MONOTONIC) - wall;
    const double used = cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - cpu;
    return {exchanges / took, exchanges > 0 ? used / exchanges * 1e6 : 0};
}

using Exchanges = RawExchanges (*)(const QString &devicePath, int baud, const QByteArray &request, double seconds);

// A client of its own (the minimal one, or the toolkit's serial port alone) on the program's pty,
// with the chip as the program left it; the program lets go of the port meanwhile. On failure
// error says why.
Rate runClient(Exchanges exchanges, SerialPortControl *port, const QString &path, double seconds, QString &error);

// Requests for 010C through the link and their values, without the window, for the given time.
Rate runLinkAlone(double seconds);

double median(QList<double> values);
QString fixed(double value, int decimals, int width);
