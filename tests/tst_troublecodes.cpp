// Trouble codes: names from byte pairs, and the stored, pending, clear and negative answers as the
// trouble-code window and the flags show them after a started program.
#include "common/General.h"
#include "frame/frmMDI.h"
#include "link/ElmDataLines.h"
#include "link/LinkState.h"
#include "link/SendCommand.h"
#include "obd/DecodeAnswer.h"
#include "obd/DTCText.h"
#include "obd/frmDTC.h"
#include "obd/ObdState.h"
#include "obd/TroubleCodes.h"
#include "support/TestEnvironment.h"

#include <QComboBox>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

namespace {

QByteArray hex(const char *text)
{
    // Turns spaced hex text into raw bytes: "01 33" gives the two bytes 01 and 33.
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

void decodeText(const QString &rxString)
{
    // Clears the buffer first, so the tail of a longer earlier answer cannot pass for part of this
    // one.
    RxBuf.fill(0);
    ElmDataLines::fillBytes(RxBuf, rxString);
    // DecodeAnswer() takes no arguments and works on these globals, so both the bytes and the text
    // must be in place before the call.
    RxString = rxString;
    DecodeAnswer();
}

void decode(const char *bytes)
{
    // Goes through bytes and back to get unspaced upper-case hex, so "43 01 33" arrives as 430133.
    decodeText(QString::fromLatin1(hex(bytes).toHex().toUpper()));
}

// One CAN11 line as the link takes it apart: header, PCI, frames collected to one answer.
void canLine(ElmDataLines::CanAssembler &can, QString line)
{
    line.remove(QLatin1Char(' '));
    const auto split = ElmDataLines::split(line, QStringLiteral("CAN11"));
    // In a helper a failed check marks the test as failed but returns from the helper alone; the
    // calling test goes on.
    QVERIFY(split);
    // Gives a result when an answer is complete. For the earlier frames of a longer answer it is
    // empty, and nothing is decoded yet.
    const auto whole = can.add(split->header1 + split->header2, LastCommand, split->pci, split->data);
    if (whole)
        decodeText(*whole);
}

QStringList column(const QTableWidget *grid, int col)
{
    QStringList cells;
    // Starts below row 0, which holds no codes. Cells without an item are skipped, so an empty
    // list means that no code was entered.
    for (int row = 1; row < grid->rowCount(); ++row) {
        const QTableWidgetItem *item = grid->item(row, col);
        if (item)
            cells.append(item->text());
    }
    return cells;
}

// Uses the same three selections that startRead() puts into the window's boxes, so both look up
// the same text.
QString text(const QString &code) { return GetDTCText(code, "GENERIC", "ENGLISH", "UNKNOWN"); }

} // namespace

// Feeds answers into the decoder as text and checks what reaches the two code grids, the clear
// button, the global flags and the message boxes. The name tests call the conversion functions
// directly and need no window. The other tests begin with startRead(), which builds the
// environment on its first call and empties the window and counters on each call. Non-CAN answers
// go in through decode(); CAN lines pass through canLine(), which first joins their frames.
class tst_TroubleCodes : public QObject
{
    Q_OBJECT
private slots:
    void names_data();
    void names();
    void paddingAndPairs_data();
    void paddingAndPairs();

    void storedCodesAcrossLines();
    void canAnswers();
    void pendingCodesEnableClear();
    void fullGridStops();
    void emptyAndShortAnswers();
    void clearConfirmationAndRefusal();
    void refusalWaitsForTheRequest();
    void cleanupTestCase() { env.reset(); }

private:
    void startRead();
    std::unique_ptr<TestEnvironment> env;
};

void tst_TroubleCodes::names_data()
{
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<QString>("name");
    // The top two bits of the first byte choose the letter P, C, B or U, the next two the first
    // digit, and the remaining twelve are three hex digits. 8A 0F starts with binary 10 00, so it
    // reads B, 0, then A0F.
    QTest::newRow("powertrain") << 0x01 << 0x33 << "P0133";
    QTest::newRow("chassis") << 0x41 << 0x23 << "C0123";
    QTest::newRow("body, letter digits") << 0x8A << 0x0F << "B0A0F";
    QTest::newRow("network") << 0xC1 << 0x00 << "U0100";
    QTest::newRow("one hex digit each") << 0x0A << 0xBC << "P0ABC";
    QTest::newRow("maker, second digit 3") << 0x3F << 0xFF << "P3FFF";
    QTest::newRow("first byte 0") << 0x00 << 0x11 << "P0011";
    QTest::newRow("all bits") << 0xFF << 0xFF << "U3FFF";
}

void tst_TroubleCodes::names()
{
    QFETCH(int, a);
    QFETCH(int, b);
    QTEST(dtcName(quint8(a), quint8(b)), "name");
}

void tst_TroubleCodes::paddingAndPairs_data()
{
    QTest::addColumn<QByteArray>("pairs");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("one code, padding") << hex("01 33 00 00 00 00") << QStringList{"P0133"};
    // A pair is padding only when both bytes are zero; 00 11 is the code P0011.
    QTest::newRow("first byte 0 is a code") << hex("00 11 00 87") << QStringList{"P0011", "P0087"};
    QTest::newRow("second byte 0 is a code") << hex("01 00 00 00") << QStringList{"P0100"};
    // Padding is skipped and does not end the list, so a code behind it still counts.
    QTest::newRow("padding between codes") << hex("01 33 00 00 04 20") << QStringList{"P0133", "P0420"};
    QTest::newRow("only padding") << hex("00 00 00 00 00 00") << QStringList{};
    QTest::newRow("odd last byte ignored") << hex("01 33 04") << QStringList{"P0133"};
    QTest::newRow("empty") << QByteArray() << QStringList{};
}

void tst_TroubleCodes::paddingAndPairs()
{
    QFETCH(QByteArray, pairs);
    QTEST(codeNames(pairs), "names");
}

void tst_TroubleCodes::startRead()
{
    // Built on first use, because the name tests get along without windows. Later calls keep the
    // environment and just reset the state.
    if (!env) {
        env = std::make_unique<TestEnvironment>();
        frmMDI::instance();
        frmDTC &dtc = frmDTC::instance();
        for (auto [combo, value] : {std::pair{dtc.ManCombo, "GENERIC"}, {dtc.LanCombo, "ENGLISH"}, {dtc.FuelCombo, "UNKNOWN"}}) {
            combo->addItem(QString::fromLatin1(value));
            combo->setCurrentIndex(0);
        }
        ResetDTCTexts();
        DTCTextsScrambled = true;
    }
    frmDTC::instance().InitDTCForm();
    // Switched off by hand, so a test that finds the button enabled knows that the decoded answer
    // did it.
    frmDTC::instance().cmdClear->setEnabled(false);
    DTCCount = 0;
    env->messages.clear();
}

void tst_TroubleCodes::storedCodesAcrossLines()
{
    startRead();
    const QTableWidget *grid = frmDTC::instance().fgdDTC;
    // Without CAN, the code pairs follow the 43 directly, three to a line, and 00 00 fills the
    // unused places.
    decode("43 01 33 00 00 00 00");
    QCOMPARE(DTCCount, quint8(1));
    decode("43 02 44 00 00 04 20");
    decode("43 00 11 00 87"); // first byte 0: real codes
    // Later lines add to the grid instead of starting it again, in the order in which they arrive.
    QCOMPARE(column(grid, 0), (QStringList{"P0133", "P0244", "P0420", "P0011", "P0087"}));
    QCOMPARE(DTCCount, quint8(5));
    QCOMPARE(grid->item(3, 1)->text(), QStringLiteral("Catalyst System Efficiency Below Threshold (Bank 1)"));
    QCOMPARE(grid->item(1, 1)->text(), text("P0133"));
    QVERIFY(column(frmDTC::instance().fgdPDTC, 0).isEmpty());
    QVERIFY(!frmDTC::instance().cmdClear->isEnabled()); // stored codes leave the button alone
}

void tst_TroubleCodes::canAnswers()
{
    startRead();
    // In the CAN answers below, the byte after 43 is the number of codes and not part of one: 43
    // 02 01 33 01 44 holds two codes.
    ProtocolClass = QStringLiteral("CAN11");
    LastCommand = QStringLiteral("03");
    ElmDataLines::CanAssembler can;
    const QTableWidget *grid = frmDTC::instance().fgdDTC;

    canLine(can, "7E8 06 43 02 01 33 01 44");
    QCOMPARE(column(grid, 0), (QStringList{"P0133", "P0144"}));
    QCOMPARE(column(grid, 1), (QStringList{text("P0133"), text("P0144")}));

    startRead();
    // The first frame announces 0E, that is 14 bytes: 43, the count 06 and six pairs. It brings 6
    // of them and the next frame 7, so the last frame adds a single byte. The pair C1 00 is split
    // across those two frames and still has to become U0100.
    canLine(can, "7E8 10 0E 43 06 01 00 03 00");
    canLine(can, "7E8 21 04 20 01 01 00 87 C1");
    QCOMPARE(DTCCount, quint8(0)); // nothing before the last frame
    canLine(can, "7E8 22 00 00 00 00 00 00 00");
    QCOMPARE(column(grid, 0), (QStringList{"P0100", "P0300", "P0420", "P0101", "P0087", "U0100"}));
    QCOMPARE(grid->item(6, 1)->text(), QStringLiteral("Lost Communication With ECM/PCM \"A\""));

    startRead();
    canLine(can, "7E8 02 43 00"); // no codes
    QCOMPARE(DTCCount, quint8(0));
    QVERIFY(column(grid, 0).isEmpty());
    // The tests that follow send answers without a count byte, so the protocol class must not stay
    // on CAN.
    ProtocolClass = QStringLiteral("NOCAN");
}

void tst_TroubleCodes::pendingCodesEnableClear()
{
    startRead();
    // An answer of nothing but padding contains no pending code and must leave the button off.
    decode("47 00 00 00 00 00 00");
    QVERIFY(!frmDTC::instance().cmdClear->isEnabled());
    decode("47 C1 00 00 00 00 00");
    QCOMPARE(column(frmDTC::instance().fgdPDTC, 0), QStringList{"U0100"});
    QVERIFY(column(frmDTC::instance().fgdDTC, 0).isEmpty());
    QVERIFY(frmDTC::instance().cmdClear->isEnabled());
}

void tst_TroubleCodes::fullGridStops()
{
    startRead();
    QString answer = QStringLiteral("43");
    // Makes the codes P0101 to P0178, 120 in all and more than the grid has rows for.
    for (int i = 1; i <= 120; ++i)
        answer += QStringLiteral("01%1").arg(i, 2, 16, QChar('0')).toUpper();
    decodeText(answer);
    // Another answer after the grid is full must not add, overwrite or extend anything.
    decode("43 04 20");
    const QTableWidget *grid = frmDTC::instance().fgdDTC;
    QCOMPARE(int(DTCCount), frmDTC::kGridRows - 1);
    QCOMPARE(grid->rowCount(), frmDTC::kGridRows);
    // Hex 63 is 99, so the last row holds the 99th code and the rest are dropped.
    QCOMPARE(grid->item(frmDTC::kGridRows - 1, 0)->text(), QStringLiteral("P0163"));
}

void tst_TroubleCodes::emptyAndShortAnswers()
{
    startRead();
    decodeText(QString());
    // Puts a valid stored-code answer into the buffer while the text stays empty, so it would
    // yield P0133 if the buffer alone were trusted.
    RxBuf[1] = 0x43;
    RxBuf[2] = 0x01;
    RxBuf[3] = 0x33;
    RxString.clear(); // bytes left over from an earlier answer count for nothing
    DecodeAnswer();
    decodeText(QStringLiteral("43"));
    // One and a half bytes: after the 43 there is no complete pair to decode.
    decodeText(QStringLiteral("430"));
    QCOMPARE(DTCCount, quint8(0));
    QVERIFY(column(frmDTC::instance().fgdDTC, 0).isEmpty());
}

void tst_TroubleCodes::clearConfirmationAndRefusal()
{
    startRead();
    LastCommand = QStringLiteral("04"); // the answers come to the clear
    DTCCleared = false;
    decode("44");
    QVERIFY(DTCCleared);

    // The byte after 7F names the refused request. It is 01 here and not 04, so the flag from the
    // successful clear must stay set.
    decode("7F 01 12"); // a refusal of another request: no word on the clear
    QVERIFY(DTCCleared);
    QVERIFY(env->messages.isEmpty());

    decode("7F 04 22"); // no request waits: shown at once
    QVERIFY(!DTCCleared);
    QCOMPARE(env->messages.size(), 1);
    QCOMPARE(env->messages[0].text, QStringLiteral("Please stop engine and turn ignition ON !"));
    QCOMPARE(env->messages[0].icon, MessageBox::Icon::None);
    QCOMPARE(env->messages[0].buttons, MessageBox::Buttons::Ok);
    QVERIFY(env->messages[0].title.isEmpty() || env->messages[0].title == MessageBox::defaultTitle());

    // Set again by hand, so that the next refusal has a success to take back.
    DTCCleared = true;
    decode("7F 04 31"); // another refusal of the clear: no box, but no success either
    QVERIFY(!DTCCleared);
    QCOMPARE(env->messages.size(), 1);
}

void tst_TroubleCodes::refusalWaitsForTheRequest()
{
    startRead();
    // The answer arrives while "04" waits on a closed port; the box comes after the return.
    int shownWhileWaiting = -1;
    // SendCommand() below blocks this function, but the timer still fires from within its wait.
    QTimer::singleShot(50, [&] {
        decode("7F 04 22");
        // The same refusal twice must still lead to a single box.
        decode("7F 04 22");
        shownWhileWaiting = int(env->messages.size());
        // Marks the current request as timed out, so the wait ends here instead of running its
        // full time.
        TimedOutRequest = RequestNumber; // end the wait now
    });
    SendCommand(false, QStringLiteral("04"));
    // The starting value -1 would remain if the timer had never fired, so 0 proves both that it
    // ran and that no box appeared during the wait.
    QCOMPARE(shownWhileWaiting, 0);
    QCOMPARE(env->messages.size(), 1);
    QVERIFY(!DTCCleared);
}

QTEST_MAIN(tst_TroubleCodes)
#include "tst_troublecodes.moc"
