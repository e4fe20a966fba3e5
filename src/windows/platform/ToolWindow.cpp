/*
 * Moves a tool window to its stored position and stores it again, in twips in the settings and
 * pixels on the screen.
 */
#include "platform/ToolWindow.h"

#include "platform/Settings.h"
#include "platform/WindowHelpers.h"
#include "platform/WindowPlacement.h"

ToolWindow::ToolWindow()
    : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint)
{
}

void ToolWindow::placeFromSettings(const QString &keyX, const QString &keyY)
{
    using namespace WindowPlacement;
    const double x = readPosition(Settings::get(keyX, QStringLiteral("0"))).value_or(0);
    const double y = readPosition(Settings::get(keyY, QStringLiteral("0"))).value_or(0);
    // The frame's size is used because move(), like x() and y(), counts from the frame's corner.
    move(onScreens(QRect(pixelsOf(x, y), frameGeometry().size())));
}

void ToolWindow::storePosition(const QString &keyX, const QString &keyY) const
{
    Settings::save(keyX, QString::number(Twips::fromPx(x())));
    Settings::save(keyY, QString::number(Twips::fromPx(y())));
}
