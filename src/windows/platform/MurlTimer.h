// Module MurlTimer: the shared list of the hyperlink labels that track hover, in numbered slots.
// No timer runs: each label sees the cursor through its own enter and leave events, so an idle
// program is not woken to look for it.
#pragma once

class UrlLabel;

namespace MurlTimer {

// Puts the label into the first empty slot (or a new one at the end) and returns its number, from 1.
int RegisterLabel(UrlLabel *label);
// Empties the slot; a number outside the list or an empty slot changes nothing.
void UnregisterLabel(int slot);
// Adds delta to the count of registered labels.
void ChangeActiveCount(int delta);

int SlotCount();             // the list never shrinks
int ActiveCount();
UrlLabel *LabelAt(int slot); // nullptr for an empty slot or a number outside the list

} // namespace MurlTimer
