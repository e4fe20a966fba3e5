// Above the shell: it may name the shell's windows, yet not their widgets.
#include "shell/frmTop.h"

int main() { frmPanel::instance().lblState->show(); }
