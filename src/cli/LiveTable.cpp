/*
 * Turns live request arguments into column headings and lays out the table's text. An argument is
 * split into its parts, from which the heading is looked up; the table puts the time column before
 * the given headings and values. Header and rows go through the same formatter, so both share
 * separators, padding and quoting.
 */
#include "LiveTable.h"

#include "livedata/recordings/RecordedChannels.h"
#include "livedata/recordings/RecordingCsv.h"
#include "obd/PidCatalogue.h"

namespace Cli {

namespace {

const QString kTimeHeading = QStringLiteral("time (s)");

} // namespace

// For "010c:b" the request is "010C", the PID 0x0C and firstValue false.
LiveRequest liveRequest(const QString &argument)
{
    LiveRequest r;
    r.request = argument.left(4).toUpper();
    r.pid = quint8(r.request.mid(2, 2).toUInt(nullptr, 16));
    r.firstValue = !argument.endsWith(QLatin1String(":B"), Qt::CaseInsensitive);
    return r;
}

QString liveHeading(const LiveRequest &request)
{
    const QString code = PidCatalogue::pidCode(request.pid), letter = request.firstValue ? QStringLiteral("A") : QStringLiteral("B");
    const QString name = PidCatalogue::nameTextOf(request.pid) < 0
                             ? QStringLiteral("PID ") + code
                             : RecordedChannels::name(1, code, letter).value_or(PidCatalogue::gridName(request.pid, PidCatalogue::currentLayout()));
    const QString unit = RecordedChannels::unit(code, letter);
    return request.request + QLatin1Char(' ') + name + (unit.isEmpty() ? QString() : QStringLiteral(" (") + unit + QLatin1Char(')'));
}

LiveTable::LiveTable(const QStringList &headings, bool csv) : m_headings(QStringList{kTimeHeading} + headings), m_csv(csv) {}

QString LiveTable::header() const
{
    return line(m_headings);
}

QString LiveTable::row(double seconds, const QStringList &values) const
{
    return line(QStringList{QString::number(seconds, 'f', 2)} + values);
}

// Headings set the widths: under "time (s)", 8 characters, "12.50" gets three spaces before the
// two-space separator. A value longer than its heading is not cut and shifts the columns after it.
QString LiveTable::line(const QStringList &fields) const
{
    QStringList out;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (m_csv)
            out << RecordingCsv::field(fields[i]);
        else if (i + 1 < fields.size())
            out << fields[i].leftJustified(m_headings.value(i).size()); // the last column needs no padding
        else
            out << fields[i];
    }
    return out.join(m_csv ? QStringLiteral(",") : QStringLiteral("  ")) + QLatin1Char('\n');
}

} // namespace Cli
