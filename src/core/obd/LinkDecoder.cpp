// The decoder of this floor, installed beneath the link as the program starts.
#include "link/AnswerDecoder.h"
#include "obd/DecodeAnswer.h"
#include "obd/ObdState.h"
#include "obd/OnBoardTestReader.h"
#include "obd/PidTable.h"
#include "obd/Views.h"

namespace {

class LinkDecoder final : public AnswerDecoder
{
public:
    void requestBegins() override { DecodingBegins(); }
    void decode() override { DecodeAnswer(); }
    bool requestEnded() override { return DecodingEnded(); }
    void requestReturned() override { ShowDecodedMessages(); }
    int answerBytes(quint8 pid) const override
    {
        const PidTable::Row *row = PidTable::find(pid);
        return row ? row->answerBytes : 0;
    }
    bool askedOfTheCar(quint8 pid) const override
    {
        const PidTable::Row *row = PidTable::find(pid);
        return row && PidTable::askedOfTheCar(*row);
    }
    void portClosing() override
    {
        ForgetSupportedPids(255);
        Views::results().supportedPidsChanged();
        ForgetSupportedTests();
        OnBoardTests::forgetReading();
        Views::results().supportedTestsChanged(true);
    }
};

LinkDecoder g_decoder;
const bool g_installed = (Decoder::install(&g_decoder), true);

} // namespace

// Named in the core's link options, so that every program linking the core links this file, and
// with it the decoder, though nothing calls it by name.
extern "C" const bool kelvaroLinkDecoderInstalled = g_installed;
