// The recorded-data file: line 1 holds four channel groups of PID code and value letter, then the
// sample count; eight lines follow for each sample, time and value of channel 1, 2, 3 and 4 in
// turn. Every line ends with CR LF. Times are hundredths of a second since the start of the run,
// values the displayed value times 100.
//
// No widgets here: the save and load windows hand in a callback for their progress bars.
#pragma once

#include "livedata/channels/Recording.h"

#include <QByteArrayView>
#include <QString>
#include <array>
#include <functional>
#include <optional>

namespace RecordedDataFile {

// The header line of a recording. A channel that never held a PID writes kUnusedChannel, which
// keeps the count at character 13 and reads back as no PID.
inline const QString kUnusedChannel = QStringLiteral("---");
QString header(const std::array<QString, kRecordedChannels> &codes,
               const std::array<QString, kRecordedChannels> &letters, int count);

// A number as the file holds it: general format with at most 15 significant digits, no digit
// grouping, the decimal separator of the user's region when it is one the reader takes ("," or
// "."), else ".". A finite number always reads back.
QString numberText(double value);
// A line back to its number, with "." or "," as the decimal separator; none for an empty line or
// one that is not a finite number.
std::optional<double> lineNumber(QByteArrayView line);

struct Outcome
{
    bool ok = true;
    QString error; // the system's description of what failed
};

// Writes header and samples 1 to count of rec to path. The file is written under a temporary name
// in the same folder and renamed over path only once complete, so a failure leaves a file that was
// there as it was. progress(line) follows every `every` sample lines and the last one, up to
// 8 * count.
Outcome write(const QString &path, const Recording &rec, const QString &header, int count,
              const std::function<void(int line)> &progress = {}, int every = 1);

// Largest sample count a header may announce.
inline constexpr int kMaxCount = kMaxSamples;
// Most bytes a line may hold without its line end (CR LF, LF, or none on the last line): the header
// has at most 17 characters, a number at most 23, so anything longer is not a recorded-data file.
inline constexpr qsizetype kLongestLine = 64;

// What a read came to: whether the file loaded, and the samples its header announced.
struct Loaded
{
    bool ok = false;
    int announced = 0;
    explicit operator bool() const { return ok; }
};

// Reads the file at path into rec; only a regular file is opened, and a line longer than
// kLongestLine fails the file without being read whole. The header's count must be a whole number from 0 to 32000, and
// a file that runs longer than its count fails as soon as the lines read so far, divided by eight
// and rounded to even, exceed the count. A file that ends early (before its count, or inside a
// line: the writer ends every line, so a last line without its line end was cut) loads its whole
// samples, with the count (in rec and in its header) set to them; the caller tells the user by
// rec.sampleCount falling short of the announced count. An empty or non-numeric time line
// fails; a value line that is not a number is an empty value.
//
// On success rec.header and rec.sampleCount describe what was read. On failure the samples read
// stay in their slots but rec.sampleCount is 0 and rec.header kNoRecording, so nothing shows a
// recording that was not read. progress(lines) follows the header, every `every` lines after it
// and the last line, the header counted.
Loaded read(const QString &path, Recording &rec, const std::function<void(qint64 lines)> &progress = {},
            qint64 every = 1);

// The first line of the file without its line end, cut after kLongestLine + 1 bytes; kNoRecording
// when the file is not a regular file, cannot be read or is empty.
QString firstLine(const QString &path);

} // namespace RecordedDataFile
