// The recording of the live data: up to 32000 time-stamped samples of the four channels, the
// count of valid samples and the header line that names the recorded PIDs. A run or a file load
// fills it; the save dialog, the recorded-data table and the chart read it.
#pragma once

#include <QString>
#include <array>
#include <optional>

inline constexpr int kMaxSamples = 32000;
inline constexpr int kRecordedChannels = 4;

// The header of no recording.
inline const QString kNoRecording = QStringLiteral("---NOFILE---0");

struct RecordedChannel
{
    // Sample j at index j = 1 to kMaxSamples (index 0 unused): the time in hundredths of a second
    // since the start of the run, and the value times 100; an empty value means that no value
    // came (a time-out, NO DATA, an error, a value that is not a number).
    std::array<double, kMaxSamples + 1> time{};
    std::array<std::optional<double>, kMaxSamples + 1> value{};
};

struct Recording
{
    // Channels 1 to 4 at indexes 0 to 3. A run or a load overwrites only the samples it reaches.
    std::array<RecordedChannel, kRecordedChannels> channels;
    int sampleCount = 0; // samples 1 to sampleCount are valid
    // The header: channel c = 1 to 4 has its two-character PID code at characters 3c - 2 and
    // 3c - 1 and its value letter at character 3c; the sample count runs from character 13 on.
    QString header = kNoRecording;

    RecordedChannel &channel(int c) { return channels[c - 1]; }
    const RecordedChannel &channel(int c) const { return channels[c - 1]; }
    // Some valid sample of some channel holds a value: a run that got none recorded nothing.
    bool holdsAValue() const;
};

// The program's one recording.
inline Recording Rec;

namespace RecHeader {

// Parts of a header for channel c = 1 to 4: its PID code ("0C") and value letter ("A").
QString pidCode(const QString &header, int c);
QString valueLetter(const QString &header, int c);
// The sample count from character 13 on; none when that is not a whole number.
std::optional<int> sampleCount(const QString &header);

} // namespace RecHeader
