/*
 * Stores and lists vehicle records in a dBASE file and prepares two of the values that describe a
 * connection. Reading, adding and deleting go through open(), so even a mere count creates the
 * table when it is missing. Each operation uses its own DbfTable and keeps nothing in memory
 * between calls, so row numbers refer to the file as it stands at that moment.
 */
#include "vehicle/SupportTable.h"

#include "common/General.h"
#include "common/TextLoader.h"
#include "link/ElmAnswers.h"
#include "platform/ProgramFolder.h"

#include <QFile>

namespace SupportTable {

QString path()
{
    return ProgramFolder::file(QStringLiteral("Support.dbf"));
}

namespace {

std::optional<QList<DbfRow>> liveRows(DbfTable &table)
{
    // The caller owns the table because deleteRows() goes on using it, still open, after the rows
    // have been read.
    if (!open(table))
        return std::nullopt;
    return table.rows();
}

} // namespace

const QList<DbfField> &fields()
{
    static const QList<DbfField> kFields{
        {QStringLiteral("ECUNUMBER"), 'C', 20}, {QStringLiteral("CHIP"), 'C', 20},
        {QStringLiteral("MARKE"), 'C', 20},     {QStringLiteral("MODELL"), 'C', 20},
        {QStringLiteral("ENGINE"), 'C', 20},    {QStringLiteral("YEAR"), 'C', 20},
        {QStringLiteral("FUEL"), 'C', 20},      {QStringLiteral("LOCATION"), 'C', 1},
        {QStringLiteral("INTERFACE"), 'C', 20}, {QStringLiteral("PROTOCOL"), 'C', 30},
        {QStringLiteral("OBD"), 'C', 40},       {QStringLiteral("PIDS"), 'C', 20},
    };
    return kFields;
}

bool open(DbfTable &table)
{
    if (QFile::exists(path()))
        return table.open(path(), DbfTable::Mode::ReadWrite);
    // A new table takes the code page of the texts it stores (the lists' entries, the language's
    // words); one made earlier keeps its own.
    return table.create(path(), fields(), languageTableCodePage(Language));
}

QList<QStringList> records()
{
    DbfTable table;
    QList<QStringList> out;
    if (const auto rows = liveRows(table))
        for (const DbfRow &row : *rows)
            out.append(row.values);
    return out;
}

int count()
{
    return int(records().size());
}

bool add(const QStringList &values)
{
    DbfTable table;
    if (!open(table))
        return false;
    DbfValues record;
    for (int i = 0; i < fields().size(); ++i) {
        const DbfField &field = fields()[i];
        // value(i) yields an empty text for a missing entry, so a short list still fills all
        // columns. The cut comes after the conversion, since heldText() may change the text.
        record.append({field.name, table.heldText(values.value(i)).left(field.width)});
    }
    return table.addRecord(record).has_value();
}

int deleteRows(int first, int last)
{
    DbfTable table;
    const auto rows = liveRows(table);
    if (!rows)
        return 0;
    int deleted = 0;
    // Rows count from 1 and the range is clamped: 0 to 99 on a table of 5 visits 1 to 5. The list
    // was read before the first deletion, so positions do not shift, and the record number comes
    // from the row itself.
    for (int row = qMax(first, 1); row <= qMin(last, int(rows->size())); ++row)
        if (table.deleteRecord(rows->at(row - 1).record))
            ++deleted;
    // The file is sent to others: what was deleted must not stay readable in it.
    if (deleted > 0)
        table.pack();
    return deleted;
}

int deleteAll()
{
    return deleteRows(1, count());
}

} // namespace SupportTable

QString supportedPidText(const std::array<bool, 257> &supported)
{
    QString text;
    for (int i = 1; i <= 10; ++i) {
        QString bits;
        // Index 0 is never read. PID 0C is 12, which is i = 2 and k = 4, so it sets the fourth
        // highest bit (hex 10) of the second byte.
        for (int k = 1; k <= 8; ++k)
            bits += supported[(i - 1) * 8 + k] ? QLatin1Char('1') : QLatin1Char('0');
        text += ByteToHex(quint8(BinToDec(bits).toInt()));
    }
    return text;
}

std::optional<ConnectionSnapshot> connectionSnapshot(int selIf, const QString &chipId, const QString &mobyMode,
                                                     const QString &mobyVersion, const QString &protocolPanel)
{
    const QString suffix = ElmAnswers::chipSuffix(chipId).value_or(QString());
    switch (selIf) {
    // The first character of the suffix is its separator and is dropped here, as the rest serves
    // as the protocol name; without a suffix the protocol is empty.
    case 0: return ConnectionSnapshot{chipId.left(10), suffix.mid(1)};
    case 1: return ConnectionSnapshot{(chipId + suffix).left(20), protocolPanel};
    case 2:
        // The fixed prefix takes five of the nine characters, which leaves four for the mode:
        // "2800" and "12" give "OE90C2800v12".
        return ConnectionSnapshot{(QStringLiteral("OE90C") + mobyMode).left(9) + QLatin1Char('v') + mobyVersion.left(4),
                                  protocolPanel};
    default: return std::nullopt;
    }
}
