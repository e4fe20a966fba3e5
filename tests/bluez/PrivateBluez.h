// A private system bus with the BlueZ stand-in on it, for the tests of the Bluetooth LE link.
// start() points this process's system bus at it (DBUS_SYSTEM_BUS_ADDRESS) before Qt first
// reaches for that bus, and tells Qt to take its D-Bus LE backend; the machine's own bus is
// never used.
#pragma once

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

class PrivateBluez
{
public:
    PrivateBluez();
    ~PrivateBluez();

    // The bus; false: errorText() says why.
    bool startBus();
    // (Re)starts the stand-in with these switches (see kelvaro-bluez --help) and waits until it
    // owns org.bluez; false: errorText() says why.
    bool start(const QStringList &options = {});
    void stop();

    QString busAddress() const { return m_address; }
    QString errorText() const { return m_error; }

private:
    bool waitForLine(QProcess &process, QByteArray &line, int ms);

    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_bus;
    std::unique_ptr<QProcess> m_bluez;
    QString m_address;
    QString m_error;
};
