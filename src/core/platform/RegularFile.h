// Reading a data file only when it is a regular file: a FIFO in its place would hold the open
// until some program writes into it, and a link to a device such as /dev/zero would never end.
#pragma once

#include <QFile>
#include <QString>

namespace RegularFile {

// Opens path (a link followed) for reading into file when it is a regular file; false, the file
// left closed, when it is missing, something else or cannot be opened. No other kind is opened.
bool openForReading(QFile &file, const QString &path);

} // namespace RegularFile
