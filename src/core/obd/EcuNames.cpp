/*
 * Builds unit entries such as "&H7E8-ECM", takes them apart again, and works on the shared unit
 * list and ECU table. The part before the first dash is the key: engineUnitIndex and addUnitByHand
 * match entries by it and ignore the name. The table holds units from index 1 in answer order
 * while the list is sorted, so an index into one is no index into the other.
 */
#include "obd/EcuNames.h"

#include "link/LinkState.h"
#include "obd/ObdState.h"

#include <algorithm>

std::optional<QString> unitEntry(const QString &protocolClass, const QString &address, int listed)
{
    struct Row {
        const char *address, *suffix;
    };
    static const Row can11[] = {{"7E8", "-ECM"}, {"7E9", "-TCM"}, {"7EA", "-ABS"}};
    static const Row others[] = {{"10", "-ECM"}, {"18", "-TCM"}, {"28", "-ABS"}};
    const bool isCan11 = protocolClass == QLatin1String("CAN11");
    if (!isCan11 && protocolClass != QLatin1String("NOCAN") && protocolClass != QLatin1String("CAN29"))
        return std::nullopt;
    const QString head = QStringLiteral("&H") + address;
    for (const Row &row : isCan11 ? can11 : others)
        if (address == QLatin1String(row.address))
            return head + QLatin1String(row.suffix);
    // An unknown address is numbered by the entries already listed: with listed = 2, address 7EB
    // gives "&H7EB-ECU#3".
    return head + QStringLiteral("-ECU#") + QString::number(listed + 1);
}

QString entryAddress(const QString &entry)
{
    return entry.section(QLatin1Char('-'), 0, 0);
}

QString entryShortName(const QString &entry)
{
    const qsizetype dash = entry.indexOf(QLatin1Char('-'));
    return dash < 0 ? QString() : entry.mid(dash + 1);
}

namespace {

// Where `entry` goes in a sorted list: after the entries that compare equal to it.
qsizetype sortedPlace(const QStringList &sorted, const QString &entry)
{
    // upper_bound needs a list already sorted by this same comparison; landing behind equal
    // entries is what keeps them in arrival order.
    const auto at = std::upper_bound(sorted.begin(), sorted.end(), entry, [](const QString &a, const QString &b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    return at - sorted.begin();
}

} // namespace

QStringList sortedUnitEntries(const QStringList &entries)
{
    QStringList sorted;
    for (const QString &entry : entries)
        sorted.insert(sortedPlace(sorted, entry), entry);
    return sorted;
}

int engineUnitIndex(const QStringList &entries)
{
    const auto indexOf = [&](const QString &address) {
        const QString head = QStringLiteral("&H") + address;
        for (qsizetype i = 0; i < entries.size(); ++i)
            if (entryAddress(entries[i]).compare(head, Qt::CaseInsensitive) == 0)
                return int(i);
        return -1;
    };
    const QString engine = ProtocolClass == QLatin1String("CAN11")   ? QStringLiteral("7E8")
                           : ProtocolClass == QLatin1String("CAN29") ? QStringLiteral("10")
                                                                     : QString();
    // NOCAN leaves engine empty and goes straight to the answer order; a CAN bus gets there only
    // when its engine address is not listed.
    if (!engine.isEmpty())
        if (const int at = indexOf(engine); at >= 0)
            return at;
    // The search records the units in the order their answers came.
    for (int k = 1; k <= qMin(ECUCount, kMaxUnits); ++k)
        if (const std::optional<QString> address = unitAddress(ProtocolClass, ECUHeader1[k], ECUHeader2[k], ECUHeader3[k]))
            if (const int at = indexOf(*address); at >= 0)
                return at;
    return -1;
}

void setUnitList(const QStringList &entries, const QString &chosen)
{
    ECUEntries = entries;
    ECUChoice = chosen;
}

// The choice is copied in the initialiser, before the body can clear it; the destructor then
// overwrites any choice set in between.
UnitChoiceKept::UnitChoiceKept(bool everyUnit) : m_chosen(ECUChoice)
{
    if (everyUnit)
        ECUChoice.clear();
}

UnitChoiceKept::~UnitChoiceKept()
{
    ECUChoice = m_chosen;
}

std::optional<int> addUnitByHand(const QString &entry)
{
    const QString address = entryAddress(entry);
    for (const QString &listed : std::as_const(ECUEntries))
        if (entryAddress(listed) == address)
            return std::nullopt;
    // Both refusals come before the first write, and this one also keeps the new index `to` within
    // kMaxUnits.
    if (ECUCount >= kMaxUnits)
        return std::nullopt;
    const qsizetype at = sortedPlace(ECUEntries, entry);
    ECUEntries.insert(at, entry);
    // With no unit in the table yet, from is 0, so the header fields come from slot 0 and the unit
    // goes into slot 1.
    const int from = qBound(0, ECUCount, kMaxUnits);
    const int to = ECUCount + 1;
    ECUHeader1[to] = ECUHeader1[from];
    ECUHeader2[to] = ECUHeader2[from];
    ECUHeader3[to] = entry.mid(2, 2);
    ECUCount = to;
    return int(at);
}
