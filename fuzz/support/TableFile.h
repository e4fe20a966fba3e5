// Puts a fuzz input where the program looks for a file, replacing what was there.
#pragma once

#include <QByteArray>
#include <QString>

namespace fuzz {

void writeFile(const QString &path, const QByteArray &bytes);

} // namespace fuzz
