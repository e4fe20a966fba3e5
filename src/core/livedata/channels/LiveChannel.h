// The four live-data channels as their selectors leave them: the polling loop polls a channel
// while it is on, with its request, and decodes the value its letter names.
#pragma once

#include <QString>
#include <array>

struct LiveChannel
{
    bool active = false;
    QString request;  // "01" and the PID code, e.g. "010C"; "01FF" for the interface voltage
    QString pid;      // the PID code, e.g. "0C"
    QString valueSel; // value letter "A" to "D"

    // Switched off: request, code and letter stay as the last value chose them.
    void switchOff() { active = false; }
    // Switched on for the entry of code with letter; returns the unit text of the value, with
    // DecodeFirstValue set for it.
    QString choose(const QString &code, const QString &letter);
};

// Channels 1 to 4; element 0 is not used.
inline std::array<LiveChannel, 5> Channel{};
