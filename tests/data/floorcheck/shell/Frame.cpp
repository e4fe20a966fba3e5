// The shell may name its windows, yet not their widgets: it asks them.
#include "shell/frmTop.h"
#include "upper/Window.h"

void Frame::show() { frmPanel::instance().lblState->text(); }
void Frame::ask() { frmPanel::instance().state(); }
