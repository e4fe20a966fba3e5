// Names of the report files, made from what the user typed.
#pragma once

#include <QDate>
#include <QString>

namespace ReportFileName {

// text without the characters a file name cannot hold: \ / : * ? " < > | and control characters.
QString safe(const QString &text);

// The text report's file: the plate without surrounding spaces, "-" and unsafe characters, "-",
// the date as MMDDYYYY, ".txt"; leading dots dropped, so that the file is not hidden.
QString textReport(const QString &plate, const QDate &date);

// The name the HTML report proposes: customer, "-", plate, ".htm", unsafe characters and leading
// dots dropped.
QString htmlReport(const QString &customer, const QString &license);

} // namespace ReportFileName
