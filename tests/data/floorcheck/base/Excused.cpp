// Beneath the helper, yet the edge up to it is one the check is told to let through.
#include "lower/Helper.h"
