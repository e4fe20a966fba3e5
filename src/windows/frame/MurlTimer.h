// Module MurlTimer: one 100 ms timer that runs the hover check of every registered hyperlink label.
#pragma once

class UrlLabel;

namespace MurlTimer {

constexpr int kIntervalMs = 100;

// Puts the label into the first empty slot (or a new one at the end) and returns its number, from 1.
int RegisterLabel(UrlLabel *label);
// Empties the slot; a number outside the list or an empty slot changes nothing.
void UnregisterLabel(int slot);
// Adds delta to the count of registered labels; the timer runs exactly while the count is 1 or more.
void ChangeActiveCount(int delta);
// One tick: the hover check of every registered label, in slot order.
void HoverTimerCallback();

int SlotCount();             // the list never shrinks
int ActiveCount();
bool TimerRunning();
UrlLabel *LabelAt(int slot); // nullptr for an empty slot or a number outside the list

} // namespace MurlTimer
