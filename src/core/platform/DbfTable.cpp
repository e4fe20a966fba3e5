// dBASE III tables over shapelib. Records are read and written as whole raw tuples, so that
// every field is cut, padded and converted here and shapelib's own trimming never applies.
#include "platform/DbfTable.h"

#include "platform/CodePage.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <shapefil.h>

namespace {

// Shapelib's error hook takes only the message and no user pointer, so the text goes through this
// one variable, shared by all tables. Nothing clears it by itself: callers empty it before a
// shapelib call whose failure they report, or they would show an older message.
QString g_shapelibError; // last message shapelib reported through its error hook

void captureError(const char *message)
{
    g_shapelibError = QString::fromLocal8Bit(message);
}

// The defaults must be filled in first, since they set an error handler of their own that would
// replace captureError.
SAHooks hooks()
{
    SAHooks h;
    SASetupDefaultHooks(&h);
    h.Error = &captureError;
    return h;
}

DBFHandle handle(void *p)
{
    return static_cast<DBFHandle>(p);
}

// Decides the side on which encodeValue pads. 'F' occurs only in tables made elsewhere, because
// create() does not accept it.
bool isNumericType(char type)
{
    return type == 'N' || type == 'F';
}

bool validFieldName(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z][A-Za-z0-9_]{0,9}$"));
    return pattern.match(name).hasMatch();
}

// Language-driver bytes (header byte 29) of the code pages: 0x57 is what tables without a
// code page of their own have always carried.
constexpr int kLatinDriver = 0x57;
constexpr int kWindows1250Driver = 0xC8;

using TextCodePage = DbfTable::TextCodePage;

QString codePageName(TextCodePage codePage)
{
    return codePage == TextCodePage::Windows1250 ? QStringLiteral("Windows-1250") : QStringLiteral("ISO-8859-1");
}

// Gives nothing as soon as one character has no byte in the code page, so that callers refuse the
// text or replace the character themselves instead of storing a silent substitute.
std::optional<QByteArray> textBytes(const QString &text, TextCodePage codePage)
{
    if (codePage == TextCodePage::Windows1250) {
        bool held = true;
        // The callback stands in for a character the code page lacks. It adds no bytes and only
        // records the miss, which then discards the whole result.
        const QByteArray bytes = CodePage::windows1250().encode(CodePage::withCedillas(text), [&held](char32_t) {
            held = false;
            return QByteArray();
        });
        return held ? std::optional<QByteArray>(bytes) : std::nullopt;
    }
    // toLatin1() alone would put a replacement for what it cannot hold. Characters beyond U+FFFF
    // are refused too, since both their surrogates lie above 0xFF.
    for (const QChar c : text) {
        if (c.unicode() > 0xFF)
            return std::nullopt;
    }
    return text.toLatin1();
}

QString textOf(const QByteArray &bytes, TextCodePage codePage)
{
    return codePage == TextCodePage::Windows1250 ? CodePage::windows1250().decode(bytes) : QString::fromLatin1(bytes);
}

// The field's bytes for a text, or an error text when the text cannot be stored in it.
std::optional<QByteArray> encodeValue(const DbfField &field, const QString &text, TextCodePage codePage, QString *error)
{
    const std::optional<QByteArray> encoded = textBytes(text, codePage);
    if (!encoded) {
        *error = QStringLiteral("field %1: \"%2\" cannot be stored in %3").arg(field.name, text, codePageName(codePage));
        return std::nullopt;
    }
    QByteArray bytes = *encoded;
    bool valid = true;
    // Typed values are trimmed before they are checked, and a blank one is accepted as "no value".
    // Character texts, and types not named here, pass unchecked and untrimmed, so their trailing
    // blanks count towards the width.
    switch (field.type) {
    case 'N':
    case 'F': {
        // Takes "12", "-3.5", "5." and ".5", but no exponent, no decimal comma and no digit
        // grouping.
        static const QRegularExpression number(QStringLiteral("^[-+]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
        bytes = bytes.trimmed();
        valid = bytes.isEmpty() || number.match(QString::fromLatin1(bytes)).hasMatch();
        break;
    }
    case 'L':
        // Lower case is accepted and stored as upper case: "t" becomes "T".
        bytes = bytes.trimmed().toUpper();
        valid = bytes.isEmpty() || (bytes.size() == 1 && QByteArray("TFYN?").contains(bytes.at(0)));
        break;
    case 'D': {
        static const QRegularExpression date(QStringLiteral("^\\d{8}$"));
        bytes = bytes.trimmed();
        valid = bytes.isEmpty() || date.match(QString::fromLatin1(bytes)).hasMatch();
        break;
    }
    default:
        break;
    }
    if (!valid) {
        *error = QStringLiteral("field %1: \"%2\" is not a valid value of type %3")
                     .arg(field.name, text, QChar::fromLatin1(field.type));
        return std::nullopt;
    }
    // Measured after conversion and trimming. A text that is too long is refused, not cut, which
    // also keeps the padding length below from going negative.
    if (bytes.size() > field.width) {
        *error = QStringLiteral("field %1: \"%2\" is longer than %3 characters").arg(field.name, text).arg(field.width);
        return std::nullopt;
    }
    // The result has exactly the field's width, which putValues relies on. With width 6, the
    // number "12.5" becomes "  12.5" and the text "abc" becomes "abc   ".
    const QByteArray pad(field.width - bytes.size(), ' ');
    return isNumericType(field.type) ? pad + bytes : bytes + pad;
}

} // namespace

// Searches the shared field list in order and takes the value at the same position. A default-made
// row has no field list and gives the null text for every name.
QString DbfRow::value(const QString &field) const
{
    if (!fields)
        return QString();
    for (int i = 0; i < fields->size() && i < values.size(); ++i) {
        if (fields->at(i).name.compare(field, Qt::CaseInsensitive) == 0)
            return values.at(i);
    }
    return QString();
}

DbfTable::~DbfTable()
{
    close();
}

// Returns false so that callers can report and leave in one statement; those that return an
// optional ignore it and return nullopt. Only open() and create() clear the message, so
// errorString() tells something only right after a failure.
bool DbfTable::fail(const QString &message)
{
    m_error = message;
    return false;
}

// The table open before is closed first, so a failed open leaves none open. The header is checked
// last because the check needs the field widths that loadFields() collects.
bool DbfTable::open(const QString &path, Mode mode)
{
    close();
    m_error.clear();
    // shapelib replaces any extension by ".dbf", so anything else would open another file.
    if (!path.endsWith(QLatin1String(".dbf"), Qt::CaseInsensitive))
        return fail(QStringLiteral("not a .dbf file name: %1").arg(path));
    if (!QFileInfo(path).isFile())
        return fail(QStringLiteral("file not found: %1").arg(path));
    g_shapelibError.clear();
    SAHooks h = hooks();
    m_dbf = DBFOpenLL(QFile::encodeName(path).constData(), mode == Mode::ReadWrite ? "rb+" : "rb", &h);
    if (!m_dbf) {
        return fail(QStringLiteral("not a readable dBASE table: %1%2")
                        .arg(path, g_shapelibError.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(g_shapelibError)));
    }
    m_writable = mode == Mode::ReadWrite;
    m_path = path;
    m_codePage = handle(m_dbf)->iLanguageDriver == kWindows1250Driver ? TextCodePage::Windows1250 : TextCodePage::Iso8859_1;
    loadFields();
    // A header that claims more than the file holds would have records read from beyond its end
    // and new ones written there, growing the file to the size it claims.
    qint64 fieldBytes = 0;
    for (const DbfField &f : *m_fields)
        fieldBytes += f.width;
    const DBFHandle dbf = handle(m_dbf);
    const QString problem =
        headerProblem(dbf->nHeaderLength, dbf->nRecords, dbf->nRecordLength, fieldBytes, QFileInfo(path).size());
    // The table is already set up at this point, so it has to be closed again before failing.
    // close() leaves m_error alone, and the message is set after it.
    if (!problem.isEmpty()) {
        close();
        return fail(QStringLiteral("not a readable dBASE table: %1 (%2)").arg(path, problem));
    }
    return true;
}

// The order of the checks matters: the second guarantees a record length of at least 1 before the
// third divides by it. Dividing the space left also avoids a large product: with a header of 65
// bytes, records of 11 and a file of 120, (120 - 65) / 11 = 5 records are accepted and 6 refused.
QString DbfTable::headerProblem(qint64 headerLength, qint64 records, qint64 recordLength, qint64 fieldBytes,
                                qint64 fileSize)
{
    // 33 is the 32-byte file header plus the one byte that ends the field descriptors.
    if (headerLength < 33 || headerLength > fileSize)
        return QStringLiteral("a header of %1 bytes in a file of %2").arg(headerLength).arg(fileSize);
    // The extra 1 is the deletion flag in front of the fields. The header stores the record length
    // in two bytes, hence 65535.
    if (recordLength < 1 + fieldBytes || recordLength > 65535)
        return QStringLiteral("records of %1 bytes for fields of %2").arg(recordLength).arg(fieldBytes);
    if (records < 0 || records > (fileSize - headerLength) / recordLength)
        return QStringLiteral("%1 records of %2 bytes in a file of %3").arg(records).arg(recordLength).arg(fileSize);
    return QString();
}

// Every check on the name and the fields comes before DBFCreateLL, which empties an existing file:
// a refused field list leaves that file untouched. The table open before is closed in any case.
bool DbfTable::create(const QString &path, const QList<DbfField> &fields, TextCodePage codePage)
{
    close();
    m_error.clear();
    if (!path.endsWith(QLatin1String(".dbf"), Qt::CaseInsensitive))
        return fail(QStringLiteral("not a .dbf file name: %1").arg(path));
    if (fields.isEmpty())
        return fail(QStringLiteral("a table needs at least one field"));
    // Starts at 1 for the deletion flag that precedes the fields in each record.
    int recordLength = 1;
    for (int i = 0; i < fields.size(); ++i) {
        const DbfField &f = fields.at(i);
        if (!validFieldName(f.name))
            return fail(QStringLiteral("bad field name \"%1\"").arg(f.name));
        // Compared without regard to case, as fieldIndex() does; of two such fields it could only
        // ever find the first.
        for (int j = 0; j < i; ++j) {
            if (fields.at(j).name.compare(f.name, Qt::CaseInsensitive) == 0)
                return fail(QStringLiteral("field \"%1\" named twice").arg(f.name));
        }
        bool ok = false;
        switch (f.type) {
        case 'C': ok = f.width >= 1 && f.width <= 254 && f.decimals == 0; break;
        // Decimals need room for the point and one digit before it: width 5 allows 3 decimals
        // ("1.234") but not 4.
        case 'N': ok = f.width >= 1 && f.width <= 20 && f.decimals >= 0 && (f.decimals == 0 || f.decimals < f.width - 1); break;
        case 'L': ok = f.width == 1 && f.decimals == 0; break;
        case 'D': ok = f.width == 8 && f.decimals == 0; break;
        default: break;
        }
        if (!ok) {
            return fail(QStringLiteral("field \"%1\": type %2 with width %3 and %4 decimals is not possible")
                            .arg(f.name, QChar::fromLatin1(f.type)).arg(f.width).arg(f.decimals));
        }
        recordLength += f.width;
    }
    if (recordLength > 65535)
        return fail(QStringLiteral("records longer than 65535 bytes"));

    g_shapelibError.clear();
    SAHooks h = hooks();
    // Shapelib takes the language-driver byte as a decimal number after "LDID/": 0xC8 gives
    // "LDID/200", 0x57 gives "LDID/87". open() reads the byte back to choose the code page.
    const QByteArray driver = "LDID/" + QByteArray::number(codePage == TextCodePage::Windows1250 ? kWindows1250Driver : kLatinDriver);
    DBFHandle dbf = DBFCreateLL(QFile::encodeName(path).constData(), driver.constData(), &h);
    if (!dbf)
        return fail(QStringLiteral("cannot create %1 %2").arg(path, g_shapelibError));
    for (const DbfField &f : fields) {
        if (DBFAddNativeFieldType(dbf, f.name.toLatin1().constData(), f.type, f.width, f.decimals) < 0) {
            // The file has to be closed before it is removed, so that no half-defined table stays
            // behind.
            DBFClose(dbf);
            QFile::remove(path);
            return fail(QStringLiteral("cannot add field %1 to %2 %3").arg(f.name, path, g_shapelibError));
        }
    }
    DBFUpdateHeader(dbf); // writes the header of the still empty table
    m_dbf = dbf;
    m_writable = true;
    m_path = path;
    m_codePage = codePage;
    loadFields();
    return true;
}

// Returns the object to its state before any open, except for m_error, which stays readable. Rows
// handed out earlier remain usable, since they share ownership of the field list. May be called
// with no table open.
void DbfTable::close()
{
    if (m_dbf)
        DBFClose(handle(m_dbf));
    m_dbf = nullptr;
    m_writable = false;
    m_path.clear();
    m_codePage = TextCodePage::Iso8859_1;
    m_fields.reset();
    m_offsets.clear();
}

// Builds a new list instead of changing the old one, which earlier rows may still share. m_offsets
// runs parallel to it and must be filled together with it.
void DbfTable::loadFields()
{
    DBFHandle dbf = handle(m_dbf);
    auto list = std::make_shared<QList<DbfField>>();
    m_offsets.clear();
    const int n = DBFGetFieldCount(dbf);
    for (int i = 0; i < n; ++i) {
        char name[XBASE_FLDNAME_LEN_READ + 1] = {};
        int width = 0;
        int decimals = 0;
        DBFGetFieldInfo(dbf, i, name, &width, &decimals);
        // The native type is asked for separately because DBFGetFieldInfo reports shapelib's own
        // broader types, not the letter in the file.
        list->append(DbfField{QString::fromLatin1(name), DBFGetNativeFieldType(dbf, i), width, decimals});
        // Offsets count from the start of the raw record, so the first field is at 1, behind the
        // deletion flag.
        m_offsets.append(dbf->panFieldOffset[i]);
    }
    m_fields = std::move(list);
}

QList<DbfField> DbfTable::fields() const
{
    return m_fields ? *m_fields : QList<DbfField>();
}

int DbfTable::fieldIndex(const QString &name) const
{
    if (!m_fields)
        return -1;
    for (int i = 0; i < m_fields->size(); ++i) {
        if (m_fields->at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int DbfTable::recordCount() const
{
    return m_dbf ? DBFGetRecordCount(handle(m_dbf)) : 0;
}

// False also for a number out of range or with no table open, so it does not prove that the record
// exists.
bool DbfTable::isDeleted(int record) const
{
    return m_dbf && record >= 0 && record < recordCount() && DBFIsRecordDeleted(handle(m_dbf), record);
}

// Needs an open table. Returns the whole raw record: byte 0 is the deletion flag, '*' when
// deleted, and the fields follow at m_offsets.
std::optional<QByteArray> DbfTable::readRecord(int record)
{
    DBFHandle dbf = handle(m_dbf);
    g_shapelibError.clear();
    const char *tuple = DBFReadTuple(dbf, record);
    if (!tuple) {
        fail(QStringLiteral("cannot read record %1 %2").arg(record).arg(g_shapelibError));
        return std::nullopt;
    }
    // Copied because shapelib returns its own record buffer, which the next read overwrites. The
    // length is given since a record may contain zero bytes.
    return QByteArray(tuple, dbf->nRecordLength);
}

QString DbfTable::fieldText(const QByteArray &tuple, int index) const
{
    const DbfField &f = m_fields->at(index);
    QByteArray bytes = tuple.mid(m_offsets.at(index), f.width);
    // Leading blanks of a character field belong to its value and stay; trailing zero bytes go
    // together with the trailing blanks.
    if (f.type == 'C') {
        qsizetype end = bytes.size();
        while (end > 0 && (bytes.at(end - 1) == ' ' || bytes.at(end - 1) == '\0'))
            --end;
        bytes.truncate(end);
    } else {
        bytes = bytes.trimmed();
    }
    return textOf(bytes, m_codePage);
}

DbfRow DbfTable::makeRow(int record, const QByteArray &tuple) const
{
    DbfRow row;
    row.record = record;
    row.fields = m_fields;
    row.values.reserve(m_fields->size());
    for (int i = 0; i < m_fields->size(); ++i)
        row.values.append(fieldText(tuple, i));
    return row;
}

// A record that cannot be read fails the whole call, so a caller never takes a partial list for
// the full one.
std::optional<QList<DbfRow>> DbfTable::rows()
{
    if (!m_dbf) {
        fail(QStringLiteral("no table is open"));
        return std::nullopt;
    }
    QList<DbfRow> result;
    const int n = recordCount();
    for (int i = 0; i < n; ++i) {
        const std::optional<QByteArray> tuple = readRecord(i);
        if (!tuple)
            return std::nullopt;
        if (tuple->at(0) != '*')
            result.append(makeRow(i, *tuple));
    }
    return result;
}

// Compares texts as fieldText() gives them: "5" does not match a number stored as "5.00", and a
// value with a trailing blank matches no character field.
std::optional<QList<DbfRow>> DbfTable::selectWhere(const QString &field, const QString &value, Qt::CaseSensitivity cs)
{
    const int index = fieldIndex(field);
    // fieldIndex() also gives -1 when no table is open; testing m_dbf here leaves that case to the
    // message below.
    if (m_dbf && index < 0) {
        fail(QStringLiteral("no field %1").arg(field));
        return std::nullopt;
    }
    if (!m_dbf) {
        fail(QStringLiteral("no table is open"));
        return std::nullopt;
    }
    // Only the rows that match are made whole: the language tables are asked a window at a time.
    QList<DbfRow> result;
    const int n = recordCount();
    for (int i = 0; i < n; ++i) {
        const std::optional<QByteArray> tuple = readRecord(i);
        if (!tuple)
            return std::nullopt;
        if (tuple->at(0) != '*' && fieldText(*tuple, index).compare(value, cs) == 0)
            result.append(makeRow(i, *tuple));
    }
    return result;
}

// For records that exist already. addRecord() makes its own checks, because its record number is
// one past the end and would be refused here.
bool DbfTable::checkWritable(int record)
{
    if (!m_dbf)
        return fail(QStringLiteral("no table is open"));
    if (!m_writable)
        return fail(QStringLiteral("the table is open for reading only"));
    if (record < 0 || record >= recordCount())
        return fail(QStringLiteral("no record %1").arg(record));
    return true;
}

// Changes the tuple in place and may stop halfway, so callers must not write it after a failure.
bool DbfTable::putValues(QByteArray &tuple, const DbfValues &values)
{
    QList<int> seen;
    for (const auto &[name, text] : values) {
        const int index = fieldIndex(name);
        if (index < 0)
            return fail(QStringLiteral("no field %1").arg(name));
        // Compared by index, so "Name" and "NAME" count as the same field.
        if (seen.contains(index))
            return fail(QStringLiteral("field %1 given twice").arg(name));
        seen.append(index);
        QString error;
        const std::optional<QByteArray> bytes = encodeValue(m_fields->at(index), text, m_codePage, &error);
        if (!bytes)
            return fail(error);
        // The bytes are as long as the field, so the record keeps its length and the later offsets
        // stay right.
        tuple.replace(m_offsets.at(index), bytes->size(), *bytes);
    }
    return true;
}

// A record number equal to the record count appends; a smaller one overwrites.
bool DbfTable::writeRecord(int record, const QByteArray &tuple)
{
    DBFHandle dbf = handle(m_dbf);
    g_shapelibError.clear();
    QByteArray copy = tuple;
    if (!DBFWriteTuple(dbf, record, copy.data()))
        return fail(QStringLiteral("cannot write record %1 %2").arg(record).arg(g_shapelibError));
    DBFUpdateHeader(dbf); // flushes the record and the record count to the file
    // DBFUpdateHeader returns nothing, so a failure while flushing shows only through the error
    // hook.
    if (!g_shapelibError.isEmpty())
        return fail(QStringLiteral("cannot write record %1 %2").arg(record).arg(g_shapelibError));
    return true;
}

std::optional<int> DbfTable::addRecord(const DbfValues &values)
{
    if (!m_dbf) {
        fail(QStringLiteral("no table is open"));
        return std::nullopt;
    }
    if (!m_writable) {
        fail(QStringLiteral("the table is open for reading only"));
        return std::nullopt;
    }
    // All blanks: the first byte marks the record as live, and fields without a given value stay
    // empty.
    QByteArray tuple(handle(m_dbf)->nRecordLength, ' ');
    const int record = recordCount();
    if (!putValues(tuple, values) || !writeRecord(record, tuple))
        return std::nullopt;
    return record;
}

bool DbfTable::updateRecord(int record, const DbfValues &values)
{
    if (!checkWritable(record))
        return false;
    // The stored record is the starting point, so fields not named keep their bytes.
    std::optional<QByteArray> tuple = readRecord(record);
    if (!tuple)
        return false;
    if (tuple->at(0) == '*')
        return fail(QStringLiteral("record %1 is deleted").arg(record));
    return putValues(*tuple, values) && writeRecord(record, *tuple);
}

// Only the flag byte changes; the values stay in the file until pack(). Deleting a deleted record
// again succeeds.
bool DbfTable::deleteRecord(int record)
{
    if (!checkWritable(record))
        return false;
    std::optional<QByteArray> tuple = readRecord(record);
    if (!tuple)
        return false;
    (*tuple)[0] = '*';
    return writeRecord(record, *tuple);
}

// Collects the live raw records in memory, closes the table, writes a new file and opens it again.
// Record numbers obtained earlier no longer hold: if record 1 of 0, 1 and 2 was deleted, the old 2
// becomes 1.
bool DbfTable::pack()
{
    if (!m_dbf)
        return fail(QStringLiteral("no table is open"));
    if (!m_writable)
        return fail(QStringLiteral("the table is open for reading only"));
    QList<QByteArray> live;
    for (int i = 0; i < recordCount(); ++i) {
        std::optional<QByteArray> tuple = readRecord(i);
        if (!tuple)
            return false;
        if (tuple->at(0) != '*')
            live.append(*tuple);
    }
    // Both values are taken now because close() clears m_path and frees the handle.
    const QString path = m_path;
    const qint64 headerLength = handle(m_dbf)->nHeaderLength;
    close(); // everything written so far reaches the file

    // The header is kept byte for byte (fields, code page) but for its record count.
    QFile old(path);
    QByteArray header;
    if (old.open(QIODevice::ReadOnly))
        header = old.read(headerLength);
    old.close();
    QString problem;
    if (header.size() != headerLength) {
        problem = QStringLiteral("cannot read the header of %1").arg(path);
    } else {
        // The count is stored in bytes 4 to 7, lowest byte first: 300 is written as 2C 01 00 00.
        const quint32 count = quint32(live.size());
        for (int b = 0; b < 4; ++b)
            header[4 + b] = char((count >> (8 * b)) & 0xFF);
        // QSaveFile writes to a temporary file and replaces the old one only in commit(); without
        // a commit the old file stays.
        QSaveFile packed(path);
        bool written = packed.open(QIODevice::WriteOnly) && packed.write(header) == header.size();
        for (const QByteArray &tuple : std::as_const(live))
            written = written && packed.write(tuple) == tuple.size();
        written = written && packed.write("\x1A", 1) == 1; // dBASE's end-of-file mark
        if (!written || !packed.commit())
            problem = QStringLiteral("cannot write %1 (%2)").arg(path, packed.errorString());
    }
    // Opened again even after a problem, so that the table stays usable. The problem is kept in a
    // local until then because open() clears m_error.
    if (!open(path, Mode::ReadWrite))
        return false;
    return problem.isEmpty() || fail(problem);
}

// Works on whole code points, so a character beyond U+FFFF becomes one "?" and not two. The result
// can be encoded, but may still be too long for a field.
QString DbfTable::heldText(const QString &text) const
{
    const auto held = [this](const QString &part) { return textBytes(part, m_codePage).has_value(); };
    QString out;
    for (const char32_t c : text.toUcs4()) {
        const QString character = QString::fromUcs4(&c, 1);
        if (held(character)) {
            out += character;
            continue;
        }
        // Canonical decomposition splits "č" into "c" and a caron, and the mark is dropped. "đ"
        // has no decomposition, so in ISO-8859-1 it becomes "?"; a lone combining mark leaves an
        // empty base and does too.
        QString base;
        for (const QChar part : character.normalized(QString::NormalizationForm_D))
            if (part.category() != QChar::Mark_NonSpacing)
                base += part;
        out += !base.isEmpty() && held(base) ? base : QStringLiteral("?");
    }
    return out;
}
