// A reading of the on-board monitoring tests (service 06) as the window starts it, against an ELM
// or STN chip whose answers come from the input: the requests 06 00, 06 20 ... and 06xx the
// program sends itself, the joining of CAN answers over several frames, the decoder's 46 branch,
// the service's own decoding of the bitmaps and test records, and the window's table of results.
//
// Input: a flag byte (OnBoardFlag), the protocol class (kOnBoardClasses), then one answer per
// request the program sends: records of a length byte n and n bytes, an answer's last record
// shorter than 255 bytes. An answer without a prompt gets one after a line end; once the input
// runs out every request is answered NO DATA.
#include "frame/frmMain.h"
#include "frame/frmMDI.h"
#include "link/LinkState.h"
#include "obd/ObdState.h"
#include "obd/OnBoardTestReader.h"
#include "platform/SerialPortControl.h"
#include "support/FuzzInput.h"
#include "support/LinkBench.h"
#include "support/TestEnvironment.h"
#include "tools/frmUtil.h"
#include "vehicle/frmMode6.h"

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
        SelIF = 1;
        SerialSettings = QStringLiteral("38400,N,8,1");
        ELM327Baud = QStringLiteral("38400");
        bench.beginInput();
        Link::instance().Comm1->setSettings(SerialSettings);
        HeadersOn = flags & OnBoardHeaders;
        frmUtil::instance().chkShowReply->setChecked(flags & OnBoardShowAllData);
        frmMain::instance().DecodeInfo->setChecked(true);
        BaudSwitchPending = false;
        ProtocolClass = QString::fromLatin1(kOnBoardClasses[input.choice(countOf(kOnBoardClasses))]);
        NoDataReply = false;
        ErrorFlag = false;
        bench.answerRequests([&input](const QByteArray &) {
            if (input.atEnd())
                return QByteArray("NO DATA\r\r>");
            QByteArray answer;
            for (size_t n = 255; n == 255 && !input.atEnd();)
                answer += input.take(n = input.byte());
            if (!answer.contains('>'))
                answer += "\r\r>";
            return answer;
        });
        OnBoardTests::read();
        bench.answerRequests({});
        frmMode6::instance().ShowResults();
        bench.endInput();
    } catch (const ProgramEnded &) {
        bench.answerRequests({});
    }
    OnBoardTests::forgetReading();
    return 0;
}
