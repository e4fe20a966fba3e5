/*
 * Sets and clears Qt's application-wide override cursor.
 */
#include "platform/MousePointer.h"

#include <QApplication>

namespace MousePointer {

void setBusy()
{
    if (QApplication::overrideCursor())
        QApplication::changeOverrideCursor(Qt::WaitCursor);
    else
        QApplication::setOverrideCursor(Qt::WaitCursor);
}

void setNormal()
{
    // Qt keeps override cursors on a stack, so one restore might uncover another.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

} // namespace MousePointer
