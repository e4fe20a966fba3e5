/*
 * Runs the handler, if one is set, then ends the process with status 0.
 */
#include "platform/ProgramEnd.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {
std::function<void()> &handler()
{
    static std::function<void()> h;
    return h;
}
} // namespace

namespace ProgramEnd {

void now()
{
    if (handler())
        handler()();
    // _exit() skips the stdio flush, so buffered output would be lost.
    std::fflush(nullptr);
    ::_exit(0);
}

void setHandler(std::function<void()> h)
{
    handler() = std::move(h);
}

} // namespace ProgramEnd
