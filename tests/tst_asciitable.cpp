// The character table: its rows and descriptions, the bit order and inversion of the Binary
// column, the setup dialog opened by a right click, the reset by the main window's button, the
// tabs and the stored position.
#include "common/General.h"
#include "common/TextLoader.h"
#include "frame/frmMain.h"
#include "frame/frmMDI.h"
#include "platform/FlexGrid.h"
#include "platform/Settings.h"
#include "platform/WindowHelpers.h"
#include "support/TestEnvironment.h"
#include "tools/ascii/AsciiTable.h"
#include "tools/ascii/frmASCIITable.h"
#include "tools/ascii/PreferencesBinary.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabBar>
#include <QTimer>
#include <QtTest>

namespace {

// Asks for the window anew at each use instead of keeping a reference, because closing it, the
// clean-up or a confirmed setup can replace the window. After an unload the next call yields a
// fresh one that starts from the settings stored at that moment, so a test must save its settings
// before its first call.
frmASCIITable &table()
{
    return frmASCIITable::instance();
}

// The grid and row of code c.
std::pair<FlexGrid *, int> cellOf(int c)
{
    // Row 0 of each grid holds the headings, so the first code of a range sits in row 1. Code 31
    // is row 32 of the control grid, 32 is row 1 of the standard grid, 127 its row 96, 128 is row
    // 1 of the extended grid and 255 its row 128.
    if (c < 32)
        return {table().ASCIIGridControl, c + 1};
    if (c < 128)
        return {table().ASCIIGridStandard, c - 31};
    return {table().ASCIIGridExtended, c - 127};
}

QStringList rowOf(int c)
{
    // The five columns are the decimal code, the hex code, the bits, the character or its
    // abbreviation, and the description.
    const auto [grid, row] = cellOf(c);
    QStringList cells;
    for (int column = 0; column < 5; ++column)
        cells << grid->text(row, column);
    return cells;
}

// Releases a mouse button over a grid; a dialog it opens modally is handled by act first.
void releaseOver(FlexGrid *grid, Qt::MouseButton button, const std::function<void(PreferencesBinary &)> &act = {})
{
    // The timer has to be queued before the release: a modal dialog runs its own event loop inside
    // mouseRelease, and the timer fires there. act must also end the dialog, or mouseRelease does
    // not return.
    if (act)
        QTimer::singleShot(0, [act] {
            QVERIFY(PreferencesBinary::instance().isVisible());
            act(PreferencesBinary::instance());
        });
    QTest::mouseRelease(grid->viewport(), button, {}, QPoint(5, 5));
}

// The OK click ends the modal dialog and applies both options. Code 65 then goes from 01000001 to
// 10000010 by the bit order and to 01111101 by the inversion.
void chooseLsbInverted(PreferencesBinary &setup)
{
    setup.lsbFirstOption->setChecked(true);
    setup.invertedCheckBox->setChecked(true);
    setup.OKButton->click();
}

} // namespace

// The tests share the window, the setup dialog and the settings as global state. Each starts clean
// only because cleanup() drops all three after every test function and data row.
class tst_ASCIITable : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase() { env.reset(); }

    void rowsWithDefaultOptions_data();
    void rowsWithDefaultOptions();
    void bitTexts_data();
    void bitTexts();
    void everyCodeHasItsRow();
    void namesAndHeadingsOfTheChosenLanguage();
    void setupOkRebuildsAtTheStoredPlace();
    void otherButtonsOpenNothing();
    void mainWindowButtonResetsTheOptions();
    void closeBoxKeepsTheTable();
    void tabsShowTheirGrid();
    void closingSavesThePosition();
    void storedPlaceOffTheScreensOrUnreadable();

private:
    // Held by pointer so that it lives from initTestCase() to cleanupTestCase() and not as long as
    // the test object.
    std::unique_ptr<TestEnvironment> env;
};

void tst_ASCIITable::initTestCase()
{
    env = std::make_unique<TestEnvironment>();
    frmMDI::instance();
}

void tst_ASCIITable::cleanup()
{
    // The windows go before the settings are cleared, so that a value stored while they unload
    // cannot reach the next test.
    frmASCIITable::unload();
    PreferencesBinary::unload();
    Settings::clearAll();
}

void tst_ASCIITable::rowsWithDefaultOptions_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("cells");
    QTest::newRow("0") << 0 << QStringList{"0", "00", "00000000", "NUL", "NULL"};
    QTest::newRow("9") << 9 << QStringList{"9", "09", "00001001", "HT", "CHARACTER TABULATION"};
    // 31 and 32, and 127 and 128, are neighbours on either side of a grid boundary, so a shifted
    // row in cellOf() or in a grid shows up here.
    QTest::newRow("31") << 31 << QStringList{"31", "1F", "00011111", "US", "INFORMATION SEPARATOR ONE"};
    QTest::newRow("32") << 32 << QStringList{"32", "20", "00100000", "SP", "SPACE"};
    QTest::newRow("65") << 65 << QStringList{"65", "41", "01000001", "A", "LATIN CAPITAL LETTER A"};
    QTest::newRow("97") << 97 << QStringList{"97", "61", "01100001", "a", "LATIN SMALL LETTER a"};
    QTest::newRow("127") << 127 << QStringList{"127", "7F", "01111111", "DEL", "DELETE"};
    QTest::newRow("128") << 128 << QStringList{"128", "80", "10000000", "€", "EURO SIGN"};
    // 129 has an abbreviation but no description, while 160 below has a description but an empty
    // character cell.
    QTest::newRow("129") << 129 << QStringList{"129", "81", "10000001", "HOP", ""};
    QTest::newRow("133") << 133 << QStringList{"133", "85", "10000101", "NEL", "NEXT LINE (NEL)"};
    QTest::newRow("160") << 160 << QStringList{"160", "A0", "10100000", "", "NO-BREAK SPACE"};
    QTest::newRow("161") << 161 << QStringList{"161", "A1", "10100001", "¡", "INVERTED EXCLAMATION MARK"};
    QTest::newRow("255") << 255 << QStringList{"255", "FF", "11111111", "ÿ", "LATIN SMALL LETTER Y WITH DIAERESIS"};
}

void tst_ASCIITable::rowsWithDefaultOptions()
{
    QFETCH(int, code);
    QFETCH(QStringList, cells);
    QCOMPARE(rowOf(code), cells);
}

void tst_ASCIITable::bitTexts_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("texts"); // MSB first, LSB first, MSB inverted, LSB inverted
    // 9 is 8 + 1, so its bits read 00001001; reversed they are 10010000, and inverting these two
    // gives 11110110 and 01101111.
    QTest::newRow("9") << 9 << QStringList{"00001001", "10010000", "11110110", "01101111"};
    QTest::newRow("65") << 65 << QStringList{"01000001", "10000010", "10111110", "01111101"};
    // 255 and 0 read the same in both bit orders, so these two rows test the inversion alone.
    QTest::newRow("255") << 255 << QStringList{"11111111", "11111111", "00000000", "00000000"};
    QTest::newRow("0") << 0 << QStringList{"00000000", "00000000", "11111111", "11111111"};
}

void tst_ASCIITable::bitTexts()
{
    QFETCH(int, code);
    QFETCH(QStringList, texts);
    using AsciiTable::BitOrder;
    // Calls the conversion directly, without a window, so a failure here lies in the bit text and
    // not in the grid or the dialog.
    QCOMPARE(AsciiTable::binary(quint8(code), BitOrder::MsbFirst, false), texts[0]);
    QCOMPARE(AsciiTable::binary(quint8(code), BitOrder::LsbFirst, false), texts[1]);
    QCOMPARE(AsciiTable::binary(quint8(code), BitOrder::MsbFirst, true), texts[2]);
    QCOMPARE(AsciiTable::binary(quint8(code), BitOrder::LsbFirst, true), texts[3]);
}

void tst_ASCIITable::everyCodeHasItsRow()
{
    // One heading row plus 32, 96 and 128 codes, together the 256 codes of a byte.
    QCOMPARE(table().ASCIIGridControl->rowCount(), 33);
    QCOMPARE(table().ASCIIGridStandard->rowCount(), 97);
    QCOMPARE(table().ASCIIGridExtended->rowCount(), 129);
    for (FlexGrid *grid : {table().ASCIIGridControl, table().ASCIIGridStandard, table().ASCIIGridExtended})
        QCOMPARE(grid->text(0, 4), QStringLiteral("Description"));
    for (int c = 0; c < 256; ++c) {
        QCOMPARE(rowOf(c).at(0), QString::number(c));
        const bool unnamed = c == 129 || c == 132 || c == 153;
        // Comparing the two truth values checks both directions: a missing name fails, and so does
        // a name given to one of the three unnamed codes.
        QVERIFY2(rowOf(c).at(4).isEmpty() == unnamed, qPrintable(QString::number(c)));
    }
    QCOMPARE(rowOf(45).at(4), QStringLiteral("HYPHEN-MINUS"));
    QCOMPARE(rowOf(122).at(4), QStringLiteral("LATIN SMALL LETTER z"));
    QCOMPARE(rowOf(159).at(4), QStringLiteral("APPLICATION PROGRAM COMMAND"));
    // The width is given in twips, 15 to the pixel, and goes through the same conversion here so
    // that the rounding of 761 / 15 need not be repeated.
    QCOMPARE(table().ASCIIGridControl->columnWidth(0), Twips::toPx(761));
}

// The English table holds the design names exactly; another language's table gives the headings
// and a name for every code that has one.
void tst_ASCIITable::namesAndHeadingsOfTheChosenLanguage()
{
    // Taken before the language changes, as the reference for the comparison with the German names
    // below.
    const QStringList english = AsciiTable::descriptions();
    QCOMPARE(english.size(), 256);
    for (int c = 0; c < 256; ++c)
        QCOMPARE(english.at(c), AsciiTable::description(quint8(c)));

    // The order matters: the language is stored, then the texts are loaded, and only then does the
    // first table() call build the window with them.
    Settings::save(QStringLiteral("Language"), QStringLiteral("German"));
    LoadWindowTexts(QStringLiteral("GENERAL"), 752);
    const QStringList headings = {table().ASCIIGridControl->text(0, 2), table().ASCIIGridControl->text(0, 3),
                                  table().ASCIIGridControl->text(0, 4)};
    QCOMPARE(headings, (QStringList{"Binär", "Code/Zeichen", "Beschreibung"}));
    QCOMPARE(rowOf(65).at(4), QStringLiteral("LATEINISCHER GROSSBUCHSTABE A"));
    QCOMPARE(rowOf(122).at(4), QStringLiteral("LATEINISCHER KLEINBUCHSTABE z"));
    QCOMPARE(rowOf(233).at(4), QStringLiteral("LATEINISCHER KLEINBUCHSTABE E MIT AKUT"));
    for (int c = 0; c < 256; ++c) {
        const bool unnamed = c == 129 || c == 132 || c == 153;
        QVERIFY2(rowOf(c).at(4).isEmpty() == unnamed, qPrintable(QString::number(c)));
        // A name left in English fails here, apart from the two words that are the same in both
        // languages.
        QVERIFY2(unnamed || rowOf(c).at(4) != english.at(c) || c == 27 || c == 126, // "ESCAPE", "TILDE"
                 qPrintable(rowOf(c).at(4)));
    }
    // cleanup() clears the setting but does not load the texts again, so without these two lines
    // the later tests would run with German texts.
    Settings::save(QStringLiteral("Language"), QStringLiteral("English"));
    LoadWindowTexts(QStringLiteral("GENERAL"), 752);
}

void tst_ASCIITable::setupOkRebuildsAtTheStoredPlace()
{
    // Positions are stored in twips: 1500 / 15 = 100 and 750 / 15 = 50 pixels.
    Settings::save(QStringLiteral("ASCIITableX"), QStringLiteral("1500"));
    Settings::save(QStringLiteral("ASCIITableY"), QStringLiteral("750"));
    frmMain::instance().asciiTableButton_Click();
    QCOMPARE(table().pos(), QPoint(100, 50));
    // Moves the window and leaves the first tab, so that the checks below can tell a rebuild from
    // stored values from a window that merely stayed where it was.
    table().move(300, 300);
    table().rangeTabs->setCurrentIndex(2);

    releaseOver(table().ASCIIGridExtended, Qt::RightButton, chooseLsbInverted);
    QCOMPARE(rowOf(65).at(2), QStringLiteral("01111101"));
    QCOMPARE(rowOf(0).at(2), QStringLiteral("11111111"));
    QCOMPARE(table().pos(), QPoint(100, 50));
    QCOMPARE(table().rangeTabs->currentIndex(), 0);
    QVERIFY(table().ASCIIGridControl->isVisible() && !table().ASCIIGridExtended->isVisible());
    QVERIFY(table().isVisible());

    // The choice stays in the hidden dialog; OK without a change rebuilds the same way.
    QVERIFY(PreferencesBinary::isLoaded() && !PreferencesBinary::instance().isVisible());
    releaseOver(table().ASCIIGridControl, Qt::RightButton, [](PreferencesBinary &setup) {
        QVERIFY(setup.lsbFirstOption->isChecked() && setup.invertedCheckBox->isChecked());
        setup.OKButton->click();
    });
    QCOMPARE(rowOf(65).at(2), QStringLiteral("01111101"));
}

void tst_ASCIITable::otherButtonsOpenNothing()
{
    frmMain::instance().asciiTableButton_Click();
    releaseOver(table().ASCIIGridControl, Qt::LeftButton);
    releaseOver(table().ASCIIGridControl, Qt::MiddleButton);
    // Tests visibility and not isLoaded(), since a hidden dialog may exist and instance() can
    // itself create one.
    QVERIFY(!PreferencesBinary::instance().isVisible());
}

void tst_ASCIITable::mainWindowButtonResetsTheOptions()
{
    frmMain::instance().asciiTableButton_Click();
    releaseOver(table().ASCIIGridControl, Qt::RightButton, chooseLsbInverted);

    // An open table is only brought forward: its bits stay, the dialog's options are reset.
    frmMain::instance().asciiTableButton_Click();
    QCOMPARE(rowOf(65).at(2), QStringLiteral("01111101"));
    const PreferencesBinary &setup = PreferencesBinary::instance();
    QVERIFY(setup.msbFirstOption->isChecked() && !setup.lsbFirstOption->isChecked() && !setup.invertedCheckBox->isChecked());

    table().close();
    // The window is released only after close() has returned, when events run. Without this wait
    // the next click could find the old table and bring it forward with its inverted bits.
    QTRY_VERIFY(!frmASCIITable::isLoaded());
    frmMain::instance().asciiTableButton_Click();
    QCOMPARE(rowOf(65).at(2), QStringLiteral("01000001"));
}

void tst_ASCIITable::closeBoxKeepsTheTable()
{
    frmMain::instance().asciiTableButton_Click();
    releaseOver(table().ASCIIGridControl, Qt::RightButton, [](PreferencesBinary &setup) {
        setup.lsbFirstOption->setChecked(true);
        setup.close();
    });
    QCOMPARE(rowOf(65).at(2), QStringLiteral("01000001"));
    // The close box discards the dialog together with the unconfirmed choice, whereas OK only
    // hides it and keeps its options.
    QTRY_VERIFY(!PreferencesBinary::isLoaded());
    releaseOver(table().ASCIIGridControl, Qt::RightButton, [](PreferencesBinary &setup) {
        QVERIFY(setup.msbFirstOption->isChecked()); // a new dialog in its first state
        setup.OKButton->click();
    });
}

void tst_ASCIITable::tabsShowTheirGrid()
{
    frmMain::instance().asciiTableButton_Click();
    const FlexGrid *grids[] = {table().ASCIIGridControl, table().ASCIIGridStandard, table().ASCIIGridExtended};
    // Tab 0 comes last so that it is reached by a real change of tab; the inner loop also checks
    // that the other two grids are hidden.
    for (int tab : {1, 2, 0}) {
        table().rangeTabs->setCurrentIndex(tab);
        for (int g = 0; g < 3; ++g)
            QCOMPARE(grids[g]->isVisible(), g == tab);
    }
    QCOMPARE(table().windowTitle(), Lang[815]);
    QCOMPARE(table().ASCIIGridControl->toolTip(), Lang[818]);
}

void tst_ASCIITable::closingSavesThePosition()
{
    frmMain::instance().asciiTableButton_Click();
    QCOMPARE(table().pos(), QPoint(0, 0));
    table().move(40, 60);
    table().close();
    // 40 and 60 pixels times 15 give 600 and 900 twips. They are read before the wait for the
    // unload, so close() itself must have stored them.
    QCOMPARE(Settings::get(QStringLiteral("ASCIITableX")), QStringLiteral("600"));
    QCOMPARE(Settings::get(QStringLiteral("ASCIITableY")), QStringLiteral("900"));
    QTRY_VERIFY(!frmASCIITable::isLoaded());
}

void tst_ASCIITable::storedPlaceOffTheScreensOrUnreadable()
{
    // Left beyond the screens: back at the main screen's right edge; top unreadable: 0.
    Settings::save(QStringLiteral("ASCIITableX"), QStringLiteral("30000"));
    // 1e300 is a well-formed number but far outside the range of an int, so it counts as
    // unreadable.
    Settings::save(QStringLiteral("ASCIITableY"), QStringLiteral("1e300"));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // This first table() call builds the window from the stored values. 30000 twips are 2000
    // pixels; QRect::right() is the last column inside the screen, hence the + 1, and subtracting
    // the frame's width puts the window flush with the edge.
    QCOMPARE(table().pos(), QPoint(screen.right() + 1 - table().frameGeometry().width(), 0));
}

QTEST_MAIN(tst_ASCIITable)
#include "tst_asciitable.moc"
