/*
 * Composes display texts from parts, filling numbered placeholders and keeping a caption's colon
 * in its place.
 */
#include "common/ComposedText.h"

namespace ComposedText {

QString fill(const QString &format, const QStringList &parts)
{
    QString out;
    out.reserve(format.size());
    // A single pass, so a "%1" inside a part is not filled again. Only one digit is read: "%12" is
    // part 1 followed by "2"; "%0" or a number beyond the parts stays as written.
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('%') && i + 1 < format.size()) {
            const int n = format.at(i + 1).digitValue();
            if (n >= 1 && n <= parts.size()) {
                out += parts.at(n - 1);
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

QString qualified(const QString &caption, const QString &qualifier)
{
    QString head = caption;
    while (head.endsWith(QLatin1Char(' ')))
        head.chop(1);
    if (!head.endsWith(QLatin1Char(':')))
        return caption + QStringLiteral(" - ") + qualifier;
    // The colon moves behind the qualifier: "Speed:" with "max" gives "Speed - max :".
    head.chop(1);
    while (head.endsWith(QLatin1Char(' ')))
        head.chop(1);
    return head + QStringLiteral(" - ") + qualifier + QStringLiteral(" :");
}

QString labelled(const QString &label, const QString &value)
{
    // "Speed:" with "5" gives "Speed: 5", and "Speed" gives "Speed : 5".
    return label.trimmed().endsWith(QLatin1Char(':')) ? label.trimmed() + QLatin1Char(' ') + value
                                                       : label + QStringLiteral(" : ") + value;
}

} // namespace ComposedText
