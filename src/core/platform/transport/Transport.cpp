/*
 * Sizes and trims a read on top of the virtual one, and turns a settings text into port settings
 * only when each of its four fields passes.
 */
#include "platform/transport/Transport.h"

#include <QStringList>

QByteArray Transport::read(qint64 max)
{
    QByteArray bytes(qMax<qint64>(0, qMin(max, bytesAvailable())), Qt::Uninitialized);
    // The virtual read may deliver less than asked, or a negative number on failure; cutting the
    // array to that keeps uninitialised bytes from the caller.
    bytes.resize(qMax<qint64>(0, read(bytes.data(), bytes.size())));
    return bytes;
}

std::optional<PortSettings> PortSettings::parse(const QString &text)
{
    const QStringList fields = text.split(QLatin1Char(','));
    if (fields.size() != 4)
        return std::nullopt;
    PortSettings s;
    bool ok = false;
    s.baud = fields[0].trimmed().toInt(&ok);
    if (!ok || s.baud <= 0)
        return std::nullopt;
    const QString parity = fields[1].trimmed().toUpper();
    // The length is checked first because contains() also finds an empty text and runs such as
    // "NE".
    if (parity.size() != 1 || !QStringLiteral("NEOMS").contains(parity))
        return std::nullopt;
    s.parity = parity[0].toLatin1();
    s.dataBits = fields[2].trimmed().toInt(&ok);
    if (!ok || s.dataBits < 5 || s.dataBits > 8)
        return std::nullopt;
    s.stopBits = fields[3].trimmed().toInt(&ok);
    if (!ok || (s.stopBits != 1 && s.stopBits != 2))
        return std::nullopt;
    return s;
}
