// Colours and blinking caption shared by the protocol and control-unit dialogs.
#pragma once

#include <QPalette>
#include <initializer_list>

class QComboBox;
class QString;
class QWidget;

namespace DialogLook {

constexpr quint32 kDarkGreen = 0x8000;
constexpr quint32 kRed = 255;
constexpr quint32 kCyan = 0xFFFFC0;   // red 192, green 255, blue 255
constexpr quint32 kYellow = 0xC0FFFF; // red 255, green 255, blue 192

// Text colour of labels, lists and buttons (colour with red in the low byte).
void setTextColour(QWidget *w, quint32 colour);
void setBackground(QWidget *w, quint32 colour, std::initializer_list<QPalette::ColorRole> roles);
// A list of the dialogs: light yellow, dark green text, with its tool tip.
void styleList(QComboBox *list, const QString &toolTip);
// One blink step of the instruction label: dark green <-> red.
void blink(QWidget *label);

} // namespace DialogLook
