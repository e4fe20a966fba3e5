/*
 * Turns stored position texts into twips, twips into pixels, and a wanted rectangle into a
 * reachable top left corner. The overloads without a screen list ask the window system and pass
 * its geometry to the ones that decide, which depend on their arguments alone. A position that
 * already meets the test is returned unchanged.
 */
#include "platform/WindowPlacement.h"

#include "platform/WindowHelpers.h"

#include <QGuiApplication>
#include <QLocale>
#include <QRegion>
#include <QScreen>
#include <cmath>

namespace WindowPlacement {

namespace {

// A billion twips (some 66 million pixels) lie beyond every desktop; the limit keeps the
// conversions to single precision and to whole pixels defined.
constexpr double kFarthest = 1e9;

// The nearest place where the window lies within the screen, as far as it fits.
QPoint clampedInto(const QRect &wanted, const QRect &s)
{
    // On a screen 1920 wide starting at 0, a window 300 wide gets a left edge from 0 to 1620. When
    // it is wider than the screen, qMax makes both limits the left edge, so qBound never sees a
    // maximum below its minimum.
    return QPoint(qBound(s.left(), wanted.left(), qMax(s.left(), s.right() + 1 - wanted.width())),
                  qBound(s.top(), wanted.top(), qMax(s.top(), s.bottom() + 1 - wanted.height())));
}

QList<QRect> systemScreens()
{
    QList<QRect> screens;
    for (const QScreen *screen : QGuiApplication::screens())
        screens.append(screen->geometry());
    return screens;
}

QRect primaryGeometry()
{
    const QScreen *main = QGuiApplication::primaryScreen();
    return main ? main->geometry() : QRect();
}

} // namespace

std::optional<double> readPosition(const QString &text)
{
    QString plain = text.trimmed();
    plain.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = QLocale::c().toDouble(plain, &ok);
    // Written as a negated "within" so that NaN, for which every comparison is false, is refused
    // too.
    if (!ok || !(std::abs(value) <= kFarthest))
        return std::nullopt;
    return double(float(value));
}

QString positionText(double twips)
{
    return QString::number(double(float(twips)), 'g', 7);
}

QPoint pixelsOf(double leftTwips, double topTwips)
{
    const auto pixel = [](double twips) {
        // floor keeps the steps even across zero: -20 twips fall on pixel -2, where a plain cast
        // would give -1.
        return int(std::floor(qBound(-kFarthest, twips, kFarthest) / Twips::kPerPixel));
    };
    return QPoint(pixel(leftTwips), pixel(topTwips));
}

QPoint onScreens(const QRect &wanted, const QList<QRect> &screens, const QRect &mainScreen)
{
    for (const QRect &screen : screens)
        if (screen.intersects(wanted))
            return wanted.topLeft();
    return clampedInto(wanted, mainScreen);
}

QPoint onScreens(const QRect &wanted)
{
    return onScreens(wanted, systemScreens(), primaryGeometry());
}

QPoint wholeOnScreens(const QRect &wanted, const QList<QRect> &screens, const QRect &mainScreen)
{
    QRegion shown;
    for (const QRect &screen : screens)
        shown += screen;
    // Subtracting the union of the screens accepts a window that spans two adjoining ones.
    if (QRegion(wanted).subtracted(shown).isEmpty())
        return wanted.topLeft();
    QRect target = mainScreen;
    qint64 most = 0;
    for (const QRect &screen : screens) {
        const QRect both = screen & wanted;
        const qint64 area = both.isEmpty() ? 0 : qint64(both.width()) * both.height();
        // On equal areas the earlier screen stays chosen; with no overlap the main screen does.
        if (area > most) {
            most = area;
            target = screen;
        }
    }
    return clampedInto(wanted, target);
}

QPoint wholeOnScreens(const QRect &wanted)
{
    return wholeOnScreens(wanted, systemScreens(), primaryGeometry());
}

} // namespace WindowPlacement
