#include "platform/GetIEVersion.h"

#include <QVersionNumber>
#include <QtGlobal>

QString IEVersionText(quint32 major, quint32 minor, quint32 build)
{
    return QStringLiteral("Internet Explorer %1.%2.%3").arg(major).arg(minor).arg(build);
}

QString GetIEVersionString()
{
    // Missing numbers read as 0, as an unfilled version record would.
    const QVersionNumber v = QVersionNumber::fromString(QString::fromLatin1(qVersion()));
    return IEVersionText(quint32(v.majorVersion()), quint32(v.minorVersion()), quint32(v.microVersion()));
}
