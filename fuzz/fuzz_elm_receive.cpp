// What an ELM or STN chip sends, through the frame's receive path: line assembly, the fixed
// answer texts, the header split, the reassembly of CAN answers over several frames and the
// hand-over to the decoder, with the windows the answers are shown in.
//
// Input: a flag byte (ElmFlag), the protocol class, the first request, then the records of
// LinkBench.h; the choices are those of InputChoices.h.
#include "frame/frmMain.h"
#include "frame/frmMDI.h"
#include "link/LinkState.h"
#include "obd/ObdState.h"
#include "platform/SerialPortControl.h"
#include "support/FuzzInput.h"
#include "support/LinkBench.h"
#include "support/TestEnvironment.h"
#include "tools/frmUtil.h"

#include <QCheckBox>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input input(data, size);
    fuzz::LinkBench &bench = fuzz::LinkBench::instance();
    using namespace fuzz;
    const uint8_t flags = input.byte();
    try {
        MobyChip = false;
        SelIF = (flags & Elm327) ? 1 : 0;
        SerialSettings = SelIF == 1 ? QStringLiteral("38400,N,8,1") : QStringLiteral("9600,N,8,1");
        ELM327Baud = QStringLiteral("38400");
        bench.beginInput();
        Link::instance().Comm1->setSettings(SerialSettings);
        HeadersOn = flags & ElmHeaders;
        ChipShowsNoHeaders = false; // found again from the input's lines, never left from the last one
        frmUtil::instance().chkShowReply->setChecked(flags & ShowAllData);
        frmMain::instance().DecodeInfo->setChecked(!(flags & DecodingOff));
        BaudSwitchPending = flags & SpeedSwitch;
        ProtocolClass = QString::fromLatin1(kElmClasses[input.choice(countOf(kElmClasses))]);
        NoDataReply = flags & NoDataSeen;
        ErrorFlag = false;
        ECUCount = 0;
        playConnection(input, kElmCommands, countOf(kElmCommands), flags & ElmUnitSearch);
    } catch (const ProgramEnded &) {
    }
    return 0;
}
