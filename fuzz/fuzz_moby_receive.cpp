// What a mOByDic interface sends, through the frame's receive path: answers to single command
// bytes (identify, serial number, version, mode changes, protocol searches), the acknowledge of a
// framed request and the data frame with the records of every replying unit, handed to the
// decoder.
//
// Input: a flag byte (MobyFlag), the protocol class, the interface mode, the first request, then
// the records of LinkBench.h; the choices are those of InputChoices.h.
#include "frame/frmMDI.h"
#include "link/LinkState.h"
#include "link/MobyAnswers.h"
#include "obd/ObdState.h"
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
        SelIF = 2;
        MobyChip = true;
        SerialSettings = QStringLiteral("9600,N,8,1");
        bench.beginInput();
        frmUtil::instance().chkShowReply->setChecked(flags & MobyShowAllData);
        ProtocolClass = QString::fromLatin1(kMobyClasses[input.choice(countOf(kMobyClasses))]);
        MobyMode = QString::fromLatin1(kMobyModes[input.choice(countOf(kMobyModes))]);
        NoDataReply = ErrorFlag = false;
        MobyRxPos = 0;
        RxTrace.clear();
        ECUCount = 0;
        playConnection(input, kMobyCommands, countOf(kMobyCommands), flags & MobyUnitSearch);
    } catch (const ProgramEnded &) {
    }
    return 0;
}
