/*
 * Decodes freeze-frame answers into support flags, the code the frame belongs to, and rows of the
 * fgdFFData grid. Entry 2 holds the PID and the data start at entry 4, one later than in live
 * answers. For a value, CataloguePidName gives the name, rowNames may split it into two rows, and
 * PIDValue and PIDUnit fill the cells from LastCommand. FFGridRow must point to the first free row
 * before values arrive, as it only moves on here.
 */
#include "obd/FreezeFrame.h"

#include "frame/General.h"
#include "frame/frmControl.h"
#include "link/LinkState.h"
#include "livedata/frmRealtime.h"
#include "obd/ObdState.h"
#include "obd/PIDCalcs.h"
#include "obd/TroubleCodes.h"
#include "obd/frmDTC.h"

#include <QLabel>

namespace {

bool inRange(quint8 pid, int first, int last) { return pid >= first && pid <= last; }

// Position k (0 to 7) of an oxygen sensor in the layout: " (B1S1)" ...
QString sensorSuffix(int k, bool fourBanks)
{
    // Position 5 is B2S2 with four sensors a bank (5 / 4 = 1, 5 % 4 = 1) but B3S2 with two (5 / 2
    // = 2, 5 % 2 = 1).
    const int perBank = fourBanks ? 2 : 4;
    return QStringLiteral(" (B%1S%2)").arg(1 + k / perBank).arg(1 + k % perBank);
}

// Whatever is not 0x06 or 0x07 counts as the second bank, so the caller must pass 0x06 to 0x09
// only.
QString fuelTrimSuffix(quint8 pid, bool fourBanks)
{
    const bool bank1 = pid == 0x06 || pid == 0x07;
    if (fourBanks)
        return bank1 ? QStringLiteral(" (B1+B3)") : QStringLiteral(" (B2+B4)");
    return bank1 ? QStringLiteral(" (B1)") : QStringLiteral(" (B2)");
}

void freezeFrameBitmap(quint8 base)
{
    for (int k = 1; k <= 4; ++k)
        for (int j = 1; j <= 8; ++j)
            FFSupported[base + 8 * (k - 1) + j] = (RxBuf[3 + k] >> (8 - j)) & 1;
    // Base 0x20 gives 64. The sum needs 16 bits, since base 0xE0 gives 256, too large for a byte.
    FFLastPID = quint16(base + 32);
}

void freezeFrameCode()
{
    frmDTC &dtc = frmDTC::instance();
    QLabel *state = frmControl::instance().lblFFData;
    const quint8 a = RxBuf[4], b = RxBuf[5];
    if (!isCodePair(a, b)) {
        state->setText(Lang[171]);
        dtc.fgdFFData->setText(2, 2, Lang[171]);
        return;
    }
    const QString code = dtcName(a, b);
    dtc.fgdFFData->setText(2, 3, code);
    dtc.fgdFFData->setText(2, 2, Lang[172]);
    dtc.showFreezeFrameCode(code);
    state->setText(Lang[172]);
}

void valueRows(quint8 pid)
{
    FlexGrid *grid = frmDTC::instance().fgdFFData;
    const QStringList names = FreezeFrame::rowNames(pid, CataloguePidName(pid));
    const bool two = names.size() == 2;
    // Two names mean two values in one answer: the flag is true while the first row is filled and
    // false for the second. It is lowered even when the grid is full, so it does not stay set for
    // the next answer.
    if (two)
        DecodeFirstValue = true;
    for (const QString &name : names) {
        if (FFGridRow >= 1 && FFGridRow < frmDTC::kGridRows) { // a full grid takes no more rows
            const int row = FFGridRow;
            grid->setText(row, 0, FreezeFrame::pidCell(pid));
            grid->setText(row, 1, name);
            grid->setText(row, 2, Lang[172]);
            grid->setText(row, 3, PIDValue(LastCommand));
            grid->setText(row, 4, PIDUnit(LastCommand));
            ++FFGridRow;
        }
        if (two)
            DecodeFirstValue = false;
    }
}

} // namespace

namespace FreezeFrame {

// The dollar sign is put only before PIDs below 0x41: 0x0C is shown as $0C, 0x42 as 42.
QString pidCell(quint8 pid)
{
    return pid >= 0x41 ? ByteToHex(pid) : QStringLiteral("$") + ByteToHex(pid);
}

// Leaves out 0x20 and 0x40, which carry bitmaps, and everything below 0x04.
bool hasRows(quint8 pid)
{
    return inRange(pid, 0x04, 0x1F) || inRange(pid, 0x21, 0x3F) || inRange(pid, 0x41, 0x50);
}

QStringList rowNames(quint8 pid, const QString &catalogueName)
{
    switch (pid) {
    case 0x06: return {Lang[484] + QStringLiteral(" (B1)"), Lang[484] + QStringLiteral(" (B3)")};
    case 0x07: return {Lang[485] + QStringLiteral(" (B1)"), Lang[485] + QStringLiteral(" (B3)")};
    case 0x08: return {Lang[484] + QStringLiteral(" (B2)"), Lang[484] + QStringLiteral(" (B4)")};
    case 0x09: return {Lang[485] + QStringLiteral(" (B2)"), Lang[485] + QStringLiteral(" (B4)")};
    default: break;
    }
    // The last six characters are the position that sensorSuffix put at the end of the name, such
    // as (B1S2) for PID 0x15. A change to that format must keep this length.
    const QString position = QStringLiteral(" ") + catalogueName.right(6);
    if (inRange(pid, 0x14, 0x1B))
        return {Lang[821] + position, Lang[484] + position};
    if (inRange(pid, 0x24, 0x2B))
        return {Lang[820] + position, Lang[513] + position};
    if (inRange(pid, 0x34, 0x3B))
        return {Lang[820] + position, Lang[529] + position};
    return {catalogueName};
}

} // namespace FreezeFrame

QString CataloguePidName(quint8 pid)
{
    frmRealtime::instance(); // its load brings the texts of the names
    const bool fourBanks = PIDSupported[0x1D];
    // The ranges with a suffix must be tested before the wider ones below: 0x14 also lies in 0x11
    // to 0x1F and would lose its sensor position there. Without a suffix, 0x0C takes text 479 + 11
    // = 490.
    if (inRange(pid, 0x06, 0x09))
        return Lang[484 + pid - 0x06] + fuelTrimSuffix(pid, fourBanks);
    if (inRange(pid, 0x14, 0x1B))
        return Lang[466] + sensorSuffix(pid - 0x14, fourBanks);
    if (inRange(pid, 0x24, 0x2B))
        return Lang[513 + pid - 0x24] + sensorSuffix(pid - 0x24, fourBanks);
    if (inRange(pid, 0x34, 0x3B))
        return Lang[529 + pid - 0x34] + sensorSuffix(pid - 0x34, fourBanks);
    if (inRange(pid, 0x01, 0x10))
        return Lang[479 + pid - 0x01];
    if (inRange(pid, 0x11, 0x1F))
        return Lang[495 + pid - 0x11];
    if (inRange(pid, 0x21, 0x30))
        return Lang[510 + pid - 0x21];
    if (inRange(pid, 0x31, 0x3F))
        return Lang[526 + pid - 0x31];
    if (inRange(pid, 0x41, 0x4E))
        return Lang[541 + pid - 0x41];
    return QString();
}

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
    default:
        if (FreezeFrame::hasRows(pid))
            valueRows(pid);
        break;
    }
}
