// A floor of the middle level.
#pragma once

#include "low/Low.h"
