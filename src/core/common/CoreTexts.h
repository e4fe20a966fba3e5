// The texts the link, the decoder and the live values use, for a program without windows: the
// slices the frame and its windows load at start-up, in the same order.
#pragma once

// Falls back to English (and stores it) when the chosen table cannot be read, as the frame does.
// Returns false when not even the English table could be read.
bool LoadCoreTexts();
