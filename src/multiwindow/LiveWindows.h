// The live-value windows by number: 1 is the master window, 2 to 16 the others. A grid click of
// the live-data window fills a window's entry, marks it open and shows it; the window reads its
// PID, value and caption from its entry when it loads.
#pragma once

#include <QString>
#include <array>

inline constexpr int kLiveWindows = 16;

struct LiveWindowEntry
{
    QString pid;             // two upper-case hex digits
    QString desc;            // the value's description, the window's caption
    bool firstValue = false; // the first value of a two-value PID (false: the second)
    bool open = false;
};

// Windows 1 to 16; element 0 is not used. Entry 1 holds the master's PID, value and caption.
inline std::array<LiveWindowEntry, kLiveWindows + 1> LiveWin{};
// Open windows, the master included.
inline int LiveWinOpenCount = 0;
// The number (2 to 16) of the window being opened, for the value chooser.
inline int LiveWinOpening = 0;

// The lowest number from 2 to 16 whose window is not open; 0 when all are.
int NextFreeLiveWindow();

// Shows window number (1: the master) modeless, loading it anew when it was closed; it takes its
// PID, value and caption from LiveWin[number].
void ShowLiveWindow(int number);
