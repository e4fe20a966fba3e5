/*
 * Supplies the headless defaults: notifications do nothing, and a question is answered at once
 * with its affirmative button, so a link without windows never waits on one. view() falls back to
 * one static instance while none is installed; setView() stores only the pointer, so the caller
 * keeps ownership.
 */
#include "link/DiagView.h"

namespace {
DiagView g_headless;
DiagView *g_view = nullptr;
} // namespace

void DiagView::panelChanged(int, const QString &) {}
void DiagView::panelToolTip(int, const QString &) {}
void DiagView::traffic(const QString &) {}
void DiagView::clearTraffic() {}
void DiagView::speedCaption(const QString &) {}
void DiagView::pointerBusy(bool) {}
void DiagView::hint(int) {}

MessageBox::Answer DiagView::message(const MessageBox::Request &request)
{
    switch (request.buttons) {
    case MessageBox::Buttons::Ok:
    case MessageBox::Buttons::OkCancel: return MessageBox::Answer::Ok;
    case MessageBox::Buttons::YesNo:
    case MessageBox::Buttons::YesNoCancel: return MessageBox::Answer::Yes;
    case MessageBox::Buttons::RetryCancel: return MessageBox::Answer::Retry;
    }
    return MessageBox::Answer::Ok;
}

DiagView &view()
{
    return g_view ? *g_view : g_headless;
}

void setView(DiagView *view)
{
    g_view = view;
}
