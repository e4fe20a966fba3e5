// The texts of the traffic list, the terminal's request and the events file, as plain values.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

class SingleByteCodePage;

// time "hh:mm:ss" & "> " & text, a final carriage return shown as "<CR>".
QString trafficLine(const QTime &time, const QString &text);

// "0" & service & d1 & d2; d1 is left out when it is "NA", d2 when it is "NA" or d1 is left out.
QString terminalRequest(int service, const QString &d1, const QString &d2);

// "Event" & DDMMYYYYhhmmss & ".txt"
QString eventsFileName(const QDateTime &when);

// Every line followed by CR LF, then one more CR LF, in the given code page (a character it
// cannot hold becomes "?").
QByteArray eventsFileContent(const QStringList &lines, const SingleByteCodePage &codePage);
