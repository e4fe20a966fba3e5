// The answer decoder over reply buffers of any content: supported-PID bitmaps, monitor status,
// fuel system, sensor layout, OBD standard, freeze frame, stored and pending codes, clearing,
// vehicle information and negative answers, written into the windows that show them.
//
// Input: the protocol class, a flag byte (DecoderFlag), then answers: the request, a length n and
// n reply bytes from position 1 on, decoded one after the other (with OneRequestEach, answers to
// the same request in a row as one request's, its numbered messages joined at its end); the
// choices are those of InputChoices.h.
#include "common/General.h"
#include "frame/frmMain.h"
#include "link/LinkState.h"
#include "obd/DecodeAnswer.h"
#include "obd/frmDTC.h"
#include "obd/ObdState.h"
#include "support/FuzzInput.h"
#include "support/FuzzProgram.h"
#include "support/InputChoices.h"
#include "support/TestEnvironment.h"
#include "vehicle/frmMode5.h"

#include <QComboBox>
#include <cstdint>

namespace {

void resetDecodedState()
{
    DTCCount = 0;
    InfoItemCounter = 0;
    DTCCleared = false;
    PIDSupported.fill(false);
    FFSupported.fill(false);
    DecodedAnswers.clear();
    frmDTC::instance().InitDTCForm();
    frmMain::instance().InitMainForm();
    frmMode5::instance().O2Sensor->clear();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace fuzz;
    Input input(data, size);
    program();
    forgetHistory();
    try {
        resetDecodedState();
        ProtocolClass = QString::fromLatin1(kDecoderClasses[input.choice(countOf(kDecoderClasses))]);
        const uint8_t flags = input.byte();
        const bool oddText = flags & OddText;
        const bool oneRequestEach = flags & OneRequestEach;
        bool requestOpen = false;
        while (!input.atEnd()) {
            const QString request = QString::fromLatin1(kDecoderCommands[input.choice(countOf(kDecoderCommands))]);
            if (oneRequestEach && (!requestOpen || request != LastCommand)) {
                if (requestOpen)
                    DecodingEnded();
                DecodingBegins();
                requestOpen = true;
            }
            LastCommand = request;
            const QByteArray reply = input.take(input.byte());
            for (int i = 1; i <= 256; ++i)
                RxBuf[i] = i <= reply.size() ? quint8(reply[i - 1]) : 0;
            RxString = QString::fromLatin1(reply.toHex().toUpper());
            if (oddText)
                RxString.chop(1);
            DecodeAnswer();
        }
        if (requestOpen)
            DecodingEnded();
    } catch (const ProgramEnded &) {
    }
    return 0;
}
