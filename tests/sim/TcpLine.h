// The simulator's side of a Wi-Fi adapter: a TCP server on a loopback address that serves one
// program at a time, as the adapters do.
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QString>

class QTcpServer;
class QTcpSocket;

namespace sim {

class TcpLine : public QObject
{
    Q_OBJECT
public:
    explicit TcpLine(QObject *parent = nullptr);

    // Listens on the port of the address (0: a free one); false: errorText() says why.
    bool listen(const QHostAddress &address, quint16 port = 0);
    QHostAddress address() const { return m_address; }
    quint16 port() const { return m_port; }
    QString errorText() const { return m_error; }
    // "127.0.0.1:40123", "[::1]:40123"
    QString endpoint() const;

    bool connected() const;
    // What is sent while no program is connected is lost, as on an adapter.
    void write(const QByteArray &bytes);
    // The program's connection, for a writer of its own; -1 while none is connected.
    qintptr clientDescriptor() const;
    // The adapter closes the program's connection and keeps listening.
    void dropClient();

signals:
    void received(const QByteArray &bytes);

private:
    QTcpServer *m_server;
    QPointer<QTcpSocket> m_client;
    QHostAddress m_address;
    quint16 m_port = 0;
    QString m_error;
};

} // namespace sim
