// The simulated mOByDic interface: single command bytes answered by mode (identify, serial
// number, version, mode changes, protocol search), and framed requests (start byte 0x02,
// acknowledge 0x06, request bytes) answered with one data frame of the car's control units.
#pragma once

#include "sim/Car.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QTimer>

namespace sim {

struct MobyConfig
{
    int mode = 2800;      // what identify reports: 2800, 2700 or 2600
    QByteArray identify;  // the two bytes after the echo of 0x06 instead of the mode number
    QByteArray serial;    // the bytes after the echo of 0x03; empty: by the mode
    quint16 version = 12; // chip version
    qint32 baud = 9600;
    quint8 frameType = 0x01;
    QByteArray protocol;         // the two protocol bytes of a search; empty: from the car
    int searchesWithoutLink = 0; // searches that report no link before one finds it
    bool acknowledges = true;    // the start byte of a framed request is acknowledged
    QList<quint8> silent;        // command bytes that get no answer
    int splitAfter = 0;          // frame bytes sent at once; the rest follows 30 ms later (0: all)
};

class MobyChip : public QObject
{
    Q_OBJECT
public:
    MobyChip(const MobyConfig &config, Car *car, QObject *parent = nullptr);

    MobyConfig &config() { return m_config; }
    qint32 baud() const { return m_config.baud; }
    int mode() const { return m_mode; }
    bool linked() const { return m_linked; }

    // Bytes from the program at its rate; at another rate the chip hears nothing.
    void receive(const QByteArray &bytes, qint32 baud);

    // Exactly these bytes after the acknowledge of the next framed request ("03"), once.
    void setFrame(const QString &request, const QByteArray &bytes);
    // Exactly these bytes for a command byte instead of its answer, every time.
    void setCommandAnswer(quint8 command, const QByteArray &bytes);

    // The data frame the car gives for a request: frame type, N, the units' records.
    QByteArray frameFor(const QString &request) const;
    // The framed requests received, as hexadecimal text ("0100").
    const QStringList &requests() const { return m_requests; }

signals:
    void transmit(const QByteArray &bytes, qint32 baud);

private:
    void command(quint8 byte);
    void endOfRequest();
    QByteArray protocolSearch();
    QByteArray carProtocolBytes() const;
    void send(const QByteArray &bytes);

    MobyConfig m_config;
    Car *m_car;
    int m_mode;
    bool m_linked = false;
    bool m_inRequest = false; // between the start byte and the end of the request bytes
    QByteArray m_request;
    QTimer m_requestEnd; // a quiet line ends the request bytes
    QStringList m_requests;
    QHash<QString, QByteArray> m_frames;
    QHash<quint8, QByteArray> m_commandAnswers;
};

} // namespace sim
