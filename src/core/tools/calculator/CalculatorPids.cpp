/*
 * Lists the PIDs a calculator offers and works out the readout for hex digits typed for one of
 * them. choose() keeps the PID and the value letter of the picked entry; unit(), request() and
 * evaluate() all read these, so it has to run before them. evaluate() decodes its data bytes from
 * the very text request() builds, which ties the two to one layout.
 */
#include "tools/calculator/CalculatorPids.h"

#include "common/General.h"
#include "obd/PIDCalcs.h"
#include "obd/PidTable.h"
#include "platform/RegionalNumbers.h"

namespace CalculatorPids {

QList<PidCatalogue::Entry> entries(const std::function<QString(quint8)> &gridName)
{
    using PidCatalogue::Layout;
    using PidTable::Naming;
    QList<PidCatalogue::Entry> list;
    for (const PidTable::Row *row : PidTable::rows()) {
        if (!PidTable::offered(*row))
            continue;
        if (row->naming == Naming::FuelTrim) {
            list += PidCatalogue::entriesOf(row->pid, Layout::FourBanks);
        } else if (row->naming == Naming::OxygenSensor) {
            list += PidCatalogue::entriesOf(row->pid, Layout::TwoBanks);
            // Sensors 1 and 2 of bank 1 are named alike in both namings.
            if (PidTable::namedApartInFourBanks(*row))
                list += PidCatalogue::entriesOf(row->pid, Layout::FourBanks);
        } else {
            list.append(PidCatalogue::nameEntry(row->pid, gridName(row->pid)));
        }
    }
    return list;
}

bool takesTwoBytes(quint8 pid)
{
    const PidTable::Row *row = PidTable::find(pid);
    // A PID without a row in the table counts as a one-byte one.
    return row && row->typedBytes == 2;
}

} // namespace CalculatorPids

void CalculatorEvaluation::choose(const QString &entryText)
{
    // Text that is not hex converts to 0, which selects PID 00.
    m_pid = quint8(PidCatalogue::codeOf(entryText).toUInt(nullptr, 16));
    // An entry without a letter leaves the earlier letter in place.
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
    // The typed digits go in twice: "5A" for PID 05 gives "01055A5A", so A and B are both 5A.
    return QStringLiteral("01") + PidCatalogue::pidCode(m_pid) + hex + hex;
}

std::optional<CalculatorEvaluation::Outcome> CalculatorEvaluation::evaluate(const QString &hex) const
{
    const bool twoBytes = CalculatorPids::takesTwoBytes(m_pid);
    const QString tooLong = QStringLiteral("11111111"); // longer than the readout: its overflow text
    if (!twoBytes && hex.size() == 4)
        return Outcome{
            QStringLiteral(" > ")
                + LangOr(Text::OneBytePidCaption, QStringLiteral("Please insert only 1 Byte for this PID , 01-FF !")),
            tooLong};
    // Two digits are also the halfway point of typing four, so this hint shows until the third
    // digit arrives.
    if (twoBytes && hex.size() == 2)
        return Outcome{
            QStringLiteral(" > ")
                + LangOr(Text::TwoBytePidCaption, QStringLiteral("Please insert 2 Bytes for this PID , 01-FFFF !")),
            tooLong};
    // What remains, such as an empty field or 1 or 3 digits, is unfinished input and gives no
    // outcome.
    if (hex.size() != (twoBytes ? 4 : 2))
        return std::nullopt;

    // Data bytes A to D from the request's pairs after "01" and the PID; a missing pair is 0.
    const QString text = request(hex);
    PIDCalcs::DataBytes data{};
    // Offset 4 skips "01" and the two PID digits. Two typed bytes "1AF8" fill A to D as 1A, F8,
    // 1A, F8; one byte leaves C and D at 0.
    for (int i = 0; i < 4; ++i)
        data[i] = HexToByte(text.mid(4 + 2 * i, 2));
    return Outcome{QString(), PIDCalcs::valueText(m_pid, data, PIDCalcs::currentUnits(),
                                                  PidCatalogue::isFirstValue(m_letter), RegionalNumbers::decimalPoint())};
}
