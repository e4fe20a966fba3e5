/*
 * Default behaviour for a presenter that shows nothing: notifications are dropped and a message is
 * answered at once, without waiting for a user. AddTraffic hands its line to the presenter that
 * Views returns at that call.
 */
#include "link/Presenter.h"

#include "common/General.h"
#include "link/Views.h"

void Presenter::statusFieldChanged(int, const QString &) {}
void Presenter::statusToolTipChanged(int, const QString &) {}
void Presenter::trafficLineAdded(const QString &) {}
void Presenter::trafficCleared() {}
void Presenter::speedChanged(const QString &) {}
void Presenter::busyChanged(bool) {}
void Presenter::hintDue(int) {}

MessageBox::Answer Presenter::messageDue(const MessageBox::Request &request)
{
    // Yes/No questions are answered Yes, so the caller goes on as if the user had agreed.
    switch (request.buttons) {
    case MessageBox::Buttons::Ok:
    case MessageBox::Buttons::OkCancel: return MessageBox::Answer::Ok;
    case MessageBox::Buttons::YesNo:
    case MessageBox::Buttons::YesNoCancel: return MessageBox::Answer::Yes;
    case MessageBox::Buttons::RetryCancel: return MessageBox::Answer::Retry;
    }
    return MessageBox::Answer::Ok;
}

void AddTraffic(const QString &text)
{
    Views::presenter().trafficLineAdded(text);
}
