// A core header that reaches into the windows by a relative path: the include check refuses it.
#pragma once

#include "../windows/Shown.h"
#include "Widget.h"
