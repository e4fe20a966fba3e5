// The top floor includes its own floor and every floor beneath.
#include "high/High.h"

#include "left/Left.h"
#include "low/Low.h"
#include "right/Right.h"

#include <QString>
