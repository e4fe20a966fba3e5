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
    OddText = 1, // the answer text lacks its last digit, as the ELM path hands over a plain line
    // Answers to the same request in a row are one request's lines: begun and ended as the send
    // routine does, so that its numbered messages are joined at the end.
    OneRequestEach = 2
};
inline constexpr const char *kDecoderClasses[] = {"NOCAN", "CAN11", "CAN29", ""};
inline constexpr const char *kDecoderCommands[] = {"0100", "0101", "0103", "0113", "011C", "011D",
                                                   "0120", "0200", "0202", "0203", "020C", "03",
                                                   "04",   "07",   "0902", "0904", "0906", "0908"};

// ---- Whole requests through the send routine
enum RequestFlag : uint8_t {
    RequestLiveRun = 1,     // the requests are a live run's
    RequestHeaders = 2,     // headers on, as the connect leaves them
    RequestNoHeaders = 4,   // ... on a chip found to show none
    RequestShowAllData = 8, // "Show all COM data" ticked
    RequestUnitChosen = 16  // the engine's answers count, not every unit's
};
inline constexpr const char *kRequestClasses[] = {"NOCAN", "CAN11", "CAN29", "J1939", ""};
// How a request is sent: as a request of its own, as a live run's, or asked again when its answer
// passes or is damaged (the discovery's way).
enum class RequestWay : uint8_t { Send, Live, AskingAgain };
inline constexpr int kRequestWays = 3;
inline constexpr const char *kRequests[] = {
    "ATZ",  "ATWS", "ATE0", "ATL0", "ATH1", "ATDP", "ATSP0", "ATI",  "STI",  "ATRV", "0100", "0101",
    "0103", "0105", "010C", "010D", "0113", "011C", "0120",  "0200", "0202", "03",   "04",   "07",
    "0600", "0902", "0904", "0906", "0908", ""};
// The records after the first request's choice: kNextRequest and a choice (the request
// choice % count, the way choice / count % kRequestWays) starts the next request and its answer;
// kOwnWrite starts the answer to a write the link makes of its own; any other byte n is a chunk
// of n & kChunkLength bytes, late when n has kLateChunk.
inline constexpr uint8_t kNextRequest = 0x00;
inline constexpr uint8_t kOwnWrite = 0x80;
inline constexpr uint8_t kLateChunk = 0x80;
inline constexpr uint8_t kChunkLength = 0x7F;

// ---- Service 09 answers in numbered messages
enum NumberedFlag : uint8_t {
    NumberedBus = 3,      // the bus: kNumberedProtocols
    NumberedNoHeaders = 4 // a chip that shows no headers though asked to
};
// ISO 9141-2, SAE J1850 PWM, CAN 11/500, CAN 29/500, as "ATSP" takes them.
inline constexpr int kNumberedProtocols[] = {3, 1, 6, 7};
inline constexpr uint8_t kNumberedInfoTypes[] = {0x02, 0x04, 0x06, 0x08};
// Each message: its info type, its number and its four data bytes.
inline constexpr int kNumberedMessageBytes = 6;

} // namespace fuzz
