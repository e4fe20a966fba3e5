/*
 * Accepts connections on one TCP server and exchanges bytes with the newest client only, held in
 * m_client. listen() has to succeed before endpoint() names a usable address. Sockets delete
 * themselves after disconnecting, and the QPointer then turns null by itself.
 */
#include "sim/TcpLine.h"

#include <QTcpServer>
#include <QTcpSocket>

namespace sim {

TcpLine::TcpLine(QObject *parent) : QObject(parent), m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *next = m_server->nextPendingConnection()) {
            // A new program takes the adapter over; the one before is let go.
            if (m_client)
                m_client->abort();
            m_client = next;
            next->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            // A replaced or dropped socket may still have bytes to report; the comparison keeps
            // them out of the present program's stream.
            connect(next, &QTcpSocket::readyRead, this, [this, next] {
                if (next == m_client)
                    emit received(next->readAll());
            });
            connect(next, &QTcpSocket::disconnected, next, &QObject::deleteLater);
        }
    });
}

bool TcpLine::listen(const QHostAddress &address, quint16 port)
{
    if (!m_server->listen(address, port)) {
        m_error = m_server->errorString();
        return false;
    }
    m_address = address;
    // Asked back from the server, because with port 0 the system chooses one.
    m_port = m_server->serverPort();
    return true;
}

QString TcpLine::endpoint() const
{
    const QString host = m_address.protocol() == QAbstractSocket::IPv6Protocol
                             ? QLatin1Char('[') + m_address.toString() + QLatin1Char(']')
                             : m_address.toString();
    return host + QLatin1Char(':') + QString::number(m_port);
}

bool TcpLine::connected() const
{
    return m_client && m_client->state() == QAbstractSocket::ConnectedState;
}

qintptr TcpLine::clientDescriptor() const
{
    return connected() ? m_client->socketDescriptor() : -1;
}

void TcpLine::write(const QByteArray &bytes)
{
    if (connected())
        m_client->write(bytes);
}

void TcpLine::dropClient()
{
    if (m_client) {
        m_client->disconnectFromHost();
        // disconnectFromHost() still sends what is queued; forgetting the socket at once keeps a
        // new connection from aborting it.
        m_client = nullptr;
    }
}

} // namespace sim
