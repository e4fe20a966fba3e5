// The HTML report page: a header table, the stored and pending codes, the freeze frame and, once
// read, the on-board monitoring tests.
// Built from plain inputs, it needs no browser.
#pragma once

#include "tools/reports/ReportData.h"

#include <QDateTime>
#include <array>
#include <memory>

class QTextDocument;

struct ReportPage {
    QString body; // the markup inside <body>, every line ended by CR LF
    QString page; // the whole document around it
};

// The page at the moment at, with the texts of the text table; logoFolder (without a final
// separator) holds the logo. Every value is escaped for HTML.
ReportPage BuildReportPage(const ReportHeader &header, const Diagnosis &diagnosis,
                           const std::array<QString, 1000> &texts, const QString &logoFolder, const QDateTime &at);

// The shown page as it goes to paper: lines break between words only, so a value without blanks
// (a VIN) stays whole and its column widens to hold it on the narrower page.
std::unique_ptr<QTextDocument> PaperCopy(const QTextDocument &shown);
