// Filling window slices of the text table from a language table.
#include "common/ComposedText.h"
#include "common/General.h"
#include "common/TextLoader.h"
#include "platform/DbfTable.h"
#include "platform/Settings.h"
#include "platform/TextScramble.h"
#include "support/CoreTestEnvironment.h"

#include <QtTest>

namespace {

// Each character goes through the scrambler as one byte: the uchar cast keeps only the low eight
// bits, so texts given here must stay within U+00FF.
QString scrambled(const QString &text)
{
    QString out = text;
    for (QChar &c : out)
        c = QChar(TextScramble::scramble(uchar(c.unicode())));
    return out;
}

// A language table "Test" with the given rows (window key, plain text), stored scrambled.
void writeTable(CoreTestEnvironment &env, const QList<std::pair<QString, QString>> &rows)
{
    // Comes before any file of the environment is written or removed, here as in the test that
    // deletes English.dbf.
    env.ownDeliveredFiles();
    DbfTable table;
    // The file's base name is the language name: a test stores "Test" as its Language setting, or
    // passes it to a query, to have this table read.
    QVERIFY(table.create(env.file(QStringLiteral("Test.dbf")),
                         {{QStringLiteral("WINDOW"), 'C', 20}, {QStringLiteral("STRING"), 'C', 254}}));
    // Records are added in the order given, and the tests count on that order when they expect a
    // row at a position.
    for (const auto &[key, text] : rows)
        QVERIFY(table.addRecord({{QStringLiteral("WINDOW"), key}, {QStringLiteral("STRING"), scrambled(text)}}));
}

} // namespace

// The tests share the global Lang, so most set it to a known content first, then store a language
// name, load a slice and look at the positions inside and just beyond it. Each builds its own
// environment.
class tst_TextLoader : public QObject
{
    Q_OBJECT
private slots:
    void controlPanelContinuesAt663();
    void keyWithoutRowsLeavesRange();
    void unscrambledTablesTakenAsStored();
    void badNamesAreFailedQueries_data();
    void badNamesAreFailedQueries();
    void sliceStopsAtItsEnd();
    void sliceFallsBackToEnglishOnce_data();
    void sliceFallsBackToEnglishOnce();
    void composedCaptions_data();
    void composedCaptions();
    void oneReadingAnswersAsTheTableDoes();
};

void tst_TextLoader::controlPanelContinuesAt663()
{
    CoreTestEnvironment env;
    QList<std::pair<QString, QString>> rows;
    // A row of another key stands first, so a load that ignored the key would put "other window"
    // at position 0.
    rows.append({QStringLiteral("Main"), QStringLiteral("other window")});
    for (int k = 1; k <= 35; ++k)
        rows.append({QStringLiteral("Control"), QStringLiteral("row %1").arg(k)});
    writeTable(env, rows);
    Settings::save(QStringLiteral("Language"), QStringLiteral("Test"));
    // Emptied first, so that an empty text at 30 or 668 shows that the load wrote nothing there.
    Lang.fill(QString());

    // Rows go to 0 and up until position 30 is reached, then go on from 663: rows 1 to 30 fill 0
    // to 29, row 31 lands at 663 and row 35 at 667.
    QVERIFY(LoadWindowTexts(QStringLiteral("Control"), 0, 30, 663));
    QCOMPARE(Language, QStringLiteral("Test"));
    QCOMPARE(Lang[0], QStringLiteral("row 1"));
    QCOMPARE(Lang[29], QStringLiteral("row 30"));
    QCOMPARE(Lang[30], QString());
    QCOMPARE(Lang[663], QStringLiteral("row 31"));
    QCOMPARE(Lang[667], QStringLiteral("row 35"));
    QCOMPARE(Lang[668], QString());
    // After a load LangIndex is one past the last position filled, here 667 + 1.
    QCOMPARE(LangIndex, 668);
}

void tst_TextLoader::keyWithoutRowsLeavesRange()
{
    CoreTestEnvironment env;
    writeTable(env, {{QStringLiteral("Main"), QStringLiteral("x")}});
    Settings::save(QStringLiteral("Language"), QStringLiteral("Test"));
    Lang.fill(QString());
    Lang[85] = QStringLiteral("kept");
    // A table that can be read but has no row for the key counts as success, unlike a table that
    // cannot be read, and the old text at the first position stays.
    QVERIFY(LoadWindowTexts(QStringLiteral("DTC"), 85));
    QCOMPARE(Lang[85], QStringLiteral("kept"));
    QCOMPARE(Lang[86], QString());
}

void tst_TextLoader::unscrambledTablesTakenAsStored()
{
    CoreTestEnvironment env;
    writeTable(env, {{QStringLiteral("Main"), QStringLiteral("Events")}});
    Settings::save(QStringLiteral("Language"), QStringLiteral("Test"));
    // With the flag off the rows are taken as they stand in the table, so the scrambled form that
    // writeTable stored is what arrives in Lang.
    LangTextsScrambled = false;
    QVERIFY(LoadWindowTexts(QStringLiteral("Main"), 30));
    // The flag is global, and the other tests expect plain texts back from scrambled tables.
    LangTextsScrambled = true;
    QCOMPARE(Lang[30], scrambled(QStringLiteral("Events")));
}

void tst_TextLoader::badNamesAreFailedQueries_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("missing") << "Nowhere";
    QTest::newRow("parent folder") << "../English";
    QTest::newRow("absolute path") << "/tmp/English";
    QTest::newRow("empty") << "";
}

void tst_TextLoader::badNamesAreFailedQueries()
{
    QFETCH(QString, language);
    CoreTestEnvironment env;
    Settings::save(QStringLiteral("Language"), language);
    QVERIFY(!LoadWindowTexts(QStringLiteral("Main"), 30));
    // The plain load only reports the failure; this one succeeds with the same stored name by
    // taking the English rows.
    QVERIFY(LoadWindowTextsWithFallback(QStringLiteral("Main"), 30));
    QVERIFY(!Lang[30].isEmpty());
    // English for the texts, the choice kept: the table may come back.
    QCOMPARE(Settings::get(QStringLiteral("Language")), language);
    // The start then runs in English without storing it.
    QVERIFY(UseEnglishForThisRun());
    QCOMPARE(Language, QStringLiteral("English"));
    QCOMPARE(Settings::get(QStringLiteral("Language")), QStringLiteral("English"));
    // Ending the session drops the English set for the run, so the stored name is read again.
    Settings::endSession();
    QCOMPARE(Settings::get(QStringLiteral("Language")), language);
}

void tst_TextLoader::sliceStopsAtItsEnd()
{
    CoreTestEnvironment env;
    QList<std::pair<QString, QString>> rows;
    // The slice 383 to 435 includes both ends and holds 53 rows, so 7 of these 60 are left over
    // and must not spill into 436.
    for (int k = 1; k <= 60; ++k)
        rows.append({QStringLiteral("PRINT"), QStringLiteral("row %1").arg(k)});
    writeTable(env, rows);
    Settings::save(QStringLiteral("Language"), QStringLiteral("Test"));
    Lang.fill(QString());
    Lang[436] = QStringLiteral("next slice");
    for (auto load : {LoadWindowSlice, LoadWindowSliceSwitchingToEnglish}) {
        QVERIFY(load(QStringLiteral("PRINT"), 383, 435));
        QCOMPARE(Lang[383], QStringLiteral("row 1"));
        QCOMPARE(Lang[435], QStringLiteral("row 53"));
        QCOMPARE(Lang[436], QStringLiteral("next slice"));
    }
}

void tst_TextLoader::sliceFallsBackToEnglishOnce_data()
{
    QTest::addColumn<bool>("switching");
    QTest::addColumn<bool>("englishPresent");
    QTest::addColumn<QString>("storedAfter"); // the language of the run
    QTest::newRow("English for this window") << false << true << "Nowhere";
    QTest::newRow("English from then on") << true << true << "English";
    QTest::newRow("no English either") << false << false << "Nowhere";
    // The switch happens even though the load fails: the run's language is English while the slice
    // stays as it was.
    QTest::newRow("no English either, switching") << true << false << "English";
}

void tst_TextLoader::sliceFallsBackToEnglishOnce()
{
    QFETCH(bool, switching);
    QFETCH(bool, englishPresent);
    QFETCH(QString, storedAfter);
    CoreTestEnvironment env;
    if (!englishPresent) {
        env.ownDeliveredFiles();
        QVERIFY(QFile::remove(env.file(QStringLiteral("English.dbf"))));
    }
    Settings::save(QStringLiteral("Language"), QStringLiteral("Nowhere"));
    // Every position is marked, so any one the load writes can be told from those it leaves alone.
    Lang.fill(QStringLiteral("kept"));
    // Both loaders have the same signature, so the conditional picks one of them and calls it.
    const bool loaded = (switching ? LoadWindowSliceSwitchingToEnglish : LoadWindowSlice)(QStringLiteral("DEMO"), 295, 314);
    QCOMPARE(loaded, englishPresent);
    QCOMPARE(Settings::get(QStringLiteral("Language")), storedAfter);
    QCOMPARE(Lang[295] != QLatin1String("kept"), englishPresent);
    // 315 is the first position after the slice, untouched whether or not English was loaded.
    QCOMPARE(Lang[315], QStringLiteral("kept"));
    // English is for this run only: the stored choice stays.
    Settings::endSession();
    QCOMPARE(Settings::get(QStringLiteral("Language")), QStringLiteral("Nowhere"));
}

void tst_TextLoader::composedCaptions_data()
{
    QTest::addColumn<QString>("composed");
    QTest::addColumn<QString>("expected");
    const auto fill = [](const char *format, QStringList parts) { return ComposedText::fill(format, parts); };
    QTest::newRow("English order") << fill("Save %1", {"Events"}) << "Save Events";
    QTest::newRow("German order") << fill("%1 speichern", {"Ereignisse"}) << "Ereignisse speichern";
    QTest::newRow("two places swapped") << fill("%2 %1", {"a", "b"}) << "b a";
    QTest::newRow("whole text, no place")
        << fill("Effacer les événements", {"Événements"}) << "Effacer les événements";
    // Parts are not searched for places once put in. Two chained QString::arg calls would give
    // "100x and x" instead.
    QTest::newRow("a part's own place stays") << fill("%1 and %2", {"100%2", "x"}) << "100%2 and x";
    QTest::newRow("place beyond the parts") << fill("%1 %3", {"a"}) << "a %3";
    QTest::newRow("percent sign") << fill("100 % %1", {"x"}) << "100 % x";
    // The qualifier goes in front of the colon, and the space before the colon is kept.
    QTest::newRow("qualifier before the colon")
        << ComposedText::qualified("Current DTCs :", "ECM") << "Current DTCs - ECM :";
    QTest::newRow("qualifier without colon") << ComposedText::qualified("Freeze Frame", "TCM") << "Freeze Frame - TCM";
    QTest::newRow("label with its colon")
        << ComposedText::labelled("System1:", "Closed loop") << "System1: Closed loop";
    // Without a colon of its own the label gets " : "; with one, as above, only a space is added.
    QTest::newRow("label without colon") << ComposedText::labelled("System1", "Closed loop") << "System1 : Closed loop";
}

void tst_TextLoader::composedCaptions()
{
    QFETCH(QString, composed);
    QFETCH(QString, expected);
    QCOMPARE(composed, expected);
}


// Within one reading every window's rows are those a query of its own gives, in their order, and
// a bad name fails as before; the table read once is not read again until the reading ends.
void tst_TextLoader::oneReadingAnswersAsTheTableDoes()
{
    CoreTestEnvironment env;
    // The keys are interleaved to show that order is kept within a key, and "main" differs only in
    // case: its row "d" must not turn up among those of "Main".
    writeTable(env, {{QStringLiteral("Main"), QStringLiteral("a")}, {QStringLiteral("DTC"), QStringLiteral("b")},
                     {QStringLiteral("Main"), QStringLiteral("c")}, {QStringLiteral("main"), QStringLiteral("d")}});
    // Asked before the reading begins, as the answer to compare with. The rows come back still
    // scrambled.
    const auto main = queryLanguageRows(QStringLiteral("Test"), QStringLiteral("Main"));
    QCOMPARE(main, QStringList({scrambled(QStringLiteral("a")), scrambled(QStringLiteral("c"))}));
    {
        // The reading lasts as long as this object, hence the block around it.
        const LanguageTableReading reading;
        QCOMPARE(queryLanguageRows(QStringLiteral("Test"), QStringLiteral("Main")), main);
        QCOMPARE(queryLanguageRows(QStringLiteral("Test"), QStringLiteral("DTC")), QStringList{scrambled(QStringLiteral("b"))});
        // A key without rows gives an empty list, which is an answer; the bad names below give
        // none at all.
        QCOMPARE(queryLanguageRows(QStringLiteral("Test"), QStringLiteral("None")), QStringList());
        QVERIFY(!queryLanguageRows(QStringLiteral("../Test"), QStringLiteral("Main")));
        QVERIFY(!queryLanguageRows(QStringLiteral("Nowhere"), QStringLiteral("Main")));
        // With the file gone, the same rows can only come from what the reading already holds.
        QVERIFY(QFile::remove(env.file(QStringLiteral("Test.dbf"))));
        QCOMPARE(queryLanguageRows(QStringLiteral("Test"), QStringLiteral("Main")), main);
    }
    // The reading has ended, so the query needs the file again and fails.
    QVERIFY(!queryLanguageRows(QStringLiteral("Test"), QStringLiteral("Main")));
}

QTEST_MAIN(tst_TextLoader)
#include "tst_textloader.moc"
