// Reading and clearing the trouble codes end to end: the real windows, offscreen, against the
// simulated chip on a pty behind COM1; and the clear with the program's own simulated car.
#include "common/ComposedText.h"
#include "common/General.h"
#include "frame/frmControl.h"
#include "frame/frmMDI.h"
#include "frame/frmMain.h"
#include "link/LinkState.h"
#include "obd/DTCText.h"
#include "obd/frmDTC.h"
#include "obd/ObdState.h"
#include "sim/Presets.h"
#include "support/SimulatedLink.h"
#include "tools/frmUtil.h"
#include "tools/reports/ReportData.h"
#include "tools/reports/ReportPage.h"
#include "tools/reports/TextReport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace sim;

namespace {

// Starts at row 1, where the first code stands, and leaves out blank rows. A grid that keeps its
// rows but has lost its codes therefore gives an empty list, and the list keeps the order of the
// grid.
QStringList codes(const FlexGrid *grid)
{
    QStringList found;
    for (int row = 1; row < grid->rowCount(); ++row)
        if (!grid->text(row, 0).isEmpty())
            found << grid->text(row, 0);
    return found;
}

// Takes the expected text from the program's own lookup, so a comparison with it shows that the
// window displays what the lookup returns, not that the wording is right.
QString englishText(const QString &code) { return GetDTCText(code, "GENERIC", "ENGLISH", "UNKNOWN"); }

// Sets the kind alone; the other members of the fault keep their defaults.
Fault fault(Fault::Kind kind)
{
    Fault f;
    f.kind = kind;
    return f;
}

frmDTC &dtc() { return frmDTC::instance(); }

} // namespace

class tst_DTCClear : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void readsCodesAndFreezeFrame_data();
    void readsCodesAndFreezeFrame();
    void refusedThenConfirmedClear();
    void cancelSendsNothing();
    void unansweredClear_data();
    void unansweredClear();
    void simulatedCarClearsWithoutRequest();

private:
    void start(const Car &car);
    void connect();
    int requestsAfterClear() const; // the program's lines after its last "04"

    SimulatedLink link;
};

// Has to run before connect(), which needs the chip to be there.
void tst_DTCClear::start(const Car &car)
{
    QVERIFY2(link.start(presets::elm327v21(), car, 1, 0.05), qPrintable(link.errorText()));
    frmUtil::instance().chkShowReply->setChecked(false);
}

// Ends by emptying the chip's record and the message list, so that each test counts only what its
// clear causes: one refused clear can then be compared with exactly {"04"}. The name hides
// QObject::connect inside this class, so a signal connection made here would need the qualified
// name.
void tst_DTCClear::connect()
{
    frmControl::instance().cmdConnect_Click();
    QCOMPARE(frmControl::instance().cmdConnect->text(), Lang[10]);
    link.simulator().clearRecord();
    link.env().messages.clear();
}

// QtTest calls this after every test and every data row, also when a check has ended the test
// early. The global SimulationMode set by simulatedCarClearsWithoutRequest() therefore cannot leak
// into the next test.
void tst_DTCClear::cleanup()
{
    link.stop();
    SimulationMode = false;
}

// Gives -1 when no "04" was sent at all, and 0 when it was the last line. With "04", "0100",
// "0101" the last "04" is at index 0, so the result is 3 - 0 - 1 = 2.
int tst_DTCClear::requestsAfterClear() const
{
    const QStringList sent = link.simulator().receivedLines();
    const qsizetype clear = sent.lastIndexOf(QStringLiteral("04"));
    return clear < 0 ? -1 : int(sent.size() - clear - 1);
}

void tst_DTCClear::readsCodesAndFreezeFrame_data()
{
    QTest::addColumn<bool>("can");
    QTest::newRow("CAN 11/500, one multi-frame answer, two units") << true;
    QTest::newRow("ISO 9141-2, two answer lines") << false;
}

// Both data rows go through the same expectations, so what the windows show must not depend on the
// bus or on how the answer is split.
void tst_DTCClear::readsCodesAndFreezeFrame()
{
    QFETCH(bool, can);
    start(can ? presets::can11WithCodes() : presets::iso9141WithCodes());
    connect();

    frmDTC &w = dtc();
    // The selected unit's codes only: the engine's, not the transmission's P0700.
    QCOMPARE(codes(w.fgdDTC), (QStringList{"P0133", "P0011", "P0420", "U0100"}));
    // Row 3 is the third code of the list above, P0420.
    QCOMPARE(w.fgdDTC->text(3, 1), englishText("P0420"));
    QCOMPARE(codes(w.fgdPDTC), QStringList{"P0300"});
    QCOMPARE(w.fgdPDTC->text(1, 1), englishText("P0300"));
    // Counts the four codes of the first grid; P0300 from the second grid is not included.
    QCOMPARE(frmControl::instance().lblDTC->text(), QStringLiteral("4"));
    QVERIFY(w.cmdClear->isEnabled());
    QVERIFY(w.cmdClearFF->isEnabled());
    QVERIFY(w.Combo1->isEnabled());

    QCOMPARE(w.lblFF_DTC->text(), "P0133   " + englishText("P0133"));
    QCOMPARE(w.fgdFFData->text(1, 3), Lang[165]);
    QCOMPARE(w.fgdFFData->text(2, 3), QStringLiteral("P0133"));
    // The fuel system as the frame holds it (open loop under load), not as it is now (closed
    // loop, on the vehicle page); so the printed reports.
    QCOMPARE(w.fgdFFData->text(3, 2), Lang[172]);
    QCOMPARE(w.fgdFFData->text(3, 3), QStringLiteral("0400"));
    // The first byte of 0400 belongs to fuel system 1. Its value 04 is bit 2 counted from 0, which
    // is box 3 as the boxes are numbered from 1; bit 1, closed loop, would be box 2.
    QVERIFY(w.chkFuel1[3]->isChecked() && !w.chkFuel1[2]->isChecked());
    QCOMPARE(frmMain::instance().lblFuelStatus1->text(), Lang[757]);
    const QString page = BuildReportPage({}, currentDiagnosis(), Lang, QString(), QDateTime::currentDateTime()).body;
    QVERIFY2(page.contains(ComposedText::labelled(w.fuelSystemName(1), Lang[759])), qPrintable(page));
    QVERIFY(!page.contains(ComposedText::labelled(w.fuelSystemName(1), Lang[757])));
    const QString text = TextReport::build({}, currentDiagnosis(), Lang, QDateTime::currentDateTime());
    QVERIFY2(text.contains("$03 " + Lang[135] + " 0400 "), qPrintable(text));
    QStringList pids;
    // Rows 1 to 3 are checked above, so the list begins at row 4 and ends at the first blank row.
    // $06 is expected twice because it fills two rows.
    for (int row = 4; !w.fgdFFData->text(row, 0).isEmpty(); ++row)
        pids << w.fgdFFData->text(row, 0);
    QCOMPARE(pids, (QStringList{"$04", "$05", "$06", "$06", "$0C", "$0D"}));
    // Rows 4 to 7 hold $04, $05 and twice $06, which makes row 8 the engine speed, $0C.
    QCOMPARE(w.fgdFFData->text(8, 3), QStringLiteral("1726"));
}

void tst_DTCClear::refusedThenConfirmedClear()
{
    start(presets::can11WithCodes());
    connect();
    frmDTC &w = dtc();
    // Kept for the comparison after the refusal, which must leave the grid as it was.
    const QStringList stored = codes(w.fgdDTC);

    // Refused: the decoder's message once the request has returned, then the failure.
    link.simulator().car().ecus[0].refusesClear = true;
    w.cmdClear_Click();
    QCOMPARE(link.simulator().receivedLines(), QStringList{"04"});
    // In order: the question before the clear, the decoder's message and the failure.
    QCOMPARE(link.env().messages.size(), 3);
    QCOMPARE(link.env().messages[0].title, Lang[119]);
    QCOMPARE(link.env().messages[0].icon, MessageBox::Icon::Exclamation);
    QCOMPARE(link.env().messages[0].buttons, MessageBox::Buttons::OkCancel);
    QVERIFY(link.env().messages[0].text.startsWith(Lang[153] + "\r\n\r\n" + Lang[111] + " :\r\n" + Lang[112] + "\r\n"));
    QVERIFY(link.env().messages[0].text.endsWith(Lang[117] + "\r\n\r\n" + Lang[118]));
    QCOMPARE(link.env().messages[1].text, QStringLiteral("Please stop engine and turn ignition ON !"));
    QCOMPARE(link.env().messages[2].text, Lang[126]);
    QCOMPARE(link.env().messages[2].title, Lang[127]);
    QCOMPARE(link.env().messages[2].icon, MessageBox::Icon::Critical);
    QCOMPARE(codes(w.fgdDTC), stored);
    QVERIFY(w.cmdClear->isEnabled());
    QVERIFY(traffic().contains(Lang[120]));

    // Confirmed: the grids are empty when the message shows, and discovery comes after it.
    link.simulator().car().ecus[0].refusesClear = false;
    link.env().messages.clear();
    link.simulator().clearRecord();
    // An empty list alone would prove nothing, since it also starts empty. The count starts at -1
    // and becomes 0 only if the success message came up after "04" had gone out with no line
    // behind it.
    QStringList gridsAtMessage;
    int requestsAtMessage = -1;
    // Appends each request to the message list itself, because the checks below still count and
    // read that list. It answers Ok to everything, which also confirms the question.
    MessageBox::setInterceptor([&](const MessageBox::Request &r) {
        link.env().messages.append(r);
        if (r.text == Lang[124]) {
            gridsAtMessage = codes(w.fgdDTC) + codes(w.fgdPDTC);
            requestsAtMessage = requestsAfterClear();
        }
        return MessageBox::Answer::Ok;
    });
    // Uses the other button this time; the refused clear went through cmdClear.
    w.cmdClearFF_Click();
    QCOMPARE(link.env().messages.size(), 2);
    QCOMPARE(link.env().messages[1].text, Lang[124]);
    QCOMPARE(link.env().messages[1].title, Lang[125]);
    QCOMPARE(link.env().messages[1].icon, MessageBox::Icon::Information);
    QVERIFY(gridsAtMessage.isEmpty());
    QCOMPARE(requestsAtMessage, 0);
    QVERIFY(requestsAfterClear() > 0); // the new discovery read the car again
    QVERIFY(!DTCCleared);

    QVERIFY(codes(w.fgdDTC).isEmpty());
    QVERIFY(codes(w.fgdPDTC).isEmpty());
    QCOMPARE(frmControl::instance().lblDTC->text(), QStringLiteral("0"));
    QCOMPARE(frmControl::instance().lblFFData->text(), Lang[171]);
    QVERIFY(!w.cmdClear->isEnabled());
    QVERIFY(!w.cmdClearFF->isEnabled());
    // No freeze frame, so no frozen fuel system either; the vehicle page keeps the one of now.
    QCOMPARE(w.fgdFFData->text(3, 2), QStringLiteral("?"));
    QCOMPARE(w.fgdFFData->text(3, 3), QStringLiteral("---"));
    for (int k = 1; k <= 5; ++k)
        QVERIFY(!w.chkFuel1[k]->isChecked() && !w.chkFuel2[k]->isChecked());
    QCOMPARE(frmMain::instance().lblFuelStatus1->text(), Lang[757]);
}

void tst_DTCClear::cancelSendsNothing()
{
    start(presets::iso9141WithCodes());
    connect();
    // Set after connect(), so that it is there for the question of the clear.
    link.env().nextAnswer = MessageBox::Answer::Cancel;
    const int lines = int(traffic().size());
    dtc().cmdClearFF_Click();
    // Only the question was shown: cancelling gives neither a success nor a failure message.
    QCOMPARE(link.env().messages.size(), 1);
    QVERIFY(link.simulator().receivedLines().isEmpty());
    QCOMPARE(int(traffic().size()), lines);
    QVERIFY(dtc().cmdClear->isEnabled());
    QVERIFY(dtc().cmdClearFF->isEnabled());
    QCOMPARE(codes(dtc().fgdDTC).size(), 4);
}

void tst_DTCClear::unansweredClear_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("title");
    QTest::newRow("no answer") << int(Fault::Silence) << Lang[122] << Lang[123];
    QTest::newRow("no data") << int(Fault::NoData) << Lang[126] << Lang[127];
}

void tst_DTCClear::unansweredClear()
{
    QFETCH(int, kind);
    start(presets::iso9141WithCodes());
    connect();
    // Tied to the line "04" and set only after connecting, so discovery has already filled the
    // grids and enabled the buttons.
    link.simulator().chip().setFault(QStringLiteral("04"), fault(Fault::Kind(kind)));
    DTCCleared = true; // left over from earlier: only this request's answer counts
    dtc().cmdClear_Click();

    QCOMPARE(link.env().messages.size(), 2);
    QTEST(link.env().messages[1].text, "message");
    QTEST(link.env().messages[1].title, "title");
    QCOMPARE(link.env().messages[1].icon, MessageBox::Icon::Critical);
    // The note in the traffic belongs to the silent car alone; an answer of "no data" must not
    // produce it.
    QCOMPARE(traffic().contains(Lang[121]), kind == Fault::Silence);
    // Zero also proves that "04" reached the chip, as the count would be -1 otherwise.
    QCOMPARE(requestsAfterClear(), 0); // no discovery
    QCOMPARE(codes(dtc().fgdDTC).size(), 4);
    QVERIFY(dtc().cmdClear->isEnabled());
    QVERIFY(dtc().cmdClearFF->isEnabled());
}

// The link is never started here, so no chip could answer a request. The codes, the count and the
// enabled button that discovery would normally supply are put in by hand, and the clear has to
// remove them.
void tst_DTCClear::simulatedCarClearsWithoutRequest()
{
    TestEnvironment env;
    frmMDI::instance();
    SimulationMode = true;
    frmDTC &w = dtc();
    w.fgdDTC->setText(1, 0, QStringLiteral("P0133"));
    w.fgdPDTC->setText(1, 0, QStringLiteral("P0300"));
    frmControl::instance().lblDTC->setText(QStringLiteral("1"));
    w.cmdClear->setEnabled(true);
    w.cmdClear_Click();

    QCOMPARE(env.messages.size(), 2);
    QCOMPARE(env.messages[1].text, Lang[124]);
    QVERIFY(codes(w.fgdDTC).isEmpty() && codes(w.fgdPDTC).isEmpty());
    // Unlike after the clear on the chip, where the count reads 0, both labels are expected to end
    // as a question mark.
    QCOMPARE(frmControl::instance().lblMIL->text(), QStringLiteral("?"));
    QCOMPARE(frmControl::instance().lblDTC->text(), QStringLiteral("?"));
    QVERIFY(!w.cmdClear->isEnabled());
    QVERIFY(traffic().contains(Lang[797])); // the discovery ran
    QVERIFY(!DTCCleared);
}

// The test class is declared in this source file, so its generated meta-object code has to be
// included below it.
QTEST_MAIN(tst_DTCClear)
#include "tst_dtcclear.moc"
