#include "link/AnswerDecoder.h"

namespace {

// Constant-initialised, so that an installation made while the program starts finds it set.
constinit AnswerDecoder *g_installed = nullptr;

} // namespace

namespace Decoder {

AnswerDecoder &installed()
{
    static AnswerDecoder fallback;
    return g_installed ? *g_installed : fallback;
}

void install(AnswerDecoder *decoder) { g_installed = decoder; }

} // namespace Decoder
