// kelvaro-cli reaches a window, by its path from the windows' root and beside: refused.
#include "Tool.h"

#include "../windows/shown/Window.h"
#include "shown/Window.h"
