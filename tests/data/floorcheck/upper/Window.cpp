// A window that includes the shell and reads another window's field: both refused. A handler of
// another window and its own widgets through its instance are its to call.
#include "upper/Window.h"

#include "shell/frmTop.h"

void frmWindow::show()
{
    frmOther::instance().txtValue->text();
    frmOther::instance().cmdGo_Click();
    frmWindow::instance().lblOwn->setText("");
}
