/*
 * Gives tool windows their always-on-top flags and moves them to a stored position.
 */
#include "tools/ToolWindow.h"

#include "platform/Settings.h"
#include "platform/WindowHelpers.h"

ToolWindow::ToolWindow()
    : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint)
{
}

void ToolWindow::placeFromSettings(const QString &keyX, const QString &keyY)
{
    // Fractions are cut off, and text that is no number gives 0.
    const int x = int(Settings::get(keyX, QStringLiteral("0")).toDouble());
    const int y = int(Settings::get(keyY, QStringLiteral("0")).toDouble());
    move(Twips::toPx(x), Twips::toPx(y));
}
