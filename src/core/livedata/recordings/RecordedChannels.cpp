/*
 * Turns a recorded channel's code and value letter into display text and scale bounds. name(),
 * unit() and bounds() first pass the code through pidOf() and fall back to a neutral result when
 * it gives none, while toolTip() takes the code as it stands. No results are kept: names come from
 * Lang, and the shorter unit() reads the current units and Language on each call.
 */
#include "livedata/recordings/RecordedChannels.h"

#include "common/General.h"
#include "obd/PidCatalogue.h"
#include "obd/PidTable.h"

using namespace PidCatalogue;

namespace RecordedChannels {

namespace {

QString ownName(int channel, quint8 pid)
{
    const int text = nameTextOf(pid);
    return text < 0 ? QStringLiteral("PID%1").arg(channel) : Lang[text];
}

} // namespace

std::optional<quint8> pidOf(const QString &code)
{
    auto hexDigit = [](QChar c) {
        const char16_t u = c.toUpper().unicode();
        return (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'F');
    };
    // Checked by hand because toUInt() skips surrounding spaces: " C" would otherwise pass as 12.
    // Two hex digits are at most 255, so the cast below loses nothing.
    if (code.size() != 2 || !hexDigit(code[0]) || !hexDigit(code[1]))
        return std::nullopt;
    return quint8(code.toUInt(nullptr, 16));
}

std::optional<QString> name(int channel, const QString &code, const QString &letter)
{
    const std::optional<quint8> pid = pidOf(code);
    if (!pid)
        return QStringLiteral("PID%1").arg(channel);
    const bool first = letter == QLatin1String("A");
    // Tested before the table lookup, so this name holds whatever the letter or the row's naming.
    if (*pid == kVoltagePid)
        return Lang[Text::BatteryVoltageChannel];
    const PidTable::Row *row = PidTable::find(*pid);
    const PidTable::Naming naming = row ? row->naming : PidTable::Naming::Plain;
    if (naming == PidTable::Naming::FuelTrim) {
        // Any letter but "A" counts as the second value here; only oxygen sensors refuse unknown
        // letters.
        if (row->place == 0)
            return ownName(channel, *pid) + (first ? QStringLiteral(" (B1)") : QStringLiteral(" (B3)"));
        return ownName(channel, *pid) + (first ? QStringLiteral(" (B2)") : QStringLiteral(" (B4)"));
    }
    if (naming != PidTable::Naming::OxygenSensor)
        return ownName(channel, *pid);
    static const QStringList letters{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")};
    const qsizetype at = letters.indexOf(letter);
    if (at < 0)
        return std::nullopt;
    // "C" is at index 2: four banks, and even, so the first name.
    const auto names = valueNames(*pid, at < 2 ? Layout::TwoBanks : Layout::FourBanks);
    return at % 2 == 0 ? names->first : names->second;
}

QString toolTip(int channel, const QString &code)
{
    return QStringLiteral("PID%1-H").arg(channel) + code;
}

QString unit(const QString &code, const QString &letter, PIDCalcs::Units units, bool german)
{
    const std::optional<quint8> pid = pidOf(code);
    if (!pid)
        return QString();
    const QString text = PIDCalcs::unitText(*pid, units, isFirstValue(letter), german);
    // Both languages' words are compared whatever german says; other units pass through unchanged.
    if (text == QLatin1String("Sekunden") || text == QLatin1String("Seconds"))
        return QStringLiteral("s");
    if (text == QLatin1String("Minuten") || text == QLatin1String("Minutes"))
        return QStringLiteral("min");
    return text;
}

QString unit(const QString &code, const QString &letter)
{
    return unit(code, letter, PIDCalcs::currentUnits(), Language == QLatin1String("German"));
}

DisplayBounds bounds(const QString &code, const QString &letter)
{
    const std::optional<quint8> pid = pidOf(code);
    return pid ? displayBounds(*pid, isFirstValue(letter)) : DisplayBounds{};
}

} // namespace RecordedChannels
