// The plain-text diagnostic report: a banner, the header lines, the stored and pending codes,
// the freeze frame and, once read, the on-board monitoring tests, every line ended by CR LF.
#pragma once

#include "platform/CodePage.h"
#include "tools/reports/ReportData.h"

#include <QByteArray>
#include <QDateTime>
#include <array>

namespace TextReport {

// The report written at the moment at, with the texts of the text table.
QString build(const ReportHeader &header, const Diagnosis &diagnosis, const std::array<QString, 1000> &texts,
              const QDateTime &at);

// One on-board monitoring test as the reports write it: unit, monitor, test, value, limits with
// their unit, and the pass or fail text.
QString monitorTestText(const MonitorTestRow &row, const std::array<QString, 1000> &texts);

// The report's bytes in codePage; characters it cannot hold become "?".
QByteArray bytes(const QString &report, const SingleByteCodePage &codePage);

} // namespace TextReport
