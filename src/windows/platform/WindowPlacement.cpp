#include "platform/WindowPlacement.h"

#include "platform/WindowHelpers.h"

#include <QGuiApplication>
#include <QLocale>
#include <QScreen>
#include <cmath>

namespace WindowPlacement {

namespace {

// A billion twips (some 66 million pixels) lie beyond every desktop; the limit keeps the
// conversions to single precision and to whole pixels defined.
constexpr double kFarthest = 1e9;

} // namespace

std::optional<double> readPosition(const QString &text)
{
    QString plain = text.trimmed();
    plain.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = QLocale::c().toDouble(plain, &ok);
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
        return int(std::floor(qBound(-kFarthest, twips, kFarthest) / Twips::kPerPixel));
    };
    return QPoint(pixel(leftTwips), pixel(topTwips));
}

QPoint onScreens(const QRect &wanted, const QList<QRect> &screens, const QRect &mainScreen)
{
    for (const QRect &screen : screens)
        if (screen.intersects(wanted))
            return wanted.topLeft();
    const QRect &s = mainScreen;
    return QPoint(qBound(s.left(), wanted.left(), qMax(s.left(), s.right() + 1 - wanted.width())),
                  qBound(s.top(), wanted.top(), qMax(s.top(), s.bottom() + 1 - wanted.height())));
}

QPoint onScreens(const QRect &wanted)
{
    QList<QRect> screens;
    for (const QScreen *screen : QGuiApplication::screens())
        screens.append(screen->geometry());
    const QScreen *main = QGuiApplication::primaryScreen();
    return onScreens(wanted, screens, main ? main->geometry() : QRect());
}

} // namespace WindowPlacement
