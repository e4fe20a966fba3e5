// Control-unit entries "&H7E8-ECM": the unit address from its header fields, its name, and the
// parts of an entry; plus the recording of answering units in the ECU table.
#pragma once

#include "link/LinkState.h"

#include <QString>
#include <QStringList>
#include <optional>

// "&H" & address & "-ECM" / "-TCM" / "-ABS", or "-ECU#" & (listed + 1) for an unknown address;
// nothing for another protocol class.
std::optional<QString> unitEntry(const QString &protocolClass, const QString &address, int listed);

// The text before the first "-" ("&H7E8"), and after it ("ECM", "ECU#10").
QString entryAddress(const QString &entry);
QString entryShortName(const QString &entry);

// The entries as the unit list shows them: sorted without regard to case, entries that compare
// equal in the order they came.
QStringList sortedUnitEntries(const QStringList &entries);

// The unit list and its chosen entry, by which the link takes a unit's answers; an empty choice
// takes every answer.
void setUnitList(const QStringList &entries, const QString &chosen);

// A reading of the units' answers that keeps the chosen unit as it was before, whatever went on
// meanwhile; with everyUnit, every unit's answers count while it lasts.
class UnitChoiceKept
{
public:
    explicit UnitChoiceKept(bool everyUnit);
    ~UnitChoiceKept();
    UnitChoiceKept(const UnitChoiceKept &) = delete;
    UnitChoiceKept &operator=(const UnitChoiceKept &) = delete;

private:
    QString m_chosen;
};

// A unit the user adds by hand ("&H7E9-TCM"): put into the unit list at its sorted place, and
// into the ECU table with the first two header fields of its last unit and the two digits after
// "&H" as the third. Its place in the list; nothing, and nothing changed, when a listed entry
// has its address or the table is full.
std::optional<int> addUnitByHand(const QString &entry);

// The engine unit among the entries of the last unit search: 7E8 on CAN 11-bit, 10 (18DAF110) on
// CAN 29-bit, and on the other buses, or without that address, the unit that answered first.
// -1 when the entries hold none of them.
int engineUnitIndex(const QStringList &entries);

