/*
 * Builds report file names by filtering typed text, joining the parts with a hyphen and an
 * extension, and dropping leading dots from the finished name.
 */
#include "tools/reports/ReportFileName.h"

namespace {

QString withoutSurroundingSpaces(const QString &text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first) == QLatin1Char(' '))
        ++first;
    while (last > first && text.at(last - 1) == QLatin1Char(' '))
        --last;
    return text.mid(first, last - first);
}

// A name that begins with "." is a hidden file: its leading dots are dropped.
QString visible(const QString &name)
{
    qsizetype first = 0;
    while (first < name.size() && name.at(first) == QLatin1Char('.'))
        ++first;
    return name.mid(first);
}

} // namespace

namespace ReportFileName {

QString safe(const QString &text)
{
    static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
    QString out;
    for (const QChar c : text) {
        if (!forbidden.contains(c) && c.category() != QChar::Other_Control)
            out.append(c);
    }
    return out;
}

QString textReport(const QString &plate, const QDate &date)
{
    QString part = withoutSurroundingSpaces(plate);
    // Done after trimming, so " AB-C 123 " becomes "ABC 123" and the hyphen before the date stays
    // the sole one in the name.
    part.remove(QLatin1Char('-'));
    // The dots are dropped last because safe() can bring one to the front: a plate typed as "?.x"
    // leaves it as ".x".
    return visible(safe(part) + QLatin1Char('-') + date.toString(QStringLiteral("MMddyyyy")) + QStringLiteral(".txt"));
}

QString htmlReport(const QString &customer, const QString &license)
{
    return visible(safe(customer) + QLatin1Char('-') + safe(license) + QStringLiteral(".htm"));
}

} // namespace ReportFileName
