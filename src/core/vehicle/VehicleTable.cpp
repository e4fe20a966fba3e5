/*
 * Answers a chain of selection lists from a delivered table, where each list is narrowed by the
 * choices made before it. The four lookups share distinct(), which opens and scans the table
 * afresh on every call and returns an empty list when it cannot be read.
 */
#include "vehicle/VehicleTable.h"

#include "platform/DbfTable.h"
#include "platform/ProgramFolder.h"

#include <algorithm>

namespace VehicleTable {

namespace {

// The distinct values of column of the rows whose leading columns equal keys, ascending.
QStringList distinct(const QString &column, const QStringList &keys)
{
    static const QStringList kColumns{QStringLiteral("MARKE"), QStringLiteral("MODELL"), QStringLiteral("TYP")};
    DbfTable table;
    if (!table.open(ProgramFolder::delivered(QStringLiteral("Vehicles.dbf"))))
        return {};
    const auto rows = table.rows();
    if (!rows)
        return {};
    QStringList values;
    for (const DbfRow &row : *rows) {
        bool matches = true;
        // keys[k] belongs to kColumns[k], so callers pass make, model and engine in that order and
        // at most three of them.
        for (int k = 0; k < keys.size() && matches; ++k)
            matches = row.value(kColumns[k]) == keys[k];
        const QString value = row.value(column);
        if (matches && !value.isEmpty())
            values.append(value);
    }
    // std::unique removes adjacent duplicates only, so the sort must come first: B, A, B becomes
    // A, B, B and then A, B.
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    return values;
}

} // namespace

QStringList makes()
{
    return distinct(QStringLiteral("MARKE"), {});
}

QStringList models(const QString &make)
{
    return distinct(QStringLiteral("MODELL"), {make});
}

QStringList engines(const QString &make, const QString &model)
{
    return distinct(QStringLiteral("TYP"), {make, model});
}

QStringList ecuNumbers(const QString &make, const QString &model, const QString &engine)
{
    return distinct(QStringLiteral("ECUNUMBER"), {make, model, engine});
}

QStringList modelYears(const QDate &today)
{
    QStringList years;
    // The upper bound is included: a day in 2024 gives "1990" to "2025", 36 entries.
    for (int year = 1990; year <= today.year() + 1; ++year)
        years.append(QString::number(year));
    return years;
}

} // namespace VehicleTable
