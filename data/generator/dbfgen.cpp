// kelvaro_dbfgen: turns a table source (.tbl, UTF-8 text) into a dBASE III table.
//
//   # comment                        blank lines are ignored as well
//   @fields<TAB>NAME:TYPE:WIDTH[:DECIMALS]<TAB>...     exactly once, before any record
//   @scramble<TAB>FIELD...           character fields whose texts are stored scrambled
//   @codepage<TAB>1250               texts in Windows-1250 instead of ISO-8859-1, at most once
//   @codepage<TAB>1250<TAB>FIELD<TAB>VALUE...   the same for the records whose FIELD holds one of
//                                    the values only: the table stays ISO-8859-1 and holds their
//                                    Windows-1250 bytes, which its reader must know to decode
//   cell<TAB>cell...                 one record; missing cells stay empty
//
// Cells know the escapes \t \n \r and \\. Any fault is reported with its line and no table is left.
#include "platform/CodePage.h"
#include "platform/DbfTable.h"
#include "platform/TextScramble.h"

#include <QFile>
#include <QStringDecoder>
#include <QTextStream>

#include <cstdio>

namespace {

// Reads the whole source into memory, checks its structure line by line, and only then creates the
// table and appends the records one at a time. parseSource yields the fields, the header settings
// and the unescaped cells; writeTable encodes, scrambles and checks each cell before DbfTable gets
// it. Header lines that name fields must follow @fields, because names are turned into field
// indexes at once. A fault in either stage travels as a SourceError to main, which removes the
// table and reports the source line.
struct SourceRecord
{
    int line = 0;
    QStringList cells;
};

struct TableSource
{
    QList<DbfField> fields;
    // Counted from 1; a refusal by DbfTable::create is reported against this line.
    int fieldsLine = 0;
    QList<int> scrambled; // field indexes
    // Unset means ISO-8859-1, which main fills in; being optional, it also lets a second @codepage
    // line be noticed.
    std::optional<DbfTable::TextCodePage> codePage;
    // Records held in Windows-1250 within an ISO-8859-1 table: those whose field holds one of
    // the values.
    int windows1250Field = -1;
    QStringList windows1250Values;
    QList<SourceRecord> records;
};

// Thrown while parsing and while writing, and caught only in main. A line of 0 or less is reported
// without a line number.
class SourceError
{
public:
    SourceError(int line, QString message) : line(line), message(std::move(message)) {}
    int line;
    QString message;
};

// Checks the shape and the numbers' syntax only: PRICE:N:8:2 gives type N, width 8 and 2 decimals,
// while PRICE:N or PRICE:NUM:8 gives nothing. Whether the type is known or the width sensible is
// not looked at here.
std::optional<DbfField> parseField(const QString &spec)
{
    const QStringList parts = spec.split(QLatin1Char(':'));
    if (parts.size() < 3 || parts.size() > 4 || parts.at(1).size() != 1)
        return std::nullopt;
    DbfField field;
    field.name = parts.at(0);
    field.type = parts.at(1).at(0).toLatin1();
    bool ok = false;
    field.width = parts.at(2).toInt(&ok);
    if (!ok)
        return std::nullopt;
    if (parts.size() == 4) {
        field.decimals = parts.at(3).toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    return field;
}

// Runs on cells already split at tabs and line ends, so an escaped tab or newline stays inside its
// cell. One pass from left to right: the three characters \\n become a backslash and an n, not a
// line break.
QString unescape(const QString &cell, int line)
{
    QString text;
    text.reserve(cell.size());
    for (qsizetype i = 0; i < cell.size(); ++i) {
        const QChar c = cell.at(i);
        if (c != QLatin1Char('\\')) {
            text.append(c);
            continue;
        }
        // Steps on to the character after the backslash; the test must come before the switch
        // reads it, or a trailing backslash would read past the end.
        if (++i == cell.size())
            throw SourceError(line, QStringLiteral("a cell ends with a lone backslash"));
        switch (cell.at(i).unicode()) {
        case 't': text.append(QLatin1Char('\t')); break;
        case 'n': text.append(QLatin1Char('\n')); break;
        case 'r': text.append(QLatin1Char('\r')); break;
        case '\\': text.append(QLatin1Char('\\')); break;
        default: throw SourceError(line, QStringLiteral("unknown escape \\%1").arg(cell.at(i)));
        }
    }
    return text;
}

// Works on single bytes, one character each, so the length stays the same; characters above 0xFF
// pass through unchanged.
QString scrambled(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        if (c.unicode() <= 0xFF)
            c = QChar(TextScramble::scramble(static_cast<unsigned char>(c.unicode())));
    }
    return out;
}

// Ignores case; with duplicate names the first field wins, and -1 means no such field.
int fieldIndex(const QList<DbfField> &fields, const QString &name)
{
    for (int i = 0; i < fields.size(); ++i) {
        if (fields.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

TableSource parseSource(const QString &text)
{
    TableSource source;
    bool haveFields = false;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int n = 0; n < lines.size(); ++n) {
        const int lineNo = n + 1;
        QString line = lines.at(n);
        // Accepts sources with CR LF line ends; a CR left in place would become part of the last
        // cell.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // An empty line passes as blank too (0 blanks of 0 characters), which also covers the
        // piece after the final newline. A line of tabs alone is not blank: it becomes a record of
        // empty cells.
        if (line.startsWith(QLatin1Char('#')) || line.count(QLatin1Char(' ')) == line.size())
            continue;
        QStringList cells = line.split(QLatin1Char('\t'));
        if (line.startsWith(QLatin1Char('@'))) {
            // Taking the keyword off leaves only the arguments, so cells.at(0) is the first of
            // them from here on.
            const QString keyword = cells.takeFirst();
            if (keyword == QLatin1String("@fields")) {
                if (haveFields)
                    throw SourceError(lineNo, QStringLiteral("a second @fields line"));
                if (!source.records.isEmpty())
                    throw SourceError(lineNo, QStringLiteral("@fields after the first record"));
                if (cells.isEmpty())
                    throw SourceError(lineNo, QStringLiteral("@fields names no field"));
                for (const QString &spec : cells) {
                    const std::optional<DbfField> field = parseField(spec);
                    if (!field)
                        throw SourceError(lineNo, QStringLiteral("\"%1\" is not NAME:TYPE:WIDTH[:DECIMALS]").arg(spec));
                    source.fields.append(*field);
                }
                haveFields = true;
                source.fieldsLine = lineNo;
            } else if (keyword == QLatin1String("@scramble")) {
                if (!haveFields)
                    throw SourceError(lineNo, QStringLiteral("@scramble before @fields"));
                for (const QString &name : cells) {
                    const int index = fieldIndex(source.fields, name);
                    if (index < 0)
                        throw SourceError(lineNo, QStringLiteral("@scramble names the unknown field \"%1\"").arg(name));
                    if (source.fields.at(index).type != 'C')
                        throw SourceError(lineNo, QStringLiteral("@scramble names \"%1\", which is not a character field").arg(name));
                    if (!source.scrambled.contains(index))
                        source.scrambled.append(index);
                }
            } else if (keyword == QLatin1String("@codepage")) {
                // The two forms exclude each other as well: each sets one of these members, and
                // either one being set refuses another line.
                if (source.codePage || source.windows1250Field >= 0)
                    throw SourceError(lineNo, QStringLiteral("a second @codepage line"));
                if (cells.value(0) != QLatin1String("1250"))
                    throw SourceError(lineNo, QStringLiteral("@codepage knows only 1250"));
                // The form for the whole table names no field, so it may stand before @fields.
                if (cells.size() == 1) {
                    source.codePage = DbfTable::TextCodePage::Windows1250;
                    continue;
                }
                if (!haveFields)
                    throw SourceError(lineNo, QStringLiteral("@codepage for some records before @fields"));
                const int index = fieldIndex(source.fields, cells.at(1));
                if (index < 0)
                    throw SourceError(lineNo, QStringLiteral("@codepage names the unknown field \"%1\"").arg(cells.at(1)));
                if (cells.size() < 3)
                    throw SourceError(lineNo, QStringLiteral("@codepage names no value of field %1").arg(cells.at(1)));
                source.windows1250Field = index;
                // The arguments are 1250, the field, then the values, hence the start at index 2.
                source.windows1250Values = cells.mid(2);
            } else {
                throw SourceError(lineNo, QStringLiteral("unknown header line %1").arg(keyword));
            }
            continue;
        }
        if (!haveFields)
            throw SourceError(lineNo, QStringLiteral("a record before the @fields line"));
        // writeTable looks up the field of each cell by position and relies on this limit; fewer
        // cells are fine.
        if (cells.size() > source.fields.size())
            throw SourceError(lineNo, QStringLiteral("%1 cells for %2 fields").arg(cells.size()).arg(source.fields.size()));
        for (QString &cell : cells)
            cell = unescape(cell, lineNo);
        source.records.append(SourceRecord{lineNo, cells});
    }
    if (!haveFields)
        throw SourceError(lines.size(), QStringLiteral("no @fields line"));
    return source;
}

// The match is exact, case included; a record too short to reach the field counts as holding an
// empty text there.
bool heldInWindows1250(const TableSource &source, const SourceRecord &record)
{
    return source.windows1250Field >= 0 && source.windows1250Values.contains(record.cells.value(source.windows1250Field));
}

// The Windows-1250 bytes of a text as the ISO-8859-1 characters of the same numbers, which the
// table stores byte for byte. Only letters the code page holds as they are: a text of such a
// record must read back exactly as written.
QString windows1250Bytes(const DbfField &field, const QString &text, int line)
{
    // Cleared by the fallback for a character the code page lacks; its empty replacement never
    // gets stored, since the throw below follows.
    bool held = true;
    const QByteArray bytes = CodePage::windows1250().encode(text, [&held](char32_t) {
        held = false;
        return QByteArray();
    });
    if (!held)
        throw SourceError(line, QStringLiteral("field %1: \"%2\" cannot be stored in Windows-1250 (the Romanian s and t "
                                               "are written with cedilla)").arg(field.name, text));
    // For example, the Polish l with stroke is byte B3 in Windows-1250 and leaves here as the
    // character U+00B3.
    return QString::fromLatin1(bytes);
}

// Expects a table already created with source.fields. The order per cell matters: encoding comes
// before scrambling, so that the scramble sees the Windows-1250 bytes, and the blank test comes
// last, on the text as it will be stored.
void writeTable(const TableSource &source, DbfTable &table)
{
    for (const SourceRecord &record : source.records) {
        const bool inWindows1250 = heldInWindows1250(source, record);
        DbfValues values;
        for (int i = 0; i < record.cells.size(); ++i) {
            const DbfField &field = source.fields.at(i);
            QString text = record.cells.at(i);
            if (inWindows1250 && field.type == 'C')
                text = windows1250Bytes(field, text, record.line);
            if (source.scrambled.contains(i))
                text = scrambled(text);
            // Character fields are padded with blanks, which reading takes away again.
            if (field.type == 'C' && text.endsWith(QLatin1Char(' '))) {
                // Scrambling can turn a last character into a blank, so the message tells that
                // case from a blank written in the source.
                throw SourceError(record.line, source.scrambled.contains(i)
                    ? QStringLiteral("field %1 would end with a blank once scrambled and lose its last character").arg(field.name)
                    : QStringLiteral("field %1 ends with a blank").arg(field.name));
            }
            values.append({field.name, text});
        }
        if (!table.addRecord(values))
            throw SourceError(record.line, table.errorString());
    }
}

void report(const QString &text)
{
    QTextStream(stderr) << text << Qt::endl;
}

} // namespace

int main(int argc, char **argv)
{
    // Exit codes: 2 for wrong usage, 1 for a fault in reading, parsing or writing, 0 once the
    // table is written.
    if (argc != 3) {
        report(QStringLiteral("usage: kelvaro_dbfgen SOURCE.tbl TABLE.dbf"));
        return 2;
    }
    const QString sourcePath = QFile::decodeName(argv[1]);
    const QString tablePath = QFile::decodeName(argv[2]);

    QFile file(sourcePath);
    if (!file.open(QIODevice::ReadOnly)) {
        report(QStringLiteral("%1: %2").arg(sourcePath, file.errorString()));
        return 1;
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(file.readAll());
    // Up to here the table path is untouched, so an unreadable or badly encoded source leaves an
    // earlier table in place.
    if (decoder.hasError()) {
        report(QStringLiteral("%1: not valid UTF-8 text").arg(sourcePath));
        return 1;
    }

    // Declared outside the try block so that the handler can still close it.
    DbfTable table;
    try {
        const TableSource source = parseSource(text);
        if (!table.create(tablePath, source.fields, source.codePage.value_or(DbfTable::TextCodePage::Iso8859_1)))
            throw SourceError(source.fieldsLine, table.errorString());
        writeTable(source, table);
    } catch (const SourceError &e) {
        // Closed before the removal, as some platforms refuse to delete an open file. The removal
        // also follows a parsing fault, when nothing was created yet: a table from an earlier run
        // goes too.
        table.close();
        QFile::remove(tablePath);
        report(e.line > 0 ? QStringLiteral("%1:%2: %3").arg(sourcePath).arg(e.line).arg(e.message)
                          : QStringLiteral("%1: %2").arg(sourcePath, e.message));
        return 1;
    }
    table.close();
    return 0;
}
