// The shell may read any window's widgets.
#include "shell/frmTop.h"
#include "upper/Window.h"

void Frame::show() { frmPanel::instance().lblState->text(); }
