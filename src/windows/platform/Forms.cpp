/*
 * Sets the application font to the design size on the first call; later calls change nothing.
 */
#include "platform/Forms.h"

#include <QApplication>

namespace Forms {

void useDesignFont()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    QFont font = QApplication::font();
    font.setPointSizeF(kDesignPoints);
    QApplication::setFont(font);
}

} // namespace Forms
