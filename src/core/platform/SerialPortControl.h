// The program's serial port: COM number, settings text, modem lines, input, output and events.
// A COM number may name a network adapter instead: the same port then runs over a TCP connection.
// It knows bytes, not interfaces; prompts and answer lines belong to the link.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <optional>

#include "platform/SerialLineEvents.h"

class QIODevice;
class QSerialPort;
class QTcpSocket;
class QTimer;

// Error numbers of the serial control; callers branch on them (8002 and 8005 above all).
enum class CommError : int {
    None = 0,
    InvalidValue = 380,     // a settings text that does not parse
    PortOpen = 8000,        // not allowed while the port is open (changing the port number)
    InvalidPort = 8002,     // no device behind the COM number
    PortAlreadyOpen = 8005, // open already here, or held by another program
    NotAvailable = 8010,    // the device exists but could not be opened
    NoPermission = 8011,    // the device exists but this user may not open it (SerialRights)
    SetStateFailed = 8015,  // the device refused the settings
    PortNotOpen = 8018,     // needs an open port
    HostNotFound = 8021,      // a network port's host name that does not resolve
    ConnectionRefused = 8022, // nothing listens at a network port's address
    NoAnswer = 8023,          // a network port's host did not answer within kConnectTimeoutMs
};

// A settings text such as "38400,N,8,1": speed, parity letter (N, E, O, M or S, any case),
// data bits (5 to 8) and stop bits (1 or 2).
struct PortSettings
{
    qint32 baud = 9600;
    char parity = 'N';
    int dataBits = 8;
    int stopBits = 1;

    static std::optional<PortSettings> parse(const QString &text);
    bool operator==(const PortSettings &) const = default;
};

class SerialPortControl : public QObject
{
    Q_OBJECT
public:
    enum class Handshaking { None, XonXoff, RtsCts };
    // How long opening a network port waits for the adapter's answer.
    static constexpr int kConnectTimeoutMs = 2500;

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
    // network port connects, waiting in the event loop up to kConnectTimeoutMs.
    CommError open();
    // Waits, in the event loop, until the bytes still queued have left the port (at most a
    // second), then closes it.
    void close();
    bool isOpen() const;
    // Counts the openings: what was learnt of one open port says nothing of the next.
    quint64 openings() const { return m_openings; }
    QString devicePath() const; // of the open port, empty while closed
    // Whether the port is, or opens as, a network connection: no speed, no modem lines, no line
    // events. Asks the COM table while closed.
    bool isNetwork() const;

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
    CommError openNetwork(const QString &path);
    QTcpSocket *socket();
    void connectionLost(const QString &detail);
    CommError outputNetwork(QByteArrayView bytes);

    CommError succeed();
    bool apply(const PortSettings &settings);
    void applyModemLines();
    // Characters the system holds for the port and has not handed on; none when it cannot say.
    std::optional<int> systemWaiting() const;
    // Bytes written that the system has not yet put on the line; 0 when it cannot say.
    int systemQueued() const;
    // The other end of the line hung up: the system says so, and reads return nothing for good.
    bool hungUp() const;
    void pullWaiting();
    void drain();
    void closeNow();
    void pollLineStatus();
    void raise(int event);
    // Characters waiting: those taken over from the port first, then the port's own.
    qint64 available() const;
    bool inputCharFromPort(char &c);
    bool portHasBuffered() const;
    void dropFront();
    QByteArray takeFront(qint64 max);

    QSerialPort *m_port;
    QTcpSocket *m_socket = nullptr; // made at the first network opening
    // The open port: m_port, or m_socket while a network port is open (then m_network is set).
    QIODevice *m_device;
    bool m_network = false;
    int m_fd = -1; // the open port's descriptor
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
    bool m_opening = false;
    quint64 m_openings = 0;
    bool m_pulling = false;
    bool m_draining = false;        // events wait until the drain is over
    QElapsedTimer m_lastWrite;      // since the last bytes went to a serial line
    bool m_receiveDeferred = false; // characters came during a drain
    std::optional<SerialLine::Counts> m_counts;
    std::optional<SerialLine::Lines> m_lines;
    // What inputChar took over from the port's buffer and has not handed out yet.
    QByteArray m_front;
    qsizetype m_frontPos = 0;
};
