#include "link/ElmDataLines.h"

#include "common/General.h"

#include <algorithm>

namespace ElmDataLines {

namespace {

bool isHex(QStringView text)
{
    for (QChar c : text)
        if (!c.isDigit() && !(c >= QLatin1Char('A') && c <= QLatin1Char('F'))
            && !(c >= QLatin1Char('a') && c <= QLatin1Char('f')))
            return false;
    return !text.isEmpty();
}

int hexValue(QStringView text)
{
    if (!isHex(text))
        return -1;
    // The short fields of every answer line are summed here; the toolkit's conversion is for the
    // rest, which also knows when a long one overflows.
    if (text.size() > 7)
        return text.toInt(nullptr, 16);
    int value = 0;
    for (QChar c : text)
        value = value * 16 + qMax(0, hexDigitValue(c));
    return value;
}

// "0:" to "F:" before hex digits: a frame of a CAN answer shown without headers.
bool isNumberedFrame(QStringView line)
{
    return line.size() >= 2 && hexDigitValue(line[0]) >= 0 && line[1] == QLatin1Char(':');
}

} // namespace

bool isHeaderlessLengthLine(QStringView line)
{
    return line.size() == 3 && hexDigitValue(line[0]) >= 0 && hexDigitValue(line[1]) >= 0 && hexDigitValue(line[2]) >= 0;
}

bool headerless(const QString &line, const QString &protocolClass, const QString &command)
{
    LineHeader header(line, protocolClass, command);
    return header.headerless();
}

const std::optional<Fields> &LineHeader::fields()
{
    if (!m_read) {
        m_fields = ElmDataLines::fields(m_line, m_class);
        m_read = true;
    }
    return m_fields;
}

bool LineHeader::headerless()
{
    if (!m_headerless)
        m_headerless = readHeaderless();
    return *m_headerless;
}

bool LineHeader::readHeaderless()
{
    const QString &line = m_line;
    const QString &protocolClass = m_class;
    const QString &command = m_command;
    const bool can = protocolClass == QLatin1String("CAN11") || protocolClass == QLatin1String("CAN29");
    if (isNumberedFrame(line) || (can && isHeaderlessLengthLine(line)))
        return true;
    const QStringView serviceDigits = QStringView(command).left(2);
    const int service = hexValue(serviceDigits);
    if (service < 0 || service >= 0x40)
        return false;
    // The texts looked for lie on the stack: this runs for every line of a car's answer.
    static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    const QChar responseText[2] = {QChar(kDigits[(service + 0x40) >> 4]), QChar(kDigits[(service + 0x40) & 0xF])};
    const QStringView response(responseText, 2);
    QChar refusalText[4] = {QLatin1Char('7'), QLatin1Char('F')};
    std::copy(serviceDigits.begin(), serviceDigits.end(), refusalText + 2);
    const QStringView refusal(refusalText, 2 + serviceDigits.size());
    // The PID, monitor or information type the request named comes back after the service byte.
    const QStringView named = command.size() >= 4 && service != 0x03 && service != 0x04 && service != 0x07 && service != 0x0A
                                  ? QStringView(command).mid(2, 2)
                                  : QStringView();
    const auto startsWith = [](QStringView text, QStringView prefix) {
        return text.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), text.begin());
    };
    const bool answerFirst = startsWith(line, response) && startsWith(QStringView(line).sliced(2), named);
    if (!answerFirst && !startsWith(line, refusal))
        return false;
    // The same line read with its header: where the answer begins after it, the header is there.
    const std::optional<Fields> &f = fields();
    if (!f)
        return true;
    auto answers = [&](QStringView data) { return data.startsWith(response) || data.startsWith(refusal); };
    if (!can)
        return !answers(f->data);
    switch (hexDigitValue(f->pci.isEmpty() ? QChar() : f->pci[0])) {
    case 0: return !answers(f->data);
    case 1: return !answers(f->data.mid(2));
    // A consecutive frame's data says nothing of the header, but a unit answers from its own
    // identifier: "43 02 01 33 ..." is no frame of unit 430.
    case 2: return !plausibleHeader(*f, protocolClass);
    default: return true;
    }
}

std::optional<HeaderlessFrame> headerlessCanFrame(const QString &line, int &length)
{
    if (isHeaderlessLengthLine(line)) {
        length = hexValue(line);
        return std::nullopt;
    }
    if (!isNumberedFrame(line))
        return HeaderlessFrame{ByteToHex(quint8(qMin<qsizetype>(line.size() / 2, 0xF))), line};
    const int number = hexDigitValue(line[0]);
    const QString data = line.mid(2);
    if (number != 0)
        return HeaderlessFrame{QStringLiteral("2") + line.left(1), data};
    if (length < 0)
        return std::nullopt;
    const QString pci = QStringLiteral("1") + QString::number((length >> 8) & 0xF, 16).toUpper();
    return HeaderlessFrame{pci, ByteToHex(quint8(length & 0xFF)) + data};
}

Layout layoutOf(const QString &protocolClass)
{
    if (protocolClass == QLatin1String("NOCAN"))
        return Layout::NoCan;
    if (protocolClass == QLatin1String("CAN11"))
        return Layout::Can11;
    if (protocolClass == QLatin1String("CAN29"))
        return Layout::Can29;
    return Layout::Unknown;
}

std::optional<Fields> fields(QStringView line, const QString &protocolClass)
{
    const qsizetype n = line.size();
    if (protocolClass == QLatin1String("NOCAN")) {
        if (n < 8)
            return std::nullopt;
        // Characters 7 to n - 2: the header and the checksum byte are dropped.
        return Fields{line.mid(0, 2), line.mid(2, 2), line.mid(4, 2), QStringView(), line.mid(6, n - 8)};
    }
    if (protocolClass == QLatin1String("CAN11")) {
        if (n < 5)
            return std::nullopt;
        return Fields{line.mid(0, 1), line.mid(1, 2), line.mid(3, 2), line.mid(3, 2), line.mid(5)};
    }
    if (protocolClass == QLatin1String("CAN29")) {
        if (n < 10)
            return std::nullopt;
        return Fields{line.mid(0, 4), line.mid(4, 2), line.mid(6, 2), line.mid(8, 2), line.mid(10)};
    }
    return std::nullopt;
}

bool plausibleHeader(const Fields &f, const QString &protocolClass)
{
    auto is = [](QStringView field, QLatin1StringView text) { return field.compare(text, Qt::CaseInsensitive) == 0; };
    if (protocolClass == QLatin1String("CAN11"))
        return is(f.header1, QLatin1StringView("7")) && f.header2.size() == 2 && f.header2[0].toUpper() == QLatin1Char('E')
               && hexDigitValue(f.header2[1]) >= 8;
    if (protocolClass == QLatin1String("CAN29"))
        return is(f.header1, QLatin1StringView("18DA")) && is(f.header2, QLatin1StringView("F1"));
    if (protocolClass == QLatin1String("NOCAN"))
        return is(f.header2, QLatin1StringView("6B")) || is(f.header2, QLatin1StringView("F1"));
    return false;
}

std::optional<Split> split(const QString &line, const QString &protocolClass)
{
    const std::optional<Fields> f = fields(line, protocolClass);
    if (!f)
        return std::nullopt;
    return Split{f->header1.toString(), f->header2.toString(), f->header3.toString(), f->pci.toString(),
                 f->data.toString()};
}

int fillBytes(std::array<quint8, 257> &buf, QStringView text)
{
    // Each pair of hex digits is a byte, a lone last digit a byte of its own; a pair that is not
    // hex is 0.
    int pos = 0;
    for (qsizetype i = 0; i < text.size() && pos < 254; i += 2) {
        const int high = hexDigitValue(text[i]);
        const int low = i + 1 < text.size() ? hexDigitValue(text[i + 1]) : high;
        const int value = i + 1 < text.size() ? high * 16 + low : high;
        buf[++pos] = quint8(high >= 0 && low >= 0 ? value : 0);
    }
    return pos;
}

bool CanAssembler::answerEnded()
{
    const bool lost = m_dropped || !m_pending.isEmpty();
    clear();
    return lost;
}

bool CanAssembler::isCollected(const QString &command)
{
    // Asked for every line of an answer: the live requests (service 01) are told at once.
    if ((command.size() != 2 && command.size() != 4) || command.front() != QLatin1Char('0')
        || command.at(1) == QLatin1Char('1'))
        return false;
    // Service 06: "06" and a monitor or test ID; its answers often span several frames.
    const bool onBoardTest = command.size() == 4 && command.startsWith(QLatin1String("06"));
    // Service 09's VIN and lists: calibration IDs, verification numbers, in-use counters.
    const bool vehicleInfo = command == QLatin1String("0902") || command == QLatin1String("0904")
                             || command == QLatin1String("0906") || command == QLatin1String("0908");
    return command == QLatin1String("03") || command == QLatin1String("07") || vehicleInfo || onBoardTest;
}

std::optional<QString> CanAssembler::finish(const QString &command, QString message)
{
    if (command.startsWith(QLatin1String("09")) || command.startsWith(QLatin1String("06")))
        return message;
    // 43/47, count, codes: the decoder takes the codes right after the response byte.
    if (message.size() <= 4)
        return message.left(2) + QStringLiteral("00");
    return message.left(2) + message.mid(4);
}

std::optional<QString> CanAssembler::add(const QString &sender, const QString &command, const QString &pci,
                                         const QString &data)
{
    const int p = hexValue(pci);
    if (p < 0)
        return std::nullopt;
    // Without headers every unit is the sender "": once two messages ran into each other, no
    // frame of it can be told to belong to either, and the whole answer is lost.
    if (m_mixed.contains(sender)) {
        m_dropped = true;
        return std::nullopt;
    }
    const QString response = QStringLiteral("4") + command.mid(1, 1);
    switch (p >> 4) {
    case 0: { // single frame: the low nibble is the length
        m_dropped = m_pending.remove(sender) > 0 || m_dropped;
        const QString message = data.left((p & 0xF) * 2);
        if (!message.startsWith(response))
            return message; // a negative answer, say: handed over as it came
        return finish(command, message);
    }
    case 1: { // first frame: 12-bit length, then data
        const int low = hexValue(data.left(2));
        if (low < 0)
            return std::nullopt;
        if (sender.isEmpty() && m_pending.contains(sender)) {
            m_pending.remove(sender);
            m_mixed.insert(sender);
            m_dropped = true;
            return std::nullopt;
        }
        Pending pending;
        pending.command = command;
        pending.total = ((p & 0xF) << 8) | low;
        pending.bytes = data.mid(2);
        if (!pending.bytes.startsWith(response)) {
            m_pending.remove(sender);
            return std::nullopt;
        }
        if (pending.bytes.size() >= pending.total * 2) {
            m_pending.remove(sender);
            return finish(command, pending.bytes.left(pending.total * 2));
        }
        m_pending.insert(sender, pending);
        return std::nullopt;
    }
    case 2: { // consecutive frame: sequence number in the low nibble
        auto it = m_pending.find(sender);
        if (it == m_pending.end() || it->command != command) {
            m_dropped = true; // its first frame was lost
            return std::nullopt;
        }
        if ((p & 0xF) != (it->nextSeq & 0xF)) {
            m_pending.erase(it);
            m_dropped = true;
            return std::nullopt;
        }
        ++it->nextSeq;
        it->bytes += data;
        if (data.size() < 14 && it->bytes.size() < it->total * 2) {
            m_pending.erase(it); // a frame cut short inside the message: its bytes would shift
            m_dropped = true;
            return std::nullopt;
        }
        if (it->bytes.size() >= it->total * 2) {
            const QString message = it->bytes.left(it->total * 2);
            m_pending.erase(it);
            return finish(command, message);
        }
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

} // namespace ElmDataLines
