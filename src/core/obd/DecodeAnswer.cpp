#include "obd/DecodeAnswer.h"

#include "common/General.h"
#include "link/AnswerCheck.h"
#include "link/AnswerRefusals.h"
#include "link/LinkState.h"
#include "link/NegativeAnswers.h"
#include "link/SendCommand.h"
#include "obd/DTCText.h"
#include "obd/FreezeFrame.h"
#include "obd/MonitorStatus.h"
#include "obd/NumberedMessages.h"
#include "obd/EcuNames.h"
#include "obd/ObdState.h"
#include "obd/OnBoardTestReader.h"
#include "obd/OxygenSensorTests.h"
#include "obd/TroubleCodes.h"
#include "obd/VehicleInfo.h"
#include "obd/Views.h"

#include <array>
#include <cstring>
#include <utility>

namespace {

// Per service 09 list (InfoList), the item being built across its frames.
std::array<QString, 3> g_infoItems;
// The request's answer in numbered messages, joined once it is over.
NumberedMessages g_numbered;
// An answer of the request held text no VIN or calibration ID holds.
bool g_unfit = false;
// The chosen unit answered the request's service, or refused it.
bool g_ownAnswer = false;
// It refused another service: alone, that is no answer to the request.
bool g_strayRefusal = false;

void record()
{
    // A full list hands its oldest entry over for the new one, and with it the entry's storage.
    DecodedAnswer answer;
    if (DecodedAnswers.size() >= kDecodedAnswersKept) {
        answer = std::move(DecodedAnswers.first());
        DecodedAnswers.removeFirst();
    }
    // The last non-zero entry, eight entries at a time from the end: most answers are short.
    int last = 256;
    for (quint64 word = 0; last >= 8; last -= 8) {
        std::memcpy(&word, &RxBuf[last - 7], sizeof word);
        if (word != 0)
            break;
    }
    while (last > 0 && RxBuf[last] == 0)
        --last;
    answer.rxBuf.resize(last); // in place unless a reader still shares the old bytes
    std::memcpy(answer.rxBuf.data(), &RxBuf[1], size_t(last));
    answer.rxString = RxString;
    answer.lastCommand = LastCommand;
    answer.protocolClass = ProtocolClass;
    DecodedAnswers.append(std::move(answer));
}

void fuelSystemStatus()
{
    Views::results().fuelSystemStatus(RxBuf[3], RxBuf[4]);
}

void supportedBitmap(int base)
{
    for (int k = 1; k <= 4; ++k)
        for (int j = 1; j <= 8; ++j)
            PIDSupported[base + 8 * (k - 1) + j] = (RxBuf[2 + k] >> (8 - j)) & 1;
}

void monitorStatus()
{
    const quint8 a = RxBuf[3];
    MonitorReport report;
    report.lampOn = a >= 128;
    report.codes = report.lampOn ? a - 128 : a;
    StoredCodeCount = report.codes;
    const quint8 b = RxBuf[4], c = RxBuf[5], d = RxBuf[6];
    for (int k = 0; k < 4; ++k)
        report.continuous[k] = monitorCells((b >> k) & 1, (b >> (k + 4)) & 1);
    for (int k = 0; k < 8; ++k)
        report.nonContinuous[k] = monitorCells((c >> k) & 1, (d >> k) & 1);
    Views::results().monitorStatus(report);
}

void oxygenSensorLayout()
{
    const quint8 a = RxBuf[3];
    O2SensorsPresent = a != 0;
    for (int i = 0; i < 8; ++i)
        O2SensorBits[i] = (a >> i) & 1;
    const QStringList names = o2SensorNames(PIDSupported[0x1D]);
    QList<QPair<QString, int>> sensors;
    for (int n = 1; n <= 8; ++n)
        if (O2SensorBits[n - 1])
            sensors.append({names[n - 1], n});
    Views::results().oxygenSensorsListed(sensors);
}

void service01()
{
    switch (RxBuf[2]) {
    case 0x00: case 0x20: case 0x40: case 0x60: case 0x80: case 0xA0: case 0xC0: case 0xE0:
        supportedBitmap(RxBuf[2]);
        break;
    case 0x01:
        monitorStatus();
        break;
    case 0x03:
        fuelSystemStatus();
        break;
    case 0x13: case 0x1D:
        oxygenSensorLayout();
        break;
    case 0x1C:
        Views::results().obdStandard(obdStandardText(RxBuf[3]));
        break;
    default:
        break;
    }
}

QByteArrayView rxBytes(int from, int count)
{
    count = qBound(0, count, 257 - from);
    return QByteArrayView(reinterpret_cast<const char *>(RxBuf.data()) + from, count);
}

// The data bytes of a service 09 answer after "49 tt nn"; on CAN those of the whole message.
int infoDataBytes()
{
    return int(RxString.size() / 2) - 3;
}

// Four data bytes after the message number: the form of the buses before CAN, which some CAN
// units use as well, each message a single frame of its own.
bool numberedMessage(bool nocan)
{
    return nocan || infoDataBytes() == 4;
}

void vin()
{
    const bool nocan = ProtocolClass == QLatin1String("NOCAN");
    if (!nocan && ProtocolClass != QLatin1String("CAN11") && ProtocolClass != QLatin1String("CAN29"))
        return;
    if (numberedMessage(nocan)) {
        g_numbered.add(0x02, RxBuf[3], {RxBuf[4], RxBuf[5], RxBuf[6], RxBuf[7]});
        return;
    }
    // One CAN message holds the whole VIN.
    const std::optional<QString> text = vinText(rxBytes(4, infoDataBytes()));
    if (!text) {
        g_unfit = true;
        return;
    }
    Views::results().vehicleIdFrame(true, *text);
}

InfoList listOf(quint8 infoType)
{
    return infoType == 0x04 ? InfoList::CalibrationIds : infoType == 0x06 ? InfoList::Cvns : InfoList::InUse;
}

using ItemFrame = QStringList (*)(int &, QString &, const InfoFrame &);

ItemFrame itemFrame(InfoList list)
{
    return list == InfoList::CalibrationIds ? calIdFrame : list == InfoList::Cvns ? cvnFrame : inUseFrame;
}

// A CAN answer holds the whole list in one message: 49, the info type, the number of items, then
// the items (sixteen bytes a calibration ID, four a verification number, two a counter). It is
// read four bytes at a time as the frames of the other buses are; items the message promises but
// does not hold whole are left out.
void canInfoList(InfoList list, QString &building)
{
    const int itemBytes = list == InfoList::CalibrationIds ? 16 : list == InfoList::Cvns ? 4 : 2;
    const int held = qBound(0, infoDataBytes(), 251); // RxBuf holds the first 254 bytes
    const int bytes = qMin(int(RxBuf[3]), held / itemBytes) * itemBytes;
    if (list == InfoList::CalibrationIds && !printableOrFill(rxBytes(4, bytes))) {
        g_unfit = true;
        return;
    }
    int counter = 1;
    building.clear();
    QStringList completed;
    for (int at = 0; at < bytes; at += 4) {
        InfoFrame four{};
        for (int k = 0; k < 4 && at + k < bytes; ++k)
            four[k] = RxBuf[4 + at + k];
        completed += itemFrame(list)(counter, building, four);
    }
    // An odd number of counters ends in half a frame, whose second counter is none.
    const int items = bytes / itemBytes;
    if (completed.size() > items)
        completed = completed.mid(0, items);
    InfoItemCounter = qint16(counter);
    Views::results().infoListFrame(list, true, completed, completed.isEmpty() ? QString() : completed.last());
}

void service09()
{
    if (RxBuf[2] == 0x02) {
        vin();
        return;
    }
    const bool nocan = ProtocolClass == QLatin1String("NOCAN");
    if (!nocan && ProtocolClass != QLatin1String("CAN11") && ProtocolClass != QLatin1String("CAN29"))
        return;
    if (RxBuf[2] != 0x04 && RxBuf[2] != 0x06 && RxBuf[2] != 0x08)
        return;
    if (numberedMessage(nocan)) {
        g_numbered.add(RxBuf[2], RxBuf[3], {RxBuf[4], RxBuf[5], RxBuf[6], RxBuf[7]});
        return;
    }
    const InfoList list = listOf(RxBuf[2]);
    canInfoList(list, g_infoItems[int(list)]);
}

// The numbered messages of the answer, joined by their number: the VIN or the list they hold.
bool joinNumberedMessages()
{
    const std::optional<quint8> infoType = g_numbered.infoType();
    const std::optional<QList<InfoFrame>> frames = g_numbered.joined();
    g_numbered.clear();
    if (!infoType || !frames)
        return false;
    QByteArray bytes;
    for (const InfoFrame &frame : *frames)
        bytes.append(reinterpret_cast<const char *>(frame.data()), qsizetype(frame.size()));
    if (*infoType == 0x02) {
        const std::optional<QString> text = vinText(bytes);
        if (text)
            Views::results().vehicleIdFrame(true, *text);
        return text.has_value();
    }
    const InfoList list = listOf(*infoType);
    if (list == InfoList::CalibrationIds && !printableOrFill(bytes))
        return false;
    QString &building = g_infoItems[int(list)];
    building.clear();
    int counter = 1;
    QStringList completed;
    for (const InfoFrame &frame : *frames)
        completed += itemFrame(list)(counter, building, frame);
    InfoItemCounter = qint16(counter);
    Views::results().infoListFrame(list, true, completed, building);
    return true;
}

// Stored (0x43) and pending (0x47) codes: every code pair continues in the row after DTCCount.
void troubleCodes(bool pending)
{
    const int dataBytes = qBound(0, int(RxString.size() / 2) - 1, 255);
    const QStringList names = codeNames(rxBytes(2, dataBytes));
    for (const QString &name : names) {
        if (DTCCount >= kCodeGridRows - 1)
            break; // the grid is full
        ++DTCCount;
        Views::results().troubleCode(pending, DTCCount, name);
    }
    if (pending && DTCCount != 0)
        Views::results().codesClearable();
}

// Service 06: handed to the test reader with the sender's address, which the link has just
// recorded for the answer filter.
void onBoardTest()
{
    const int slot = qBound(0, ECUCount, kMaxUnits);
    const QString unit =
        unitAddress(ProtocolClass, ECUHeader1[slot], ECUHeader2[slot], ECUHeader3[slot]).value_or(QString());
    // Hex text of an odd length or with other characters is no answer.
    if (AnswerData.size() % 2 != 0)
        return;
    for (QChar c : std::as_const(AnswerData))
        if (hexDigitValue(c) < 0)
            return;
    OnBoardTests::answerReceived(QByteArray::fromHex(AnswerData.toLatin1()), unit);
}

bool g_refusedClearPending = false; // a refused clear waits for its request to return

// An answer of the request's service, or its refusal.
bool answersTheRequest()
{
    if (RxBuf[1] == 0x7F)
        return AnswerRefusals::refusesTheRequest();
    return LastCommand.size() < 2 || RxBuf[1] == HexToByte(QStringView(LastCommand).left(2)) + 0x40;
}

// The link has read the refusal into the answer; here it tells what the answer is of.
void negativeAnswer()
{
    if (!AnswerRefusals::refusesTheRequest()) {
        g_strayRefusal = true;
        return;
    }
    if (RxBuf[3] == NegativeAnswers::kResponsePending || RxBuf[2] != 0x04)
        return;
    DTCCleared = false; // a refused clear is never a success
    DTCClearRefusal = RxBuf[3];
    if (RxBuf[3] != 0x22)
        return;
    g_refusedClearPending = true;
    ShowDecodedMessages(); // held back while a request waits
}

} // namespace

void DecodingBegins()
{
    g_numbered.clear();
    g_unfit = false;
    g_ownAnswer = g_strayRefusal = false;
}

bool DecodingEnded()
{
    // "Response pending" and nothing after it: a clear refused with no reason but the wait.
    if (AnswerRefusals::pendingUnanswered() && LastCommand == QLatin1String("04")) {
        DTCCleared = false;
        DTCClearRefusal = NegativeAnswers::kResponsePending;
    }
    // Another service's refusal in place of the request's answer: what came is no answer.
    const bool strayAlone = std::exchange(g_strayRefusal, false) && !std::exchange(g_ownAnswer, false);
    const bool fit = !std::exchange(g_unfit, false) && !strayAlone;
    if (g_numbered.isEmpty())
        return fit;
    return joinNumberedMessages() && fit;
}

void ShowDecodedMessages()
{
    if (!g_refusedClearPending || RequestWaiting())
        return;
    g_refusedClearPending = false;
    Views::presenter().messageDue({QStringLiteral("Please stop engine and turn ignition ON !"), QString()});
}

void DecodeAnswer()
{
    record();
    if (answersTheRequest())
        g_ownAnswer = true;
    switch (RxBuf[1]) {
    case 0x41: service01(); break;
    case 0x42: DecodeFreezeFrame(); break;
    case 0x43: troubleCodes(false); break;
    case 0x44: DTCCleared = true; break;
    case 0x45: DecodeOxygenSensorTest(); break;
    case 0x46: onBoardTest(); break;
    case 0x47: troubleCodes(true); break;
    case 0x49: service09(); break;
    case 0x7F: negativeAnswer(); break;
    default: break; // the other services are decoded elsewhere or not at all
    }
}
