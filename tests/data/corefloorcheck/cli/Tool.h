// A header of kelvaro-cli: the core of any floor.
#pragma once

#include "high/High.h"
#include "low/Low.h"
