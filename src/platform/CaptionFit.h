// Captions laid out for a narrower design font: a caption wider than its control gets a smaller
// font of its own, so it is read whole instead of being cut at the control's edges.
#pragma once

class QWidget;

namespace CaptionFit {

// Whether the control shows its whole caption in its present font and size (true for controls
// without a caption).
bool fits(const QWidget *control);

// Shrinks the font of every caption of the window's controls that does not fit, half a point at a
// time and no smaller than six points. Run it once the window's texts are loaded.
void fitCaptions(QWidget *window);

} // namespace CaptionFit
