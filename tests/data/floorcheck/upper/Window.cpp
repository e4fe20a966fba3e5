// A window that includes the shell and uses another window's widgets, by each way of reaching
// them: all refused. Another window's handler and named call, its own widgets through its
// instance, and a name held as another window elsewhere but as something else here are its to use.
#include "upper/Window.h"

#include "shell/frmTop.h"
#include "upper/Other.h"

void frmWindow::show()
{
    frmOther::instance().txtValue->text();
    frmOther::instance().cmdGo_Click();
    frmOther::instance().value();
    frmWindow::instance().lblOwn->setText("");
    lblOwn->clear();
}

void frmWindow::hold()
{
    auto &held = frmOther::instance();
    held.txtValue->clear();
    frmOther *pointer = &frmOther::instance();
    pointer->cmdGo->click();
    QPointer<frmOther> guarded = &frmOther::instance();
    guarded->txtValue->selectAll();
    m_other->txtValue->setFocus();
}

void frmWindow::fill(const frmOther &given)
{
    given.cmdGo->setEnabled(false);
}

void frmWindow::mark()
{
    Entry given;
    given.openFlag = true;
}
