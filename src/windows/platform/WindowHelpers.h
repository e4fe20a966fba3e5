// Small window helpers: twips, fixed frames, topmost tool windows, progress-bar colours, tool tips
// that read as written.
#pragma once

#include <QColor>
#include <QPalette>
#include <QRect>
#include <QRectF>
#include <QString>

class QWidget;
class QProgressBar;

namespace Twips {
constexpr int kPerPixel = 15;
constexpr int toPx(int twips) { return twips / kPerPixel; }
constexpr int fromPx(int px) { return px * kPerPixel; }
inline QRectF fromPx(const QRect &r) { return QRectF(fromPx(r.x()), fromPx(r.y()), fromPx(r.width()), fromPx(r.height())); }
} // namespace Twips

namespace WindowHelpers {

// A colour in the original layout: red in the low byte, then green, then blue.
QColor fromBgr(quint32 bgr);

// One colour of a control's palette, given in the original layout.
void setColour(QWidget *w, QPalette::ColorRole role, quint32 bgr);

// The user can neither minimise, maximise nor close the window, nor change its size.
void makeFixedFrame(QWidget *window, int widthPx, int heightPx);

// Keeps a top-level tool window above all other windows.
void makeTopmost(QWidget *window);

// Gives the widget the colour in one role of its palette; other than a text field's Base, the
// background is then painted even where the style would leave it alone.
void setBackColour(QWidget *w, const QColor &colour, QPalette::ColorRole role = QPalette::Window);

// Bar and background colours of a progress bar.
void setProgressBarColours(QProgressBar *bar, const QColor &barColour, const QColor &background);

// The tool tip that reads text as written. Qt takes a tip that looks like markup for markup (a
// device's name may be "<a href=...>OBD</a>"): such a text is given as markup of its letters.
QString plainToolTip(const QString &text);

} // namespace WindowHelpers

// Colours of a progress bar, given in the original layout (red in the low byte).
void SetProgressBarColors(QProgressBar *bar, quint32 barColour, quint32 backColour);
// The colours every progress bar of the program uses: green bar on light grey.
inline constexpr quint32 kProgressBarGreen = 0x0000C000;
inline constexpr quint32 kProgressBarGrey = 0x00E0E0E0;
