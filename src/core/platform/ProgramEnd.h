// Ends the program at once, without unloading any window.
#pragma once

#include <functional>

namespace ProgramEnd {

[[noreturn]] void now();

// Tests replace the ending; the replacement must not return (it throws).
void setHandler(std::function<void()> handler);

} // namespace ProgramEnd
