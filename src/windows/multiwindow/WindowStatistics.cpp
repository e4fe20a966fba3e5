/*
 * Keeps the running minimum, maximum, sum and average in a window's entry and turns them into
 * label texts with the unit appended. A reset leaves the old extremes in place, so seed has to run
 * on the first value before take compares against them; seed touches neither sum nor count, which
 * take advances. The texts of the average and the live value stay in the entry and are reused
 * while what they were made from is unchanged.
 */
#include "multiwindow/WindowStatistics.h"

#include "obd/PIDCalcs.h"
#include "platform/RegionalNumbers.h"

#include <QLocale>
#include <bit>
#include <cmath>

namespace WindowStatistics {

namespace {

QString withUnit(const QString &number, const LiveWindowEntry &window)
{
    QString text;
    text.reserve(number.size() + 1 + window.unit.size());
    text += number;
    text += QLatin1Char(' ');
    text += window.unit;
    return text;
}

// The average's label; the general form of a huge average follows the locale itself, and is made
// every time.
QString averageLabel(LiveWindowEntry &window)
{
    LiveLabelTexts &kept = window.texts;
    const QString &point = RegionalNumbers::decimalPoint();
    // Comparing the bits keeps 0 and -0 apart, which == would treat as equal.
    const bool same = kept.averageKnown
                      && std::bit_cast<quint64>(kept.average) == std::bit_cast<quint64>(window.average)
                      && kept.point == point && kept.averageUnit == window.unit;
    if (same)
        return kept.averageText;
    const QString text = withUnit(twoDecimals(window.average), window);
    // From 1e15 up, and for NaN, twoDecimals goes through QLocale, whose settings are not part of
    // this key, so such a text is not reused.
    kept.averageKnown = std::abs(window.average) < 1e15;
    kept.average = window.average;
    kept.point = point;
    kept.averageUnit = window.unit;
    kept.averageText = text;
    return text;
}

QString liveLabel(LiveWindowEntry &window, const QString &text)
{
    LiveLabelTexts &kept = window.texts;
    if (kept.live != text || kept.liveUnit != window.unit || kept.liveText.isEmpty()) {
        kept.live = text;
        kept.liveUnit = window.unit;
        kept.liveText = withUnit(text, window);
    }
    return kept.liveText;
}

} // namespace

void reset(LiveWindowEntry &window)
{
    window.sum = 0;
    window.count = 1;
}

QString resetText(const LiveWindowEntry &window)
{
    return QStringLiteral("---  ") + window.unit;
}

StatisticsLabels seed(LiveWindowEntry &window, const QString &text, double value, bool simulated)
{
    window.min = value;
    window.max = value;
    StatisticsLabels labels;
    if (simulated) {
        labels.max = withUnit(generalText(value), window);
        labels.average = withUnit(text, window);
        labels.min = labels.max;
    } else {
        labels.max = withUnit(twoDecimals(value), window);
        labels.average = labels.max;
        labels.min = labels.max;
    }
    return labels;
}

Taken take(LiveWindowEntry &window, const QString &text, double value)
{
    Taken t;
    if (value > window.max) {
        window.max = value;
        t.labels.max = withUnit(generalText(value), window);
    }
    if (value < window.min) {
        window.min = value;
        t.labels.min = withUnit(generalText(value), window);
    }
    window.sum += value;
    // The count already includes the value being taken: after a reset 10 gives 10 / 1, then 20
    // gives 30 / 2 = 15. It is therefore raised only after the division.
    window.average = window.count != 0 ? window.sum / window.count : window.sum;
    t.labels.average = averageLabel(window);
    t.labels.live = liveLabel(window, text);
    window.count += 1;
    // Written as a negation so that a NaN sum, for which the comparison is false, stops the
    // scanning too.
    t.sumOverflow = !(std::abs(window.sum) < kSumLimit);
    return t;
}

QString twoDecimals(double value)
{
    const QString &point = RegionalNumbers::decimalPoint();
    if (std::abs(value) < 1e15)
        return PIDCalcs::roundedText(value, 2, 2, point);
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'f', 2);
}

QString generalText(double value)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'g', 15);
}

} // namespace WindowStatistics
