// The program-wide mouse pointer. It is one value, not a stack: whoever sets the arrow back ends
// every hourglass set before.
#pragma once

namespace MousePointer {

void setBusy();
void setNormal();

} // namespace MousePointer
