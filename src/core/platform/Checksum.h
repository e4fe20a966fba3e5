// Checksums of the program's data files, as compared with their delivered values at start.
#pragma once

#include <QString>

// CRC-32 of the file's bytes as upper-case hexadecimal without leading zeros ("CBF43926");
// the empty text when the file is missing, no regular file or cannot be read, so it never matches
// a value.
QString FileChecksum(const QString &path);
