/*
 * Decodes one answer at a time from RxBuf and the link state: DecodeAnswer keeps a copy, then
 * branches on the service byte in entry 1 and writes the values into the windows and the shared
 * state. Later answers build on earlier ones: the supported bits choose the sensor names, and
 * DTCCount and InfoItemCounter carry a list on across frames. The message for a refused clear
 * waits in a flag until ShowDecodedMessages is called with no request waiting.
 */
#include "obd/DecodeAnswer.h"

#include "frame/General.h"
#include "frame/frmControl.h"
#include "frame/frmMain.h"
#include "link/DiagView.h"
#include "link/LinkState.h"
#include "link/SendCommand.h"
#include "obd/DTCText.h"
#include "obd/FreezeFrame.h"
#include "obd/MonitorStatus.h"
#include "obd/ObdState.h"
#include "obd/OxygenSensorTests.h"
#include "obd/TroubleCodes.h"
#include "obd/VehicleInfo.h"
#include "obd/frmDTC.h"
#include "platform/WindowHelpers.h"
#include "vehicle/frmMode5.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <cstring>

namespace {

void record()
{
    DecodedAnswer answer;
    // The last non-zero entry, eight entries at a time from the end: most answers are short.
    int last = 256;
    // The blocks are entries 249 to 256, then 241 to 248, down to 1 to 8; entry 0 is left out.
    // With the last non-zero entry at 5 this loop stops at last = 8 and the next one goes down to
    // 5. An all-zero buffer ends at 0 and gives an empty array.
    for (quint64 word = 0; last >= 8; last -= 8) {
        std::memcpy(&word, &RxBuf[last - 7], sizeof word);
        if (word != 0)
            break;
    }
    while (last > 0 && RxBuf[last] == 0)
        --last;
    answer.rxBuf = QByteArray(reinterpret_cast<const char *>(&RxBuf[1]), last);
    answer.rxString = RxString;
    answer.lastCommand = LastCommand;
    answer.protocolClass = ProtocolClass;
    if (DecodedAnswers.size() >= kDecodedAnswersKept)
        DecodedAnswers.removeFirst();
    DecodedAnswers.append(std::move(answer));
}

void setLook(QLabel *label, quint32 colour, bool bold)
{
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, WindowHelpers::fromBgr(colour));
    label->setPalette(p);
    QFont f = label->font();
    f.setBold(bold);
    label->setFont(f);
}

void showMonitor(QLabel *supported, QLabel *complete, bool isSupported, bool incomplete)
{
    const MonitorCells cells = monitorCells(isSupported, incomplete);
    supported->setText(cells.supported);
    complete->setText(cells.complete);
    setLook(complete, cells.colour, cells.bold);
}

// The index checkItem starts at 1, as 0 means that no box belongs to the status, and must stay
// below 6. A null box is skipped.
void showFuelStatus(QLabel *label, const std::array<QCheckBox *, 6> &states, quint8 value)
{
    const FuelStatusText status = fuelStatusText(value);
    label->setText(status.caption);
    label->setToolTip(status.toolTip);
    setLook(label, status.colour, status.bold);
    // Only ever ticked here; the trouble-code window's reset clears them.
    if (status.checkItem > 0 && states[status.checkItem])
        states[status.checkItem]->setChecked(true);
}

void fuelSystemStatus()
{
    frmDTC &dtc = frmDTC::instance();
    dtc.fgdFFData->setText(3, 3, ByteToHex(RxBuf[3]) + ByteToHex(RxBuf[4]));
    frmMain &main = frmMain::instance();
    showFuelStatus(main.lblFuelStatus1, dtc.chkFuel1, RxBuf[3]);
    showFuelStatus(main.lblFuelStatus2, dtc.chkFuel2, RxBuf[4]);
}

// Unpacks four bytes into 32 flags, highest bit first. With base 0x20, bit 7 of RxBuf[3] becomes
// PID 0x21 and bit 0 of RxBuf[6] becomes PID 0x40. Base 0xE0 reaches index 256, so PIDSupported
// needs 257 entries.
void supportedBitmap(int base)
{
    for (int k = 1; k <= 4; ++k)
        for (int j = 1; j <= 8; ++j)
            PIDSupported[base + 8 * (k - 1) + j] = (RxBuf[2 + k] >> (8 - j)) & 1;
}

void monitorStatus()
{
    frmDTC &dtc = frmDTC::instance(); // loaded first: its reset writes the lamp labels
    frmControl &control = frmControl::instance();
    // Bit 7 is the lamp, the rest the number of codes: 0x83 is 131, so the lamp is on with 131 -
    // 128 = 3 codes.
    const quint8 a = RxBuf[3];
    const bool lampOn = a >= 128;
    const int codes = lampOn ? a - 128 : a;
    StoredCodeCount = codes;
    control.lblDTC->setText(QString::number(codes));
    control.lblMIL->setText(lampOn ? Lang[165] : Lang[178]);
    control.showLamp(lampOn);
    dtc.fgdFFData->setText(1, 2, lampOn ? Lang[767] : Lang[768]);
    dtc.fgdFFData->setText(1, 3, lampOn ? Lang[165] : Lang[178]);
    // A count of 0 leaves the clear button as it was.
    if (lampOn || codes > 0)
        dtc.cmdClear->setEnabled(true);

    frmMain &main = frmMain::instance();
    const quint8 b = RxBuf[4], c = RxBuf[5], d = RxBuf[6];
    // Bits 0 to 3 say supported, the bits four places higher say incomplete: 0x11 means that
    // monitor 0 is supported but not complete. The labels in lblCM are paired at the same
    // distance.
    for (int k = 0; k < 4; ++k)
        showMonitor(main.lblCM[k], main.lblCM[k + 4], (b >> k) & 1, (b >> (k + 4)) & 1);
    for (int k = 0; k < 8; ++k)
        showMonitor(main.lblNCMSup[k], main.lblNCMComp[k], (c >> k) & 1, (d >> k) & 1);
}

void oxygenSensorLayout()
{
    const quint8 a = RxBuf[3];
    O2SensorsPresent = a != 0;
    for (int i = 0; i < 8; ++i)
        O2SensorBits[i] = (a >> i) & 1;
    const QStringList names = o2SensorNames(PIDSupported[0x1D]);
    QComboBox *list = frmMode5::instance().O2Sensor;
    // The first item put into an empty list would become its choice and replace the prompt.
    const bool chosen = list->currentIndex() >= 0;
    const QString shown = list->currentText();
    // List positions and sensor numbers can differ: 0x33 adds sensors 1, 2, 5 and 6, so the third
    // entry added carries 5.
    for (int n = 1; n <= 8; ++n)
        if (O2SensorBits[n - 1])
            list->addItem(names[n - 1], n); // the entry knows its sensor number
    // The text goes in last, because setting the index to -1 empties the edit line.
    if (!chosen && list->currentIndex() >= 0) {
        list->setCurrentIndex(-1);
        list->setEditText(shown);
    }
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
        frmMain::instance().lblOBD->setText(obdStandardText(RxBuf[3]));
        break;
    default:
        break;
    }
}

// A view into RxBuf, not a copy, so it must be used before the buffer changes. The count is cut at
// entry 256: from entry 4 at most 253 bytes remain, and a negative count gives an empty view.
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
    QLabel *label = frmMain::instance().lblVIN;
    // The label itself holds the part read so far. For CAN the length comes from RxString, two
    // characters a byte, less the three bytes before the text: 40 characters give 20 - 3 = 17.
    QString caption = RxBuf[3] == 1 ? QString() : label->text();
    // A NOCAN VIN starts with padding zeros, which are left out like those of the CAL IDs.
    caption += nocan ? infoCharacters(rxBytes(4, 4), true) : infoCharacters(rxBytes(4, RxString.size() / 2 - 3), false);
    label->setText(caption);
}

// Info types 04, 06 and 08: one frame of a list read across frames.
void infoList(QComboBox *list, QStringList (*frame)(int &, QString &, const InfoFrame &), bool emptyEdit)
{
    if (RxBuf[3] == 1) {
        InfoItemCounter = 1;
        list->clear();
        if (emptyEdit)
            list->setEditText(QString());
    }
    // The frame function changes the counter and the edit text through references. The text is
    // written back only after the items are added, since the first item of an empty list would
    // replace it.
    int counter = InfoItemCounter;
    QString edit = list->currentText();
    const QStringList items = frame(counter, edit, {RxBuf[4], RxBuf[5], RxBuf[6], RxBuf[7]});
    InfoItemCounter = qint16(counter);
    for (const QString &item : items)
        list->addItem(item);
    list->setEditText(edit);
}

void service09()
{
    if (RxBuf[2] == 0x02) {
        vin();
        return;
    }
    if (ProtocolClass != QLatin1String("NOCAN"))
        return;
    frmMain &main = frmMain::instance();
    switch (RxBuf[2]) {
    case 0x04: infoList(main.CALIDCombo, calIdFrame, false); break;
    case 0x06: infoList(main.CALVERNOCombo, cvnFrame, false); break;
    case 0x08: infoList(main.INUSEPCombo, inUseFrame, true); break;
    default: break;
    }
}

// Stored (0x43) and pending (0x47) codes: every code pair continues in the row after DTCCount.
void troubleCodes(bool pending)
{
    frmDTC &dtc = frmDTC::instance();
    FlexGrid *grid = pending ? dtc.fgdPDTC : dtc.fgdDTC;
    // The length comes from the text, less the service byte: 14 characters are 7 bytes, so 6 data
    // bytes or three pairs. From entry 2 to the buffer's end there is room for 255.
    const int dataBytes = qBound(0, int(RxString.size() / 2) - 1, 255);
    const QStringList names = codeNames(rxBytes(2, dataBytes));
    for (const QString &name : names) {
        if (DTCCount >= frmDTC::kGridRows - 1)
            break; // the grid is full
        ++DTCCount;
        grid->setText(DTCCount, 0, name);
        grid->setText(DTCCount, 1, dtc.codeText(name));
    }
    if (pending && DTCCount != 0)
        dtc.cmdClear->setEnabled(true);
}

bool g_refusedClearPending = false; // a refused clear waits for its request to return

void negativeAnswer()
{
    // Entry 2 of a refusal is the refused service and entry 3 the reason; refusals of other
    // services change nothing here.
    if (RxBuf[2] != 0x04)
        return;
    DTCCleared = false; // a refused clear is never a success
    if (RxBuf[3] != 0x22)
        return;
    g_refusedClearPending = true;
    ShowDecodedMessages(); // held back while a request waits
}

} // namespace

// Has to be called again once the request has returned, or a message held back by negativeAnswer
// stays unseen.
void ShowDecodedMessages()
{
    if (!g_refusedClearPending || RequestWaiting())
        return;
    // Cleared before the message goes out, so a call made meanwhile does not show it twice.
    g_refusedClearPending = false;
    view().message({QStringLiteral("Please stop engine and turn ignition ON !")});
}

void DecodeAnswer()
{
    record();
    // A positive answer carries the requested service plus 0x40, so 0x01 comes back as 0x41; 0x7F
    // marks a refusal.
    switch (RxBuf[1]) {
    case 0x41: service01(); break;
    case 0x42: DecodeFreezeFrame(); break;
    case 0x43: troubleCodes(false); break;
    case 0x44: DTCCleared = true; break;
    case 0x45: DecodeOxygenSensorTest(); break;
    case 0x47: troubleCodes(true); break;
    case 0x49: service09(); break;
    case 0x7F: negativeAnswer(); break;
    default: break; // the other services are decoded elsewhere or not at all
    }
}
