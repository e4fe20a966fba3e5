// dBASE III tables: reading, selecting, writing, failures, and the table generator of the build.
#include "platform/CodePage.h"
#include "platform/DbfTable.h"
#include "platform/TextScramble.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A table written byte by byte as dBASE III lays it out, independent of DbfTable's writer:
// NAME C 8, QTY N 4, OK L 1; record 1 is deleted.
QByteArray handMadeTable()
{
    // Each record string starts with its one-byte deletion flag, a blank for a live record and *
    // for a deleted one. The field widths 8 + 4 + 1 plus that flag make 14 bytes, and every record
    // below must have exactly that length, because the header stores only the first one's size.
    const QList<std::tuple<QByteArray, char, int>> fields = {{"NAME", 'C', 8}, {"QTY", 'N', 4}, {"OK", 'L', 1}};
    const QList<QByteArray> records = {
        QByteArray(" M\xFCller  " "  42" "T"),
        QByteArray("*Gone    " "   1" "F"),
        QByteArray("   two   " "  -3" " "),
    };
    // The header starts as 32 zero bytes, so whatever is not set below stays zero, including byte
    // 29, which the layout and pack tests look at.
    QByteArray header(32, '\0');
    header[0] = 0x03;
    // Bytes 1 to 3 are the last-update date of the dBASE header, year first.
    // plainTableKeepsItsLayout compares them with a table made by DbfTable::create, so they cannot
    // be changed here alone.
    header[1] = 95;
    header[2] = 7;
    header[3] = 26;
    // Only the lowest byte of the four-byte record count is set, which is enough for three
    // records.
    header[4] = char(records.size());
    // The length covers the 32-byte header, one 32-byte descriptor per field and the closing
    // carriage return: 32 + 32 * 3 + 1 = 129. It is stored low byte first, here 0x81 and then
    // 0x00.
    const int headerLength = 32 + 32 * fields.size() + 1;
    header[8] = char(headerLength & 0xFF);
    header[9] = char(headerLength >> 8);
    header[10] = char(records.first().size());
    for (const auto &[name, type, width] : fields) {
        QByteArray descriptor(32, '\0');
        // Replacing as many bytes as the name has keeps the descriptor at 32 bytes and leaves
        // zeros after the name up to the type at byte 11.
        descriptor.replace(0, name.size(), name);
        descriptor[11] = type;
        descriptor[16] = char(width);
        header += descriptor;
    }
    // The carriage return ends the field list; it is the 1 added in headerLength.
    header += '\r';
    for (const QByteArray &r : records)
        header += r;
    // The end-of-file byte brings the whole table to 129 + 3 * 14 + 1 = 172 bytes, the size that
    // the patched headers in openFailures_data contradict.
    return header + '\x1A';
}

// The hand-made table with a header field changed: bytes at the offset, little-endian.
QByteArray patchedHeader(int offset, quint32 value, int size)
{
    QByteArray table = handMadeTable();
    // The lowest byte goes first. For patchedHeader(10, 4000, 2), 4000 is 0x0FA0, so byte 10
    // becomes 0xA0 and byte 11 becomes 0x0F.
    for (int i = 0; i < size; ++i)
        table[offset + i] = char((value >> (8 * i)) & 0xFF);
    return table;
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened gives the same empty array as an empty file, so callers compare
    // the result with content they expect.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // QVERIFY returns from this helper only. The failure is recorded, but the calling test runs on
    // with its next statement.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The data reaches the file when the QFile is destroyed at the end of the function, so the
    // caller can open the path straight away.
    file.write(bytes);
}

QString runGenerator(const QString &source, const QString &output)
{
    QProcess gen;
    // KELVARO_DBFGEN has to expand to a string literal, since QStringLiteral is put around it.
    // Source and output are passed as separate arguments, so blanks in a path need no quoting.
    gen.start(QStringLiteral(KELVARO_DBFGEN), {source, output});
    if (!gen.waitForFinished())
        return QStringLiteral("the generator did not finish");
    // Callers take an empty result as success and otherwise print the text, which is what the
    // generator wrote to standard error.
    return gen.exitCode() == 0 ? QString() : QString::fromLocal8Bit(gen.readAllStandardError());
}

QString unscrambled(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        // This works on decoded characters, not on file bytes. A letter that Windows-1250 decoding
        // has put above 0xFF, such as č (U+010D), is passed through as it is.
        if (c.unicode() <= 0xFF)
            c = QChar(TextScramble::unscramble(static_cast<unsigned char>(c.unicode())));
    }
    return out;
}

// One field of each type the tests write: text, number, date and logical. The failing values in
// writeFailuresLeaveTableUnchanged_data are cut to these widths, so a wider MARKE or YEAR would
// make some of them valid.
const QList<DbfField> kSupportLike = {
    {QStringLiteral("MARKE"), 'C', 20, 0},
    {QStringLiteral("YEAR"), 'N', 4, 0},
    {QStringLiteral("CHECKED"), 'L', 1, 0},
    {QStringLiteral("SAVED"), 'D', 8, 0},
};

} // namespace

// Qt Test runs the private slots as tests in the order they are declared, and a slot ending in
// _data supplies the rows for the slot of the same name without that ending. A test with rows runs
// once per row, on the same file paths each time.
class tst_DbfTable : public QObject
{
    Q_OBJECT
private slots:
    void readsForeignTableInRecordOrder();
    void writtenRecordsReadBack();
    void updateAndDeletePersist();
    void selectWhere_data();
    void selectWhere();
    void openFailures_data();
    void openFailures();
    void writeFailuresLeaveTableUnchanged_data();
    void writeFailuresLeaveTableUnchanged();
    void plainTableKeepsItsLayout();
    void windows1250TableRoundTrip();
    void packRemovesDeletedRecordsFromTheFile();
    void heldText_data();
    void heldText();
    void generatorRoundTrip();
    void generatorWritesWindows1250();
    void generatorWritesSomeRecordsInWindows1250();
    void generatorRejectsBadSources_data();
    void generatorRejectsBadSources();

private:
    // One directory serves all tests and goes away with the test object. Files of earlier tests
    // are still there when later ones run, so no test may create missing.dbf, which openFailures
    // needs to be absent.
    QTemporaryDir m_dir;
};

void tst_DbfTable::readsForeignTableInRecordOrder()
{
    const QString path = m_dir.filePath(QStringLiteral("foreign.dbf"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(handMadeTable());
    // Closing flushes the buffered bytes; without it DbfTable could open a file that is still
    // empty.
    file.close();

    DbfTable table;
    QVERIFY2(table.open(path), qPrintable(table.errorString()));
    // The deleted record still counts and keeps its number. rows() leaves it out, so the two rows
    // below carry the record numbers 0 and 2, not 0 and 1.
    QCOMPARE(table.recordCount(), 3);
    // Field names are found whatever their case, here and in the values passed to addRecord and
    // selectWhere.
    QCOMPARE(table.fieldIndex(QStringLiteral("qty")), 1);
    QCOMPARE(table.fields().at(0).width, 8);
    QVERIFY(table.isDeleted(1));

    const auto rows = table.rows();
    QVERIFY(rows);
    QCOMPARE(rows->size(), 2);
    QCOMPARE(rows->at(0).record, 0);
    // The stored cell for the number is "  42"; unlike a text, a number loses its leading blanks
    // too.
    QCOMPARE(rows->at(0).values, QStringList({QStringLiteral("Müller"), QStringLiteral("42"), QStringLiteral("T")}));
    QCOMPARE(rows->at(1).record, 2);
    // Leading blanks of a text are kept, only the padding goes.
    QCOMPARE(rows->at(1).values, QStringList({QStringLiteral("  two"), QStringLiteral("-3"), QString()}));
    QCOMPARE(rows->at(1).value(QStringLiteral("Name")), QStringLiteral("  two"));
    QVERIFY(rows->at(1).value(QStringLiteral("NOSUCH")).isNull());
}

void tst_DbfTable::writtenRecordsReadBack()
{
    const QString path = m_dir.filePath(QStringLiteral("written.dbf"));
    {
        DbfTable table;
        QVERIFY2(table.create(path, kSupportLike), qPrintable(table.errorString()));
        // A refused record must not use up a number: the next successful addRecord still returns
        // 0.
        QVERIFY(!table.addRecord({{QStringLiteral("marke"), QStringLiteral("Škoda")}})); // not ISO-8859-1
        QCOMPARE(table.addRecord({{QStringLiteral("marke"), QStringLiteral("Citroën")}, {QStringLiteral("YEAR"), QStringLiteral("2004")},
                                  {QStringLiteral("CHECKED"), QStringLiteral("t")}, {QStringLiteral("SAVED"), QStringLiteral("20240131")}}),
                 std::optional<int>(0));
        QCOMPARE(table.addRecord({{QStringLiteral("YEAR"), QStringLiteral("99")}}), std::optional<int>(1));
        // No close: every write must already be in the file.
        DbfTable reader;
        // The reader opens the file while the writing table is still open in the same scope, which
        // is what proves that nothing waits for a close.
        QVERIFY2(reader.open(path), qPrintable(reader.errorString()));
        const auto rows = reader.rows();
        QVERIFY(rows);
        QCOMPARE(rows->size(), 2);
        // The logical value was given as a small t and comes back as T.
        QCOMPARE(rows->at(0).values, QStringList({QStringLiteral("Citroën"), QStringLiteral("2004"), QStringLiteral("T"), QStringLiteral("20240131")}));
        // Fields left out of addRecord are stored blank and read back empty. The comparison does
        // not tell a null string from an empty one.
        QCOMPARE(rows->at(1).values, QStringList({QString(), QStringLiteral("99"), QString(), QString()}));
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The raw bytes are checked as well, because a writer and a reader that shared the same
    // mistake would still agree with each other.
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.contains("Citro\xEBn")); // ISO-8859-1 in the file, padded with blanks
    QVERIFY(bytes.contains("  99"));       // numbers right-aligned
}

void tst_DbfTable::updateAndDeletePersist()
{
    const QString path = m_dir.filePath(QStringLiteral("edit.dbf"));
    {
        DbfTable table;
        QVERIFY(table.create(path, kSupportLike));
        for (const char *make : {"AUDI", "BMW", "FIAT", "OPEL"})
            QVERIFY(table.addRecord({{QStringLiteral("MARKE"), QString::fromLatin1(make)}}));
    }
    {
        DbfTable table;
        QVERIFY(table.open(path, DbfTable::Mode::ReadWrite));
        QVERIFY(table.deleteRecord(1));
        // Only the named field changes: FIAT must still be in MARKE when the file is read again.
        QVERIFY(table.updateRecord(2, {{QStringLiteral("YEAR"), QStringLiteral("1999")}}));
        QVERIFY(!table.updateRecord(1, {{QStringLiteral("YEAR"), QStringLiteral("1")}})); // deleted
        // Records 0 to 3 exist here, so 4 is the first number past the end. This has to stand
        // before the addRecord below, which creates record 4.
        QVERIFY(!table.updateRecord(4, {}));
        QVERIFY(table.addRecord({{QStringLiteral("MARKE"), QStringLiteral("VW")}}));
    }
    DbfTable table;
    QVERIFY(table.open(path));
    const auto rows = table.rows();
    QVERIFY(rows);
    QStringList seen;
    // The two texts go into one arg call, which fills %2 and %3 in a single pass, so a percent
    // sign in a value would not be taken for a place marker.
    for (const DbfRow &row : *rows)
        seen << QStringLiteral("%1:%2:%3").arg(row.record).arg(row.value(QStringLiteral("MARKE")), row.value(QStringLiteral("YEAR")));
    QCOMPARE(seen, QStringList({QStringLiteral("0:AUDI:"), QStringLiteral("2:FIAT:1999"), QStringLiteral("3:OPEL:"), QStringLiteral("4:VW:")}));
}

void tst_DbfTable::selectWhere_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("ignoreCase");
    QTest::addColumn<QList<int>>("records");
    // The records come from the key list in selectWhere, numbered from 0: Main, MAIN, main,
    // Mainwindow, Main, an empty one, and a last Main that is deleted. Changing that list means
    // changing the numbers here.
    QTest::newRow("exact") << "Main" << false << QList<int>{0, 4};
    QTest::newRow("exact, other case") << "MAIN" << false << QList<int>{1};
    QTest::newRow("any case, record order, deleted skipped") << "main" << true << QList<int>{0, 1, 2, 4};
    QTest::newRow("prefix is no match") << "Mai" << true << QList<int>{};
    QTest::newRow("empty value finds empty fields") << "" << false << QList<int>{5};
}

void tst_DbfTable::selectWhere()
{
    QFETCH(QString, value);
    QFETCH(bool, ignoreCase);
    QFETCH(QList<int>, records);

    const QString path = m_dir.filePath(QStringLiteral("select.dbf"));
    DbfTable table;
    // Each data row creates the table anew under the same path, so create has to replace the table
    // left by the row before.
    QVERIFY(table.create(path, {{QStringLiteral("WINDOW"), 'C', 12, 0}, {QStringLiteral("STRING"), 'C', 20, 0}}));
    for (const char *key : {"Main", "MAIN", "main", "Mainwindow", "Main", "", "Main"})
        QVERIFY(table.addRecord({{QStringLiteral("WINDOW"), QString::fromLatin1(key)}}));
    QVERIFY(table.deleteRecord(6));
    // An unknown field gives no result at all, while a value that is not found gives an empty
    // list, as the prefix row expects.
    QVERIFY(!table.selectWhere(QStringLiteral("NOSUCH"), value));

    const auto rows = table.selectWhere(QStringLiteral("window"), value, ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive);
    QVERIFY(rows);
    QList<int> found;
    for (const DbfRow &row : *rows)
        found << row.record;
    QCOMPARE(found, records);
}

void tst_DbfTable::openFailures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content"); // empty: no file at all
    QTest::newRow("missing file") << "missing.dbf" << QByteArray();
    QTest::newRow("not a table") << "text.dbf" << QByteArray("hello, this is no dBASE table at all\n");
    // 40 bytes hold the complete 32-byte header but only 8 bytes of the first field descriptor.
    QTest::newRow("header cut short") << "short.dbf" << handMadeTable().left(40);
    // The content is a valid table, so only the file name can be the reason for the refusal.
    QTest::newRow("other file name") << "table.bak" << handMadeTable();
    // A header that claims more than the file holds, the first one two billion records.
    QTest::newRow("two billion records") << "huge.dbf" << patchedHeader(4, 0x7FFFFFFF, 4);
    // Four records would need 129 + 4 * 14 = 185 bytes, and the file has 172.
    QTest::newRow("one record more than the file") << "more.dbf" << patchedHeader(4, 4, 4);
    QTest::newRow("records longer than the file") << "long.dbf" << patchedHeader(10, 4000, 2);
    // The fields and the deletion flag take 14 bytes, so with a record length of 5 a field would
    // be read from the following records.
    QTest::newRow("records shorter than their fields") << "narrow.dbf" << patchedHeader(10, 5, 2);
    QTest::newRow("header longer than the file") << "head.dbf" << patchedHeader(8, 60000, 2);
}

void tst_DbfTable::openFailures()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    const QString path = m_dir.filePath(name);
    // The inner scope closes the file before the table opens it.
    if (!content.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    DbfTable table;
    QVERIFY(!table.open(path));
    QVERIFY(!table.isOpen());
    QVERIFY(!table.errorString().isEmpty());
    // After a failed open the object must refuse reading and writing alike instead of working on a
    // half-read header.
    QVERIFY(!table.rows());
    QVERIFY(!table.selectWhere(QStringLiteral("NAME"), QStringLiteral("x")));
    QVERIFY(!table.addRecord({}));
    QVERIFY(!table.open(path, DbfTable::Mode::ReadWrite));
    // This comes after the read-write attempt, which is the one that could change the file. For
    // the missing file both sides are 0, because QFileInfo reports size 0 for a file that does not
    // exist.
    QCOMPARE(QFileInfo(path).size(), qint64(content.size())); // never grown
}

void tst_DbfTable::writeFailuresLeaveTableUnchanged_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("unknown field") << "COLOUR" << "red" << false;
    // The text has 21 letters, one more than MARKE holds. It must be refused and not cut.
    QTest::newRow("text too long") << "MARKE" << "ABCDEFGHIJKLMNOPQRSTU" << false;
    QTest::newRow("not ISO-8859-1") << "MARKE" << "Жигули" << false;
    QTest::newRow("not a number") << "YEAR" << "19x9" << false;
    QTest::newRow("number too wide") << "YEAR" << "20240" << false;
    QTest::newRow("not a logical") << "CHECKED" << "yes" << false;
    QTest::newRow("not a date") << "SAVED" << "2024-01-31" << false;
    // The value is valid here, so the refusal can only come from the open mode.
    QTest::newRow("opened for reading") << "MARKE" << "BMW" << true;
}

void tst_DbfTable::writeFailuresLeaveTableUnchanged()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(bool, readOnly);
    const QString path = m_dir.filePath(QStringLiteral("unchanged.dbf"));
    {
        DbfTable table;
        QVERIFY(table.create(path, kSupportLike));
        QVERIFY(table.addRecord({{QStringLiteral("MARKE"), QStringLiteral("AUDI")}}));
    }
    DbfTable table;
    QVERIFY(table.open(path, readOnly ? DbfTable::Mode::ReadOnly : DbfTable::Mode::ReadWrite));
    // A good value goes along with the bad one, so that a writer storing fields one by one would
    // be caught: either all values are written or none.
    QVERIFY(!table.addRecord({{QStringLiteral("MARKE"), QStringLiteral("OK")}, {field, value}}));
    QVERIFY(!table.errorString().isEmpty());
    QVERIFY(!table.updateRecord(0, {{QStringLiteral("YEAR"), QStringLiteral("2000")}, {field, value}}));
    // Deleting is checked for the read-only row only. In the other rows it would succeed and the
    // record expected below would be gone.
    if (readOnly)
        QVERIFY(!table.deleteRecord(0));

    DbfTable reader;
    QVERIFY(reader.open(path));
    const auto rows = reader.rows();
    QVERIFY(rows);
    QCOMPARE(rows->size(), 1);
    // YEAR must be empty: 2000 was valid in the refused update and may not have been left behind.
    QCOMPARE(rows->at(0).values, QStringList({QStringLiteral("AUDI"), QString(), QString(), QString()}));
}

void tst_DbfTable::plainTableKeepsItsLayout()
{
    // Written without a code page, a table is the dBASE III layout of the hand-made one, with the
    // language-driver byte every delivered table has carried.
    const QString path = m_dir.filePath(QStringLiteral("layout.dbf"));
    {
        DbfTable table;
        QVERIFY(table.create(path, {{QStringLiteral("NAME"), 'C', 8, 0}, {QStringLiteral("QTY"), 'N', 4, 0},
                                    {QStringLiteral("OK"), 'L', 1, 0}}));
        QVERIFY(table.addRecord({{QStringLiteral("NAME"), QStringLiteral("Müller")}, {QStringLiteral("QTY"), QStringLiteral("42")},
                                 {QStringLiteral("OK"), QStringLiteral("T")}}));
        QVERIFY(table.addRecord({{QStringLiteral("NAME"), QStringLiteral("Gone")}, {QStringLiteral("QTY"), QStringLiteral("1")},
                                 {QStringLiteral("OK"), QStringLiteral("F")}}));
        // OK is not given and must become a single blank, as in the third hand-made record.
        QVERIFY(table.addRecord({{QStringLiteral("NAME"), QStringLiteral("  two")}, {QStringLiteral("QTY"), QStringLiteral("-3")}}));
        // Deleting changes the flag byte only; the comparison below expects the name, number and
        // logical of the record still in place behind the *.
        QVERIFY(table.deleteRecord(1));
        QVERIFY(table.codePage() == DbfTable::TextCodePage::Iso8859_1);
    }
    QByteArray expected = handMadeTable();
    // Byte 29 is the one difference allowed. Everything else is compared byte by byte, including
    // the header length, the date bytes and the end-of-file mark.
    expected[29] = char(0x57);
    QCOMPARE(fileBytes(path), expected);
}

void tst_DbfTable::windows1250TableRoundTrip()
{
    const QString path = m_dir.filePath(QStringLiteral("central.dbf"));
    const QString czech = QStringLiteral("Příliš žluťoučký kůň úpěl ďábelské ódy");
    {
        DbfTable table;
        QVERIFY(table.create(path, {{QStringLiteral("STRING"), 'C', 60, 0}}, DbfTable::TextCodePage::Windows1250));
        QVERIFY(table.addRecord({{QStringLiteral("STRING"), czech}}));
        // The text uses the comma-below letters, which are stored as the cedilla ones: Ș becomes
        // 0xAA, ț 0xFE and ș 0xBA in the bytes checked further down.
        QVERIFY(table.addRecord({{QStringLiteral("STRING"), QStringLiteral("Știință și țară: ăâî ȘȚ")}}));
        QVERIFY(!table.addRecord({{QStringLiteral("STRING"), QStringLiteral("Жигули")}}));
        QVERIFY2(table.errorString().contains(QStringLiteral("Windows-1250")), qPrintable(table.errorString()));
    }
    const QByteArray bytes = fileBytes(path);
    QCOMPARE(quint8(bytes.at(29)), quint8(0xC8));
    QVERIFY(bytes.contains("\x9Elu\x9Dou\xE8k\xFD k\xF9\xF2")); // one byte a letter
    // The literal is split after \xFE because the a that follows is a hex digit and would
    // otherwise be read as part of the escape.
    QVERIFY(bytes.contains("\xAAtiin\xFE\xE3 \xBAi \xFE" "ar\xE3"));

    {
        DbfTable table;
        // The code page is not passed again; it has to come from byte 29 of the file and then also
        // govern the update below.
        QVERIFY(table.open(path, DbfTable::Mode::ReadWrite));
        QVERIFY(table.codePage() == DbfTable::TextCodePage::Windows1250);
        QVERIFY(table.updateRecord(1, {{QStringLiteral("STRING"), QStringLiteral("Țară")}}));
        const auto rows = table.rows();
        QVERIFY(rows);
        // Windows-1250 holds s and t with comma below only in their cedilla forms.
        QCOMPARE(rows->at(0).values.at(0), czech);
        QCOMPARE(rows->at(1).values.at(0), QStringLiteral("Ţară"));
    }

    // The language-driver byte alone decides: the same bytes under the usual one read as ISO-8859-1.
    QByteArray latin = fileBytes(path);
    latin[29] = char(0x57);
    const QString relabelled = m_dir.filePath(QStringLiteral("relabelled.dbf"));
    writeFile(relabelled, latin);
    DbfTable table;
    QVERIFY(table.open(relabelled));
    QVERIFY(table.codePage() == DbfTable::TextCodePage::Iso8859_1);
    const auto rows = table.rows();
    QVERIFY(rows);
    // The stored bytes 0xDE and 0xE3 stand for Ţ and ă in Windows-1250 but for Þ and ã in
    // ISO-8859-1, so the same cell now reads Þarã.
    QCOMPARE(rows->at(1).values.at(0), QString::fromLatin1("\xDE" "ar\xE3"));
}

void tst_DbfTable::packRemovesDeletedRecordsFromTheFile()
{
    const QString path = m_dir.filePath(QStringLiteral("packed.dbf"));
    writeFile(path, handMadeTable());
    {
        DbfTable reader;
        QVERIFY(reader.open(path));
        QVERIFY(!reader.pack()); // read-only
        QCOMPARE(fileBytes(path), handMadeTable());
    }
    DbfTable table;
    QVERIFY(table.open(path, DbfTable::Mode::ReadWrite));
    QVERIFY2(table.pack(), qPrintable(table.errorString()));

    // The foreign header byte for byte but for the count; the deleted record is gone from the file.
    QByteArray expected = handMadeTable();
    expected[4] = 2;
    // The 14 bytes are one whole record, the flag and 13 bytes of fields. The file shrinks from
    // 172 to 158 bytes.
    expected.remove(expected.indexOf("*Gone"), 14);
    QCOMPARE(fileBytes(path), expected);

    // Still open, renumbered, and written on as before.
    QCOMPARE(table.recordCount(), 2);
    // The new record gets number 2, the next one after the renumbered 0 and 1. Record numbers kept
    // from before a pack are no longer valid.
    QCOMPARE(table.addRecord({{QStringLiteral("NAME"), QStringLiteral("three")}}), std::optional<int>(2));
    // This deletes Müller, which is now record 0, so the second pack moves both remaining records
    // down by one.
    QVERIFY(table.deleteRecord(0));
    QVERIFY(table.pack());
    DbfTable reader;
    QVERIFY(reader.open(path));
    QCOMPARE(reader.recordCount(), 2);
    const auto rows = reader.rows();
    QVERIFY(rows);
    QStringList names;
    for (const DbfRow &row : *rows)
        names << QStringLiteral("%1:%2").arg(row.record).arg(row.value(QStringLiteral("NAME")));
    QCOMPARE(names, QStringList({QStringLiteral("0:  two"), QStringLiteral("1:three")}));
}

void tst_DbfTable::heldText_data()
{
    QTest::addColumn<bool>("central");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("held");
    QTest::newRow("Latin-1 keeps its own letters") << false << "Citroën Größe" << "Citroën Größe";
    // Only letters the code page lacks are changed: č becomes c, while í and á are in ISO-8859-1
    // and stay.
    QTest::newRow("Latin-1: Czech letters lose their accents") << false << "<Ruční zadání>" << "<Rucní zadání>";
    QTest::newRow("Latin-1: Romanian letters too") << false << "Introducere manuală ș ț" << "Introducere manuala s t";
    QTest::newRow("Latin-1: no letter to fall back on") << false << "œ € Ж" << "? ? ?";
    // The comma-below letters are returned unchanged although the table stores them in their
    // cedilla form, as windows1250TableRoundTrip shows.
    QTest::newRow("1250 keeps Czech and Romanian") << true << "Ruční ș Ț" << "Ruční ș Ț";
    QTest::newRow("1250: French letters it lacks") << true << "Saisie à côté" << "Saisie a côté";
    // The character lies above U+FFFF and takes two QChars in a QString, yet it must give one
    // question mark, not two.
    QTest::newRow("outside the plane") << true << QString::fromUtf8("\xF0\x9F\x9A\x97 car") << "? car";
}

void tst_DbfTable::heldText()
{
    QFETCH(bool, central);
    QFETCH(QString, text);
    QFETCH(QString, held);
    DbfTable table;
    QVERIFY(table.create(m_dir.filePath(QStringLiteral("held.dbf")), {{QStringLiteral("STRING"), 'C', 60, 0}},
                         central ? DbfTable::TextCodePage::Windows1250 : DbfTable::TextCodePage::Iso8859_1));
    QCOMPARE(table.heldText(text), held);
    // Whatever heldText returns must be accepted by addRecord, which refuses letters outside the
    // table's code page.
    QVERIFY(table.addRecord({{QStringLiteral("STRING"), table.heldText(text)}}));
}

void tst_DbfTable::generatorRoundTrip()
{
    const QString output = m_dir.filePath(QStringLiteral("RoundTrip.dbf"));
    const QString error = runGenerator(QStringLiteral(KELVARO_TEST_DATA "/roundtrip.tbl"), output);
    QVERIFY2(error.isEmpty(), qPrintable(error));

    DbfTable table;
    QVERIFY2(table.open(output), qPrintable(table.errorString()));
    QCOMPARE(table.fields().size(), 4);
    QCOMPARE(table.fields().at(1).width, 60);
    QCOMPARE(table.fields().at(3).type, 'N');
    const auto rows = table.rows();
    QVERIFY(rows);

    // These are the records of roundtrip.tbl in file order, with the text already unscrambled. The
    // escapes are C++ ones: the first text holds a real tab, line feed and carriage return and a
    // single backslash.
    const QList<QStringList> expected = {
        {"esc", "tab\there, line\nfeed, cr\r, back\\slash", "Käse über", "12"},
        {"short", "nur zwei Grüße", "", ""},
        {"plain", "The quick brown fox: ~!{}|", "  leading blanks", "-7"},
        {"edge", " ~", "\\", ""},
    };
    QCOMPARE(rows->size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        QStringList values = rows->at(i).values;
        // The stored text must differ from the plain one first, otherwise a generator that
        // scrambled nothing could go unnoticed. Only column 1 is unscrambled; the other cells are
        // compared as stored.
        QVERIFY2(values.at(1) != expected.at(i).at(1), "the text is stored scrambled");
        values[1] = unscrambled(values.at(1));
        QCOMPARE(values, expected.at(i));
    }
}

void tst_DbfTable::generatorWritesWindows1250()
{
    const QString input = m_dir.filePath(QStringLiteral("central.tbl"));
    const QString output = m_dir.filePath(QStringLiteral("Central.dbf"));
    // Without further cells, @codepage applies to the whole table, so the table itself must report
    // Windows-1250 when opened.
    writeFile(input, QStringLiteral("@fields\tKEY:C:10\tTEXT:C:60\n@scramble\tTEXT\n@codepage\t1250\n"
                                    "cs\tZobrazit chybové kódy (DTC) – řídicí jednotka\n"
                                    "ro\tAfișează codurile de eroare ale ștecherului\n").toUtf8());
    const QString error = runGenerator(input, output);
    QVERIFY2(error.isEmpty(), qPrintable(error));

    DbfTable table;
    QVERIFY2(table.open(output), qPrintable(table.errorString()));
    QVERIFY(table.codePage() == DbfTable::TextCodePage::Windows1250);
    const auto rows = table.rows();
    QVERIFY(rows);
    QCOMPARE(rows->size(), 2);
    QCOMPARE(unscrambled(rows->at(0).values.at(1)), QStringLiteral("Zobrazit chybové kódy (DTC) – řídicí jednotka"));
    // The source has ș with comma below, the table returns ş with cedilla, so the expected text
    // differs from the input on purpose.
    QCOMPARE(unscrambled(rows->at(1).values.at(1)), QStringLiteral("Afişează codurile de eroare ale ştecherului"));
}

void tst_DbfTable::generatorWritesSomeRecordsInWindows1250()
{
    // The table stays ISO-8859-1: the German record keeps its letters, the Czech and Romanian
    // ones hold the Windows-1250 bytes of theirs, key cells and scrambling as in any record.
    const QString input = m_dir.filePath(QStringLiteral("mixed.tbl"));
    const QString output = m_dir.filePath(QStringLiteral("Mixed.dbf"));
    const QString german = QStringLiteral("Kühlmittel Stromkreis Unterbrechung (Bank 1) ß");
    const QString czech = QStringLiteral("Snímač teploty - přerušení (řada 1)");
    // This text uses the cedilla letters from the start. In records chosen by @codepage the
    // generator refuses the comma forms, as a row of generatorRejectsBadSources_data shows.
    const QString romanian = QStringLiteral("Circuit senzor - întrerupere (Bancul 1) ş ţ Ă");
    // Here @codepage names a field and the values that select records: those with CZECH or
    // RUMANIAN in LANG are written in Windows-1250, the others in the code page of the table.
    writeFile(input, QStringLiteral("@fields\tLANG:C:10\tTEXT:C:60\n@scramble\tTEXT\n@codepage\t1250\tLANG\tCZECH\tRUMANIAN\n"
                                    "GERMAN\t%1\nCZECH\t%2\nRUMANIAN\t%3\n").arg(german, czech, romanian).toUtf8());
    const QString error = runGenerator(input, output);
    QVERIFY2(error.isEmpty(), qPrintable(error));

    DbfTable table;
    QVERIFY2(table.open(output), qPrintable(table.errorString()));
    QVERIFY(table.codePage() == DbfTable::TextCodePage::Iso8859_1);
    const auto rows = table.rows();
    QVERIFY(rows);
    QCOMPARE(rows->size(), 3);
    QCOMPARE(rows->at(0).values.at(0), QStringLiteral("GERMAN"));
    QCOMPARE(unscrambled(rows->at(0).values.at(1)), german);
    QCOMPARE(rows->at(1).values.at(0), QStringLiteral("CZECH"));
    // The table decodes as ISO-8859-1, which turns each byte into the character of the same
    // number. The text is therefore unscrambled first, then toLatin1 gives the bytes back, and
    // only then are they decoded as Windows-1250.
    QCOMPARE(CodePage::windows1250().decode(unscrambled(rows->at(1).values.at(1)).toLatin1()), czech);
    QCOMPARE(CodePage::windows1250().decode(unscrambled(rows->at(2).values.at(1)).toLatin1()), romanian);
}

void tst_DbfTable::generatorRejectsBadSources_data()
{
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<int>("line"); // 0: no line to name
    // Line numbers count from 1 and include comments, headers and blank lines, as the rows
    // starting with a comment or holding an empty line show.
    QTest::newRow("unknown escape") << QByteArray("@fields\tA:C:5\nx\\qy\n") << 2;
    QTest::newRow("lone backslash at the end") << QByteArray("@fields\tA:C:5\nab\\\n") << 2;
    QTest::newRow("more cells than fields") << QByteArray("@fields\tA:C:5\na\tb\n") << 2;
    QTest::newRow("record before @fields") << QByteArray("a\n@fields\tA:C:5\n") << 1;
    QTest::newRow("second @fields") << QByteArray("@fields\tA:C:5\n@fields\tB:C:5\n") << 2;
    QTest::newRow("bad field spec") << QByteArray("# table\n@fields\tA:X:5\n") << 2;
    // A dBASE field name has 11 bytes with its closing zero, so 10 characters are the limit and
    // this one has 11.
    QTest::newRow("field name too long") << QByteArray("@fields\tELEVENCHARS:C:5\n") << 1;
    QTest::newRow("unknown header") << QByteArray("@fields\tA:C:5\n@sort\tA\n") << 2;
    QTest::newRow("scramble of an unknown field") << QByteArray("@fields\tA:C:5\n@scramble\tB\n") << 2;
    QTest::newRow("scramble of a number") << QByteArray("@fields\tA:N:5\n@scramble\tA\n") << 2;
    QTest::newRow("scrambled text would end blank") << QByteArray("@fields\tA:C:9\n@scramble\tA\n\nHELL\x7F\n") << 4;
    // Trailing blanks cannot be told from the padding of the field and are dropped on reading, so
    // such a text would come back shorter. The same holds for the row before, where the blank
    // would only appear through scrambling.
    QTest::newRow("text ends with a blank") << QByteArray("@fields\tA:C:9\nab \n") << 2;
    QTest::newRow("text too long") << QByteArray("@fields\tA:C:3\nabcd\n") << 2;
    QTest::newRow("not ISO-8859-1") << QByteArray("@fields\tA:C:9\n\xD0\x96\n") << 2;
    QTest::newRow("not Windows-1250") << QByteArray("@codepage\t1250\n@fields\tA:C:9\n\xD0\x96\n") << 3;
    QTest::newRow("other code page") << QByteArray("@fields\tA:C:9\n@codepage\t1252\n") << 2;
    QTest::newRow("second @codepage") << QByteArray("@codepage\t1250\n@fields\tA:C:9\n@codepage\t1250\n") << 3;
    QTest::newRow("@codepage of records and of the table")
        << QByteArray("@fields\tA:C:9\n@codepage\t1250\tA\tx\n@codepage\t1250\n") << 3;
    QTest::newRow("@codepage of records before @fields") << QByteArray("@codepage\t1250\tA\tx\n@fields\tA:C:9\n") << 1;
    QTest::newRow("@codepage of an unknown field") << QByteArray("@fields\tA:C:9\n@codepage\t1250\tB\tx\n") << 2;
    QTest::newRow("@codepage of no value") << QByteArray("@fields\tA:C:9\n@codepage\t1250\tA\n") << 2;
    // Windows-1250 holds the Romanian s with cedilla only; the comma form would read back changed.
    QTest::newRow("record letter not in Windows-1250")
        << QByteArray("@fields\tA:C:9\tB:C:9\n@codepage\t1250\tA\tro\nde\tx\nro\t\xC8\x99\n") << 4;
    QTest::newRow("record letter in neither code page")
        << QByteArray("@fields\tA:C:9\tB:C:9\n@codepage\t1250\tA\tro\nro\t\xC3\xA0\n") << 3;
    QTest::newRow("not UTF-8") << QByteArray("@fields\tA:C:9\n\xE4\n") << 0;
    QTest::newRow("not a number") << QByteArray("@fields\tN:N:5\n12a\n") << 2;
    QTest::newRow("no @fields") << QByteArray("# nothing\n") << 0;
}

void tst_DbfTable::generatorRejectsBadSources()
{
    QFETCH(QByteArray, source);
    QFETCH(int, line);
    const QString input = m_dir.filePath(QStringLiteral("bad.tbl"));
    const QString output = m_dir.filePath(QStringLiteral("Bad.dbf"));
    writeFile(input, source);
    // All rows share the output path, so a file left by an earlier row would make the last check
    // fail for the wrong reason.
    QFile::remove(output);

    QProcess gen;
    // The generator is started directly and not through runGenerator, because the exit code itself
    // is checked here and failure is the expected outcome.
    gen.start(QStringLiteral(KELVARO_DBFGEN), {input, output});
    QVERIFY(gen.waitForFinished());
    const QString error = QString::fromLocal8Bit(gen.readAllStandardError());
    QVERIFY(gen.exitCode() != 0);
    if (line > 0)
        QVERIFY2(error.contains(QStringLiteral("bad.tbl:%1:").arg(line)), qPrintable(error));
    QVERIFY2(!QFile::exists(output), "no half-written table is left");
}

// The guiless main sets up a QCoreApplication, so the tests need no display. The moc file is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_DbfTable)
#include "tst_dbftable.moc"
