#include "obd/FreezeFrame.h"

#include "common/General.h"
#include "common/TextLoader.h"
#include "link/LinkState.h"
#include "obd/ObdState.h"
#include "obd/PIDCalcs.h"
#include "obd/PidCatalogue.h"
#include "obd/PidTable.h"
#include "obd/TroubleCodes.h"
#include "obd/Views.h"


namespace {

bool inRange(quint8 pid, int first, int last) { return pid >= first && pid <= last; }

void freezeFrameBitmap(quint8 base)
{
    for (int k = 1; k <= 4; ++k)
        for (int j = 1; j <= 8; ++j)
            FFSupported[base + 8 * (k - 1) + j] = (RxBuf[3 + k] >> (8 - j)) & 1;
    FFLastPID = quint16(base + 32);
}

void freezeFrameCode()
{
    const quint8 a = RxBuf[4], b = RxBuf[5];
    if (!isCodePair(a, b)) {
        FreezeFrameStored = FreezeFrameState::None;
        Views::results().freezeFrameCode(std::nullopt);
        return;
    }
    FreezeFrameStored = FreezeFrameState::Stored;
    Views::results().freezeFrameCode(dtcName(a, b));
}

// The frozen status is the frame's own, never the current one of service 01; an answer without
// both bytes shows no status.
void fuelSystemStatus()
{
    constexpr int kBytes = 5; // 42, PID, frame, A, B
    if (AnswerBytes >= 0 && AnswerBytes < kBytes)
        return;
    Views::results().freezeFrameFuelSystemStatus(RxBuf[4], RxBuf[5]);
}

void valueRows(quint8 pid)
{
    const QStringList names = FreezeFrame::rowNames(pid);
    const bool two = names.size() == 2;
    if (two)
        DecodeFirstValue = true;
    for (const QString &name : names) {
        if (FFGridRow >= 1 && FFGridRow < kCodeGridRows) { // a full grid takes no more rows
            Views::results().freezeFrameRow(FFGridRow, {FreezeFrame::pidCell(pid), name, Lang[Text::FreezeFrameYes],
                                                        PIDValue(LastCommand), PIDUnit(LastCommand)});
            ++FFGridRow;
        }
        if (two)
            DecodeFirstValue = false;
    }
}

} // namespace

namespace FreezeFrame {

QString pidCell(quint8 pid)
{
    return pid >= 0x41 ? ByteToHex(pid) : QStringLiteral("$") + ByteToHex(pid);
}

// The PIDs a freeze frame answers with data rather than a bitmap, a status or a code: the
// service's numbering, not a fact of one PID, so 4F and 50 get rows though the PID table has none;
// past them, the PIDs the table gives a value.
bool hasRows(quint8 pid)
{
    if (inRange(pid, 0x04, 0x1F) || inRange(pid, 0x21, 0x3F) || inRange(pid, 0x41, 0x50))
        return true;
    const PidTable::Row *row = PidTable::find(pid);
    return row && PidTable::askedOfTheCar(*row) && row->answerBytes > 0;
}

QStringList rowNames(quint8 pid)
{
    if (Lang[Text::RealtimeTitle].isEmpty()) // the names are the live-data texts
        LoadWindowTexts(QStringLiteral("REALTIME"), 436);
    const PidCatalogue::Layout layout = PidCatalogue::currentLayout();
    if (const auto values = PidCatalogue::valueNames(pid, layout))
        return {values->first, values->second};
    return {PidCatalogue::gridName(pid, layout)};
}

} // namespace FreezeFrame

void DecodeFreezeFrame()
{
    const quint8 pid = RxBuf[2];
    switch (pid) {
    case 0x00: case 0x20: case 0x40: case 0x60: case 0x80: case 0xA0: case 0xC0: case 0xE0:
        freezeFrameBitmap(pid);
        break;
    case 0x02:
        freezeFrameCode();
        break;
    case 0x03:
        fuelSystemStatus();
        break;
    default:
        if (FreezeFrame::hasRows(pid))
            valueRows(pid);
        break;
    }
}
