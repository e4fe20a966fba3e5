#include "obd/DecodeAnswer.h"

#include "common/General.h"
#include "link/LinkState.h"
#include "link/SendCommand.h"
#include "link/Views.h"
#include "obd/DTCText.h"
#include "obd/FreezeFrame.h"
#include "obd/MonitorStatus.h"
#include "obd/EcuNames.h"
#include "obd/ObdState.h"
#include "obd/OnBoardTestReader.h"
#include "obd/OxygenSensorTests.h"
#include "obd/TroubleCodes.h"
#include "obd/VehicleInfo.h"

#include <array>
#include <cstring>

namespace {

// Per service 09 list (InfoList), the item being built across its frames.
std::array<QString, 3> g_infoItems;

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

void vin()
{
    const bool nocan = ProtocolClass == QLatin1String("NOCAN");
    if (!nocan && ProtocolClass != QLatin1String("CAN11") && ProtocolClass != QLatin1String("CAN29"))
        return;
    // A VIN in numbered frames of four bytes starts with fill zeros, which are left out like those
    // of the CAL IDs; a CAN unit may answer in that form too, each frame a single frame of its own.
    const QByteArrayView characters = nocan ? rxBytes(4, 4) : rxBytes(4, int(RxString.size() / 2) - 3);
    Views::results().vehicleIdFrame(RxBuf[3] == 1, infoCharacters(characters, true));
}

// A CAN answer holds the whole list in one message: 49, the info type, the number of items, then
// the items (sixteen bytes a calibration ID, four a verification number, two a counter). It is
// read four bytes at a time as the frames of the other buses are; items the message promises but
// does not hold whole are left out.
void canInfoList(InfoList list, QStringList (*frame)(int &, QString &, const InfoFrame &), QString &building)
{
    const int itemBytes = list == InfoList::CalibrationIds ? 16 : list == InfoList::Cvns ? 4 : 2;
    const int held = qBound(0, int(RxString.size() / 2) - 3, 251); // RxBuf holds the first 254 bytes
    const int bytes = qMin(int(RxBuf[3]), held / itemBytes) * itemBytes;
    int counter = 1;
    building.clear();
    QStringList completed;
    for (int at = 0; at < bytes; at += 4) {
        InfoFrame four{};
        for (int k = 0; k < 4 && at + k < bytes; ++k)
            four[k] = RxBuf[4 + at + k];
        completed += frame(counter, building, four);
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
    InfoList list;
    QStringList (*frame)(int &, QString &, const InfoFrame &);
    switch (RxBuf[2]) {
    case 0x04: list = InfoList::CalibrationIds; frame = calIdFrame; break;
    case 0x06: list = InfoList::Cvns; frame = cvnFrame; break;
    case 0x08: list = InfoList::InUse; frame = inUseFrame; break;
    default: return;
    }
    QString &building = g_infoItems[int(list)];
    if (!nocan) {
        canInfoList(list, frame, building);
        return;
    }
    const InfoFrame bytes{RxBuf[4], RxBuf[5], RxBuf[6], RxBuf[7]};
    const bool first = RxBuf[3] == 1;
    if (first) {
        InfoItemCounter = 1;
        building.clear();
    }
    int counter = InfoItemCounter;
    const QStringList completed = frame(counter, building, bytes);
    InfoItemCounter = qint16(counter);
    Views::results().infoListFrame(list, first, completed, building);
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

void negativeAnswer()
{
    if (RxBuf[2] != 0x04)
        return;
    DTCCleared = false; // a refused clear is never a success
    DTCClearRefusal = RxBuf[3];
    if (RxBuf[3] != 0x22)
        return;
    g_refusedClearPending = true;
    ShowDecodedMessages(); // held back while a request waits
}

} // namespace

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
