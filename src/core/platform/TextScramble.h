// The rotation with which texts are stored in the program's tables: codes 32 to 127 are turned
// by a fixed amount within those 96 codes; every other code stays as it is.
#pragma once

namespace TextScramble {

constexpr int kRotation = 95; // unscrambling turns forward by this amount; DEL is stored as a blank

constexpr unsigned char unscramble(unsigned char c)
{
    return (c < 32 || c > 127) ? c : static_cast<unsigned char>(((c - 32 + kRotation) % 96) + 32);
}

constexpr unsigned char scramble(unsigned char c)
{
    return (c < 32 || c > 127) ? c : static_cast<unsigned char>(((c - 32 + 96 - kRotation) % 96) + 32);
}

} // namespace TextScramble
