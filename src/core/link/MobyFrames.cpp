// The frame side of the mOByDic handler. A frame is stored from RxBuf position 0: frame type,
// N, then N data bytes holding one record per replying unit (NOCAN: three header bytes and the
// answer; CAN11: two identifier bytes, PCI and seven data bytes; CAN29: four identifier bytes,
// PCI and seven data bytes). Consecutive CAN frames of an answer follow their first record as
// PCI and seven data bytes.
#include "link/MobyFrames.h"

#include "common/General.h"
#include "link/AnswerDecoder.h"
#include "link/AnswerRefusals.h"
#include "link/Link.h"
#include "link/LinkState.h"
#include "link/MobyAnswers.h"
#include "link/SendCommand.h"
#include "platform/SerialPortControl.h"

#include <QTimer>
#include <initializer_list>

namespace {

// Received frames count on no further than this, so a count never wraps.
constexpr int kCountLimit = 1000;

using Moby::readByte;

// An RxBuf position that may lie past the end reads 0.
quint8 at(int q)
{
    return q >= 0 && q < int(RxBuf.size()) ? RxBuf[q] : 0;
}

bool oneOf(int pid, std::initializer_list<int> pids)
{
    for (int p : pids)
        if (p == pid)
            return true;
    return false;
}

// The data bytes a car's answer to a value PID carries, by the PID table; 0 for the others.
int answerBytes(int pid)
{
    return pid >= 0 && pid <= 0xFF ? Decoder::installed().answerBytes(quint8(pid)) : 0;
}

// A PID the table asks of a car.
bool tablePid(int pid)
{
    return pid >= 0 && pid <= 0xFF && Decoder::installed().askedOfTheCar(quint8(pid));
}

// PIDs of one data byte (service 01 records of 6 digits, service 02 of 8).
bool oneBytePid(int pid) { return answerBytes(pid) == 1; }

// PIDs of two data bytes, apart from the first (03 in service 01, 02 in service 02).
bool twoBytePid(int pid) { return answerBytes(pid) == 2; }

// Service and PID of a four-character key such as "010C"; nothing for other texts.
std::optional<std::pair<int, int>> servicePid(const QString &key)
{
    if (key.size() != 4)
        return std::nullopt;
    bool okService = false, okPid = false;
    const int service = key.left(2).toInt(&okService, 16);
    const int pid = key.mid(2).toInt(&okPid, 16);
    if (!okService || !okPid)
        return std::nullopt;
    return std::make_pair(service, pid);
}

QString digits(int from, int count)
{
    return FrameHex.mid(from - 1, count); // digit positions count from 1
}

void fillFrom(const QString &hex, int firstEntry, int maxBytes)
{
    for (int k = 0; k < maxBytes && firstEntry + k <= Moby::kLastRxPos && 2 * k < hex.size(); ++k)
        RxBuf[firstEntry + k] = HexToByte(hex.mid(2 * k, 2));
}

struct Layout
{
    int first, step;  // digit position of the first record's address and the record step
    int addressLen;   // address digits compared with the chosen unit
    int answerOffset; // from the address to the answer's first digit
    int serviceAt;    // RxBuf position of the service byte in a single-record frame
};

Layout layoutOf(const QString &cls, int recordLen)
{
    if (cls == QLatin1String("CAN11"))
        return {2, 20, 3, 5, 5};
    if (cls == QLatin1String("CAN29"))
        return {7, 24, 2, 4, 7};
    return {5, recordLen + 6, 2, 2, 5};
}

bool isCanClass(const QString &cls)
{
    return cls == QLatin1String("CAN11") || cls == QLatin1String("CAN29");
}

void traceLines()
{
    if (!ShowAllComData())
        return;
    AddTraffic(QStringLiteral("TX: ") + LastCommand);
    AddTraffic(QStringLiteral("RX: ") + RxTrace);
}

void ecuSearch(int n)
{
    const bool can29 = ProtocolClass == QLatin1String("CAN29");
    const bool can11 = ProtocolClass == QLatin1String("CAN11");
    ECUCount = 0;
    for (int j = 1; j <= n && ECUCount < kMaxUnits; j += can29 ? 12 : 10) {
        ++ECUCount;
        if (can11) {
            ECUHeader1[ECUCount] = ByteToHex(at(j + 1)).right(1);
            ECUHeader2[ECUCount] = ByteToHex(at(j + 2));
            ECUHeader3[ECUCount] = ByteToHex(at(j + 3));
        } else {
            ECUHeader1[ECUCount] = ByteToHex(at(j + 1));
            ECUHeader2[ECUCount] = ByteToHex(at(j + 2));
            ECUHeader3[ECUCount] = ByteToHex(at(j + (can29 ? 4 : 3)));
        }
    }
    traceLines();
}

// The look-ahead for consecutive frames, then the hand-over; d is the answer's first digit.
void appendFollowersAndDecode(int d)
{
    if (digits(d + 14, 2) == QLatin1String("21"))
        RxString += digits(d + 16, 14);
    if (digits(d + 30, 2) == QLatin1String("22"))
        RxString += digits(d + 32, 14);
    fillFrom(RxString, 1, Moby::kLastRxPos);
    DecodeAnswerLine();
}

void canAnswer(int d)
{
    const QString a = digits(d, 14);
    const QString &command = LastCommand;
    if (command == QLatin1String("03") || command == QLatin1String("07")) {
        const QString r = command == QLatin1String("03") ? QStringLiteral("43") : QStringLiteral("47");
        RxString = a;
        if (!RxString.startsWith(r) && FrameCount == 0) { // first frame: length, service, count
            FrameCount = 1;
            RxString = r + RxString.mid(6);
        }
        if (!RxString.startsWith(r) && FrameCount == 1) { // a later record of the same unit
            RxString = r + FrameCarry + RxString.left(12);
            FrameCarry = digits(d + 12, 2);
        }
        if (RxString.startsWith(r) && FrameCount == 0) // single frame: service, count
            RxString = r + RxString.mid(4);
        appendFollowersAndDecode(d);
        return;
    }
    if (command == QLatin1String("0902")) {
        RxString = a;
        if (!RxString.startsWith(QLatin1String("49")) && FrameCount == 0) {
            FrameCount = 1;
            RxString = QStringLiteral("4902") + RxString.mid(6);
        }
        if (!RxString.startsWith(QLatin1String("49")) && FrameCount > 0) {
            ++FrameCount;
            RxString = QStringLiteral("4902") + ByteToHex(quint8(FrameCount)) + RxString;
        }
        appendFollowersAndDecode(d);
        return;
    }
    fillFrom(a, 1, 7);
    RxString = a;
    DecodeAnswerLine();
}

void records(int n)
{
    const QString &cls = ProtocolClass;
    RecordLen = Moby::recordLength(LastCommand, cls);
    traceLines();
    FrameCount = 0;
    FrameCarry.clear();

    const Layout layout = layoutOf(cls, RecordLen);
    const QString &chosen = ECUChoice;
    const bool freezeFrame = LastCommand.startsWith(QLatin1String("02"));
    const quint8 chosenFrame = freezeFrame ? HexToByte(chosenFreezeFrame()) : 0;
    const bool show = ShowAllComData();
    for (int i = layout.first; i <= 2 * n; i += layout.step) {
        const QString address = digits(i, layout.addressLen);
        const int d = i + layout.answerOffset;
        // The record's own frame number: the buffer no longer holds the frame once an earlier
        // record went to the decoder.
        const bool isChosen = (chosen.isEmpty() || address == chosen.mid(2, layout.addressLen))
                              && (!freezeFrame || HexToByte(digits(d + 4, 2)) == chosenFrame);
        if (!isChosen) {
            RxBuf[1] = RxBuf[layout.serviceAt];
        } else if (isCanClass(cls)) {
            canAnswer(d);
        } else {
            fillFrom(digits(d, RecordLen), 1, RecordLen / 2);
            RxString = digits(d, RecordLen);
            DecodeAnswerLine();
        }
        if (show) {
            for (const QString &entry : ECUEntries) {
                if (entry.mid(2, layout.addressLen) == address)
                    AddTraffic(QStringLiteral("Data ") + entry + QStringLiteral(" ") + digits(d, RecordLen));
            }
        }
    }
}

// Every byte from the service byte on moves to the front.
void wholeAnswer(int n)
{
    const int from = ProtocolClass == QLatin1String("CAN29") ? 7 : 5;
    for (int q = from; q <= n + 1; ++q)
        RxBuf[q - from + 1] = at(q);
    DecodeAnswerLine();
    traceLines();
}

// A frame without an answer record; the interface's "nothing came back" frame repeats the
// request's first byte as its length with a zero data byte.
void shortFrame(int n)
{
    if (n == SendBuf[1] && RxBuf[2] == 0 && ShowAllComData())
        AddTraffic(QStringLiteral("Rx: ") + Lang[Text::RequestNotSupportedLine] + QStringLiteral(" ")
                   + QString::number(SendBuf[1]) + QString::number(SendBuf[3]));
    RxTrace.clear();
}

void ready(Link &link)
{
    ReadyFlag = true;
    link.requestTimer->stop();
    AckFlag = false;
}

} // namespace

namespace Moby {

// The requests whose records by unit the handler can read: the services it knows, the support
// bitmaps and every PID of the table (a record is as long as the PID's answer), but for the
// status PIDs the adapter does not answer in records, its own list.
bool isListed(const QString &command)
{
    const QString key = command.left(4).toUpper();
    if (key == QLatin1String("03") || key == QLatin1String("04") || key == QLatin1String("07")
        || key == QLatin1String("0902"))
        return true;
    const auto sp = servicePid(key);
    if (!sp)
        return false;
    const auto [service, pid] = *sp;
    const bool support = oneOf(pid, {0x00, 0x20, 0x40, 0x60, 0x80, 0xA0, 0xC0, 0xE0});
    if (service == 0x05)
        return pid <= 0x0A;
    if (service == 0x01)
        return support || (tablePid(pid) && !oneOf(pid, {0x02, 0x12, 0x1D, 0x1E, 0x41}));
    if (service == 0x02)
        return support || (tablePid(pid) && !oneOf(pid, {0x01, 0x03, 0x12, 0x13, 0x1C, 0x1D, 0x1E, 0x41}));
    return false;
}

int recordLength(const QString &command, const QString &protocolClass)
{
    if (!isListed(command))
        return 0;
    if (isCanClass(protocolClass))
        return 14;
    const QString key = command.left(4).toUpper();
    if (key == QLatin1String("04"))
        return 4;
    if (key == QLatin1String("03") || key == QLatin1String("07") || key == QLatin1String("0902"))
        return 16;
    const auto [service, pid] = *servicePid(key);
    if (service == 0x05)
        return pid >= 0x01 && pid <= 0x04 ? 10 : 14;
    if (service == 0x01) {
        if (oneBytePid(pid))
            return 6;
        if (pid == 0x13 || pid == 0x1C)
            return 8;
        if (pid == 0x03 || twoBytePid(pid))
            return 10;
        return 14;
    }
    if (oneBytePid(pid))
        return 8;
    if (pid == 0x02 || twoBytePid(pid))
        return 12;
    if (answerBytes(pid) == 4)
        return 16;
    return 14;
}

void frameAnswer(Link &link)
{
    SerialPortControl *port = link.Comm1;
    const bool show = ShowAllComData();
    if (!AckFlag) {
        const quint8 first = readByte(port);
        RxBuf[0] = first;
        if (first == 0x06) {
            if (show)
                AddTraffic(QStringLiteral("Rx: Generic EOBD Ack"));
            MobyRxPos = 0;
            RxBuf[0] = 0;
            AckFlag = true;
            return;
        }
    }
    // The bytes waiting are read at once; later receive events continue the frame.
    for (int budget = kReadBudget; budget > 0 && port->hasInput(); --budget) {
        const quint8 byte = readByte(port);
        if (MobyRxPos <= kLastRxPos) {
            RxBuf[MobyRxPos] = byte;
            if (show)
                RxTrace += QStringLiteral(" ") + QString::number(byte);
        }
        if (MobyRxPos < kCountLimit)
            ++MobyRxPos;
    }
    const int n = RxBuf[1];
    if (MobyRxPos != n + 2)
        return;

    if (n <= 3) {
        shortFrame(n);
    } else {
        FrameHex.clear();
        for (int q = 2; q <= n + 1; ++q)
            FrameHex += ByteToHex(RxBuf[q]);
        const QString &cls = ProtocolClass;
        const bool known = cls == QLatin1String("NOCAN") || isCanClass(cls);
        if (known && isListed(LastCommand)) {
            if (ECUSearch)
                ecuSearch(n);
            else
                records(n);
        } else {
            wholeAnswer(n);
        }
        RxTrace.clear();
    }
    ready(link);
}

} // namespace Moby
