/*
 * Carries bytes between a chip model and the line chosen by start(), listen() or startInMemory(),
 * and records both directions. What the program sends passes hear(), lineHears() and chipHears();
 * what the chip sends passes deliver(), lineTakes() and writeToLine(). On a serial line, bytes
 * sent at a rate the program is not set to arrive as noise, while a TCP line skips that
 * comparison. The record holds what each end sent, before the line's quirks or the noise change
 * it.
 */
#include "sim/Simulator.h"

namespace sim {

namespace {

// What a byte sent at one rate looks like to a UART at another: never a carriage return,
// line feed or prompt.
QByteArray noise(const QByteArray &bytes)
{
    // The top bit keeps each result at 0x80 or above, and one byte goes out per byte in. A
    // carriage return, 0x0D, gives 13 * 59 + 17 = 784, whose low seven bits are 0x10, so 0x90 is
    // heard.
    QByteArray out;
    out.reserve(bytes.size());
    for (char c : bytes)
        out.append(char(0x80 | ((quint8(c) * 0x3B + 0x11) & 0x7F)));
    return out;
}

} // namespace

Simulator::Simulator(const ChipConfig &chip, const Car &car, QObject *parent)
    : QObject(parent), m_car(car), m_chip(chip, &m_car)
{
    connect(&m_pty, &Pty::received, this, &Simulator::hear);
    connect(&m_chip, &Chip::transmit, this, &Simulator::deliver);
    connect(&m_drip, &QTimer::timeout, this, &Simulator::dripNext);
    // Worked out at each call, since no line is chosen yet at construction and the program may
    // change its speed later.
    m_chip.setListenerRate([this]() -> qint32 {
        if (m_tcp)
            return 0;
        return m_memory ? m_memory->programBaud() : m_pty.slaveBaud();
    });
}

Simulator::~Simulator()
{
    // A std::thread destroyed while still joinable ends the process, so the flood is stopped
    // before the members go.
    stopFlood();
}

Simulator::Simulator(const MobyConfig &moby, const Car &car, QObject *parent) : Simulator(ChipConfig{}, car, parent)
{
    // The default chip stays built but is passed over: chipHears() and chipBaud() prefer the
    // mOByDic when there is one.
    m_moby = std::make_unique<MobyChip>(moby, &m_car);
    connect(m_moby.get(), &MobyChip::transmit, this, &Simulator::deliver);
}

bool Simulator::start()
{
    return m_pty.open();
}

bool Simulator::listen(const QHostAddress &address, quint16 port)
{
    // Kept even if listening fails, so that errorText() reports the TCP error and not the pty's.
    m_tcp = std::make_unique<TcpLine>();
    // A network line has no speed of its own: the chip always hears the program at its own.
    connect(m_tcp.get(), &TcpLine::received, this, [this](const QByteArray &bytes) { hear(bytes, chipBaud()); });
    return m_tcp->listen(address, port);
}

bool Simulator::startInMemory()
{
    m_memory = std::make_unique<MemoryLine>();
    connect(m_memory.get(), &MemoryLine::received, this, &Simulator::hear);
    return true;
}

void Simulator::hangUp()
{
    if (m_memory)
        m_memory->hangUp();
    else
        m_pty.hangUp();
}

QString Simulator::comPortEntry(int number) const
{
    if (m_tcp)
        return QStringLiteral("%1=tcp:%2").arg(number).arg(m_tcp->endpoint());
    return QStringLiteral("%1=%2").arg(number).arg(devicePath());
}

void Simulator::hear(const QByteArray &bytes, qint32 baud)
{
    m_received.append({bytes, baud});
    emit traffic(bytes, true, baud);
    if (lineHears(bytes, baud))
        chipHears(bytes, baud);
}

void Simulator::chipHears(const QByteArray &bytes, qint32 baud)
{
    if (m_moby)
        m_moby->receive(bytes, baud);
    else
        m_chip.receive(bytes, baud);
}

void Simulator::deliver(const QByteArray &bytes, qint32 baud)
{
    m_transmitted += bytes;
    emit traffic(bytes, false, baud);
    if (lineTakes(bytes, baud))
        writeToLine(bytes, baud);
}

void Simulator::writeToLine(const QByteArray &bytes, qint32 baud)
{
    if (m_tcp) {
        m_tcp->write(bytes);
        emit lineWrote(bytes);
        return;
    }
    const bool sameSpeed = sameRate(baud, m_memory ? m_memory->programBaud() : m_pty.slaveBaud());
    const QByteArray heard = sameSpeed ? bytes : noise(bytes);
    if (m_memory)
        m_memory->write(heard);
    else
        m_pty.write(heard);
    emit lineWrote(heard);
}

qint32 Simulator::chipBaud() const
{
    return m_moby ? m_moby->baud() : m_chip.baud();
}

void Simulator::inject(const QByteArray &bytes)
{
    deliver(bytes, chipBaud());
}

QByteArray Simulator::receivedBytes() const
{
    QByteArray all;
    for (const Chunk &chunk : m_received)
        all += chunk.bytes;
    return all;
}

QList<Simulator::Line> Simulator::lines() const
{
    QList<Line> result;
    // Lives across chunks: "01" followed by "0D" and a carriage return gives one line, "010D",
    // with the second chunk's rate.
    QByteArray current;
    for (const Chunk &chunk : m_received) {
        for (char c : chunk.bytes) {
            if (c == '\n')
                continue;
            if (c == '\r') {
                result.append({QString::fromLatin1(current), chunk.baud});
                current.clear();
            } else {
                current += c;
            }
        }
    }
    return result;
}

QStringList Simulator::receivedLines() const
{
    QStringList texts;
    for (const Line &line : lines())
        texts << line.text;
    return texts;
}

void Simulator::clearRecord()
{
    m_received.clear();
    m_transmitted.clear();
}

} // namespace sim
