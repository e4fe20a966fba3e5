// The bit/hex calculator: its PID list, the evaluation on its own bytes and letter, and the
// window's bit boxes, entries, readout and position.
#include "common/General.h"
#include "displays/LedReadout.h"
#include "frame/frmMDI.h"
#include "link/LinkState.h"
#include "livedata/channels/LiveChannel.h"
#include "livedata/frmRealtime.h"
#include "obd/ObdState.h"
#include "obd/PIDCalcs.h"
#include "platform/Settings.h"
#include "support/TestEnvironment.h"
#include "tools/calculator/frmCalculator.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QtTest>

namespace {

// Asks for the instance on each call and keeps no reference, because several tests unload or close
// the window. The next call after that builds a new one, which is how those tests look at a
// reopened calculator.
frmCalculator &calc()
{
    return frmCalculator::instance();
}

// Builds the expected text with the program's own formula, in metric units and with the decimal
// point of the current locale, so the expectations hold under any locale. The four bytes are A to
// D; first = false asks for the second value of a PID that carries two.
QString value(quint8 pid, PIDCalcs::DataBytes data, bool first = true)
{
    return PIDCalcs::valueText(pid, data, PIDCalcs::Units::Metric, first, QLocale().decimalPoint());
}

// Selects the list entry with this text as the user's pick does.
void pick(const QString &entry)
{
    // findText gives -1 for an unknown entry. The check then names the entry and returns from this
    // helper alone, not from the test that called it.
    const int index = calc().PID->findText(entry);
    QVERIFY2(index >= 0, qPrintable(entry));
    // Setting the index from code does not emit activated, the signal of a user's choice, so the
    // handler is called directly afterwards.
    calc().PID->setCurrentIndex(index);
    calc().PID_Click();
}

// Selecting everything first lets the first key replace the old entry. The keys arrive as real key
// events, so the entry passes through its partial states on the way: "7B1C" is seen as 7, 7B, 7B1
// and 7B1C.
void typeHex(const QString &keys)
{
    calc().hexEdit->selectAll();
    QTest::keyClicks(calc().hexEdit, keys);
}

// Joins the digit labels in their stored order, highest digit first, so bit 8 alone reads "0100".
QString digits()
{
    QString d;
    for (const QLabel *l : calc().hexDigitLabels)
        d += l->text();
    return d;
}

// True only if every bit box and the decimal entry are enabled. The negation therefore says that
// at least one of them is disabled, not that all are.
bool boxesEnabled()
{
    return std::all_of(calc().bitBoxes.begin(), calc().bitBoxes.end(), [](QCheckBox *b) { return b->isEnabled(); })
           && calc().decimalEdit->isEnabled();
}

} // namespace

// The tests share one environment and usually one calculator window. QtTest runs the slots in the
// order of their declaration, and listOfEntries has to stay ahead of anything that opens the
// live-data window, because it checks that this window is not loaded yet and then loads it for the
// rest of the run.
class tst_Calculator : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase() { env.reset(); }

    void listOfEntries();
    void lettersOfTheEntries();
    void evaluation_data();
    void evaluation();
    void sharedStateIsLeftAlone();

    void bitBoxes();
    void hexEntry();
    void hexEntryRejectsAndPartials();
    void decimalEntry();
    void readoutOfTheChosenPid();
    void placeIsKept();
    void unreadablePlaceTakesTheCorner_data();
    void unreadablePlaceTakesTheCorner();
    void placeOffTheScreensComesBack();

private:
    // Held from initTestCase to cleanupTestCase, so settings saved by one test are still there for
    // the next.
    std::unique_ptr<TestEnvironment> env;
};

// The environment has to stand before the main window is made. The calculator itself comes later,
// with the first calc().
void tst_Calculator::initTestCase()
{
    env = std::make_unique<TestEnvironment>();
    frmMDI::instance();
}

// Runs after each test and each data row. It puts the window back to the first entry and the value
// 0, which readoutOfTheChosenPid takes as its starting point. If the test closed the window, this
// makes a new one.
void tst_Calculator::cleanup()
{
    calc().PID->setCurrentIndex(0);
    calc().PID_Click();
    typeHex(QStringLiteral("00"));
}

void tst_Calculator::listOfEntries()
{
    QComboBox *list = calc().PID;
    QCOMPARE(list->count(), 132);
    QCOMPARE(list->itemText(0), "04 " + Lang[482]);
    QCOMPARE(list->itemText(131), "4E " + Lang[554]);
    // One code can stand here several times, since a PID has an entry for each of its values and
    // sensors.
    QStringList codes;
    for (int i = 0; i < list->count(); ++i)
        codes << list->itemText(i).left(2);
    for (const char *none : {"01", "02", "03", "12", "13", "1C", "1D", "1E", "20", "40"})
        QVERIFY(!codes.contains(none));
    // The offsets pin the order within a PID: both names for one sensor come first, then both for
    // the next sensor.
    const int at16 = list->findText("16 " + Lang[821] + " (B1S3)");
    QCOMPARE(list->itemText(at16 + 1), "16 " + Lang[484] + " (B1S3)");
    QCOMPARE(list->itemText(at16 + 2), "16 " + Lang[821] + " (B2S1)");
    QCOMPARE(list->itemText(at16 + 3), "16 " + Lang[484] + " (B2S1)");
    QVERIFY(list->findText("18 " + Lang[821] + " (B3S1)") >= 0);
    QCOMPARE(codes.count("14"), 2);
    // For this name B4 has to follow B2 directly, with no entry between them.
    QCOMPARE(list->itemText(list->findText("08 " + Lang[484] + " (B2)") + 1), "08 " + Lang[484] + " (B4)");

    // Made before the live-data window was ever opened, the list reads as one made from its grids,
    // and the window stays unloaded.
    QVERIFY(!frmRealtime::isLoaded());
    // The texts are copied out because the list pointer dies with the window at the unload below.
    // After that the list is reached through calc() again.
    QStringList unloaded;
    for (int i = 0; i < list->count(); ++i)
        unloaded << list->itemText(i);
    frmCalculator::unload();
    // Has to come before the next calc(), so that the new calculator finds the live-data grids
    // when it fills its list.
    frmRealtime::instance();
    QStringList fromGrids;
    for (int i = 0; i < calc().PID->count(); ++i)
        fromGrids << calc().PID->itemText(i);
    QCOMPARE(fromGrids, unloaded);
}

// Checks which data byte the evaluation starts from for each entry. The four totals add up to 132,
// the length of the list, so no entry ends with a letter outside A to D.
void tst_Calculator::lettersOfTheEntries()
{
    QMap<QString, int> totals;
    // One object serves the whole test. Its letter survives from one choose() to the next when an
    // entry matches no form.
    CalculatorEvaluation e;
    for (int i = 0; i < calc().PID->count(); ++i) {
        e.choose(calc().PID->itemText(i));
        ++totals[e.letter()];
    }
    QCOMPARE(totals["A"], 68);
    QCOMPARE(totals["B"], 28);
    QCOMPARE(totals["C"], 18);
    QCOMPARE(totals["D"], 18);

    // The same name and sensor suffix give C under PID 16 but A under PID 18, so the letter
    // depends on the code as well as on the text in brackets.
    e.choose("16 " + Lang[821] + " (B2S1)");
    QCOMPARE(e.letter(), QStringLiteral("C"));
    e.choose("18 " + Lang[821] + " (B2S1)");
    QCOMPARE(e.letter(), QStringLiteral("A"));
    // Sets the letter to D, so that the D found after the unknown entry is the one kept from here.
    e.choose("16 " + Lang[484] + " (B2S1)");
    e.choose("17 unknown name (B1S4)"); // no form matches: the letter stays
    QCOMPARE(e.letter(), QStringLiteral("D"));
}

// The request is "01", the PID code and the entered digits twice over. One byte 7B thus fills A
// and B, and two bytes 1AF8 fill A, B and again C, D, so an entry whose value starts at B or C
// still finds the typed bytes.
void tst_Calculator::evaluation_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("hex");
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("readout");
    // Both messages start with " > " because they are appended to the window title.
    const QString one = " > Please insert only 1 Byte for this PID , 01-FF !";
    const QString two = " > Please insert 2 Bytes for this PID , 01-FFFF !";
    QTest::newRow("05, one byte") << "05 " + Lang[483] << "7B" << "01057B7B" << "" << value(0x05, {0x7B, 0x7B, 0, 0});
    QTest::newRow("0C, two bytes") << "0C " + Lang[490] << "1AF8" << "010C1AF81AF8" << ""
                                   << value(0x0C, {0x1A, 0xF8, 0x1A, 0xF8});
    // A wrong number of bytes still gives an outcome: the message as suffix and eight ones as
    // readout. The request is built from the digits as they were typed.
    QTest::newRow("0C given one byte") << "0C " + Lang[490] << "7B" << "010C7B7B" << two << "11111111";
    QTest::newRow("05 given two bytes") << "05 " + Lang[483] << "7B1C" << "01057B1C7B1C" << one << "11111111";
    // A is 0 in the expectation although the request carries 7B there, so the row passes only if
    // the value is taken from B.
    QTest::newRow("06 (B3): second value from B") << "06 " + Lang[484] + " (B3)" << "7B" << "01067B7B" << ""
                                                  << value(0x06, {0, 0x7B, 0, 0}, false);
    QTest::newRow("24 second value from C and D") << "24 " + Lang[513] + " (B1S1)" << "1AF8" << "01241AF81AF8" << ""
                                                  << value(0x24, {0, 0, 0x1A, 0xF8}, false);
    // A PID without a formula is no error: there is an outcome, with an empty readout and no
    // message.
    QTest::newRow("41 has no formula") << "41 " + Lang[541] << "00" << "01410000" << "" << "";
}

// Works on an evaluation object of its own, without the window. Each row first checks the request
// text, then the outcome computed from the same digits.
void tst_Calculator::evaluation()
{
    QFETCH(QString, entry);
    QFETCH(QString, hex);
    QFETCH(QString, request);
    QFETCH(QString, suffix);
    QFETCH(QString, readout);
    CalculatorEvaluation e;
    e.choose(entry);
    QCOMPARE(e.request(hex), request);
    const std::optional<CalculatorEvaluation::Outcome> outcome = e.evaluate(hex);
    // Guards the dereferences below, as an empty optional means that the digits were not
    // evaluated.
    QVERIFY(outcome);
    QCOMPARE(outcome->captionSuffix, suffix);
    QCOMPARE(outcome->readout, readout);
    // Only two or four digits make whole bytes. With one, three, five or no digits there is no
    // outcome, even on an object that has just evaluated a complete entry.
    for (const QString partial : {"1", "123", "12345", ""})
        QVERIFY(!e.evaluate(partial));
}

// Gives the globals of the live decoding values the calculator would disturb if it worked through
// them, then runs a one-byte and a two-byte evaluation and expects each global unchanged.
void tst_Calculator::sharedStateIsLeftAlone()
{
    Channel[1].valueSel = QStringLiteral("B");
    DecodeFirstValue = false;
    CalculatorMode = false;
    // 0x55 is in none of the typed bytes 7B, 1A and F8, so a single byte written to the buffer
    // would show.
    RxBuf.fill(0x55);
    pick("16 " + Lang[821] + " (B2S1)");
    typeHex(QStringLiteral("7B"));
    pick("0C " + Lang[490]);
    typeHex(QStringLiteral("1AF8"));
    QCOMPARE(Channel[1].valueSel, QStringLiteral("B"));
    QVERIFY(!DecodeFirstValue);
    QVERIFY(!CalculatorMode);
    QVERIFY(std::all_of(RxBuf.begin(), RxBuf.end(), [](quint8 b) { return b == 0x55; }));
    // Put back for the later tests, since PIDUnit chooses between the first and second unit by
    // DecodeFirstValue.
    RxBuf.fill(0);
    DecodeFirstValue = true;
}

void tst_Calculator::bitBoxes()
{
    // setChecked does not emit clicked, so clearing the boxes calculates nothing; click() does
    // emit it. With an empty list no box is clicked, and the calculation is called by hand.
    const auto tick = [](std::initializer_list<int> bits) {
        for (QCheckBox *b : calc().bitBoxes)
            b->setChecked(false);
        for (int k : bits)
            calc().bitBoxes[k]->click();
        if (bits.size() == 0)
            calc().CalculateHex();
    };
    tick({});
    QCOMPARE(calc().hexEdit->text(), QStringLiteral("00"));
    QCOMPARE(calc().decimalEdit->text(), QStringLiteral("0"));
    QCOMPARE(digits(), QStringLiteral("0000"));
    // The index in bitBoxes is the bit number: bit 8 is 256, or 0100. It needs a second byte, so
    // the entry shows four digits.
    tick({8});
    QCOMPARE(calc().hexEdit->text(), QStringLiteral("0100"));
    QCOMPARE(calc().decimalEdit->text(), QStringLiteral("256"));
    QCOMPARE(digits(), QStringLiteral("0100"));
    // Bit 7 is 128, or 80, and fits one byte. The entry then shows two digits, while the digit
    // labels still show all four.
    tick({7});
    QCOMPARE(calc().hexEdit->text(), QStringLiteral("80"));
    QCOMPARE(digits(), QStringLiteral("0080"));
    tick({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
    QCOMPARE(calc().hexEdit->text(), QStringLiteral("FFFF"));
    QCOMPARE(calc().decimalEdit->text(), QStringLiteral("65535"));
    // The labels are indexed from the highest bit down, opposite to bitBoxes: index 0 carries F
    // for bit 15 and index 15 carries 0.
    QCOMPARE(calc().bitNumberLabels[0]->text(), QStringLiteral("F"));
    QCOMPARE(calc().bitNumberLabels[15]->text(), QStringLiteral("0"));
}

void tst_Calculator::hexEntry()
{
    // A single digit is half a byte, so bits and decimal cannot follow it. They are disabled and
    // the title says so until the second digit completes the byte.
    calc().hexEdit->selectAll();
    QTest::keyClick(calc().hexEdit, Qt::Key_F);
    QVERIFY(!boxesEnabled());
    QCOMPARE(calc().windowTitle(), Lang[814] + " > Bits and Dec not calculated !");
    QTest::keyClick(calc().hexEdit, Qt::Key_F);
    QCOMPARE(calc().hexEdit->text(), QStringLiteral("FF"));
    QCOMPARE(calc().hexEdit->cursorPosition(), 2);
    QCOMPARE(calc().decimalEdit->text(), QStringLiteral("255"));
    QCOMPARE(calc().value(), 0xFF);
    QVERIFY(boxesEnabled());

    // 0x1234 is 4096 + 512 + 48 + 4 = 4660. Four digits are the longest entry, so it is selected
    // at once and the next key starts a new one. After two digits the cursor stays at the end
    // instead, since two more may follow.
    typeHex(QStringLiteral("1234"));
    QCOMPARE(calc().value(), 4660);
    QCOMPARE(calc().hexEdit->selectedText(), QStringLiteral("1234"));
    QTest::keyClick(calc().hexEdit, Qt::Key_5); // replaces the selected entry
    QCOMPARE(calc().hexEdit->text(), QStringLiteral("5"));
    QVERIFY(!boxesEnabled());

    // Small letters are accepted and shown as capitals. The complete value 00FF is 255, which fits
    // one byte, so the leading 00 goes.
    typeHex(QStringLiteral("00ff"));
    QCOMPARE(calc().hexEdit->text(), QStringLiteral("FF"));
    QCOMPARE(calc().decimalEdit->text(), QStringLiteral("255"));

    typeHex(QStringLiteral("1234"));
    // Moves the cursor and drops the selection, otherwise the next key would replace the whole
    // entry.
    calc().hexEdit->end(false);
    QTest::keyClick(calc().hexEdit, Qt::Key_9); // after the end of four digits: dropped
    QCOMPARE(calc().hexEdit->text(), QStringLiteral("1234"));
    calc().hexEdit->home(false);
    QTest::keyClick(calc().hexEdit, Qt::Key_9); // before its start: the new entry
    QCOMPARE(calc().hexEdit->text(), QStringLiteral("9123"));

    typeHex(QStringLiteral("1")); // a keypad digit works too
    QTest::keyClick(calc().hexEdit, Qt::Key_2, Qt::KeypadModifier);
    QCOMPARE(calc().hexEdit->text(), QStringLiteral("12"));
}

void tst_Calculator::hexEntryRejectsAndPartials()
{
    // The two digits are complete, and the 3 typed after them makes the entry partial again.
    typeHex(QStringLiteral("12"));
    QTest::keyClicks(calc().hexEdit, QStringLiteral("3"));
    QVERIFY(!boxesEnabled());
    QTest::keyClick(calc().hexEdit, Qt::Key_Backspace); // back to the last complete value, selected
    QCOMPARE(calc().hexEdit->text(), QStringLiteral("12"));
    QCOMPARE(calc().hexEdit->selectedText(), QStringLiteral("12"));
    QVERIFY(boxesEnabled());

    // A letter past F, Return and a cursor key are treated alike: the text stays and becomes
    // selected. The entry is typed anew each time because it is not selected after two digits.
    for (const int key : {int(Qt::Key_G), int(Qt::Key_Return), int(Qt::Key_Left)}) {
        typeHex(QStringLiteral("12"));
        QTest::keyClick(calc().hexEdit, Qt::Key(key));
        QCOMPARE(calc().hexEdit->text(), QStringLiteral("12"));
        QCOMPARE(calc().hexEdit->selectedText(), QStringLiteral("12"));
    }

    // "1", then Shift with "A": the complete "1A" stays; the release of Shift selects it.
    typeHex(QStringLiteral("1"));
    // Press and release are sent apart, so the value can be read while Shift is still down.
    QTest::keyPress(calc().hexEdit, Qt::Key_Shift);
    QTest::keyClick(calc().hexEdit, Qt::Key_A, Qt::ShiftModifier);
    QCOMPARE(calc().value(), 0x1A);
    QTest::keyRelease(calc().hexEdit, Qt::Key_Shift);
    QCOMPARE(calc().hexEdit->selectedText(), QStringLiteral("1A"));

    // Shift with a main-row digit is refused.
    QTest::keyClick(calc().hexEdit, Qt::Key_1, Qt::ShiftModifier);
    QCOMPARE(calc().hexEdit->text(), QStringLiteral("1A"));
}

// A decimal entry is calculated at each key, and hex entry and digit labels follow it. The range
// is 0 to 65535, the sixteen bits of the boxes.
void tst_Calculator::decimalEntry()
{
    calc().decimalEdit->selectAll();
    QTest::keyClicks(calc().decimalEdit, QStringLiteral("65535"));
    QCOMPARE(calc().hexEdit->text(), QStringLiteral("FFFF"));
    QCOMPARE(calc().decimalEdit->selectedText(), QStringLiteral("65535"));

    // 6553 is valid, but one more 6 would make 65536, one above the range. The refused key leaves
    // the old number selected.
    calc().decimalEdit->selectAll();
    QTest::keyClicks(calc().decimalEdit, QStringLiteral("6553"));
    QTest::keyClicks(calc().decimalEdit, QStringLiteral("6")); // 65536: refused
    QCOMPARE(calc().decimalEdit->text(), QStringLiteral("6553"));
    QCOMPARE(calc().decimalEdit->selectedText(), QStringLiteral("6553"));
    QCOMPARE(calc().value(), 6553);

    calc().decimalEdit->selectAll();
    // 256 is 100 in hex and is padded to whole bytes, hence 0100.
    QTest::keyClicks(calc().decimalEdit, QStringLiteral("256"));
    QCOMPARE(calc().hexEdit->text(), QStringLiteral("0100"));
    QCOMPARE(digits(), QStringLiteral("0100"));

    calc().decimalEdit->selectAll();
    // Leading zeros go, and the cursor ends behind the 7, so the next key appends to it and gives
    // 74.
    QTest::keyClicks(calc().decimalEdit, QStringLiteral("007"));
    QCOMPARE(calc().decimalEdit->text(), QStringLiteral("7"));
    QCOMPARE(calc().decimalEdit->cursorPosition(), 1);
    QTest::keyClick(calc().decimalEdit, Qt::Key_4, Qt::KeypadModifier);
    QCOMPARE(calc().decimalEdit->text(), QStringLiteral("74"));
}

// Follows the unit label, readout and title as PID and entry change. It starts from the state that
// cleanup leaves: the first entry and the value 0.
void tst_Calculator::readoutOfTheChosenPid()
{
    QCOMPARE(calc().PID->currentIndex(), 0);
    QCOMPARE(calc().valueReadout->shown(), kSixPlaceValue.fitted(value(0x04, {0, 0, 0, 0})));

    pick("0C " + Lang[490]);
    QCOMPARE(calc().lblGen1->text(), PIDUnit(QStringLiteral("010C")));
    typeHex(QStringLiteral("1AF8"));
    QCOMPARE(calc().valueReadout->shown(), kSixPlaceValue.fitted(value(0x0C, {0x1A, 0xF8, 0x1A, 0xF8})));
    QCOMPARE(calc().windowTitle(), Lang[814]);

    typeHex(QStringLiteral("7B")); // one byte for a two-byte PID
    QCOMPARE(calc().windowTitle(), Lang[814] + " > Please insert 2 Bytes for this PID , 01-FFFF !");
    // For this input the evaluation gives eight ones, too many for the six places, so the readout
    // shows its overflow text.
    QCOMPARE(calc().valueReadout->shown(), QStringLiteral("XXXERR"));
    typeHex(QStringLiteral("7")); // a partial entry leaves title and readout
    QCOMPARE(calc().valueReadout->shown(), QStringLiteral("XXXERR"));
    // Completes 7B, which is again one byte too few for this PID, so the message still stands when
    // the next entry begins.
    QTest::keyClick(calc().hexEdit, Qt::Key_B);
    typeHex(QStringLiteral("7B1C")); // back to two bytes: the message goes
    QCOMPARE(calc().windowTitle(), Lang[814]);

    pick("06 " + Lang[484] + " (B3)");
    QCOMPARE(calc().evaluation().letter(), QStringLiteral("B"));
    // PIDUnit picks the unit by this global. It is switched only while the expected text is
    // fetched, after pick() has already set the label.
    DecodeFirstValue = false;
    const QString secondUnit = PIDUnit(QStringLiteral("0106"));
    DecodeFirstValue = true;
    QCOMPARE(calc().lblGen1->text(), secondUnit);
}

void tst_Calculator::placeIsKept()
{
    // Positions are stored as fifteen times the pixel value: 50 becomes 750 and 70 becomes 1050.
    calc().move(50, 70);
    typeHex(QStringLiteral("FF"));
    calc().close();
    // The window is not necessarily gone when close() returns, so the event loop runs until it is
    // unloaded. Only then does calc() make a new one.
    QTRY_VERIFY(!frmCalculator::isLoaded());
    QCOMPARE(Settings::get(QStringLiteral("CalculatorX")), QStringLiteral("750"));
    QCOMPARE(Settings::get(QStringLiteral("CalculatorY")), QStringLiteral("1050"));
    QCOMPARE(calc().pos(), QPoint(50, 70));
    // Only the place is remembered. The FF typed before closing is gone, and the new window starts
    // at 0.
    QCOMPARE(calc().hexEdit->text(), QStringLiteral("00"));
    QCOMPARE(calc().value(), 0);
}

// Covers numbers far too large for a position, the special values nan and inf, and text that is no
// number at all.
void tst_Calculator::unreadablePlaceTakesTheCorner_data()
{
    QTest::addColumn<QString>("stored");
    for (const char *text : {"1e300", "-1e300", "nan", "inf", "garbage", ""})
        QTest::newRow(text) << QString::fromLatin1(text);
}

void tst_Calculator::unreadablePlaceTakesTheCorner()
{
    QFETCH(QString, stored);
    // The place is read when the window is made, so the old window has to go before calc() can
    // pick up the stored texts.
    frmCalculator::unload();
    Settings::save(QStringLiteral("CalculatorX"), stored);
    Settings::save(QStringLiteral("CalculatorY"), stored);
    QCOMPARE(calc().pos(), QPoint(0, 0));
}

void tst_Calculator::placeOffTheScreensComesBack()
{
    // Stored while a second monitor stood right of the main one.
    frmCalculator::unload();
    // 30000 / 15 = 2000 pixels and 600 / 15 = 40 pixels. The test needs a primary screen that ends
    // left of x = 2000; the height is valid and has to stay at 40.
    Settings::save(QStringLiteral("CalculatorX"), QStringLiteral("30000"));
    Settings::save(QStringLiteral("CalculatorY"), QStringLiteral("600"));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // QRect::right() is the last column inside the rectangle, so 1 is added to get the edge. On a
    // screen 800 wide, a window 300 wide with its frame lands at 799 + 1 - 300 = 500.
    QCOMPARE(calc().pos(), QPoint(screen.right() + 1 - calc().frameGeometry().width(), 40));
    // The place it came back to is the one stored next.
    const int left = calc().x();
    calc().close();
    QTRY_VERIFY(!frmCalculator::isLoaded());
    QCOMPARE(Settings::get(QStringLiteral("CalculatorX")), QString::number(left * 15));
    QCOMPARE(calc().x(), left);
}

// The macro supplies main() with a QApplication, which the widgets need. The moc file is included
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(tst_Calculator)
#include "tst_calculator.moc"
