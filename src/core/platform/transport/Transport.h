// What carries the adapter's bytes under the serial port control: a serial device, a TCP
// connection, a Bluetooth LE link, and whatever kind of link comes next. Each kind says what it has
// (a speed, modem lines, line status) and its entry (Transports) how its texts name it, so that
// nothing above it asks which kind it is.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <optional>

#include "platform/SerialLineEvents.h"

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

class Transport : public QObject
{
    Q_OBJECT
public:
    // What a kind of link has; the link asks this, never the kind.
    struct Has
    {
        // A serial speed that the settings set and the speed switch may raise; without one the
        // settings text is kept and the adapter is an ELM327 or STN at its only rate.
        bool speed = false;
        // DTR and RTS to drive, and the input lines (carrier, clear to send, ...) to watch.
        bool modemLines = false;
        // Breaks and line errors (framing, overrun, parity) as events.
        bool lineStatus = false;
        // Reached at an address (a host and port) rather than a device file: a port listing does
        // not open it to try it, and a failure or a loss names the address, in the transport's
        // own words.
        bool address = false;
        bool operator==(const Has &) const = default;
    };

    enum class Handshaking { None, XonXoff, RtsCts };
    struct ModemLines
    {
        bool dtr = false;
        bool rts = false;
        Handshaking handshaking = Handshaking::None;
    };

    // What an opening needs: the COM number and table path (for the texts), the settings and the
    // modem lines to start with.
    struct Opening
    {
        int commPort = 0;
        QString path;
        PortSettings settings;
        QString settingsText;
        ModemLines lines;
    };

    using QObject::QObject;

    virtual Has has() const = 0;

    // Opens, waiting in the event loop where the kind must (a connection); errorText() says why not.
    virtual CommError open(const Opening &opening) = 0;
    virtual bool isOpen() const = 0;
    // Closes at once; what is still queued is dropped (drain() first to send it).
    virtual void close() = 0;
    // Waits, in the event loop, until the bytes written have left (bounded), for a close or a
    // speed change.
    virtual void drain() = 0;

    // A new speed, parity and framing on an open link; the old ones stay when it refuses them.
    virtual CommError setSettings(const PortSettings &settings, const QString &text) = 0;
    virtual void setModemLines(const ModemLines &lines) = 0;

    // Bytes taken in and not yet read; no system call.
    virtual qint64 bytesAvailable() const = 0;
    virtual qint64 read(char *data, qint64 max) = 0;
    QByteArray read(qint64 max);
    QByteArray readAll() { return read(bytesAvailable()); }
    // Takes in what the system holds for the link without raising arrived().
    virtual void pull() = 0;
    // Drops what has come; discardInput() also what is on its way in the system.
    virtual void clearInput() = 0;
    virtual void discardInput() = 0;

    // Hands the bytes on at once; errorText() says why not.
    virtual CommError write(QByteArrayView bytes) = 0;

    // The driver's error counts and the input lines of an open link; nothing where it has none or
    // cannot say (a pty, some USB adapters).
    virtual std::optional<SerialLine::Counts> counts() const { return std::nullopt; }
    virtual std::optional<SerialLine::Lines> lines() const { return std::nullopt; }

    QString errorText() const { return m_errorText; }

signals:
    void arrived();                   // bytes came in
    void lost(const QString &text);   // the link went away while open; the text says so, naming it

protected:
    CommError fail(CommError error, const QString &text)
    {
        m_errorText = text;
        return error;
    }

private:
    QString m_errorText;
};
