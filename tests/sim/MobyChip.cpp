/*
 * Answers a program's bytes as an interface would, at the configured rate. receive() sorts them
 * into single command bytes, which command() answers at once, and framed requests, which 0x02
 * opens and a quiet line closes. Commands move m_mode and m_linked, and a successful protocol
 * search sets the link. frameFor() gives the car's data only while linked, so a program has to
 * search before it requests. Answers set by setFrame() and setCommandAnswer() take the place of
 * the computed ones.
 */
#include "sim/MobyChip.h"

#include "sim/Chip.h"

namespace sim {

namespace {

// A framed request has neither length nor terminator: the line going quiet after its bytes ends
// it. The quiet counts from the last byte, never from the acknowledge, however long the program
// takes to answer that.
constexpr int kRequestQuietMs = 15;
constexpr int kSplitDelayMs = 30;

// High byte first: 2800 is 0x0AF0 and gives 0A F0.
QByteArray word(int value)
{
    return QByteArray(1, char((value >> 8) & 0xFF)) + char(value & 0xFF);
}

// Fills a CAN frame up to its eight data bytes: three bytes gain five of padding, and eight or
// more stay as they are.
QByteArray padded(QByteArray frame, quint8 padding)
{
    if (frame.size() < 8)
        frame.append(QByteArray(8 - frame.size(), char(padding)));
    return frame;
}

QString hexText(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex().toUpper());
}

} // namespace

MobyChip::MobyChip(const MobyConfig &config, Car *car, QObject *parent)
    : QObject(parent), m_config(config), m_car(car), m_mode(config.mode)
{
    m_requestEnd.setSingleShot(true);
    m_requestEnd.setInterval(kRequestQuietMs);
    connect(&m_requestEnd, &QTimer::timeout, this, &MobyChip::endOfRequest);
}

void MobyChip::setFrame(const QString &request, const QByteArray &bytes)
{
    m_frames.insert(request.toUpper(), bytes);
}

void MobyChip::setCommandAnswer(quint8 command, const QByteArray &bytes)
{
    m_commandAnswers.insert(command, bytes);
}

void MobyChip::receive(const QByteArray &bytes, qint32 baud)
{
    if (!sameRate(baud, m_config.baud))
        return;
    for (char c : bytes) {
        const quint8 byte = quint8(c);
        // Inside a request each byte is data, 0x02 too, and restarts the quiet time. The start
        // byte itself does not start the timer, so a request without bytes stays open until its
        // first one comes.
        if (m_inRequest) {
            m_request.append(c);
            m_requestEnd.start();
        } else if (byte == 0x02) {
            // Without the acknowledge no request opens, and the bytes that follow are taken as
            // commands.
            if (!m_config.acknowledges)
                continue;
            m_inRequest = true;
            m_request.clear();
            send(QByteArray(1, '\x06'));
        } else {
            command(byte);
        }
    }
}

void MobyChip::send(const QByteArray &bytes)
{
    emit transmit(bytes, m_config.baud);
}

void MobyChip::command(quint8 byte)
{
    if (m_config.silent.contains(byte))
        return;
    // A fixed answer skips the switch, so mode and link stay as they were; a command listed as
    // silent is dropped even before this.
    if (m_commandAnswers.contains(byte)) {
        send(m_commandAnswers.value(byte));
        return;
    }
    const QByteArray echo(1, char(byte));
    const QByteArray accepted = echo + '\x06';
    switch (byte) {
    case 0x06:
        send(echo + (m_config.identify.isEmpty() ? word(m_mode) : m_config.identify));
        break;
    case 0x03:
        // Without a configured serial the length follows the current mode: five bytes in 2800, two
        // in the others.
        if (!m_config.serial.isEmpty())
            send(echo + m_config.serial);
        else
            send(echo + (m_mode == 2800 ? QByteArray::fromHex("0001020304") : QByteArray::fromHex("0102")));
        break;
    case 0x04:
        send(echo + word(m_config.version));
        break;
    case 0x08: // mode 2800, no automatic search
        // Repeating the command in mode 2800 keeps the link; only a real change of mode drops it.
        if (m_mode != 2800)
            m_linked = false;
        m_mode = 2800;
        send(accepted);
        break;
    case 0x0B:
        // The same byte resets in mode 2700 and searches in the other modes.
        if (m_mode == 2700) { // soft reset
            m_linked = false;
            send(accepted);
        } else {
            send(echo + protocolSearch());
        }
        break;
    case 0x07:
        // The first 0x07 in mode 2800 only switches to 2600; a second one then searches.
        if (m_mode == 2800) {
            m_mode = 2600;
            m_linked = false;
            send(accepted);
        } else {
            send(echo + protocolSearch());
        }
        break;
    case 0x05:
        send(echo + protocolSearch());
        break;
    default:
        send(echo + '\0'); // unknown command
        break;
    }
}

QByteArray MobyChip::carProtocolBytes() const
{
    if (!m_config.protocol.isEmpty())
        return m_config.protocol;
    switch (m_car->protocol) {
    case J1850Pwm: return QByteArray::fromHex("0010");
    case J1850Vpw: return QByteArray::fromHex("0020");
    case Iso9141: return QByteArray::fromHex("0001");
    case Kwp5Baud: return QByteArray::fromHex("0004");
    case KwpFast: return QByteArray::fromHex("0008");
    case Can11_500: return QByteArray::fromHex("0080");
    case Can11_250: return QByteArray::fromHex("0040");
    case Can29_500: return QByteArray::fromHex("0200");
    case Can29_250: return QByteArray::fromHex("0100");
    case J1939: return QByteArray::fromHex("0400");
    default: return QByteArray::fromHex("FFFF");
    }
}

QByteArray MobyChip::protocolSearch()
{
    // Counts down in the chip's own config: with 2, the first two searches report 00 00 and the
    // third looks for the car.
    if (m_config.searchesWithoutLink > 0) {
        --m_config.searchesWithoutLink;
        return QByteArray(2, '\0');
    }
    if (!m_car->present)
        return QByteArray(2, '\0');
    m_linked = true;
    return carProtocolBytes();
}

void MobyChip::endOfRequest()
{
    m_inRequest = false;
    const QString request = hexText(m_request);
    m_requests << request;
    // Runs before the frame is built, so any change it makes to the car already counts for this
    // answer; it runs for a frame set by setFrame() too.
    serviceEffects(*m_car, m_car->protocol, request);
    // take() removes the set frame, so the next equal request goes to frameFor() again.
    QByteArray frame = m_frames.contains(request) ? m_frames.take(request) : frameFor(request);
    if (m_config.splitAfter > 0 && frame.size() > m_config.splitAfter) {
        // The rest is copied before the cut. With splitAfter 4, a frame of ten bytes goes out as
        // four now and six later; one of exactly four is sent whole.
        const QByteArray rest = frame.mid(m_config.splitAfter);
        frame.truncate(m_config.splitAfter);
        QTimer::singleShot(kSplitDelayMs, this, [this, rest] { send(rest); });
    }
    send(frame);
}

QByteArray MobyChip::frameFor(const QString &request) const
{
    QByteArray data;
    if (m_car->present && m_linked) {
        const Bus bus = busOf(m_car->protocol);
        for (const Ecu &ecu : m_car->ecus) {
            const quint8 source = quint8(ecu.address.toInt(nullptr, 16));
            for (const QByteArray &message : ecu.messages(request.toUpper(), m_car->liveStep)) {
                if (bus == Bus::NoCan) {
                    data += noCanFrame(m_car->protocol, ecu.address, message);
                    continue;
                }
                // Address 7E8 becomes 07 E8 on CAN 11-bit; address 10 becomes 18 DA F1 10 on CAN
                // 29-bit.
                const QByteArray id = bus == Bus::Can11 ? word(ecu.address.toInt(nullptr, 16))
                                                        : QByteArray::fromHex("18DAF1") + char(source);
                const QList<QByteArray> frames = isoTpFrames(message, m_car->canPadding, ecu.firstFrameLengthOff);
                // The identifier stands before the first frame of a message only. On CAN 11-bit a
                // message of three frames therefore takes 2 + 3 * 8 = 26 bytes.
                data += id + padded(frames.value(0), m_car->canPadding);
                for (int k = 1; k < frames.size(); ++k)
                    data += padded(frames[k], m_car->canPadding);
            }
        }
    }
    if (data.isEmpty()) // no unit answered: one zero byte
        data = QByteArray(1, '\0');
    // The count N is a single byte, so the data must not exceed 255 bytes.
    data.truncate(255);
    QByteArray frame(1, char(m_config.frameType));
    frame.append(char(data.size()));
    return frame + data;
}

} // namespace sim
