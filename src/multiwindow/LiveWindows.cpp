#include "multiwindow/LiveWindows.h"

#include "multiwindow/frmRealtimeMin.h"

#include <QPointer>
#include <QWidget>

namespace {

// Windows 2 to 16 until they have their own class: a caption over an empty window.
std::array<QPointer<QWidget>, kLiveWindows + 1> g_windows;

} // namespace

int NextFreeLiveWindow()
{
    for (int k = 2; k <= kLiveWindows; ++k)
        if (!LiveWin[k].open)
            return k;
    return 0;
}

void ShowLiveWindow(int number)
{
    QWidget *window = nullptr;
    if (number == 1) {
        window = &frmRealtimeMin::instance();
    } else {
        if (!g_windows[number])
            g_windows[number] = new QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint);
        window = g_windows[number];
    }
    window->setWindowTitle(LiveWin[number].desc);
    window->show();
}
