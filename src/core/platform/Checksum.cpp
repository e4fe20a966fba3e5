// File checksums with zlib's CRC-32, read in blocks.
#include "platform/Checksum.h"
#include "platform/RegularFile.h"

#include <QFile>

#include <zlib.h>

QString FileChecksum(const QString &path)
{
    QFile file;
    if (!RegularFile::openForReading(file, path))
        return QString();
    // The start value of the CRC, which is 0, so an empty file gives "0".
    uLong crc = crc32(0L, Z_NULL, 0);
    for (;;) {
        const QByteArray block = file.read(64 * 1024);
        // Tested before the empty block, because read() returns nothing both at the end and on an
        // error.
        if (file.error() != QFileDevice::NoError)
            return QString();
        if (block.isEmpty())
            break;
        crc = crc32(crc, reinterpret_cast<const Bytef *>(block.constData()), static_cast<uInt>(block.size()));
    }
    return QString::number(static_cast<quint32>(crc), 16).toUpper();
}
