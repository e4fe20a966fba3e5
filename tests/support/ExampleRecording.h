// A small recording as the live-data window saves one, for the tests of its export.
#pragma once

#include "livedata/recordings/RecordedDataFile.h"

#include <QtTest>
#include <memory>

// Three samples of engine speed (channel 1) and coolant temperature (channel 3), channel 2 unused,
// the interface voltage on channel 4; the coolant's second value did not come.
inline void writeExampleRecording(const QString &path)
{
    auto rec = std::make_unique<Recording>();
    for (int j = 1; j <= 3; ++j) {
        rec->channel(1).time[j] = 10 + 50 * (j - 1);
        rec->channel(1).value[j] = 75025 + 100 * j;
        rec->channel(3).time[j] = 30 + 50 * (j - 1);
        rec->channel(3).value[j] = 8000 + 50 * j;
        rec->channel(4).time[j] = 40 + 50 * (j - 1);
        rec->channel(4).value[j] = 1234;
    }
    rec->channel(3).value[2] = std::nullopt;
    const QString header = RecordedDataFile::header({"0C", "", "05", "FF"}, {"A", "", "A", "A"}, 3);
    QVERIFY(RecordedDataFile::write(path, *rec, header, 3).ok);
}
