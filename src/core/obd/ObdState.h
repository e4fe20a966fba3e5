// Supported-PID and supported-test tables and the trouble-code counters shared across windows.
#pragma once

#include "link/LinkState.h"

#include <QString>
#include <array>
#include <span>

inline std::array<bool, 257> PIDSupported{}; // service 01, PIDs 0..256
inline std::array<bool, 257> FFSupported{};  // service 02 (freeze frame)
inline bool Mode5Supported = false;
inline bool O2SensorsPresent = false;
inline quint8 DTCCount = 0;   // row of the last code written in the current read
inline bool DTCCleared = false; // set by the answer to "04"; reset before "04" is sent
inline int DTCClearRefusal = -1; // the reason code of a negative answer to "04" (7F 04 22: 0x22); -1 without one
// Freeze frame: the end of the PID range its bitmaps cover so far (0x20 ... 0x100 after the E0
// bitmap, so 16 bits), and the next row of the freeze-frame grid to fill.
inline quint16 FFLastPID = 0;
inline quint8 FFGridRow = 4;
inline bool DecodeFirstValue = true; // two-value PIDs: true picks the first value
inline bool CalculatorMode = false;  // PID values read their data bytes from the request text
// Service 05: one flag per oxygen sensor (1 to 8) and test (1 to 10).
inline std::array<std::array<bool, 11>, 9> TIDSupported{};
// Rows of the trouble-code and freeze-frame grids; row 0 holds the headers.
inline constexpr int kCodeGridRows = 100;

// The stored-code count of the last monitor status; 0 from the start of a discovery.
inline int StoredCodeCount = 0;
// Whether the last freeze-frame code answer named a code; unknown from the start of a discovery.
enum class FreezeFrameState { Unknown, None, Stored };
inline FreezeFrameState FreezeFrameStored = FreezeFrameState::Unknown;
// The last discovery ended on a unit search whose every answer failed its check byte: the car
// answers, but nothing it sent can be read.
inline bool CheckBytesAllWrong = false;
// The last discovery ended on a unit search on the car's protocol that had lines, none of them a
// unit's whole answer (noise, garbled headers): the car answers, but no unit can be named.
inline bool SearchAnswersUnreadable = false;

// ---- What the link and the windows tell of -----------------------------------------------
// Forgotten at every connect, at the close, and when the simulated values take the car's place:
// the PIDs and freeze-frame PIDs the car said it supports, up to `last`.
void ForgetSupportedPids(int last = 256);
// The simulated values take the car's place: it supports these PIDs.
void SupportSimulatedPids(std::span<const int> pids);
// Forgotten at the close and at the program's start: service 05's support, its sensors and tests.
void ForgetSupportedTests();
// The next trouble code read writes its codes from the first row on: a read from the top, the
// trouble-code window opened.
void ReadCodesFromTheTop();
