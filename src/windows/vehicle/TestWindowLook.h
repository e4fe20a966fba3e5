// The look the oxygen-sensor and monitoring-test windows share: their colours and result grid.
#pragma once

#include <QtGlobal>

class FlexGrid;

namespace TestWindowLook {

// Colours in the program's notation: blue in the highest byte, red in the lowest.
constexpr quint32 kBackground = 0xFFFFC0;
constexpr quint32 kRed = 0x0000FF;
constexpr quint32 kBlack = 0x000000;
constexpr quint32 kPaleYellow = 0x00C0FFFF;
constexpr quint32 kGridHeader = 0x00C0E0FF;
constexpr quint32 kGridLines = 0x00C0C0C0;
constexpr quint32 kGridOutside = 0x00808080;

// Pale yellow cells that show no selection, tinted headers, grey lines and surround.
void styleResultGrid(FlexGrid *grid);

} // namespace TestWindowLook
