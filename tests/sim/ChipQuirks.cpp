// What cheap adapters do to answers and to themselves: noise inside a line, cut and marked lines,
// a full buffer, an empty answer, and resets the chip does by itself.
#include "sim/Chip.h"

#include <utility>

namespace sim {

bool Chip::quirk(const Fault &fault, const QString &command)
{
    switch (fault.kind) {
    case Fault::NoiseInLine:
    case Fault::CutLine:
    case Fault::RxErrorMark:
    case Fault::DataErrorMark:
    case Fault::BufferFull:
        later(fault.delayMs, Busy::Request, [this, fault, command] { damagedAnswer(fault, command); });
        return true;
    case Fault::Empty:
        replyLater({}, fault.delayMs);
        return true;
    case Fault::LowVoltageReset:
    case Fault::Err94:
    case Fault::SelfReset:
        later(fault.delayMs, Busy::Request, [this, kind = fault.kind] { resetByItself(kind); });
        return true;
    default:
        return false;
    }
}

void Chip::damagedAnswer(const Fault &fault, const QString &command)
{
    // The answer as the chip would give it, then spoiled on the wire.
    const int protocol = m_active ? m_active : m_car->protocol;
    serviceEffects(*m_car, protocol, command);
    QStringList lines = answerLines(*m_car, protocol, command, m_headers, m_spaces);
    if (lines.isEmpty()) {
        reply({QStringLiteral("NO DATA")});
        return;
    }
    QByteArray first = lines.takeFirst().toLatin1();
    switch (fault.kind) {
    case Fault::NoiseInLine: {
        const QByteArray noise = fault.raw.isEmpty() ? QByteArray("\xF3") : fault.raw;
        first.insert(first.size() - 2, noise); // between the last byte's two digits and the rest
        break;
    }
    case Fault::CutLine:
        first.chop(m_spaces ? 3 : 2);
        break;
    case Fault::RxErrorMark:
        first += m_spaces ? " <RX ERROR" : "<RX ERROR";
        break;
    case Fault::DataErrorMark:
        first += m_spaces ? " <DATA ERROR" : "<DATA ERROR";
        break;
    default:
        break;
    }
    lines.prepend(QString::fromLatin1(first));
    if (fault.kind == Fault::BufferFull)
        lines << QStringLiteral("BUFFER FULL");
    // Latin-1 all the way: a noise byte goes out as the byte it is.
    QByteArray bytes;
    for (const QString &line : std::as_const(lines))
        bytes += line.toLatin1() + eol();
    send(bytes + eol() + '>');
}

void Chip::resetByItself(Fault::Kind kind)
{
    m_queued.clear();
    reset(false, false);
    if (kind == Fault::Err94)
        m_canSearchBlocked = true;
    send(eol() + eol());
    if (kind == Fault::LowVoltageReset)
        reply({QStringLiteral("LV RESET")});
    else if (kind == Fault::Err94)
        reply({QStringLiteral("ERR94")});
    else
        reply({m_config.id});
}

void Chip::hearQueued()
{
    if (m_queued.isEmpty() || m_busy != Busy::No)
        return;
    const QByteArray queued = std::exchange(m_queued, QByteArray());
    receive(queued, m_baud);
}

} // namespace sim
