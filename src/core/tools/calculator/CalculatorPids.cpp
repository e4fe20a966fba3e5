#include "tools/calculator/CalculatorPids.h"

#include "common/General.h"
#include "obd/PIDCalcs.h"
#include "platform/RegionalNumbers.h"

#include <algorithm>

namespace {

bool noEntry(quint8 pid)
{
    switch (pid) {
    case 0x01: case 0x02: case 0x03: case 0x12: case 0x13: case 0x1C: case 0x1D: case 0x1E: case 0x20: case 0x40:
        return true;
    default:
        return false;
    }
}

bool inFamily(quint8 pid)
{
    return (pid >= 0x14 && pid <= 0x1B) || (pid >= 0x24 && pid <= 0x2B) || (pid >= 0x34 && pid <= 0x3B);
}

} // namespace

namespace CalculatorPids {

QList<PidCatalogue::Entry> entries(const std::function<QString(quint8)> &gridName)
{
    using PidCatalogue::Layout;
    QList<PidCatalogue::Entry> list;
    for (int p = 0x04; p <= PidCatalogue::kLastPid; ++p) {
        const quint8 pid = quint8(p);
        if (noEntry(pid))
            continue;
        if (pid >= 0x06 && pid <= 0x09) {
            list += PidCatalogue::entriesOf(pid, Layout::FourBanks);
        } else if (inFamily(pid)) {
            list += PidCatalogue::entriesOf(pid, Layout::TwoBanks);
            // The place in the group of eight; sensors 1 and 2 of bank 1 are named alike in both namings.
            const int place = (pid & 0x0F) - 4;
            if (place >= 2)
                list += PidCatalogue::entriesOf(pid, Layout::FourBanks);
        } else {
            list.append(PidCatalogue::nameEntry(pid, gridName(pid)));
        }
    }
    return list;
}

bool takesTwoBytes(quint8 pid)
{
    static constexpr quint8 kTwoBytes[] = {0x0C, 0x10, 0x1F, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28,
                                           0x29, 0x2A, 0x2B, 0x31, 0x32, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39,
                                           0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x42, 0x43, 0x44, 0x4D, 0x4E};
    return std::find(std::begin(kTwoBytes), std::end(kTwoBytes), pid) != std::end(kTwoBytes);
}

} // namespace CalculatorPids

void CalculatorEvaluation::choose(const QString &entryText)
{
    m_pid = quint8(PidCatalogue::codeOf(entryText).toUInt(nullptr, 16));
    if (const std::optional<QString> letter = PidCatalogue::letterOf(entryText))
        m_letter = *letter;
}

QString CalculatorEvaluation::unit() const
{
    return PIDCalcs::unitText(m_pid, PIDCalcs::currentUnits(), PidCatalogue::isFirstValue(m_letter),
                              Language == QLatin1String("German"));
}

QString CalculatorEvaluation::request(const QString &hex) const
{
    return QStringLiteral("01") + PidCatalogue::pidCode(m_pid) + hex + hex;
}

std::optional<CalculatorEvaluation::Outcome> CalculatorEvaluation::evaluate(const QString &hex) const
{
    const bool twoBytes = CalculatorPids::takesTwoBytes(m_pid);
    const QString tooLong = QStringLiteral("11111111"); // longer than the readout: its overflow text
    if (!twoBytes && hex.size() == 4)
        return Outcome{QStringLiteral(" > ")
                           + LangOr(831, QStringLiteral("Please insert only 1 Byte for this PID , 01-FF !")),
                       tooLong};
    if (twoBytes && hex.size() == 2)
        return Outcome{QStringLiteral(" > ")
                           + LangOr(832, QStringLiteral("Please insert 2 Bytes for this PID , 01-FFFF !")),
                       tooLong};
    if (hex.size() != (twoBytes ? 4 : 2))
        return std::nullopt;

    // Data bytes A to D from the request's pairs after "01" and the PID; a missing pair is 0.
    const QString text = request(hex);
    PIDCalcs::DataBytes data{};
    for (int i = 0; i < 4; ++i)
        data[i] = HexToByte(text.mid(4 + 2 * i, 2));
    return Outcome{QString(), PIDCalcs::valueText(m_pid, data, PIDCalcs::currentUnits(),
                                                  PidCatalogue::isFirstValue(m_letter), RegionalNumbers::decimalPoint())};
}
