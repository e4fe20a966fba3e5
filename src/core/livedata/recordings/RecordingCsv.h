// A recording as comma-separated values for spreadsheets and scripts: for each channel that holds
// a PID a time column and a value column, one row per sample. Numbers carry "." whatever the region,
// times in seconds with two decimals, values as recorded divided by 100; a value that did not
// come is an empty field. Fields with a comma, quote or line break are quoted, lines end in LF,
// the text is UTF-8.
#pragma once

#include "livedata/channels/Recording.h"
#include "obd/PIDCalcs.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace RecordingCsv {

// "time 1 (s)", "0C Engine RPM (rpm)", ... for the channels in use; the unit in parentheses only
// when the value has one.
QStringList header(const Recording &rec, PIDCalcs::Units units, bool german);

// The header row and the rows of samples 1 to rec.sampleCount; empty when no channel holds a PID.
QByteArray text(const Recording &rec, PIDCalcs::Units units, bool german);

// One field as the file holds it: quoted, with doubled quotes, when it needs it.
QString field(const QString &text);

// Writes text() to path, replacing a file there only once the new one is whole. Returns the
// system's description of a failure; empty on success.
QString write(const QString &path, const Recording &rec, PIDCalcs::Units units, bool german);

} // namespace RecordingCsv
