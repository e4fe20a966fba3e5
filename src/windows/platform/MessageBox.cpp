/*
 * Turns a request for a message box into a Qt box, and the button pressed back into the program's
 * own answer. show() fills one Request and gives it to the interceptor when one is set; otherwise
 * it maps icon and buttons to Qt's values, renames the buttons and runs the box.
 */
#include "platform/MessageBox.h"

#include "platform/ToolkitTexts.h"

#include <QApplication>
#include <QMessageBox>

namespace {

// The function-local static is built at first use, so the order of static initialisation does not
// matter. It starts empty, and an empty function means that boxes go to the screen.
MessageBox::Interceptor &interceptor()
{
    static MessageBox::Interceptor i;
    return i;
}

QMessageBox::Icon qtIcon(MessageBox::Icon icon)
{
    switch (icon) {
    case MessageBox::Icon::Critical: return QMessageBox::Critical;
    case MessageBox::Icon::Question: return QMessageBox::Question;
    case MessageBox::Icon::Exclamation: return QMessageBox::Warning;
    case MessageBox::Icon::Information: return QMessageBox::Information;
    case MessageBox::Icon::None: break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons qtButtons(MessageBox::Buttons buttons)
{
    switch (buttons) {
    case MessageBox::Buttons::Ok: return QMessageBox::Ok;
    case MessageBox::Buttons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case MessageBox::Buttons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case MessageBox::Buttons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MessageBox::Buttons::RetryCancel: return QMessageBox::Retry | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

// Every value without a case of its own becomes Ok, the Ok button included.
MessageBox::Answer answerOf(int button)
{
    switch (button) {
    case QMessageBox::Cancel: return MessageBox::Answer::Cancel;
    case QMessageBox::Yes: return MessageBox::Answer::Yes;
    case QMessageBox::No: return MessageBox::Answer::No;
    case QMessageBox::Retry: return MessageBox::Answer::Retry;
    default: return MessageBox::Answer::Ok;
    }
}

} // namespace

namespace MessageBox {

QString defaultTitle()
{
    return QStringLiteral("Kelvaro");
}

Answer show(const QString &text, Icon icon, Buttons buttons, const QString &title)
{
    const Request request{text, title.isEmpty() ? defaultTitle() : title, icon, buttons};
    if (interceptor())
        return interceptor()(request);
    QMessageBox box(qtIcon(icon), request.title, text, qtButtons(buttons), QApplication::activeWindow());
    // The texts are plain, and name what came from outside (a device's name, a file's): nothing
    // in them is markup or a link.
    box.setTextFormat(Qt::PlainText);
    // Must come before exec(), which returns only when the box is closed.
    ToolkitTexts::nameButtons(box);
    return answerOf(box.exec());
}

void setInterceptor(Interceptor i)
{
    // Setting an empty function sends the boxes to the screen again.
    interceptor() = std::move(i);
}

} // namespace MessageBox
