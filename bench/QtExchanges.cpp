#include "QtExchanges.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSerialPort>
#include <QTimer>
#include <unistd.h>

RawExchanges runQtExchanges(const QString &devicePath, int baud, const QByteArray &request, double seconds)
{
    RawExchanges result;
    QSerialPort port(devicePath);
    port.setBaudRate(baud);
    if (!port.open(QIODevice::ReadWrite)) {
        result.error = port.errorString();
        return result;
    }
    const QByteArray line = request + '\r';
    bool prompt = false;
    QObject::connect(&port, &QSerialPort::readyRead, [&] {
        char c;
        while (port.getChar(&c))
            prompt = prompt || c == '>';
    });
    // Wakes the loop now and then, so an answer that never comes ends the run.
    QTimer tick;
    tick.start(250);
    QElapsedTimer clock, waiting;
    clock.start();
    while (result.error.isEmpty() && clock.nsecsElapsed() < qint64(seconds * 1e9)) {
        prompt = false;
        // Straight to the system, as the program writes: the port's own write goes through a
        // notifier and one more pass of the event loop.
        if (::write(port.handle(), line.constData(), size_t(line.size())) != line.size())
            result.error = QStringLiteral("write failed");
        waiting.start();
        while (!prompt && result.error.isEmpty()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
            if (!prompt && waiting.elapsed() > 1000)
                result.error = QStringLiteral("no answer");
        }
        if (prompt)
            ++result.count;
    }
    result.seconds = clock.nsecsElapsed() / 1e9;
    return result;
}
