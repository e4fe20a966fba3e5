// Where the recordings of each unit system live: the Data folder under the program folder, the
// settings "DataFileMet" and "DataFileUS" that name the current recording, and the patterns and
// names the file dialogs offer. Metric files end in ".obd2met", US files in ".obd2us".
#pragma once

#include <QString>

namespace RecordingFiles {

// The Data folder, without a final separator.
QString dataFolder();

QString settingKey(bool metric);   // "DataFileMet" / "DataFileUS"
QString defaultName(bool metric);  // "Data.obd2met" / "Data.obd2us"
QString pattern(bool metric);      // "*.obd2met" / "*.obd2us"
QString offeredName(bool metric);  // the save dialog's name for a new file: "DataNew.obd2met"
// The case-sensitive ending a chosen file must have: "met" or "us".
bool hasUnitEnding(const QString &path, bool metric);

// The stored name of the unit system's current recording, or its default when none is stored
// or the stored one is refused (see resolve).
QString storedName(bool metric);
// The path a stored name stands for in folder (a folder name under the program folder, or a
// full folder path): a bare name lies in folder; a full path, as stored for a file chosen
// elsewhere, stands for itself. A relative name with a path separator and any name with a ".."
// part is refused: empty.
QString resolve(const QString &name, const QString &folder = QStringLiteral("Data"));
// The file of the unit system's current recording.
QString currentFile(bool metric);

// What the setting keeps for a chosen file: its bare name when it lies in the Data folder, else
// its full path.
QString nameToStore(const QString &path);
void store(bool metric, const QString &path);

} // namespace RecordingFiles
