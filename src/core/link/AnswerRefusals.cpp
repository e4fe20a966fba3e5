#include "link/AnswerRefusals.h"

#include "common/General.h"
#include "link/AnswerCheck.h"
#include "link/AnswerDecoder.h"
#include "link/LastAnswer.h"
#include "link/NegativeAnswers.h"

#include <utility>

namespace {

bool g_pendingOnly = false;

} // namespace

namespace AnswerRefusals {

bool refusesTheRequest()
{
    // A lone carriage return repeats the last request, whose service the answer names.
    return LastCommand.size() < 2 || RxBuf[2] == HexToByte(LastCommand.left(2));
}

void requestBegins() { g_pendingOnly = false; }

void lineCame()
{
    if (RxBuf[1] != 0x7F) {
        g_pendingOnly = false; // the answer "response pending" announced came
        return;
    }
    // Another service's refusal answers nothing here, but is said: dropped without a word, it
    // would leave a value blank for no reason anyone sees.
    if (!refusesTheRequest()) {
        AnswerStrayRefusal = StrayRefusal{RxBuf[2], RxBuf[3]};
        return;
    }
    // "Response pending" announces the answer: it is waited for and is none itself.
    if (RxBuf[3] == NegativeAnswers::kResponsePending) {
        AnswerPending = true;
        g_pendingOnly = true;
        return;
    }
    g_pendingOnly = false;
    AnswerRefusal = RxBuf[3];
}

bool pendingUnanswered() { return g_pendingOnly; }

void requestEnded()
{
    if (std::exchange(g_pendingOnly, false))
        AnswerRefusal = NegativeAnswers::kResponsePending;
}

} // namespace AnswerRefusals

void DecodeAnswerLine()
{
    AnswerRefusals::lineCame();
    Decoder::installed().decode();
}
