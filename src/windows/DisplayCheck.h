// Whether the window program has a display to draw on, asked before the toolkit starts: without
// one the toolkit aborts with advice to reinstall, although nothing is broken and the user only
// started the program where no desktop is (a root shell, an ssh session).
#pragma once

#include <QString>

namespace DisplayCheck {

// Empty when a platform the toolkit will try needs no display (offscreen) or reaches its display;
// otherwise the line that says none was found and how to start the program, without a line end:
// by the menu or the command kelvaro when a terminal's kelvaro is this program, by its path when
// not (a build folder's copy).
// The arguments are the program's, which may name the platform (-platform) or the X display
// (-display) as the toolkit reads them.
QString missingDisplay(int argc, char **argv);

} // namespace DisplayCheck
