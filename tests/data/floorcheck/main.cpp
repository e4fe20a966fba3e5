// Above the shell: it may name the shell's windows.
#include "shell/frmTop.h"
