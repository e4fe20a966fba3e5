// The icons, buttons and answers of the program's message boxes, for code without windows that
// asks through its view.
#pragma once

#include <QString>

namespace MessageBox {

enum class Icon { None, Critical, Question, Exclamation, Information };
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };
enum class Answer { Ok, Cancel, Yes, No, Retry };

struct Request {
    QString text;
    QString title;
    Icon icon = Icon::None;
    Buttons buttons = Buttons::Ok;
};

} // namespace MessageBox
