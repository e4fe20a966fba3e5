// What cheap adapters do to answers and to themselves: noise inside a line, cut, marked and joined
// lines, a full buffer, an empty answer, and resets the chip does by itself.
#include "sim/Chip.h"

#include <algorithm>
#include <utility>

namespace sim {

bool Chip::quirk(const Fault &fault, const QString &command)
{
    switch (fault.kind) {
    case Fault::NoiseInLine:
    case Fault::NoiseAtStart:
    case Fault::CutLine:
    case Fault::RxErrorMark:
    case Fault::DataErrorMark:
    case Fault::BufferFull:
    case Fault::LostLineEnd:
    case Fault::WrongCheckByte:
    case Fault::LineTwice:
    case Fault::LineLost:
    case Fault::LinesSwapped:
        // Through the protocol search and the units' wait like a clean answer.
        later(fault.delayMs, Busy::Request, [this, fault, command] { serviceRequest(command, fault); });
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

QStringList Chip::spoiled(QStringList lines, const Fault &fault) const
{
    // The answer as the chip gives it, spoiled on the wire: the status lines of the search stay.
    const auto first = std::find_if(lines.cbegin(), lines.cend(), [](const QString &line) {
        return !line.startsWith(QLatin1String("BUS INIT")) && line != QLatin1String("NO DATA");
    });
    const qsizetype at = (first - lines.cbegin()) + fault.line;
    if (at >= lines.size())
        return lines;
    // Latin-1 all the way: a noise byte goes out as the byte it is.
    QByteArray line = lines.at(at).toLatin1();
    switch (fault.kind) {
    case Fault::NoiseInLine:
    case Fault::NoiseAtStart: {
        const QByteArray noise = fault.raw.isEmpty() ? QByteArray("\xF3") : fault.raw;
        // In the middle: before the last byte.
        line.insert(fault.kind == Fault::NoiseAtStart ? 0 : line.size() - 2, noise);
        break;
    }
    case Fault::CutLine:
        line.chop(m_spaces ? 3 : 2);
        break;
    case Fault::RxErrorMark:
        line += m_spaces ? " <RX ERROR" : "<RX ERROR";
        break;
    case Fault::DataErrorMark:
        line += m_spaces ? " <DATA ERROR" : "<DATA ERROR";
        break;
    case Fault::BufferFull:
        lines << QStringLiteral("BUFFER FULL");
        return lines;
    case Fault::LostLineEnd:
        if (at + 1 == lines.size())
            return lines;
        line += lines.takeAt(at + 1).toLatin1();
        break;
    case Fault::WrongCheckByte: {
        // The last hex digit of the line one higher: the byte no longer fits the bytes before it.
        const char last = line.isEmpty() ? '0' : line.back();
        line.back() = last == 'F' || last == 'f' ? '0' : last == '9' ? 'A' : char(last + 1);
        break;
    }
    case Fault::LineTwice:
        lines.insert(at, lines.at(at));
        return lines;
    case Fault::LineLost:
        lines.removeAt(at);
        return lines;
    case Fault::LinesSwapped:
        if (at + 1 < lines.size())
            lines.swapItemsAt(at, at + 1);
        return lines;
    default:
        return lines;
    }
    lines[at] = QString::fromLatin1(line);
    return lines;
}

QStringList Chip::shown(QStringList lines, int protocol) const
{
    if (!m_config.noCheckByte || !m_headers || busOf(protocol) != Bus::NoCan)
        return lines;
    for (QString &line : lines)
        line.chop(m_spaces ? 3 : 2);
    return lines;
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
