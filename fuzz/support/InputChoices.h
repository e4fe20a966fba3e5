// The choices an input's header bytes select, shared by the targets and the seed maker: a seed
// names each choice by its position in these lists.
#pragma once

#include <cstdint>

namespace fuzz {

struct Command
{
    const char *text;
    bool framed; // a service request (a mOByDic frames it); else an interface command
};

template <class T, int N>
constexpr int countOf(const T (&)[N])
{
    return N;
}

// ---- ELM and STN receive path
enum ElmFlag : uint8_t {
    Elm327 = 1,        // an ELM327 rather than an ELM320/322/323
    ElmHeaders = 2,    // headers on
    ShowAllData = 4,   // "Show all COM data" ticked
    DecodingOff = 8,
    SpeedSwitch = 16,  // an "AT BRD" step under way
    ElmUnitSearch = 32, // the first request is the unit search
    NoDataSeen = 64     // a no-data answer came since the last discovery: bus errors do not close
};
inline constexpr const char *kElmClasses[] = {"NOCAN", "CAN11", "CAN29", "J1939", ""};
inline constexpr Command kElmCommands[] = {
    {"ATZ", false},  {"ATWS", false}, {"ATE0", false}, {"ATL0", false}, {"ATH1", false}, {"ATDP", false},
    {"ATSP0", false}, {"ATI", false}, {"STI", false},  {"ATRV", false}, {"ATBRD45", false},
    {"0100", true},  {"0101", true},  {"0103", true},  {"0105", true},  {"010C", true},  {"0113", true},
    {"011C", true},  {"011D", true},  {"0120", true},  {"0140", true},  {"0200", true},  {"0202", true},
    {"020C", true},  {"03", true},    {"04", true},    {"07", true},    {"0902", true},  {"0904", true},
    {"0906", true},  {"0908", true},  {"0500", true},
};

// ---- mOByDic receive path
enum MobyFlag : uint8_t {
    MobyShowAllData = 1,
    MobyUnitSearch = 2
};
inline constexpr const char *kMobyClasses[] = {"NOCAN", "CAN11", "CAN29", "J1939", "KW1281", "USER", ""};
inline constexpr const char *kMobyModes[] = {"2800", "2700", "2600", ""};
inline constexpr Command kMobyCommands[] = {
    {"06", false},   {"03", false},   {"04", false},   {"05", false},   {"07", false},   {"08", false},
    {"0B", false},   {"0100", true},  {"0101", true},  {"0103", true},  {"0105", true},  {"010C", true},
    {"0113", true},  {"011C", true},  {"011D", true},  {"0120", true},  {"0200", true},  {"0202", true},
    {"020C", true},  {"03", true},    {"04", true},    {"07", true},    {"0902", true},  {"0904", true},
    {"0906", true},  {"0908", true},  {"0501", true},  {"0505", true},
};

// ---- On-board monitoring tests (service 06) read through the link
enum OnBoardFlag : uint8_t {
    OnBoardHeaders = 1,    // headers on
    OnBoardShowAllData = 2 // "Show all COM data" ticked
};
inline constexpr const char *kOnBoardClasses[] = {"CAN11", "CAN29", "NOCAN"};

// ---- Answer decoder
enum DecoderFlag : uint8_t {
    OddText = 1 // the answer text lacks its last digit, as the ELM path hands over a plain line
};
inline constexpr const char *kDecoderClasses[] = {"NOCAN", "CAN11", "CAN29", ""};
inline constexpr const char *kDecoderCommands[] = {"0100", "0101", "0103", "0113", "011C", "011D",
                                                   "0120", "0200", "0202", "0203", "020C", "03",
                                                   "04",   "07",   "0902", "0904", "0906", "0908"};

} // namespace fuzz
