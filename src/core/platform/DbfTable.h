// dBASE III tables: read rows in record order, select by one field, add, update and delete
// records, create new tables. Texts are QString outside; in the file they are in the code page
// that the header's language-driver byte names: Windows-1250 for its dBASE value, ISO-8859-1
// for every other.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <utility>

struct DbfField
{
    QString name;     // at most 10 characters; compared without regard to case
    char type = 'C';  // 'C' character, 'N' numeric, 'L' logical, 'D' date (YYYYMMDD)
    int width = 0;
    int decimals = 0; // numeric fields only
};

// One live record: its number in the file (from 0, deleted records counted) and its values in
// field order. Character values lose their trailing blanks; other values are trimmed on both sides.
struct DbfRow
{
    int record = -1;
    QStringList values;
    std::shared_ptr<const QList<DbfField>> fields;

    // The value of the named field; the null text when the table has no such field.
    QString value(const QString &field) const;
};

// Field name -> text, for adding and updating records.
using DbfValues = QList<std::pair<QString, QString>>;

class DbfTable
{
public:
    enum class Mode { ReadOnly, ReadWrite };
    enum class TextCodePage { Iso8859_1, Windows1250 };

    DbfTable() = default;
    ~DbfTable();
    DbfTable(const DbfTable &) = delete;
    DbfTable &operator=(const DbfTable &) = delete;

    // The path must name a ".dbf" file. False when it is missing or not a dBASE table, also when
    // its header claims more records, or longer ones, than the file holds.
    bool open(const QString &path, Mode mode = Mode::ReadOnly);
    // What is wrong with a header for a file of the given size (fieldBytes: the fields' widths
    // added up); empty when it fits.
    static QString headerProblem(qint64 headerLength, qint64 records, qint64 recordLength, qint64 fieldBytes,
                                 qint64 fileSize);
    // Makes a new empty table (replacing any file of that name) and leaves it open for writing.
    bool create(const QString &path, const QList<DbfField> &fields,
                TextCodePage codePage = TextCodePage::Iso8859_1);
    void close();

    bool isOpen() const { return m_dbf != nullptr; }
    QString errorString() const { return m_error; }

    TextCodePage codePage() const { return m_codePage; }
    QList<DbfField> fields() const;
    int fieldIndex(const QString &name) const; // -1 when unknown
    int recordCount() const;                   // deleted records included
    bool isDeleted(int record) const;

    // All live records in record order; nullopt when the table is not open or cannot be read.
    std::optional<QList<DbfRow>> rows();
    // Live records whose field equals value, in record order; nullopt also for an unknown field.
    std::optional<QList<DbfRow>> selectWhere(const QString &field, const QString &value,
                                             Qt::CaseSensitivity cs = Qt::CaseSensitive);

    // Each write reaches the file before it returns. Fields not named stay blank. A text that
    // does not fit its field (too long, not in the table's code page, not a number ...) fails the
    // whole write. Windows-1250 holds the Romanian s and t with comma below as their cedilla forms.
    std::optional<int> addRecord(const DbfValues &values); // the new record's number
    bool updateRecord(int record, const DbfValues &values);
    bool deleteRecord(int record); // marks it deleted; it is skipped from then on
    // Removes the deleted records from the file, so that nothing of them can be read from it; the
    // live records keep their order and are numbered from 0 again. The file is replaced whole:
    // when that fails it stays as it was. The table stays open.
    bool pack();

    // The text as the table's code page holds it: a letter it lacks loses its accents ("č" is
    // stored as "c"), any other character it lacks becomes "?".
    QString heldText(const QString &text) const;

private:
    bool fail(const QString &message);
    bool checkWritable(int record);
    std::optional<QByteArray> readRecord(int record);
    bool putValues(QByteArray &tuple, const DbfValues &values);
    bool writeRecord(int record, const QByteArray &tuple);
    QString fieldText(const QByteArray &tuple, int index) const; // trimmed, in the table's code page
    DbfRow makeRow(int record, const QByteArray &tuple) const;
    void loadFields();

    void *m_dbf = nullptr; // the shapelib handle
    QString m_path;
    bool m_writable = false;
    TextCodePage m_codePage = TextCodePage::Iso8859_1;
    QString m_error;
    std::shared_ptr<const QList<DbfField>> m_fields;
    QList<int> m_offsets;
};
