// A serial device: a USB, ACM or Bluetooth rfcomm adapter, a built-in UART, a pty.
#pragma once

#include "platform/transport/Transport.h"

#include <QElapsedTimer>

class QSerialPort;
namespace Transports {
struct Kind;
}

class SerialTransport : public Transport
{
    Q_OBJECT
public:
    static constexpr Has kHas{.speed = true, .modemLines = true, .lineStatus = true, .address = false};
    // The serial devices' entry: every path no other kind serves, named by its COM number.
    static const Transports::Kind &kind();

    explicit SerialTransport(QObject *parent = nullptr);
    ~SerialTransport() override;

    Has has() const override { return kHas; }
    CommError open(const Opening &opening) override;
    bool isOpen() const override;
    void close() override;
    void drain() override;
    CommError setSettings(const PortSettings &settings, const QString &text) override;
    void setModemLines(const ModemLines &lines) override;
    qint64 bytesAvailable() const override;
    qint64 read(char *data, qint64 max) override;
    void pull() override;
    void clearInput() override;
    void discardInput() override;
    CommError write(QByteArrayView bytes) override;
    std::optional<SerialLine::Counts> counts() const override;
    std::optional<SerialLine::Lines> lines() const override;

private:
    bool apply(const PortSettings &settings);
    // Characters the system holds for the port and has not handed on; none when it cannot say.
    std::optional<int> systemWaiting() const;
    // Bytes written that the system has not yet put on the line; 0 when it cannot say.
    int systemQueued() const;
    // The other end of the line hung up: the system says so, and reads return nothing for good.
    bool hungUp() const;

    QSerialPort *m_port;
    int m_fd = -1; // the open port's descriptor
    int m_commPort = 0;
    PortSettings m_settings;
    Handshaking m_handshaking = Handshaking::None;
    bool m_opening = false;
    bool m_pulling = false;
    QElapsedTimer m_lastWrite; // since the last bytes went to the line
};
