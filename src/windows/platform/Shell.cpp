/*
 * Keeps the installed shell's pointer without owning it; install() must precede instance().
 */
#include "platform/Shell.h"

namespace {
Shell *g_shell = nullptr;
} // namespace

Shell &Shell::instance()
{
    Q_ASSERT(g_shell);
    return *g_shell;
}

void Shell::install(Shell *shell)
{
    g_shell = shell;
}
