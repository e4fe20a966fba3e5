/*
 * Turns a request to a simulated car into the hex text lines its control units answer with.
 * answerLines goes through the car's units, unitLines takes the raw messages from Ecu::messages,
 * and the bus that busOf finds for the protocol decides whether noCanFrame or canLines wraps them.
 * serviceEffects changes the stored answers and the live step that this path reads, so it must run
 * before answerLines for a request to show its own effect.
 */
#include "sim/Car.h"

#include "sim/LiveData.h"

#include "sim/SpeedRamp.h"

namespace sim {

namespace {

QString hexText(const QByteArray &bytes, bool spaces)
{
    QStringList parts;
    for (char b : bytes)
        parts << QStringLiteral("%1").arg(quint8(b), 2, 16, QLatin1Char('0')).toUpper();
    return parts.join(spaces ? QStringLiteral(" ") : QString());
}

// SAE J1850 CRC-8: polynomial 0x1D, start 0xFF, result inverted.
quint8 j1850Crc(const QByteArray &bytes)
{
    quint8 crc = 0xFF;
    for (char c : bytes) {
        crc ^= quint8(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80) ? quint8((crc << 1) ^ 0x1D) : quint8(crc << 1);
    }
    return quint8(~crc);
}

// Adds the bytes modulo 256: 48 6B 10 41 0D 00 sums to 0x111 and gives 0x11.
quint8 sumChecksum(const QByteArray &bytes)
{
    quint8 sum = 0;
    for (char c : bytes)
        sum = quint8(sum + quint8(c));
    return sum;
}

// ISO-TP frames of one message: a single frame, or a first frame and consecutive frames. The
// first frame states the length plus lengthOff.
QList<QByteArray> canFrames(const QByteArray &message, quint8 padding, int lengthOff)
{
    const int length = int(message.size());
    // Up to 7 bytes fit behind the length byte; such a frame stays unpadded and ignores lengthOff.
    if (length <= 7)
        return {QByteArray(1, char(length)) + message};
    QList<QByteArray> frames;
    QByteArray first;
    const int stated = length + lengthOff;
    // The length takes 12 bits, its top four beside the frame type: 20 bytes give 10 14 and the
    // first six bytes.
    first.append(char(0x10 | ((stated >> 8) & 0x0F))).append(char(stated & 0xFF)).append(message.left(6));
    frames << first;
    int seq = 1;
    // The first frame took six bytes, so 20 bytes leave 7 and 7, in frames 21 and 22. The number
    // wraps from 2F to 20.
    for (int pos = 6; pos < length; pos += 7, ++seq) {
        QByteArray frame(1, char(0x20 | (seq & 0x0F)));
        frame.append(message.mid(pos, 7));
        // Only a short last frame gets padding; a full one is already 8 bytes long.
        frame.append(QByteArray(8 - frame.size(), char(padding)));
        frames << frame;
    }
    return frames;
}

QStringList canLines(Bus bus, const Ecu &ecu, const QByteArray &message, bool headers, bool spaces, quint8 padding)
{
    const QString sep = spaces ? QStringLiteral(" ") : QString();
    const QString id = bus == Bus::Can11 ? ecu.address : QStringList{"18", "DA", "F1", ecu.address}.join(sep);
    const QList<QByteArray> frames = canFrames(message, padding, ecu.firstFrameLengthOff);
    QStringList lines;
    if (headers) {
        for (const QByteArray &frame : frames)
            lines << id + sep + hexText(frame, spaces);
        return lines;
    }
    if (frames.size() == 1)
        return {hexText(message, spaces)};
    // Without headers a long message shows the length its first frame states, then its frames
    // numbered 0, 1, ...
    lines << QStringLiteral("%1").arg(message.size() + ecu.firstFrameLengthOff, 3, 16, QLatin1Char('0')).toUpper();
    for (int i = 0; i < frames.size(); ++i) {
        // Drops the two length bytes of the first frame and the one number byte of the others.
        // Padding in the last frame stays visible.
        const QByteArray data = frames[i].mid(i == 0 ? 2 : 1);
        lines << QStringLiteral("%1:").arg(i & 0x0F, 0, 16).toUpper() + sep + hexText(data, spaces);
    }
    return lines;
}

} // namespace

Bus busOf(int protocol)
{
    switch (protocol) {
    case Can11_500: case Can11_250: case User1: case User2: return Bus::Can11;
    case Can29_500: case Can29_250: case J1939: return Bus::Can29;
    default: return Bus::NoCan;
    }
}

QString protocolName(int protocol)
{
    static const char *const kNames[] = {
        "", "SAE J1850 PWM", "SAE J1850 VPW", "ISO 9141-2", "ISO 14230-4 (KWP 5BAUD)",
        "ISO 14230-4 (KWP FAST)", "ISO 15765-4 (CAN 11/500)", "ISO 15765-4 (CAN 29/500)",
        "ISO 15765-4 (CAN 11/250)", "ISO 15765-4 (CAN 29/250)", "SAE J1939 (CAN 29/250)",
        "USER1 (CAN 11/125)", "USER2 (CAN 11/50)"};
    // The protocol number is the index into the table, so the names must keep that order; numbers
    // outside 1 to 0xC give an empty name.
    return protocol >= 1 && protocol <= 0xC ? QString::fromLatin1(kNames[protocol]) : QString();
}

Ecu &Ecu::answer(const QString &request, const QByteArray &message)
{
    // Appends, so repeated calls for one request add further messages instead of replacing the
    // first.
    answers[request].append(message);
    return *this;
}

Ecu &Ecu::answer(const QString &request, const QList<QByteArray> &messages)
{
    answers[request].append(messages);
    return *this;
}

QList<QByteArray> Ecu::messages(const QString &request, quint32 liveStep) const
{
    // A stored entry wins over live data, even when its list is empty.
    const auto canned = answers.constFind(request);
    if (canned != answers.constEnd())
        return *canned;
    if (!live || request.size() != 4 || !request.startsWith(QLatin1String("01")))
        return {};
    bool ok = false;
    const quint8 pid = quint8(request.mid(2).toUInt(&ok, 16));
    if (!ok || !isLivePid(pid))
        return {};
    return {QByteArray(1, char(0x41)) + char(pid) + liveData(pid, liveStep)};
}

void Ecu::clearDiagnostics(Bus bus)
{
    // A refusing unit gives the negative answer and keeps its codes and freeze frames.
    if (refusesClear) {
        answers[QStringLiteral("04")] = {hex("7F 04 22")};
        return;
    }
    answers[QStringLiteral("04")] = {hex("44")};
    // On CAN a zero count follows the service byte; elsewhere three empty two-byte codes do, so 03
    // gives 43 00 or 43 00 00 00 00 00 00.
    const QByteArray none = bus == Bus::NoCan ? QByteArray(6, '\0') : QByteArray(1, '\0');
    if (answers.contains(QStringLiteral("03")))
        answers[QStringLiteral("03")] = {QByteArray(1, char(0x43)) + none};
    if (answers.contains(QStringLiteral("07")))
        answers[QStringLiteral("07")] = {QByteArray(1, char(0x47)) + none};
    for (QByteArray &status : answers[QStringLiteral("0101")])
        if (status.size() > 2)
            status[2] = 0; // lamp off, no stored code
    // The lookup in the loop above creates an empty entry where none was, which would keep
    // messages from giving live data for 0101.
    if (answers.value(QStringLiteral("0101")).isEmpty())
        answers.remove(QStringLiteral("0101"));
    bool hadFreezeFrame = false;
    for (auto it = answers.begin(); it != answers.end();) {
        if (it.key().startsWith(QLatin1String("02"))) {
            hadFreezeFrame = true;
            // Erasing invalidates the iterator, so the loop goes on from the one erase returns.
            it = answers.erase(it);
        } else {
            ++it;
        }
    }
    // Set after the loop, which would otherwise erase this key too.
    if (hadFreezeFrame)
        answers[QStringLiteral("020200")] = {hex("42 02 00 00 00")};
}

void serviceEffects(Car &car, int protocol, const QString &request)
{
    if (request.startsWith(QLatin1String("01")))
        ++car.liveStep;
    // Only the first unit reports the ramp's speed, which replaces its stored answer at each
    // request.
    if (request == QLatin1String("010D") && car.speedRamp && !car.ecus.isEmpty())
        car.ecus[0].answers[request] = {QByteArray("\x41\x0D", 2) + char(car.speedRamp->speedNow())};
    if (request != QLatin1String("04"))
        return;
    for (Ecu &ecu : car.ecus)
        ecu.clearDiagnostics(busOf(protocol));
}

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

QByteArray noCanFrame(int protocol, const QString &address, const QByteArray &data)
{
    QByteArray frame;
    const char source = char(address.toInt(nullptr, 16));
    switch (protocol) {
    case J1850Pwm: frame.append(char(0x41)).append(char(0x6B)).append(source); break;
    case KwpFast:
    // The low six bits of the first byte hold the data length: 41 0D 00 gives 83.
    case Kwp5Baud: frame.append(char(0x80 | (data.size() & 0x3F))).append(char(0xF1)).append(source); break;
    default: frame.append(char(0x48)).append(char(0x6B)).append(source); break; // VPW, ISO 9141-2
    }
    frame.append(data);
    const bool j1850 = protocol == J1850Pwm || protocol == J1850Vpw;
    // The checksum covers header and data, so it comes last.
    frame.append(char(j1850 ? j1850Crc(frame) : sumChecksum(frame)));
    return frame;
}

QList<QByteArray> isoTpFrames(const QByteArray &message, quint8 padding, int lengthOff)
{
    return canFrames(message, padding, lengthOff);
}

QStringList unitLines(const Car &car, const Ecu &ecu, int protocol, const QString &request, bool headers, bool spaces)
{
    QStringList lines;
    const Bus bus = busOf(protocol);
    for (const QByteArray &message : ecu.messages(request, car.liveStep)) {
        if (bus == Bus::NoCan)
            lines << hexText(headers ? noCanFrame(protocol, ecu.address, message) : message, spaces);
        else
            lines << canLines(bus, ecu, message, headers, spaces, car.canPadding);
    }
    return lines;
}

// Lines follow the order of the units; one without an answer adds none, and an empty list means
// that no unit answered.
QStringList answerLines(const Car &car, int protocol, const QString &request, bool headers, bool spaces)
{
    QStringList lines;
    for (const Ecu &ecu : car.ecus)
        lines << unitLines(car, ecu, protocol, request, headers, spaces);
    return lines;
}

} // namespace sim
