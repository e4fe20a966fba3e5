// Trouble-code descriptions: the delivered code table and the lookup by code, language,
// manufacturer and fuel type with its fall-back to the generic records.
#include "common/General.h"
#include "obd/DTCText.h"
#include "obd/DTCTextSelectors.h"
#include "platform/CodePage.h"
#include "platform/DbfTable.h"
#include "platform/TextScramble.h"
#include "support/CoreTestEnvironment.h"

#include <QRegularExpression>
#include <QSet>
#include <QtTest>
#include <algorithm>

namespace {

// init() puts this into Lang[769], the text the lookup returns when it finds no description. A
// failed lookup can thus be told from any text the tests store.
const QString kNoText = QStringLiteral("<no description>");

// Brings a text into the form the lookup expects while DTCTextsScrambled is set. The scrambling
// works on single bytes, so characters above 0xFF pass through unchanged: in a Czech text "í"
// (U+00ED) is scrambled and "ř" (U+0159) is not.
QString scrambled(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        if (c.unicode() <= 0xFF)
            c = QChar(TextScramble::scramble(static_cast<unsigned char>(c.unicode())));
    }
    return out;
}

// Replaces the program folder's Codes.dbf by these records (code, language, maker, fuel, stored
// comment) and drops the index.
void writeCodes(CoreTestEnvironment &env, const QList<QStringList> &records,
                DbfTable::TextCodePage codePage = DbfTable::TextCodePage::Iso8859_1)
{
    env.ownDeliveredFiles({QStringLiteral("Codes.dbf")});
    DbfTable table;
    QVERIFY(table.create(env.file(QStringLiteral("Codes.dbf")),
                         {{"DTC", 'C', 5}, {"LANGUAGE", 'C', 10}, {"MANUFAC", 'C', 15},
                          {"FUEL", 'C', 10}, {"COMMENT", 'C', 254}}, codePage));
    // The records are added in the order of the list. The case with two records of equal keys
    // relies on that, and so does updating record 0 by its number.
    for (const QStringList &r : records)
        QVERIFY(table.addRecord({{"DTC", r[0]}, {"LANGUAGE", r[1]}, {"MANUFAC", r[2]},
                                 {"FUEL", r[3]}, {"COMMENT", r[4]}}));
    // Closed before the reset, so that the next lookup finds the finished file.
    table.close();
    // Without this the lookup would go on answering from a table it had read before.
    ResetDTCTexts();
}

} // namespace

class tst_DTCText : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void deliveredTableKnownCodes_data();
    void deliveredTableKnownCodes();
    void deliveredTableKeepsItsInvariants();
    void deliveredTableTitlesEveryChoice();
    void lookupFallsBackToGeneric_data();
    void lookupFallsBackToGeneric();
    void storedTextUnchangedWhileNotScrambled();
    void czechAndRomanianReadInWindows1250();
    void tableReadOnceUntilReset();

private:
    // Made anew by init() and released by cleanup(), so each test and each data row has an
    // environment of its own.
    std::unique_ptr<CoreTestEnvironment> m_env;
};

// Sets the flag and the placeholder every time, because they are globals and
// storedTextUnchangedWhileNotScrambled() switches the flag off.
void tst_DTCText::init()
{
    m_env = std::make_unique<CoreTestEnvironment>();
    ResetDTCTexts();
    DTCTextsScrambled = true;
    Lang[769] = kNoText;
}

// Drops the texts before the environment goes, so nothing read from its files stays behind for the
// next test.
void tst_DTCText::cleanup()
{
    ResetDTCTexts();
    m_env.reset();
}

void tst_DTCText::deliveredTableKnownCodes_data()
{
    QTest::addColumn<QString>("dtc");
    QTest::addColumn<QString>("text");
    // The codes the simulation inserts, then a few from across the ranges.
    QTest::newRow("P0100") << "P0100" << "Mass or Volume Air Flow Circuit Malfunction";
    QTest::newRow("P0200") << "P0200" << "Injector Circuit Malfunction";
    QTest::newRow("P0300") << "P0300" << "Random/Multiple Cylinder Misfire Detected";
    QTest::newRow("P0110") << "P0110" << "Intake Air Temperature Circuit Malfunction";
    QTest::newRow("P0210") << "P0210" << "Injector Circuit Malfunction - Cylinder 10";
    QTest::newRow("P0310") << "P0310" << "Cylinder 10 Misfire Detected";
    QTest::newRow("P0420") << "P0420" << "Catalyst System Efficiency Below Threshold (Bank 1)";
    QTest::newRow("U0100") << "U0100" << "Lost Communication With ECM/PCM \"A\"";
}

void tst_DTCText::deliveredTableKnownCodes()
{
    QFETCH(QString, dtc);
    QFETCH(QString, text);
    // The arguments run code, maker, language, fuel, whereas the records given to writeCodes()
    // have the language before the maker.
    QCOMPARE(GetDTCText(dtc, "GENERIC", "ENGLISH", "UNKNOWN"), text);
}

// Reads the rows directly instead of through the lookup, so a bad record is found even if no
// lookup would ever reach it.
void tst_DTCText::deliveredTableKeepsItsInvariants()
{
    DbfTable table;
    QVERIFY(table.open(m_env->delivered(QStringLiteral("Codes.dbf"))));
    const auto rows = table.rows();
    QVERIFY(rows);
    // One of four letters and exactly four upper-case hexadecimal digits: P0420 passes, p0420 and
    // P042 do not.
    const QRegularExpression code(QStringLiteral("^[PCBU][0-9A-F]{4}$"));
    QSet<QString> generic;
    for (const DbfRow &row : *rows) {
        const QString dtc = row.value("DTC");
        QVERIFY2(code.match(dtc).hasMatch(), qPrintable(dtc));
        // The three keys must be single words; a blank inside one or an empty one fails and names
        // the code.
        for (const char *key : {"LANGUAGE", "MANUFAC", "FUEL"})
            QVERIFY2(!row.value(key).isEmpty() && !row.value(key).contains(' '), qPrintable(dtc));
        // Only checked for being there, since the comment is still in its stored form at this
        // point.
        QVERIFY2(!row.value("COMMENT").isEmpty(), qPrintable(dtc));
        if (row.value("MANUFAC") == "GENERIC" && row.value("LANGUAGE") == "ENGLISH")
            generic.insert(dtc);
    }
    QVERIFY2(generic.size() >= 2000, qPrintable(QString::number(generic.size())));
    // Asks for at least one code in each of these ranges, so a table that lost a whole range fails
    // even if it still has enough codes.
    for (const char *prefix : {"P0", "P2", "P3", "B", "C", "U"}) {
        const QString p = QString::fromLatin1(prefix);
        QVERIFY2(std::any_of(generic.cbegin(), generic.cend(),
                             [&](const QString &d) { return d.startsWith(p); }),
                 prefix);
    }
}

void tst_DTCText::deliveredTableTitlesEveryChoice()
{
    // The delivered table is generic: every make and fuel of the window's lists gets the text of
    // the language chosen, a text of its own in each language.
    QSet<QString> titles;
    for (const QString &language : DTCTextSelectors::languages()) {
        const QString generic = GetDTCText("P0420", "GENERIC", language, "UNKNOWN");
        // Needed before the loops below: if the language had no text, every maker and fuel would
        // return the same placeholder and the comparisons would pass.
        QVERIFY2(generic != kNoText, qPrintable(language));
        titles.insert(generic);
        // Tries every maker with every fuel, and each pair must end at the generic text.
        for (const QString &maker : DTCTextSelectors::manufacturers())
            for (const QString &fuel : DTCTextSelectors::fuels())
                QCOMPARE(GetDTCText("P0420", maker, language, fuel), generic);
    }
    // Equal texts collapse in the set, so the sizes agree only if no two languages share a title.
    QCOMPARE(titles.size(), DTCTextSelectors::languages().size());
}

// The rows fix the order of preference: the maker's records come before the generic ones, and
// among the generic ones the wanted fuel comes before UNKNOWN. For P0005 and GASOLINE, TOYOTA gets
// "Toyota any fuel" although a generic gasoline record exists; BMW has no record and gets "Generic
// gasoline", and with DIESEL "Generic any".
void tst_DTCText::lookupFallsBackToGeneric_data()
{
    QTest::addColumn<QString>("dtc");
    QTest::addColumn<QString>("maker");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("fuel");
    QTest::addColumn<QString>("text");
    QTest::newRow("exact keys") << "P0001" << "GENERIC" << "ENGLISH" << "UNKNOWN" << "Generic text";
    QTest::newRow("maker's own record wins") << "P0001" << "BMW" << "ENGLISH" << "DIESEL" << "BMW diesel text";
    QTest::newRow("maker without a record") << "P0002" << "BMW" << "ENGLISH" << "UNKNOWN" << "Only generic";
    // BMW has P0001 for DIESEL only, and a record of another fuel must not be taken.
    QTest::newRow("maker's record of another fuel") << "P0001" << "BMW" << "ENGLISH" << "GASOLINE"
                                                    << "Generic text";
    QTest::newRow("maker's record for any fuel") << "P0005" << "TOYOTA" << "ENGLISH" << "GASOLINE"
                                                 << "Toyota any fuel";
    QTest::newRow("generic of the fuel before any fuel") << "P0005" << "BMW" << "ENGLISH" << "GASOLINE"
                                                         << "Generic gasoline";
    QTest::newRow("generic for any fuel last") << "P0005" << "BMW" << "ENGLISH" << "DIESEL" << "Generic any";
    // P0001 exists in English only; the language is never given up in the search.
    QTest::newRow("other language") << "P0001" << "GENERIC" << "GERMAN" << "UNKNOWN" << kNoText;
    QTest::newRow("no fall-back into another language") << "P0002" << "BMW" << "GERMAN" << "DIESEL" << kNoText;
    QTest::newRow("unknown code") << "P9999" << "GENERIC" << "ENGLISH" << "UNKNOWN" << kNoText;
    // A record that is found but has an empty comment counts as having no description.
    QTest::newRow("empty comment") << "P0003" << "GENERIC" << "ENGLISH" << "UNKNOWN" << kNoText;
    QTest::newRow("empty comment found by fall-back") << "P0003" << "BMW" << "ENGLISH" << "DIESEL" << kNoText;
    QTest::newRow("first of two") << "P0004" << "GENERIC" << "ENGLISH" << "UNKNOWN" << "First";
}

void tst_DTCText::lookupFallsBackToGeneric()
{
    QFETCH(QString, dtc);
    QFETCH(QString, maker);
    QFETCH(QString, language);
    QFETCH(QString, fuel);
    QFETCH(QString, text);
    // Every data row gets the same nine records, so the cases differ only in what they ask for.
    writeCodes(*m_env, {{"P0001", "ENGLISH", "GENERIC", "UNKNOWN", scrambled("Generic text")},
                        {"P0001", "ENGLISH", "BMW", "DIESEL", scrambled("BMW diesel text")},
                        {"P0002", "ENGLISH", "GENERIC", "UNKNOWN", scrambled("Only generic")},
                        {"P0003", "ENGLISH", "GENERIC", "UNKNOWN", ""},
                        {"P0004", "ENGLISH", "GENERIC", "UNKNOWN", scrambled("First")},
                        {"P0004", "ENGLISH", "GENERIC", "UNKNOWN", scrambled("Second")},
                        {"P0005", "ENGLISH", "GENERIC", "UNKNOWN", scrambled("Generic any")},
                        {"P0005", "ENGLISH", "GENERIC", "GASOLINE", scrambled("Generic gasoline")},
                        {"P0005", "ENGLISH", "TOYOTA", "UNKNOWN", scrambled("Toyota any fuel")}});
    QCOMPARE(GetDTCText(dtc, maker, language, fuel), text);
}

void tst_DTCText::storedTextUnchangedWhileNotScrambled()
{
    writeCodes(*m_env, {{"P0001", "ENGLISH", "GENERIC", "UNKNOWN", "Plain (text)"},
                        {"P0002", "ENGLISH", "GENERIC", "UNKNOWN", ""}});
    // Can still be changed after writing the table, because writeCodes() has reset the texts and
    // the first lookup comes only below.
    DTCTextsScrambled = false;
    QCOMPARE(GetDTCText("P0001", "GENERIC", "ENGLISH", "UNKNOWN"), QString("Plain (text)"));
    QCOMPARE(GetDTCText("P0002", "GENERIC", "ENGLISH", "UNKNOWN"), kNoText);
}

void tst_DTCText::czechAndRomanianReadInWindows1250()
{
    // The ISO-8859-1 table holds Czech and Romanian comments as their Windows-1250 bytes; the
    // same bytes in a German record are ISO-8859-1 letters. A table that is Windows-1250 as a
    // whole is read in it once, not twice.
    const QString czech = QStringLiteral("Snímač otáček - přerušení, žádný signál");
    // The last word begins with the cedilla form "ţ", which Windows-1250 contains; the form with a
    // comma below is not in that code page and could not be encoded.
    const QString romanian = QStringLiteral("Încălzitor - întrerupere, lipsă semnal, ţeavă");
    // Encodes to Windows-1250 and takes each byte as the Latin-1 character of the same value, so
    // the ISO-8859-1 table stores exactly these bytes. For example "č" becomes the byte E8, held
    // as "è".
    const auto held = [](const QString &text) {
        return scrambled(QString::fromLatin1(CodePage::windows1250().encode(text)));
    };
    writeCodes(*m_env, {{"P0001", "CZECH", "GENERIC", "UNKNOWN", held(czech)},
                        {"P0001", "RUMANIAN", "GENERIC", "UNKNOWN", held(romanian)},
                        {"P0001", "GERMAN", "GENERIC", "UNKNOWN", held(czech)}});
    QCOMPARE(GetDTCText("P0001", "GENERIC", "CZECH", "UNKNOWN"), czech);
    // Asked for by a maker and fuel without a record, so the conversion must also work on a text
    // found by fall-back.
    QCOMPARE(GetDTCText("P0001", "BMW", "RUMANIAN", "DIESEL"), romanian);
    // In German the bytes stay Latin-1 letters, so the "č" of the Czech text is expected as "è".
    QCOMPARE(GetDTCText("P0001", "GENERIC", "GERMAN", "UNKNOWN"),
             QString::fromLatin1(CodePage::windows1250().encode(czech)));

    // Here the table does the encoding itself, so the text is passed as Unicode and not through
    // held(). Decoding it a second time would spoil the letters.
    writeCodes(*m_env, {{"P0001", "CZECH", "GENERIC", "UNKNOWN", scrambled(czech)}},
               DbfTable::TextCodePage::Windows1250);
    QCOMPARE(GetDTCText("P0001", "GENERIC", "CZECH", "UNKNOWN"), czech);
}

void tst_DTCText::tableReadOnceUntilReset()
{
    writeCodes(*m_env, {{"P0001", "ENGLISH", "GENERIC", "UNKNOWN", scrambled("Old")}});
    // This first lookup reads the table, so the change below is made behind texts already in
    // memory.
    QCOMPARE(GetDTCText("P0001", "GENERIC", "ENGLISH", "UNKNOWN"), QString("Old"));
    {
        // The inner block ends the life of the table object before the next lookup, so the changed
        // record is no longer held by an open table.
        DbfTable table;
        QVERIFY(table.open(m_env->file(QStringLiteral("Codes.dbf")), DbfTable::Mode::ReadWrite));
        QVERIFY(table.updateRecord(0, {{"COMMENT", scrambled("New")}}));
    }
    // The file already says "New"; the old answer shows that it was not read again.
    QCOMPARE(GetDTCText("P0001", "GENERIC", "ENGLISH", "UNKNOWN"), QString("Old"));
    ResetDTCTexts();
    QCOMPARE(GetDTCText("P0001", "GENERIC", "ENGLISH", "UNKNOWN"), QString("New"));
}

QTEST_MAIN(tst_DTCText)
#include "tst_dtctext.moc"
