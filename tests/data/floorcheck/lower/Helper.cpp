// A helper that reaches up into a window: refused.
#include "lower/Helper.h"

#include "upper/Window.h"
