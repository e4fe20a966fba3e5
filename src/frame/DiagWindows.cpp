#include "frame/DiagWindows.h"

#include "frame/General.h"
#include "frame/TrafficText.h"
#include "frame/frmMDI.h"
#include "frame/frmMain.h"
#include "platform/Forms.h"
#include "platform/MessageBox.h"
#include "platform/MousePointer.h"

#include <QLabel>
#include <QTime>

namespace {
DiagWindows g_windows;
} // namespace

void Forms::installWindowsView()
{
    setView(&g_windows);
}

// A program with windows shows the link in them from its start, before its first window is made.
[[maybe_unused]] static const bool g_installed = (Forms::installWindowsView(), true);

void DiagWindows::panelChanged(int index, const QString &text)
{
    frmMDI::instance().showPanelText(index, text);
}

void DiagWindows::panelToolTip(int index, const QString &tip)
{
    if (QLabel *label = frmMDI::instance().panel(index))
        label->setToolTip(tip);
}

void DiagWindows::traffic(const QString &text)
{
    frmMain::instance().addTrafficLine(trafficLine(QTime::currentTime(), text));
}

void DiagWindows::clearTraffic()
{
    frmMain::instance().ClearEvents_Click();
}

void DiagWindows::speedCaption(const QString &baud)
{
    frmMDI::instance().FormMdiCaption(baud);
}

void DiagWindows::pointerBusy(bool busy)
{
    if (busy)
        MousePointer::setBusy();
    else
        MousePointer::setNormal();
}

void DiagWindows::hint(int number)
{
    ShowHint(number);
}

MessageBox::Answer DiagWindows::message(const MessageBox::Request &request)
{
    return MessageBox::show(request.text, request.icon, request.buttons, request.title);
}
