// A Wi-Fi adapter: a TCP connection to host:port, with no speed, no modem lines and no line
// status.
#pragma once

#include "platform/transport/Transport.h"

class QTcpSocket;
namespace Transports {
struct Kind;
}

class TcpTransport : public Transport
{
    Q_OBJECT
public:
    static constexpr Has kHas{.speed = false, .modemLines = false, .lineStatus = false, .address = true};
    // How long opening waits for the adapter's answer.
    static constexpr int kConnectTimeoutMs = 2500;
    // The network adapters' entry: "tcp:" and host:port, kept in the setting NetworkPorts.
    static const Transports::Kind &kind();

    explicit TcpTransport(QObject *parent = nullptr);

    Has has() const override { return kHas; }
    CommError open(const Opening &opening) override;
    bool isOpen() const override { return m_open; }
    void close() override;
    void drain() override;
    CommError setSettings(const PortSettings &, const QString &) override { return CommError::None; }
    void setModemLines(const ModemLines &) override {}
    qint64 bytesAvailable() const override;
    qint64 read(char *data, qint64 max) override;
    void pull() override;
    void clearInput() override;
    void discardInput() override { clearInput(); }
    CommError write(QByteArrayView bytes) override;

private:
    void connectionLost(const QString &detail);

    QTcpSocket *m_socket;
    bool m_open = false;
    bool m_pulling = false;
    int m_fd = -1;
    int m_commPort = 0;
    QString m_shown; // the address as the texts show it
};
