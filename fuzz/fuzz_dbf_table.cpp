// The dBASE table layer over files of any content: the header and its fields, reading every
// record, selecting by a field, and the writes (update, delete, append) on a copy. A write may
// grow the file by the records it adds, never more.
#include "platform/DbfTable.h"
#include "support/FuzzProgram.h"
#include "support/TableFile.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QFileInfo>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void read(DbfTable &table)
{
    const QList<DbfField> fields = table.fields();
    const int count = table.recordCount();
    for (int record = 0; record < count && record < 4; ++record)
        table.isDeleted(record);
    const auto rows = table.rows();
    if (rows) {
        for (const DbfRow &row : *rows) {
            if (row.values.size() != fields.size()) {
                std::fprintf(stderr, "record %d has %lld values for %lld fields\n", row.record,
                             static_cast<long long>(row.values.size()), static_cast<long long>(fields.size()));
                std::abort();
            }
        }
    }
    if (!fields.isEmpty()) {
        const QString value = rows && !rows->isEmpty() ? rows->first().values.value(0) : QStringLiteral("x");
        table.selectWhere(fields.first().name, value, Qt::CaseInsensitive);
        table.fieldIndex(fields.last().name);
    }
}

// A record as the table writes it: the length its header gives, which may exceed the fields'.
qint64 recordLength(const QByteArray &file, const QList<DbfField> &fields)
{
    qint64 length = 1;
    for (const DbfField &f : fields)
        length += f.width;
    if (file.size() >= 12)
        length = qMax(length, qint64(quint8(file[10])) | qint64(quint8(file[11])) << 8);
    return length;
}

void write(const QString &path, const QByteArray &file)
{
    DbfTable table;
    if (!table.open(path, DbfTable::Mode::ReadWrite))
        return;
    const QList<DbfField> fields = table.fields();
    const qint64 before = QFileInfo(path).size();
    const QString first = fields.isEmpty() ? QStringLiteral("NONE") : fields.first().name;
    table.updateRecord(0, {{first, QStringLiteral("1")}});
    table.deleteRecord(table.recordCount() - 1);
    table.addRecord({{first, QStringLiteral("2")}});
    table.close();
    // One record added and the end-of-file mark; a header may also be rewritten in full.
    const qint64 bound = before + recordLength(file, fields) + 1 + 32 + 32 * qint64(fields.size()) + 1;
    const qint64 after = QFileInfo(path).size();
    if (after > bound) {
        std::fprintf(stderr, "the table grew from %lld to %lld bytes by one added record\n",
                     static_cast<long long>(before), static_cast<long long>(after));
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString path = fuzz::environment().file(QStringLiteral("Fuzz.dbf"));
    const QByteArray file(reinterpret_cast<const char *>(data), qsizetype(size));
    fuzz::writeFile(path, file);
    {
        DbfTable table;
        if (table.open(path))
            read(table);
    }
    write(path, file);
    QFile::remove(path);
    return 0;
}
