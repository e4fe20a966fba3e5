// A floor of the middle level reaches its neighbour on that level, and the top floor: refused.
#include "left/Left.h"

#include "high/High.h"
#include "right/Right.h"
