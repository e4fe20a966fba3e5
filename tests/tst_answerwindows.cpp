// The windows against units and adapters that answer as real ones do: a VIN of numbered messages
// joined by their number or blank, a refused request said where its result would be, a line
// without a header that is no unit's, an echo of the car's requests, "response pending" waited
// out, and noise that names no unit.
#include "common/General.h"
#include "frame/frmControl.h"
#include "frame/frmMain.h"
#include "link/Link.h"
#include "link/LinkState.h"
#include "link/NegativeAnswers.h"
#include "obd/ObdState.h"
#include "obd/frmDTC.h"
#include "platform/FlexGrid.h"
#include "platform/SerialPortControl.h"
#include "sim/Presets.h"
#include "support/SimulatedLink.h"
#include "tools/frmUtil.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace sim;

Q_DECLARE_METATYPE(sim::Car)
Q_DECLARE_METATYPE(sim::Fault)

namespace {

frmControl &panel() { return frmControl::instance(); }

Fault onLine(Fault::Kind kind, int line)
{
    Fault fault(kind);
    fault.line = line;
    return fault;
}

// The rows of the grid's code column up to the first empty one, with the text beside it.
QStringList codeRows(FlexGrid *grid)
{
    QStringList rows;
    for (int row = 1; row < frmDTC::kGridRows && !grid->text(row, 1).isEmpty(); ++row)
        rows << grid->text(row, 0) + QLatin1Char('|') + grid->text(row, 1);
    return rows;
}

} // namespace

class tst_AnswerWindows : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { link.stop(); }

    void vinOfNumberedMessages_data();
    void vinOfNumberedMessages();
    void refusedCodesSayTheirReason();
    void codesWithoutHeaderCouldNotBeRead();
    void codesThatNeverCameCouldNotBeRead();
    void codesAfterResponsePending();
    void freezeFrameWithTheRequestEchoed();
    void noiseNamesNoUnit();

private:
    // The connect to car, fault on request; true when the connect button says connected.
    bool connect(const ChipConfig &chip, const Car &car, const QString &request = {}, const Fault &fault = Fault(Fault::Raw));

    SimulatedLink link{SimulatedLink::Line::Memory};
};

bool tst_AnswerWindows::connect(const ChipConfig &chip, const Car &car, const QString &request, const Fault &fault)
{
    if (!link.start(chip, car, 1, 0.05))
        return false;
    if (!request.isEmpty())
        link.simulator().chip().setFault(request, fault);
    frmUtil::instance().chkShowReply->setChecked(false);
    panel().cmdConnect_Click();
    return panel().cmdConnect->text() == Lang[10];
}

void tst_AnswerWindows::vinOfNumberedMessages_data()
{
    QTest::addColumn<Car>("car");
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QString>("shown");
    Car bell = presets::can11();
    bell.ecus[0].answers[QStringLiteral("0902")] = {hex("49 02 01") + QByteArray("WF0XXXGC\x07X1A23012")};
    QTest::newRow("messages 2 and 3 swapped") << presets::iso9141() << onLine(Fault::LinesSwapped, 1) << presets::kVin;
    QTest::newRow("message 4 lost") << presets::iso9141() << onLine(Fault::LineLost, 3) << QString();
    QTest::newRow("message 1 twice") << presets::j1850Pwm() << onLine(Fault::LineTwice, 0) << QString();
    QTest::newRow("a bell in the VIN") << bell << Fault(Fault::Raw) << QString();
}

// The main window's VIN is the messages joined by their number, or blank: never a shorter or
// reordered VIN, never one with a control character.
void tst_AnswerWindows::vinOfNumberedMessages()
{
    QFETCH(Car, car);
    QFETCH(Fault, fault);
    QFETCH(QString, shown);
    QVERIFY2(connect(presets::elm327v21(), car, fault.kind == Fault::Raw ? QString() : QStringLiteral("0902"), fault),
             qPrintable(traffic().join('\n')));
    QCOMPARE(frmMain::instance().lblVIN->text(), shown);
    QCOMPARE(hasTraffic(QStringLiteral("0902 - ") + Lang[897]), shown.isEmpty());
}

// "7F 03 22" is no empty list: the grid says the unit refused and why, in place of "No DTCs
// stored", and so does the traffic list; the narrow fields say it briefly, the VIN's with the
// reason in its tool tip.
void tst_AnswerWindows::refusedCodesSayTheirReason()
{
    Car car = presets::can11WithCodes();
    car.ecus[0].answers[QStringLiteral("03")] = {hex("7F 03 22")};
    car.ecus[0].answers[QStringLiteral("0902")] = {hex("7F 09 12")};
    car.ecus[0].answers[QStringLiteral("020200")] = {hex("7F 02 31")};
    car.ecus[0].answers[QStringLiteral("0101")] = {hex("7F 01 22")};
    QVERIFY2(connect(presets::elm327v21(), car), qPrintable(traffic().join('\n')));
    // The freeze frame's narrow code cell says it was refused, its tool tip why, and so does the
    // line above the grid in place of "no freeze frame data"; no code counts as shown, and no
    // fuel system as frozen.
    frmDTC &dtc = frmDTC::instance();
    const QString outOfRange = QStringLiteral("Refused by the control unit (7F 02 31): request out of range");
    QCOMPARE(dtc.fgdFFData->text(2, 3), QStringLiteral("Refused"));
    QCOMPARE(dtc.fgdFFData->cellToolTip(2, 3), outOfRange);
    QCOMPARE(dtc.lblFF_DTC->text(), outOfRange);
    QVERIFY(!dtc.freezeFrameCodeShown());
    QCOMPARE(dtc.fgdFFData->text(3, 3), QStringLiteral("---"));
    QVERIFY(!dtc.chkFuel1[2]->isChecked());
    // So the lamp's cell.
    QCOMPARE(dtc.fgdFFData->text(1, 3), QStringLiteral("Refused"));
    QCOMPARE(dtc.fgdFFData->cellToolTip(1, 3), NegativeAnswers::refusalText(QStringLiteral("0101"), 0x22));
    // The code texts asked again in another language leave the refusal as it is.
    dtc.LanCombo->setEditText(QStringLiteral("GERMAN"));
    dtc.RefreshButton->click();
    QCOMPARE(dtc.lblFF_DTC->text(), outOfRange);
    QVERIFY(!dtc.freezeFrameCodeShown());
    QCOMPARE(frmMain::instance().lblVIN->text(), QStringLiteral("Refused (7F 09 12)"));
    QCOMPARE(frmMain::instance().lblVIN->toolTip(), NegativeAnswers::refusalText(QStringLiteral("0902"), 0x12));
    const QString refused = QStringLiteral("Refused by the control unit (7F 03 22): conditions not correct");
    QCOMPARE(codeRows(frmDTC::instance().fgdDTC), QStringList{QLatin1Char('|') + refused});
    QVERIFY2(hasTraffic(QStringLiteral("03 - ") + refused), qPrintable(traffic().join('\n')));
    QCOMPARE(codeRows(frmDTC::instance().fgdPDTC).first().left(5), QStringLiteral("P0300"));
}

// A clean "43 ..." without a header among lines with headers tells no unit: the engine's codes
// could not be read, and the gearbox's line is not taken for them either.
void tst_AnswerWindows::codesWithoutHeaderCouldNotBeRead()
{
    ChipConfig chip = presets::elm327v21();
    chip.headerlessRequests << QStringLiteral("03");
    QVERIFY2(connect(chip, presets::can11WithCodes()), qPrintable(traffic().join('\n')));
    QCOMPARE(codeRows(frmDTC::instance().fgdDTC), QStringList{QLatin1Char('|') + Lang[897]});
    QVERIFY(!ChipShowsNoHeaders);
    QVERIFY(Link::instance().Comm1->isOpen());
}

// A stored-codes request the adapter never answered (its prompt lost) is no empty list: the grid
// says the codes could not be read, the traffic list the time-out.
void tst_AnswerWindows::codesThatNeverCameCouldNotBeRead()
{
    Fault silence(Fault::Silence);
    silence.times = 1;
    QVERIFY2(connect(presets::elm327v21(), presets::can11WithCodes(), QStringLiteral("03"), silence),
             qPrintable(traffic().join('\n')));
    QCOMPARE(codeRows(frmDTC::instance().fgdDTC), QStringList{QLatin1Char('|') + Lang[897]});
    QVERIFY(hasTraffic(QStringLiteral("Connection Timeout !")));
    QCOMPARE(codeRows(frmDTC::instance().fgdPDTC).first().left(5), QStringLiteral("P0300"));
}

// "Response pending" announces the answer: the codes that come after it are read.
void tst_AnswerWindows::codesAfterResponsePending()
{
    Car car = presets::can11WithCodes();
    car.ecus[0].pendingFirst.insert(QStringLiteral("03"), 120);
    QVERIFY2(connect(presets::elm327v21(), car), qPrintable(traffic().join('\n')));
    const QStringList rows = codeRows(frmDTC::instance().fgdDTC);
    QCOMPARE(rows.size(), 4);
    QVERIFY(rows.first().startsWith(QStringLiteral("P0133|")));
    QVERIFY(!hasTraffic(QStringLiteral("03 - ") + NegativeAnswers::refusalText(QStringLiteral("03"), 0x78)));
}

// A chip whose echo stays on for the car's requests: the echoed request is no answer line.
void tst_AnswerWindows::freezeFrameWithTheRequestEchoed()
{
    ChipConfig chip = presets::elm327v21();
    chip.requestEchoStaysOn = true;
    QVERIFY2(connect(chip, presets::can11WithCodes()), qPrintable(traffic().join('\n')));
    const frmDTC &w = frmDTC::instance();
    QCOMPARE(w.fgdFFData->text(2, 3), QStringLiteral("P0133"));
    QCOMPARE(w.fgdFFData->text(2, 2), Lang[172]);
    QCOMPARE(codeRows(w.fgdDTC).size(), 4);
    QVERIFY(!hasTraffic(QStringLiteral("020200 - ") + Lang[897]));
}

// Noise before every answer: no unit is named of it, and the user is told the car's answers
// could not be read rather than that it is silent.
void tst_AnswerWindows::noiseNamesNoUnit()
{
    QVERIFY(link.start(presets::elm327v21(), presets::can11(), 1, 0.05));
    link.simulator().chip().setServiceFault(Fault(Fault::NoiseAtStart));
    panel().cmdConnect_Click();
    QVERIFY(ECUEntries.isEmpty());
    QCOMPARE(link.env().messages.size(), 1);
    QCOMPARE(link.env().messages.first().text, Lang[989]);
    QVERIFY(!Link::instance().Comm1->isOpen());
}

QTEST_MAIN(tst_AnswerWindows)
#include "tst_answerwindows.moc"
