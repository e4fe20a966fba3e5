// The recorded-data reader over files of any content, then what the recorded-data pages take from
// the header (channel names, units, bounds). A file that reads must save and read back as the
// same recording: the load window's file goes out again through the save window.
#include "livedata/recordings/RecordedChannels.h"
#include "livedata/recordings/RecordedDataFile.h"
#include "support/FuzzProgram.h"
#include "support/TableFile.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fault(const char *what, const Recording &rec)
{
    std::fprintf(stderr, "%s (header \"%s\", %d samples)\n", what, qPrintable(rec.header), rec.sampleCount);
    std::abort();
}

void showChannels(const QString &header)
{
    for (int c = 1; c <= kRecordedChannels; ++c) {
        const QString code = RecHeader::pidCode(header, c);
        const QString letter = RecHeader::valueLetter(header, c);
        RecordedChannels::name(c, code, letter);
        RecordedChannels::toolTip(c, code);
        RecordedChannels::unit(code, letter, PIDCalcs::Units::Metric, false);
        RecordedChannels::unit(code, letter, PIDCalcs::Units::US, true);
        RecordedChannels::bounds(code, letter);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString path = fuzz::environment().file(QStringLiteral("Fuzz.obd2met"));
    static const QString copy = fuzz::environment().file(QStringLiteral("FuzzCopy.obd2met"));
    // Over 3 MB each: kept for the process, as the program keeps its one recording.
    static Recording *read = new Recording;
    static Recording *again = new Recording;
    fuzz::writeFile(path, QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));

    const bool ok = RecordedDataFile::read(path, *read).ok;
    if (!ok) {
        if (read->sampleCount != 0 || read->header != kNoRecording)
            fault("a file that failed left a recording behind", *read);
    } else {
        if (read->sampleCount < 0 || read->sampleCount > kMaxSamples
            || RecHeader::sampleCount(read->header) != read->sampleCount)
            fault("the header does not count the samples read", *read);
        showChannels(read->header);
        if (!RecordedDataFile::write(copy, *read, read->header, read->sampleCount).ok)
            fault("a recording read could not be saved", *read);
        if (!RecordedDataFile::read(copy, *again) || again->sampleCount != read->sampleCount
            || again->header != read->header)
            fault("a saved recording reads back otherwise", *again);
        for (int j = 1; j <= read->sampleCount; ++j)
            for (int c = 1; c <= kRecordedChannels; ++c)
                if (read->channel(c).value[j].has_value() != again->channel(c).value[j].has_value())
                    fault("a value was lost or made up by saving", *again);
    }
    QFile::remove(path);
    QFile::remove(copy);
    return 0;
}
