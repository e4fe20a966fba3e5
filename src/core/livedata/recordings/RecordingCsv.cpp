/*
 * Turns a recording into comma-separated text and writes it to a file. The channels found in the
 * recording's header line decide the columns, and the title row and the sample rows both walk that
 * same list, so titles and numbers stay aligned. The whole text is built in memory before the file
 * is opened.
 */
#include "livedata/recordings/RecordingCsv.h"

#include "livedata/recordings/RecordedChannels.h"
#include "platform/ReplacingFile.h"

#include <QList>

namespace RecordingCsv {

namespace {

// The channels 1 to 4 whose group names a PID.
QList<int> usedChannels(const Recording &rec)
{
    QList<int> used;
    for (int c = 1; c <= kRecordedChannels; ++c)
        if (RecordedChannels::pidOf(RecHeader::pidCode(rec.header, c)))
            used << c;
    return used;
}

QString withUnit(const QString &name, const QString &unit)
{
    return unit.isEmpty() ? name : name + QStringLiteral(" (") + unit + QLatin1Char(')');
}

} // namespace

QStringList header(const Recording &rec, PIDCalcs::Units units, bool german)
{
    QStringList names;
    for (int c : usedChannels(rec)) {
        const QString code = RecHeader::pidCode(rec.header, c), letter = RecHeader::valueLetter(rec.header, c);
        // A code and letter without a known name still get a title, "PID" and the channel number,
        // so the column count does not depend on the name lookup.
        const QString name = RecordedChannels::name(c, code, letter).value_or(QStringLiteral("PID%1").arg(c));
        names << QStringLiteral("time %1 (s)").arg(c)
              << withUnit(code + QLatin1Char(' ') + name, RecordedChannels::unit(code, letter, units, german));
    }
    return names;
}

QString field(const QString &text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n'))
        && !text.contains(QLatin1Char('\r')))
        return text;
    // Inner quotes are doubled before the outer pair goes on, otherwise the outer ones would be
    // doubled too: a"b becomes "a""b".
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QByteArray text(const Recording &rec, PIDCalcs::Units units, bool german)
{
    const QList<int> used = usedChannels(rec);
    if (used.isEmpty())
        return {};
    QStringList fields;
    for (const QString &name : header(rec, units, german))
        fields << field(name);
    QByteArray out = fields.join(QLatin1Char(',')).toUtf8() + '\n';
    // Samples count from 1, and the clamp keeps a count outside 0 to kMaxSamples from indexing
    // past the channel arrays.
    const int count = qBound(0, rec.sampleCount, kMaxSamples);
    for (int sample = 1; sample <= count; ++sample) {
        QByteArray row;
        for (int c : used) {
            const RecordedChannel &channel = rec.channel(c);
            if (!row.isEmpty())
                row += ',';
            row += QByteArray::number(channel.time[sample] / 100, 'f', 2) + ',';
            // The comma after the time is already written, so a missing value leaves an empty
            // field and later columns keep their place. A value of 8550 is written as 85.5.
            if (const std::optional<double> value = channel.value[sample])
                row += QByteArray::number(*value / 100, 'g', 15);
        }
        out += row + '\n';
    }
    return out;
}

QString write(const QString &path, const Recording &rec, PIDCalcs::Units units, bool german)
{
    const QByteArray bytes = text(rec, units, german);
    ReplacingFile file(path);
    // The chain stops at the first step that fails, and errorString() then describes that step.
    if (!file.open() || !file.write(bytes.constData(), bytes.size()) || !file.commit())
        return file.errorString();
    return QString();
}

} // namespace RecordingCsv
