// Message boxes with the icons and buttons the program uses, under the program's default title.
#pragma once

#include "platform/MessageBoxTypes.h"

#include <QString>
#include <functional>

class QWidget;

namespace MessageBox {

// The program's default message-box title.
QString defaultTitle();

// Shows a modal box and returns the button pressed; an empty title means the default one.
Answer show(const QString &text, Icon icon = Icon::None, Buttons buttons = Buttons::Ok,
            const QString &title = QString());

// Tests answer the boxes themselves: every box goes to the interceptor instead of the screen.
using Interceptor = std::function<Answer(const Request &)>;
void setInterceptor(Interceptor interceptor);

} // namespace MessageBox
