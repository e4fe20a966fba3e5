/*
 * Turns exchange counts into rates and formats the results. The two runners hand measure() a
 * lambda that returns its count; keepBest() then merges rounds, and median() condenses a list of
 * values.
 */
#include "BenchFigures.h"

#include "link/SendCommand.h"
#include "obd/PIDCalcs.h"
#include "platform/SerialPortControl.h"

#include <QElapsedTimer>

#include <algorithm>

double cpuSeconds(clockid_t clock)
{
    timespec t{};
    ::clock_gettime(clock, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

void Rate::keepBest(const Rate &r)
{
    perSecond = qMax(perSecond, r.perSecond);
    // Zero stands for no round yet; a plain minimum would keep that initial 0 for good.
    cpuUsPerExchange = cpuUsPerExchange == 0 ? r.cpuUsPerExchange : qMin(cpuUsPerExchange, r.cpuUsPerExchange);
}

Rate runClient(Exchanges exchanges, SerialPortControl *port, const QString &path, double seconds, QString &error)
{
    // The rate is read before the port closes, so the client talks at the speed the chip was left
    // at.
    const qint32 baud = port->baudRate();
    port->close();
    RawExchanges client;
    const Rate r = measure([&] {
        client = exchanges(path, baud, QByteArrayLiteral("010C"), seconds);
        return double(client.count);
    });
    error = client.error;
    // The port is reopened even after a failed client, and a failure here replaces the client's
    // error.
    if (port->open() != CommError::None)
        error = port->errorText();
    return r;
}

double median(QList<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const qsizetype mid = values.size() / 2;
    // For 4, 1, 3, 2 the sorted list is 1, 2, 3, 4 and mid is 2, so the result is (2 + 3) / 2 =
    // 2.5.
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

QString fixed(double value, int decimals, int width)
{
    return QString::number(value, 'f', decimals).rightJustified(width);
}

Rate runLinkAlone(double seconds)
{
    return measure([seconds] {
        QElapsedTimer clock;
        clock.start();
        qint64 n = 0;
        while (clock.nsecsElapsed() < qint64(seconds * 1e9)) {
            SendCommand(true, QStringLiteral("010C"));
            PIDValue(QStringLiteral("010C"));
            ++n;
        }
        return double(n);
    });
}
