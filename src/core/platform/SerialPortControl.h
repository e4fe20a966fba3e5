// The program's serial port: COM number, settings text, modem lines, input, output and events,
// over the transport that the COM table's path names (a serial device, a network adapter). It
// knows bytes, not interfaces; prompts and answer lines belong to the link.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <optional>

#include "platform/SerialLineEvents.h"
#include "platform/transport/Transport.h"
#include "platform/transport/Transports.h"

#include <memory>

class QTimer;

class SerialPortControl : public QObject
{
    Q_OBJECT
public:
    using Handshaking = Transport::Handshaking;

    explicit SerialPortControl(QObject *parent = nullptr);
    ~SerialPortControl() override;

    // The COM number opened next; the device behind it comes from ComPortTable.
    int commPort() const { return m_commPort; }
    CommError setCommPort(int number);

    // The settings text as it was given; on an open port a new speed takes effect once the bytes
    // written have left the port at the old one. A network port keeps the text and has no speed.
    QString settings() const { return m_settingsText; }
    CommError setSettings(const QString &text);
    qint32 baudRate() const { return m_settings.baud; }

    // Kept while closed and applied at opening; devices without modem lines ignore them.
    bool dtrEnable() const { return m_dtr; }
    void setDTREnable(bool on);
    bool rtsEnable() const { return m_rts; }
    void setRTSEnable(bool on);
    Handshaking handshaking() const { return m_handshaking; }
    void setHandshaking(Handshaking handshaking);

    // Opens exclusively: a device that another program holds is reported busy, not shared. A
    // network port connects, waiting in the event loop (TcpTransport::kConnectTimeoutMs).
    CommError open();
    // Waits, in the event loop, until the bytes still queued have left the port (at most a
    // second), then closes it.
    void close();
    bool isOpen() const;
    // Counts the openings: what was learnt of one open port says nothing of the next.
    quint64 openings() const { return m_openings; }
    QString devicePath() const; // of the open port, empty while closed
    // What the link has (a speed, modem lines, line status, an address): the open transport's, or
    // while closed that of the kind the COM table names.
    Transport::Has has() const;
    // The kind of the open link, or while closed the one the COM table names: its entry's texts
    // say the adapter in its own words, named as named() gives (by the table's path).
    const Transports::Kind &kind() const;
    Transports::Named named() const;

    // Characters waiting, including those the system has received but not yet handed over;
    // characters fetched this way outside a receive event raise no receive event of their own.
    qint64 inBufferCount();
    // Whether any character waits; asks the system only when the port's own buffer is empty, so
    // a reader that takes one character at a time costs no system call per character.
    bool hasInput();
    // Characters the port has taken from the system and not yet handed out; no system call. What
    // the system still holds raises a receive event of its own.
    qint64 bufferedCount() const;
    // bufferedCount() > 0, for a reader that asks after each character.
    bool hasBuffered() const { return m_frontPos < m_front.size() || portHasBuffered(); }
    void clearInput();
    // Drops every character waiting, in the port and in the system, without asking first: after
    // a time-out, whatever is on its way belongs to no request.
    void discardInput();
    // Takes up to max waiting characters, all of them for max 0; asks the system for more only
    // when the port's buffer holds fewer than max.
    QByteArray input(qint64 max = 0);
    // input(1) without a byte array for the character: false, with c untouched, when none waits.
    bool inputChar(char &c)
    {
        if (m_frontPos < m_front.size() && m_error == CommError::None) {
            c = m_front.at(m_frontPos++);
            return true;
        }
        return inputCharFromPort(c);
    }
    QString inputText(qint64 max = 0); // Latin-1
    // Hands the bytes to the system at once; closing or changing the speed right after still
    // sends them at the speed they were written at.
    CommError output(QByteArrayView bytes);
    CommError outputText(const QString &text); // Latin-1
    // text and a carriage return, as one write: a request line.
    CommError outputLine(QStringView text);

    // The number of the last event (SerialLine::Event).
    int commEvent() const { return m_event; }
    // Line errors and modem-line changes are read every 100 ms, and raised, only while watched:
    // an idle open port wakes nobody. What changed while nobody watched is not raised later.
    // Kept while closed.
    bool linesWatched() const { return m_watchLines; }
    void watchLines(bool on);

    // Result of the last call that can fail, with a text for the user.
    CommError error() const { return m_error; }
    QString errorText() const { return m_errorText; }

signals:
    void onComm(int event); // SerialLine::Receive when characters arrived, else a line event
    void lost();            // the device or connection went away while open; the port is now closed

private:
    CommError fail(CommError error, const QString &text);
    CommError succeed();
    void transportLost(const QString &text);
    Transport::ModemLines modemLines() const { return {m_dtr, m_rts, m_handshaking}; }
    void pullWaiting();
    void drain();
    void closeNow();
    void pollLineStatus();
    void raise(int event);
    // Characters waiting: those taken over from the transport first, then the transport's own.
    qint64 available() const;
    bool inputCharFromPort(char &c);
    bool portHasBuffered() const;
    void dropFront();
    QByteArray takeFront(qint64 max);

    // The kind of link opened last, kept for the next opening of the same kind.
    std::unique_ptr<Transport> m_transport;
    QString m_transportKind;
    bool m_connecting = false;
    QTimer *m_lineTimer;
    bool m_watchLines = false;
    int m_commPort = 1;
    QString m_path;
    QString m_settingsText = QStringLiteral("9600,N,8,1");
    PortSettings m_settings;
    bool m_dtr = false;
    bool m_rts = false;
    Handshaking m_handshaking = Handshaking::None;
    int m_event = 0;
    CommError m_error = CommError::None;
    QString m_errorText;
    quint64 m_openings = 0;
    bool m_draining = false;        // events wait until the drain is over
    bool m_receiveDeferred = false; // characters came during a drain
    std::optional<SerialLine::Counts> m_counts;
    std::optional<SerialLine::Lines> m_lines;
    // What inputChar took over from the transport's buffer and has not handed out yet.
    QByteArray m_front;
    qsizetype m_frontPos = 0;
};
