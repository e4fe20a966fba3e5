#include "frame/DiagWindows.h"

#include "frame/frmMDI.h"
#include "platform/Forms.h"

#include <QLabel>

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
