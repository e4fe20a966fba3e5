/*
 * Formats text for the traffic list, terminal requests and the saved event file, without touching
 * any window or file itself.
 */
#include "frame/TrafficText.h"

#include "platform/CodePage.h"

QString trafficLine(const QTime &time, const QString &text)
{
    QString shown = text;
    // Just one carriage return at the very end is made visible; others stay as they are.
    if (shown.endsWith(QLatin1Char('\r'))) {
        shown.chop(1);
        shown += QStringLiteral("<CR>");
    }
    return time.toString(QStringLiteral("HH:mm:ss")) + QStringLiteral("> ") + shown;
}

QString terminalRequest(int service, const QString &d1, const QString &d2)
{
    const QString na = QStringLiteral("NA");
    QString request = QStringLiteral("0") + QString::number(service);
    // Without d1, d2 is ignored as well: service 1 with "0C" and "NA" gives "010C".
    if (d1 != na) {
        request += d1;
        if (d2 != na)
            request += d2;
    }
    return request;
}

QString eventsFileName(const QDateTime &when)
{
    return QStringLiteral("Event") + when.toString(QStringLiteral("ddMMyyyyHHmmss")) + QStringLiteral(".txt");
}

QByteArray eventsFileContent(const QStringList &lines, const SingleByteCodePage &codePage)
{
    const QString crlf = QStringLiteral("\r\n");
    QString all;
    for (const QString &line : lines)
        all += line + crlf;
    // The content ends with an empty line, so even an empty list yields one line break.
    all += crlf;
    return codePage.encode(all);
}
