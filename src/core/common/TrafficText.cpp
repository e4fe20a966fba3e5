/*
 * Builds plain texts from the arguments alone and keeps no state: a traffic list line, a terminal
 * request, and the name and bytes of an events file.
 */
#include "common/TrafficText.h"

#include "platform/CodePage.h"

QString trafficLine(const QTime &time, const QString &text)
{
    const bool carriageReturn = text.endsWith(QLatin1Char('\r'));
    // The carriage return is cut off here and comes back below as a visible "<CR>".
    const QStringView shown = QStringView(text).first(text.size() - (carriageReturn ? 1 : 0));
    if (!time.isValid()) // no time stamp
        return QStringLiteral("> ") + shown.toString() + (carriageReturn ? QStringLiteral("<CR>") : QString());
    // The stamp is put together by hand: a live run adds a line with every request and answer,
    // and a format string would be read anew for each.
    QString line;
    // Ten for "hh:mm:ss> " and four for "<CR>", so the line need not grow while it is filled.
    line.reserve(10 + shown.size() + 4);
    const auto twoDigits = [&line](int n) {
        line += QChar(u'0' + n / 10);
        line += QChar(u'0' + n % 10);
    };
    twoDigits(time.hour());
    line += QLatin1Char(':');
    twoDigits(time.minute());
    line += QLatin1Char(':');
    twoDigits(time.second());
    line += QLatin1String("> ");
    line += shown;
    if (carriageReturn)
        line += QLatin1String("<CR>");
    return line;
}

QString terminalRequest(int service, const QString &d1, const QString &d2)
{
    const QString na = QStringLiteral("NA");
    // Service 1 with "0C" and "NA" gives "010C"; the leading "0" is fixed, whatever the service.
    QString request = QStringLiteral("0") + QString::number(service);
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
    // Comes even for an empty list, which gives one bare line end.
    all += crlf;
    return codePage.encode(all);
}
