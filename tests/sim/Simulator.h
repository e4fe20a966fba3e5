// A scripted OBD interface on a pseudo-terminal, on a loopback TCP port as a Wi-Fi adapter, or on
// a line inside the process, for tests and for trying the program by hand. It runs in the program's thread: the program's
// event-loop waits let it answer.
#pragma once

#include "sim/Car.h"
#include "sim/Chip.h"
#include "sim/LineQuirks.h"
#include "sim/MemoryLine.h"
#include "sim/MobyChip.h"
#include "sim/Pty.h"
#include "sim/TcpLine.h"

#include <QList>
#include <QObject>
#include <QTimer>
#include <atomic>
#include <memory>
#include <thread>

namespace sim {

class Simulator : public QObject
{
    Q_OBJECT
public:
    Simulator(const ChipConfig &chip, const Car &car, QObject *parent = nullptr);
    // A mOByDic in place of the ELM/STN chip.
    Simulator(const MobyConfig &moby, const Car &car, QObject *parent = nullptr);
    ~Simulator() override;

    bool start(); // opens the pty; false: errorText() says why
    // Instead of start(): listens on a TCP port of a loopback address (0: a free one), without
    // serial speeds.
    bool listen(const QHostAddress &address = QHostAddress(QHostAddress::LocalHost), quint16 port = 0);
    // Instead of start(): serves an in-process line (MemoryLine), which the tests' in-memory
    // transport opens; always true.
    bool startInMemory();
    QString errorText() const { return m_tcp ? m_tcp->errorText() : m_pty.errorText(); }
    // The pty's path, or the in-process line's ("mem:1").
    QString devicePath() const { return m_memory ? m_memory->path() : m_pty.slavePath(); }
    MemoryLine *memoryLine() const { return m_memory.get(); } // null unless in memory
    TcpLine *network() const { return m_tcp.get(); } // null on the pty
    // The KELVARO_COM_PORTS entry that puts this simulator behind a COM number: "1=/dev/pts/4",
    // "1=tcp:127.0.0.1:40123", "1=mem:1".
    QString comPortEntry(int number = 1) const;

    Chip &chip() { return m_chip; }
    MobyChip *moby() { return m_moby.get(); } // null unless the simulator is a mOByDic
    Car &car() { return m_car; }

    // Everything the program sent, in the chunks it arrived in, with the rate of its side.
    struct Chunk
    {
        QByteArray bytes;
        qint32 baud;
    };
    struct Line
    {
        QString text;
        qint32 baud; // the rate its carriage return came at
    };
    const QList<Chunk> &received() const { return m_received; }
    QByteArray receivedBytes() const;
    // The program's lines, split at carriage returns, line feeds dropped; an unfinished last
    // line is left out.
    QList<Line> lines() const;
    QStringList receivedLines() const;
    // What the chip sent, before any rate mismatch turned it into noise.
    QByteArray transmitted() const { return m_transmitted; }
    void clearRecord();

    // The line hangs up under the program's open port, as a Bluetooth link closed by the other
    // side: the simulator stays, but hears and says nothing more.
    void hangUp();

    // Bytes to the program at the chip's present rate, outside any answer.
    void inject(const QByteArray &bytes);

    // What the line does to the chip's bytes from now on (LineQuirks.cpp); the commands counted
    // for silentAfter and floodAfter are those heard from now on.
    void setLineQuirks(const LineQuirks &quirks);
    // The adapter fell silent or floods: it hears no command any more.
    bool gone() const { return m_silent || m_flooding; }

signals:
    void traffic(const QByteArray &bytes, bool fromProgram, qint32 baud);
    // The bytes the line gave the program, past its quirks (a flood left out).
    void lineWrote(const QByteArray &bytes);

private:
    void hear(const QByteArray &bytes, qint32 baud);
    void deliver(const QByteArray &bytes, qint32 baud);
    // The bytes onto the line, past the line's quirks.
    void writeToLine(const QByteArray &bytes, qint32 baud);
    qint32 chipBaud() const;
    // LineQuirks.cpp: the program's bytes as the line hands them to the chip; false: the chip
    // hears nothing of them.
    bool lineHears(const QByteArray &bytes, qint32 baud);
    void chipHears(const QByteArray &bytes, qint32 baud);
    // The chip's bytes onto the line as the quirks say; false: they went another way or nowhere.
    bool lineTakes(const QByteArray &bytes, qint32 baud);
    // The answer to be delivered twice goes out: once its prompt is in, its second copy is due.
    void takeAgain(const QByteArray &bytes, qint32 baud);
    // The prompts' quirks: false when the bytes went another way (held behind a late prompt, or
    // written with their prompt moved ahead of them).
    bool promptsPass(const QByteArray &bytes, qint32 baud);
    void latePromptDue(qint32 baud);
    void dripNext();
    void startFlood();
    void stopFlood();

    Car m_car;
    Pty m_pty;
    std::unique_ptr<TcpLine> m_tcp;
    std::unique_ptr<MemoryLine> m_memory;
    Chip m_chip;
    std::unique_ptr<MobyChip> m_moby;
    QList<Chunk> m_received;
    QByteArray m_transmitted;

    LineQuirks m_lineQuirks;
    int m_commandsHeard = 0; // carriage returns (a mOByDic: bytes) since the quirks were set
    bool m_strayDue = false;
    QByteArray m_againAnswer; // the answer the line delivers twice, so far
    bool m_latePromptHeld = false; // a prompt's copy is due: the chip's bytes wait behind it
    QList<Chunk> m_behindLatePrompt; // with the rate each was sent at
    quint64 m_latePrompts = 0; // quirks set: a copy due under earlier ones is none of these
    bool m_earlyPromptDone = false;
    bool m_silent = false;
    QByteArray m_dripping; // what the drip still holds
    qint32 m_dripBaud = 0;
    QTimer m_drip;
    bool m_flooding = false;
    std::thread m_flood; // writes to a descriptor of the line, as fast as it takes it
    std::atomic_bool m_floodStop{false};
    QTimer m_memoryFlood; // the in-process line has no descriptor: chunks from the event loop
};

} // namespace sim
