// The simulated interface chip: a command interpreter for the ELM32x, ELM327 and STN command
// sets over a serial line whose speed it checks, with scripted faults.
#pragma once

#include "sim/Car.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <functional>

namespace sim {

enum class ChipKind { Elm320, Elm322, Elm323, Elm327, Stn };

struct ChipConfig
{
    ChipKind kind = ChipKind::Elm327;
    QString id = QStringLiteral("ELM327 v2.1");                         // ATZ, ATWS, ATI
    QString description = QStringLiteral("OBDII to RS232 Interpreter"); // AT@1
    QString stnId;       // STI, STN only
    QString stnDeviceId; // STDI, STN only
    qint32 bootBaud = 38400;
    bool lineFeedsAfterReset = false;
    int storedProtocol = Auto; // the protocol after a reset; an ELM32x knows only this one
    // Commands answered "?": "ATWS" refuses ATWS, "ATBRD" refuses ATBRD with any divisor.
    QStringList refused;
    bool lowerCaseHex = false; // a clone that writes the hex digits of the car's answers in lower case
    QString voltage = QStringLiteral("12.6V");
    int resetDelayMs = 0;  // before the answer to ATZ and ATWS
    int fullResetExtraMs = 0; // on top for ATZ and power-on: the full reset with its LED test
    int answerDelayMs = 0; // before the answer to a service request
    // Before the "?" to a line that is no request (the rest of one that a write cut off with
    // STOPPED): the chip reads it at the line's pace, and a write meanwhile stops it again.
    int questionDelayMs = 0;
    int searchDelayMs = 0; // between "SEARCHING..." and the rest of the answer
    // AT BRD: from "OK" to the identification at the new rate, then the time for the CR. A real
    // chip waits 75 ms for the CR; the program sends it at once, but on a loaded machine at once
    // can be later than that, so the simulated chip waits longer (still well below the program's
    // own wait for each step of the switch).
    int brdSwitchDelayMs = 75;
    int brtMs = 400;
    bool brdNeedsLoneCr = false; // any other character before the CR fails the switch
    // Not empty: the chip answers the CR at the new rate with this line in place of its "OK", and
    // goes back to the old rate, where its prompt follows.
    QString brdUnconfirmed;
    // AT BRD answered "OK" and the prompt at the old rate, which the chip keeps: the program hears
    // no identification at the new rate and, on a pty or a Bluetooth link, no framing error.
    bool brdKeepsRate = false;
    qint32 maxBaud = 0;          // fastest rate the chip's line can carry; 0: any
    // A clone that keeps what comes while it answers and reads it afterwards, instead of
    // stopping the request.
    bool queuesWhileBusy = false;
    // A character at another rate is a noise byte to the chip rather than nothing: it stops a
    // request, and in a command line it makes the command a "?".
    bool hearsOtherRatesAsNoise = false;
    // A clone that answers "ATH1" with "OK" and still shows its lines without headers. (A chip
    // without the command at all has "ATH1" in `refused`.)
    bool headersIgnored = false;
    // A clone that ends its lines with a line feed alone, where a chip sends a carriage return.
    bool lineFeedOnly = false;
    // A clone that sends a NUL after every character.
    bool nulAfterCharacters = false;
    // A clone that shows the headers of J1850 and K-line frames but leaves their check byte out.
    bool noCheckByte = false;
    // Units that answer in the same moment on a busy bus: the frames of their answers come turn
    // about, the first unit's first frame, the second unit's first frame, and so on.
    bool unitsInterleaved = false;
    // A clone whose echo stays on for the car's requests after "ATE0" (its own commands obey it).
    bool requestEchoStaysOn = false;
    // A clone that never echoes, though its identification after a reset says the echo is on.
    bool neverEchoes = false;
    // A clone that shows the answers to these requests ("010D") without headers though "ATH1" is
    // on, and one that shows these units' lines ("7E9") without them, whatever the request.
    QStringList headerlessRequests;
    QStringList headerlessUnits;
};

// What the chip does instead of its normal answer.
struct Fault
{
    enum Kind {
        None,            // the normal answer, after delayMs
        NoData,          // "NO DATA"
        BusBusy,         // "BUS BUSY"
        BusInitError,    // "BUS INIT: ...ERROR"
        UnableToConnect, // "UNABLE TO CONNECT"
        Stopped,         // "STOPPED"
        CanError,        // "CAN ERROR"
        BusError,        // "BUS ERROR"
        FbError,         // "FB ERROR"
        DataError,       // "DATA ERROR"
        Silence,         // no answer and no prompt
        Garbage,         // a few bytes of line noise, no prompt
        Raw,             // exactly the bytes in raw
        // The normal answer, damaged (ChipQuirks.cpp): the first unit's first line ...
        NoiseInLine,     // ... with the bytes of raw (one noise byte unless told) in its middle
        NoiseAtStart,    // ... with them before its first character
        CutLine,         // ... without its last byte
        RxErrorMark,     // ... followed by "<RX ERROR"
        DataErrorMark,   // ... followed by "<DATA ERROR"
        BufferFull,      // the answer, then "BUFFER FULL"
        LostLineEnd,     // ... joined with the line after it, the line end between them lost
        WrongCheckByte,  // ... its last byte changed: a NOCAN frame's check byte that does not fit
        LineTwice,       // ... twice
        LineLost,        // ... left out
        LinesSwapped,    // ... after the line that followed it
        Empty,           // the prompt alone
        // The chip resets by itself instead of answering, back at its defaults: ...
        LowVoltageReset, // ... "LV RESET" in place of its identification
        Err94,           // ... "ERR94", and the CAN search blocked until AT FE
        SelfReset,       // ... announcing its identification
    };
    Fault(Kind kind = None) : kind(kind) {}

    Kind kind = None;
    int delayMs = 0;
    int times = -1; // how many requests it hits; -1: all
    int after = 0;  // requests it lets pass before the first it hits
    int line = 0;   // the damaged kinds: the data line they spoil in place of the first
    QByteArray raw;
};

// AT ST 32, 50 steps of 4 ms: the chip's answer wait after a reset.
inline constexpr int kDefaultAnswerWaitMs = 200;

// Two rates a UART pair can talk at (within 3 %).
bool sameRate(qint32 a, qint32 b);

class Chip : public QObject
{
    Q_OBJECT
public:
    Chip(const ChipConfig &config, Car *car, QObject *parent = nullptr);

    ChipConfig &config() { return m_config; }

    // Characters the program sent, at the program's rate; at another rate the chip hears noise.
    void receive(const QByteArray &bytes, qint32 baud);

    // A fault for one command ("0100", "ATWS"), or for every service request.
    void setFault(const QString &command, const Fault &fault);
    void setServiceFault(const Fault &fault);
    void clearFaults();

    // Off: hears nothing and says nothing. On again: a full reset that announces itself.
    void setPowered(bool on);

    qint32 baud() const { return m_lineBroken ? 0 : m_baud; }
    bool echo() const { return m_echo; }
    bool lineFeeds() const { return m_lineFeeds; }
    bool headers() const { return m_headers; }
    bool spaces() const { return m_spaces; }
    int protocol() const { return m_protocol; }
    bool automatic() const { return m_auto; }
    bool connected() const { return m_connected; }

    // The rate the other side of the line listens at (0: a line without rates). The speed switch
    // sends what the program must hear at a rate once it listens there (see laterAtRate).
    void setListenerRate(std::function<qint32()> rate) { m_listenerRate = std::move(rate); }

signals:
    // Bytes the chip sends at the given rate; 0: a rate no UART can follow.
    void transmit(const QByteArray &bytes, qint32 baud);

private:
    enum class Busy { No, Reset, Request, SwitchId, SwitchConfirm };

    bool isElm32x() const;
    QByteArray eol() const;
    void send(const QByteArray &bytes);
    void reply(const QStringList &lines);
    void replyLater(const QStringList &lines, int delayMs);
    void later(int delayMs, Busy busy, std::function<void()> step);
    // As later(), and then as soon as the program listens at rate, within 300 ms more: the
    // program changes its rate as soon as it reads the chip's line, which on a loaded machine can
    // be after the chip's few milliseconds. A program that does not change it at all still loses
    // what follows.
    void laterAtRate(qint32 rate, int delayMs, Busy busy, std::function<void()> step);
    void stepAtRate(qint32 rate, QDeadlineTimer until, Busy busy, std::function<void()> step);
    void process(QString command);
    bool takeFault(const QString &command, bool service, Fault &fault);
    void applyFault(const Fault &fault, const QString &command, bool service);
    void answer(const QString &command);
    void atCommand(const QString &command);
    void stCommand(const QString &command);
    // damage: a fault of the damaged kinds spoils the answer the search and the units give.
    void serviceRequest(const QString &command, const Fault &damage = Fault());
    bool refuses(const QString &command) const;
    void reset(bool keepBaud, bool announce);
    void setDefaults();
    void startBaudSwitch(const QString &divisor);
    void endBaudSwitch(bool confirmed);
    QString describeProtocol() const;
    QString protocolNumber() const;
    // One unit's answer lines and how long the unit takes.
    struct UnitAnswer
    {
        int latencyMs;
        QStringList lines;
        // A unit that answers "response pending" first: those lines, and when its answer follows.
        QStringList pendingLines;
        int pendingMs = 0;
    };
    // After a unit's "response pending": its answer, or the next "78" of a unit that never answers.
    void answerAfterPending(const QStringList &pendingLines, const QStringList &answer, int pendingMs);
    // After the status lines, the answers of the units heard within the chip's answer wait, or
    // NO DATA once the wait is over without any.
    void replyFromUnits(QStringList lines, QList<UnitAnswer> units, int delayMs, const Fault &damage);
    // ChipQuirks.cpp: damaged answers and resets by itself.
    bool quirk(const Fault &fault, const QString &command);
    // The answer lines with the first unit's first line spoiled as the fault says.
    QStringList spoiled(QStringList lines, const Fault &fault) const;
    // A unit's data lines as the chip shows them on this protocol (without check bytes, for a
    // clone that leaves them out).
    QStringList shown(QStringList lines, int protocol) const;
    void resetByItself(Fault::Kind kind);
    void hearQueued();

    ChipConfig m_config;
    Car *m_car;
    QHash<QString, Fault> m_faults;
    Fault m_serviceFault;
    bool m_powered = true;

    qint32 m_baud;
    qint32 m_oldBaud = 0;
    bool m_lineBroken = false; // switched to a rate beyond maxBaud
    bool m_echo = true;
    bool m_lineFeeds = false;
    bool m_headers = false;
    bool m_spaces = true;
    int m_protocol = Auto; // chosen; with m_auto the preferred one of the search (0: none)
    bool m_auto = true;
    bool m_connected = false;
    int m_active = 0; // protocol found by the search or set
    QString m_voltage;
    int m_answerWaitMs = kDefaultAnswerWaitMs; // AT ST: how long the units are waited for
    bool m_canSearchBlocked = false; // after ERR94, until AT FE
    QByteArray m_queued;             // heard while answering, with queuesWhileBusy

    QByteArray m_line;
    QString m_last;
    Busy m_busy = Busy::No;
    QTimer m_timer; // runs m_next: the pending answer or the next step of the speed switch
    std::function<void()> m_next;
    std::function<qint32()> m_listenerRate;
};

} // namespace sim
