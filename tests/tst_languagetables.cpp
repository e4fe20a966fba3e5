// Every language table source beside English.tbl: a full translation of it, row for row, that
// the build turns into a table the program reads back unchanged and accepts at start-up.
#include "common/ExpectedChecksums.h"
#include "common/General.h"
#include "common/TextLoader.h"
#include "platform/CodePage.h"
#include "support/CoreTestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

namespace {

struct SourceRow
{
    QString key;
    QString place; // the text position of a "# n" marker, else the row's number within its key
    QString text;
    int line = 0;
};

struct LanguageSource
{
    QString name;
    QString fields; // the @fields line
    QList<SourceRow> rows;
};

QString unescaped(const QString &cell)
{
    QString text;
    for (qsizetype i = 0; i < cell.size(); ++i) {
        if (cell.at(i) != QLatin1Char('\\') || i + 1 == cell.size()) {
            text.append(cell.at(i));
            continue;
        }
        const QChar c = cell.at(++i);
        text.append(c == QLatin1Char('t') ? QChar('\t') : c == QLatin1Char('n') ? QChar('\n')
                    : c == QLatin1Char('r') ? QChar('\r') : c);
    }
    return text;
}

LanguageSource readSource(const QString &path)
{
    LanguageSource source;
    source.name = QFileInfo(path).completeBaseName();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return source;
    static const QRegularExpression marker(QStringLiteral("^# (\\d+)\\b"));
    QString place;
    QHash<QString, int> rowsOfKey;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (int n = 0; n < lines.size(); ++n) {
        QString line = lines.at(n);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.startsWith(QLatin1Char('#'))) {
            if (const auto m = marker.match(line); m.hasMatch())
                place = m.captured(1);
            continue;
        }
        if (line.startsWith(QLatin1String("@fields")))
            source.fields = line;
        if (line.startsWith(QLatin1Char('@')) || line.trimmed().isEmpty())
            continue;
        const QString key = line.section(QLatin1Char('\t'), 0, 0);
        const int k = ++rowsOfKey[key];
        source.rows.append({key, place.isEmpty() ? QStringLiteral("row %1").arg(k) : place,
                            unescaped(line.section(QLatin1Char('\t'), 1)), n + 1});
        place.clear();
    }
    return source;
}

// The language table sources: every table source laid out like English.tbl.
QList<LanguageSource> languageSources()
{
    QList<LanguageSource> sources;
    const QDir dir(QStringLiteral(KELVARO_TABLE_SOURCES));
    const QString englishFields = readSource(dir.filePath(QStringLiteral("English.tbl"))).fields;
    for (const QString &name : dir.entryList({QStringLiteral("*.tbl")}, QDir::Files, QDir::Name)) {
        LanguageSource source = readSource(dir.filePath(name));
        if (!source.fields.isEmpty() && source.fields == englishFields)
            sources.append(source);
    }
    return sources;
}

QString textAt(const LanguageSource &source, int position)
{
    for (const SourceRow &row : source.rows)
        if (row.key != QLatin1String("Language") && row.place == QString::number(position))
            return row.text;
    return QString();
}

// The texts whose places hold the caption of another control (the gauge hint's tab, the hints'
// buttons and labels, the main-screen button).
const QStringList kNamesAControl = {"569", "619", "620", "622", "626", "773"};

// The endings the program writes further text after, or that a message relies on.
QString endingOf(const QString &text)
{
    for (const char *ending : {"...", " :", ":", " !", "!", " ?", "?"})
        if (text.endsWith(QLatin1String(ending)))
            return QLatin1String(ending);
    return QString();
}

// The pieces of a text that code or the toolkit reads: placeholders and accelerator marks.
// The mnemonics of a text, sorted.
QStringList mnemonicsOf(const QString &text)
{
    static const QRegularExpression piece(QStringLiteral("&&|&(?=[^&])"));
    QStringList pieces;
    for (auto it = piece.globalMatch(text); it.hasNext();)
        pieces << it.next().captured();
    pieces.sort();
    return pieces;
}

// The places ("%1") of a text, sorted.
QStringList placesOf(const QString &text)
{
    static const QRegularExpression piece(QStringLiteral("%\\d+"));
    QStringList pieces;
    for (auto it = piece.globalMatch(text); it.hasNext();)
        pieces << it.next().captured();
    pieces.sort();
    return pieces;
}

} // namespace

class tst_LanguageTables : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void translationsMatchTheEnglishRows_data();
    void translationsMatchTheEnglishRows();
    void textsTheProgramComparesKeepTheirRules_data();
    void textsTheProgramComparesKeepTheirRules();
    void builtTableReadsBackAsWritten_data();
    void builtTableReadsBackAsWritten();

private:
    void addLanguageRows(bool withEnglish);
    LanguageSource english;
    QList<LanguageSource> sources;
};

void tst_LanguageTables::initTestCase()
{
    sources = languageSources();
    for (const LanguageSource &source : sources)
        if (source.name == QLatin1String("English"))
            english = source;
    QVERIFY(english.rows.size() > 700);
    QVERIFY2(sources.size() > 1, "no translated language table");
}

void tst_LanguageTables::addLanguageRows(bool withEnglish)
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < sources.size(); ++i)
        if (withEnglish || sources[i].name != QLatin1String("English"))
            QTest::newRow(qPrintable(sources[i].name)) << i;
}

void tst_LanguageTables::translationsMatchTheEnglishRows_data() { addLanguageRows(false); }

void tst_LanguageTables::translationsMatchTheEnglishRows()
{
    QFETCH(int, index);
    const LanguageSource &table = sources[index];
    QCOMPARE(table.rows.size(), english.rows.size());
    for (int i = 0; i < english.rows.size(); ++i) {
        const SourceRow &en = english.rows[i];
        const SourceRow &row = table.rows[i];
        const QByteArray where = QStringLiteral("%1.tbl:%2 (%3 %4, English \"%5\"): \"%6\"")
                                     .arg(table.name).arg(row.line).arg(en.key, en.place, en.text, row.text)
                                     .toUtf8();
        QVERIFY2(row.key == en.key && row.place == en.place, where);
        const bool filler = en.text == QLatin1String("-");
        QVERIFY2((row.text == QLatin1String("-")) == filler, where);
        if (filler)
            continue;
        QVERIFY2(!row.text.trimmed().isEmpty(), where);
        QVERIFY2(row.text.startsWith(QLatin1Char(' ')) == en.text.startsWith(QLatin1Char(' ')), where);
        QVERIFY2(row.text.endsWith(QLatin1Char(' ')) == en.text.endsWith(QLatin1Char(' ')), where);
        QVERIFY2(endingOf(en.text).isEmpty() || row.text.endsWith(endingOf(en.text)), where);
        QVERIFY2(mnemonicsOf(row.text) == mnemonicsOf(en.text), where);
        // A translation fills no place English lacks; it may write a caption whole, without the
        // places, where its grammar changes the word that goes there.
        const QStringList places = placesOf(row.text);
        QVERIFY2(places.isEmpty() || places == placesOf(en.text), where);
        // A text that names another control takes that control's caption: never written whole.
        QVERIFY2(!kNamesAControl.contains(en.place) || places == placesOf(en.text), where);
        QVERIFY2((row.text == QLatin1String("Reserved")) == (en.text == QLatin1String("Reserved")), where);
    }
}

void tst_LanguageTables::textsTheProgramComparesKeepTheirRules_data() { addLanguageRows(true); }

void tst_LanguageTables::textsTheProgramComparesKeepTheirRules()
{
    QFETCH(int, index);
    const LanguageSource &table = sources[index];
    // The connect button tells idle from connected, the start button idle from running.
    QVERIFY(textAt(table, 1) != textAt(table, 10));
    QVERIFY(textAt(table, 249) != textAt(table, 255));
    // The freeze-frame marks are the ones the hint buttons and the report look for.
    QCOMPARE(textAt(table, 172), textAt(table, 767));
    QCOMPARE(textAt(table, 171), textAt(table, 768));
    // Status-bar words with the version at fixed places, and the text report's title box.
    QCOMPARE(textAt(table, 169).size(), 4);
    QCOMPARE(textAt(table, 214).size(), 8);
    QVERIFY(textAt(table, 401).size() <= 17);
    // The program takes it only from the delivered checksums.
    QVERIFY2(!ExpectedChecksums::languageTable(table.name).isEmpty(), qPrintable(table.name));
}

void tst_LanguageTables::builtTableReadsBackAsWritten_data() { addLanguageRows(true); }

// Scrambled, stored in the table's code page and read by the program, every text is the source's,
// with the Romanian s and t with comma below in the cedilla forms Windows-1250 holds.
void tst_LanguageTables::builtTableReadsBackAsWritten()
{
    QFETCH(int, index);
    const LanguageSource &table = sources[index];
    CoreTestEnvironment env;
    QStringList keys;
    for (const SourceRow &row : table.rows)
        if (!keys.contains(row.key))
            keys << row.key;
    for (const QString &key : keys) {
        const std::optional<QStringList> stored = queryLanguageRows(table.name, key);
        QVERIFY2(stored, qPrintable(table.name + QStringLiteral(".dbf is not built")));
        QStringList read, written;
        for (const QString &text : *stored)
            read << UnscrambleText(text);
        for (const SourceRow &row : table.rows)
            if (row.key == key)
                written << CodePage::withCedillas(row.text);
        QCOMPARE(read, written);
    }
}

QTEST_MAIN(tst_LanguageTables)
#include "tst_languagetables.moc"
