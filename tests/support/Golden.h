// Golden files of the tests: expected outputs kept under tests/data. With KELVARO_UPDATE_GOLDEN
// set, a comparison writes the actual bytes into the file instead, to be reviewed in the diff.
#pragma once

#include <QByteArray>
#include <QString>

namespace Golden {

// The golden file's bytes; empty when it is missing.
QByteArray read(const QString &name);

// True when actual equals the golden file name (or after updating it).
bool matches(const QString &name, const QByteArray &actual);

} // namespace Golden
