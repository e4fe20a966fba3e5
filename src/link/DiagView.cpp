#include "link/DiagView.h"

namespace {
DiagView g_headless;
DiagView *g_view = nullptr;
} // namespace

void DiagView::panelChanged(int, const QString &) {}
void DiagView::panelToolTip(int, const QString &) {}

DiagView &view()
{
    return g_view ? *g_view : g_headless;
}

void setView(DiagView *view)
{
    g_view = view;
}
