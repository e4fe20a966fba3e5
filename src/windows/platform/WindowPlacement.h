// Stored window positions: read back from their settings texts, and brought back within reach
// when the screens have changed since they were stored (a second monitor gone).
#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <optional>

namespace WindowPlacement {

// A stored position in twips, written with "." or ","; nothing for a text that is no number or
// lies farther out than any screen reaches.
std::optional<double> readPosition(const QString &text);
// A position as stored: the single-precision value with "." whatever the locale.
QString positionText(double twips);

// The pixel a position in twips falls on.
QPoint pixelsOf(double leftTwips, double topTwips);

// Where a window wanted at that place goes: there when any part of it shows on one of the
// screens, otherwise onto the main screen, as near to the wanted place as it fits.
QPoint onScreens(const QRect &wanted, const QList<QRect> &screens, const QRect &mainScreen);
// The same with the screens the window system reports.
QPoint onScreens(const QRect &wanted);

// Where a window wanted at that place goes so that it shows whole: there when the screens hold
// all of it, otherwise onto the screen that shows most of it (the main screen when none does), as
// near to the wanted place as it fits.
QPoint wholeOnScreens(const QRect &wanted, const QList<QRect> &screens, const QRect &mainScreen);
// The same with the screens the window system reports.
QPoint wholeOnScreens(const QRect &wanted);

} // namespace WindowPlacement
