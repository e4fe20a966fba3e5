// What kelvaro-cli live prints: a heading per request ("010C Engine RPM (U/min)") and one row per
// cycle, as columns aligned under their headings for a terminal, or as CSV.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace Cli {

struct LiveRequest
{
    QString request; // "010C", sent as it is
    quint8 pid = 0;
    bool firstValue = true; // false for "010C:B", the second value of a two-value PID
};

// "010C" or "0114:B" as checked by the command line.
LiveRequest liveRequest(const QString &argument);

// The heading of a request's column: the request, the name the live-data window gives its value
// and the unit of the chosen system in parentheses, when it has one.
QString liveHeading(const LiveRequest &request);

class LiveTable
{
public:
    LiveTable(const QStringList &headings, bool csv);

    QString header() const;
    // A cycle seconds after the first request; an empty value is one that did not come.
    QString row(double seconds, const QStringList &values) const;

private:
    QString line(const QStringList &fields) const;

    QStringList m_headings;
    bool m_csv;
};

} // namespace Cli
