/*
 * Creates or truncates a file and writes the given bytes; a failed open or short write aborts the
 * process.
 */
#include "support/TableFile.h"

#include <QFile>
#include <cstdio>
#include <cstdlib>

namespace fuzz {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::abort();
    }
}

} // namespace fuzz
