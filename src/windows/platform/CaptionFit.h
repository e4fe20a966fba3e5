// Captions laid out for a narrower design font: a caption wider than its control gets a smaller
// font of its own, so it is read whole instead of being cut at the control's edges.
#pragma once

class FlexGrid;
class QWidget;

namespace CaptionFit {

// Whether the control shows its whole caption in its present font and size (true for controls
// without a caption).
bool fits(const QWidget *control);

// Whether the grid's cell shows its whole text, in the cell's own font or the grid's, within the
// part of its column that the grid shows and within its row: on one line, or in a row of two
// lines or more wrapped at its spaces.
bool cellFits(const FlexGrid *grid, int row, int column);

// Whether the control's caption can be read whole: it fits, or it is a text set after the load
// that no font fits and the control's tool tip holds it.
bool readable(const QWidget *control);

// Shrinks the font of every caption of the window's controls that does not fit, half a point at a
// time and no smaller than six points. Run it once the window's texts are loaded; captions set
// later are fitted the same way before they are drawn, from the font size they had at the load,
// and one that no font fits is elided (labels, closed drop-down lists) and put whole into the
// control's tool tip. The window's drop-down lists open as wide as their longest entry.
void fitCaptions(QWidget *window);

} // namespace CaptionFit
