// A window above the helpers.
#pragma once

#include "lower/Helper.h"
