// The bottom floor includes its own headers, and reaches kelvaro-cli and a window: refused.
#include "Beside.h"
#include "low/Low.h"

#include "Tool.h"
#include "shown/Window.h"
