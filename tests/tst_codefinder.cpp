// The code-text finder: its list of code-table records by letter, the entry format and the keys
// taken back out of an entry, and the finder's controls in the utilities window.
#include "common/General.h"
#include "frame/frmControl.h"
#include "frame/frmMDI.h"
#include "obd/CodeFinder.h"
#include "obd/DTCText.h"
#include "platform/DbfTable.h"
#include "platform/TextScramble.h"
#include "support/TestEnvironment.h"
#include "tools/frmUtil.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

namespace {

QString scrambled(const QString &text)
{
    QString out = text;
    for (QChar &c : out)
        c = QChar(TextScramble::scramble(static_cast<unsigned char>(c.unicode())));
    return out;
}

// Code, language, maker, fuel, readable comment; deliberately out of code order, with two records
// of one code and one record without a comment.
const QList<QStringList> kRecords = {
    {"P0300", "ENGLISH", "GENERIC", "UNKNOWN", "Random Misfire"},
    {"B1000", "GERMAN", "BMW", "DIESEL", "Steuergeraet"},
    {"P0100", "ENGLISH", "GENERIC", "GASOLINE", "Air Flow Circuit"},
    {"C0035", "FRENCH", "LANDROVER", "UNKNOWN", "Capteur"},
    {"P0100", "GERMAN", "VW", "DIESEL", "Luftmasse"},
    {"P0011", "ENGLISH", "TOYOTA", "GASOLINE", ""},
};

void writeCodes(TestEnvironment &env)
{
    env.ownDeliveredFiles({QStringLiteral("Codes.dbf")});
    DbfTable table;
    QVERIFY(table.create(env.file(QStringLiteral("Codes.dbf")),
                         {{"DTC", 'C', 5}, {"LANGUAGE", 'C', 10}, {"MANUFAC", 'C', 15},
                          {"FUEL", 'C', 10}, {"COMMENT", 'C', 254}}));
    for (const QStringList &r : kRecords)
        QVERIFY(table.addRecord({{"DTC", r[0]}, {"LANGUAGE", r[1]}, {"MANUFAC", r[2]},
                                 {"FUEL", r[3]}, {"COMMENT", scrambled(r[4])}}));
    table.close();
    ResetDTCTexts();
}

} // namespace

class tst_CodeFinder : public QObject
{
    Q_OBJECT
private slots:
    void entriesByLetter_data();
    void entriesByLetter();
    void entryKeysSurviveTextsWithBlanks_data();
    void entryKeysSurviveTextsWithBlanks();
    void finderInUtilitiesWindow();
};

void tst_CodeFinder::entriesByLetter_data()
{
    QTest::addColumn<QChar>("letter");
    QTest::addColumn<QStringList>("expected");
    const QString p0011 = "P0011-TOYOTA Fuel=GASOLINE Language=ENGLISH";
    const QString p0100a = "P0100-GENERIC Fuel=GASOLINE Language=ENGLISH";
    const QString p0100b = "P0100-VW Fuel=DIESEL Language=GERMAN";
    const QString p0300 = "P0300-GENERIC Fuel=UNKNOWN Language=ENGLISH";
    const QString b1000 = "B1000-BMW Fuel=DIESEL Language=GERMAN";
    const QString c0035 = "C0035-LANDROVER Fuel=UNKNOWN Language=FRENCH";
    // Same-code records keep their table order.
    QTest::newRow("A lists all") << QChar('A')
                                 << QStringList{b1000, c0035, p0011, p0100a, p0100b, p0300};
    QTest::newRow("P only") << QChar('P') << QStringList{p0011, p0100a, p0100b, p0300};
    QTest::newRow("C only") << QChar('C') << QStringList{c0035};
    QTest::newRow("U none") << QChar('U') << QStringList{};
}

void tst_CodeFinder::entriesByLetter()
{
    QFETCH(QChar, letter);
    QFETCH(QStringList, expected);
    TestEnvironment env;
    writeCodes(env);
    Lang[741] = QStringLiteral("Fuel");
    Lang[742] = QStringLiteral("Language");
    QCOMPARE(CodeFinder::entriesFromTable(letter), expected);
}

void tst_CodeFinder::entryKeysSurviveTextsWithBlanks_data()
{
    QTest::addColumn<QString>("fuelText");
    QTest::addColumn<QString>("languageText");
    QTest::newRow("plain") << "Fuel" << "Language";
    QTest::newRow("blanks") << "Fuel type" << "Text language";
    QTest::newRow("empty") << "" << "";
}

void tst_CodeFinder::entryKeysSurviveTextsWithBlanks()
{
    QFETCH(QString, fuelText);
    QFETCH(QString, languageText);
    Lang[741] = fuelText;
    Lang[742] = languageText;
    for (const QStringList &r : kRecords) {
        const CodeFinder::EntryKeys keys{r[0], r[2], r[3], r[1]};
        const QString entry = CodeFinder::entryText(r[0], r[2], r[3], r[1]);
        QCOMPARE(entry.mid(6, r[2].size()), r[2]); // the maker starts at character 7
        QCOMPARE(CodeFinder::parseEntry(entry), keys);
    }
    for (const char letter : {'A', 'B', 'C', 'P', 'U'})
        QCOMPARE(CodeFinder::filterLetter(CodeFinder::filterEntry(QChar(letter), "all codes")),
                 QChar(letter));
}

void tst_CodeFinder::finderInUtilitiesWindow()
{
    TestEnvironment env;
    DTCTextsScrambled = true;
    frmMDI::instance().show();
    frmUtil &util = frmUtil::instance();
    const QString prompt = Lang[692] + " \"" + Lang[690] + "\" " + Lang[693];
    QVERIFY(!Lang[705].isEmpty() && !Lang[690].isEmpty());

    // First state, over the delivered table: every record listed, nothing chosen, the count in
    // the frame's caption.
    qsizetype delivered = 0;
    {
        DbfTable table;
        QVERIFY(table.open(env.delivered(QStringLiteral("Codes.dbf"))));
        delivered = table.rows()->size();
    }
    // The start reads no code table for the list: the finder's first showing does.
    QCOMPARE(util.codeListCombo->count(), 0);
    frmControl::instance().cmdUtil_Click();
    QVERIFY(util.isShown());
    QCOMPARE(util.codeFilterCombo->count(), 5);
    QCOMPARE(util.codeFilterCombo->currentText(), "\"A\" " + Lang[718]);
    QCOMPARE(util.codeFilterCombo->itemText(3), "\"P\" " + Lang[721]);
    QCOMPARE(util.LastFilterText, util.codeFilterCombo->currentText());
    QCOMPARE(util.codeListCombo->count(), delivered);
    QVERIFY(util.codeListCombo->itemText(0) <= util.codeListCombo->itemText(util.codeListCombo->count() - 1));
    QCOMPARE(util.codeListCombo->currentText(), Lang[705]);
    QCOMPARE(util.lblDTC->text(), prompt);
    QCOMPARE(util.cmdFindDTC->text(), Lang[690]);
    QCOMPARE(util.cmdFindDTC->toolTip(), Lang[691]);
    const QString caption = Lang[25] + " " + QString::number(delivered) + " " + Lang[26] + " :";
    QCOMPARE(util.codeFinderGroup->title(), caption);

    // From here on the small table; each filter choice reads it again.
    writeCodes(env);

    // Nothing chosen: the information box, and the label back to the prompt.
    util.lblDTC->setText("old");
    util.cmdFindDTC->click();
    QCOMPARE(env.messages.size(), 1);
    QCOMPARE(env.messages[0].text, Lang[706]);
    QCOMPARE(env.messages[0].icon, MessageBox::Icon::Information);
    QVERIFY(env.messages[0].title.isEmpty() || env.messages[0].title == MessageBox::defaultTitle());
    QCOMPARE(util.lblDTC->text(), prompt);

    // Filter P, then pick each P0100 record: the description of exactly its keys, readable.
    util.codeFilterCombo->setCurrentIndex(3);
    emit util.codeFilterCombo->activated(3);
    QCOMPARE(util.codeListCombo->count(), 4);
    QCOMPARE(util.codeListCombo->currentText(), Lang[705]);
    QCOMPARE(util.LastFilterText, "\"P\" " + Lang[721]);
    const QString fuel = Lang[741], language = Lang[742];
    QCOMPARE(util.codeListCombo->itemText(1), "P0100-GENERIC " + fuel + "=GASOLINE " + language + "=ENGLISH");
    const QStringList expected = {Lang[769], "Air Flow Circuit", "Luftmasse", "Random Misfire"};
    for (int i = 0; i < 4; ++i) {
        util.codeListCombo->setCurrentIndex(i);
        util.cmdFindDTC->click();
        QCOMPARE(util.lblDTC->text(), expected[i]);
    }
    QCOMPARE(env.messages.size(), 1);

    // Typed text never stays: the list goes back to text 705 and the prompt, the filter to the
    // last chosen entry.
    QTest::keyClick(util.codeListCombo, Qt::Key_X);
    QCOMPARE(util.codeListCombo->currentText(), Lang[705]);
    QCOMPARE(util.lblDTC->text(), prompt);
    QTest::keyClick(util.codeFilterCombo, Qt::Key_X);
    QCOMPARE(util.codeFilterCombo->currentText(), "\"P\" " + Lang[721]);

    // A letter without records empties the list; the caption keeps the first count.
    util.codeFilterCombo->setCurrentIndex(4);
    emit util.codeFilterCombo->activated(4);
    QCOMPARE(util.codeListCombo->count(), 0);
    QCOMPARE(util.codeListCombo->currentText(), Lang[705]);
    QCOMPARE(util.codeFinderGroup->title(), caption);
    util.codeFilterCombo->setCurrentIndex(0);
    emit util.codeFilterCombo->activated(0);
    QCOMPARE(util.codeListCombo->count(), kRecords.size());
    QCOMPARE(util.codeListCombo->itemText(0).left(5), "B1000");
}

QTEST_MAIN(tst_CodeFinder)
#include "tst_codefinder.moc"
