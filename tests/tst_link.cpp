// The interface link end to end: the real windows, offscreen, against the simulated chip on a
// pty behind COM1.
#include "common/General.h"
#include "frame/frmControl.h"
#include "frame/frmMain.h"
#include "frame/frmMDI.h"
#include "frame/TrafficListBox.h"
#include "link/LinkState.h"
#include "link/SendCommand.h"
#include "obd/DecodeAnswer.h"
#include "obd/frmECU.h"
#include "obd/ObdState.h"
#include "platform/SerialPortControl.h"
#include "platform/Settings.h"
#include "sim/Presets.h"
#include "support/OtherUser.h"
#include "support/SimulatedLink.h"
#include "tools/frmUtil.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>
#include <grp.h>

using namespace sim;

namespace {

// The bytes stand for the chip's whole answer, so the caller writes the carriage returns and the
// ">" prompt itself. Leaving the prompt out, as the searching test does, keeps the request
// waiting.
Fault raw(const QByteArray &bytes)
{
    Fault f;
    f.kind = Fault::Raw;
    f.raw = bytes;
    return f;
}

// Sets the kind alone and leaves the other fields at their defaults. It serves for Fault::Silence
// as well as for the chip's error words.
Fault word(Fault::Kind kind)
{
    Fault f;
    f.kind = kind;
    return f;
}

} // namespace

// Each test puts a simulated chip and car behind the port with start(), runs the real connect
// handler and then compares three views of the result: the lines that reached the simulator, the
// traffic list, and the windows or global flags. The order matters: a fault set between start()
// and connect() strikes during the connect, one set after connect() strikes the single SendCommand
// that follows. The program's windows and globals are shared by the tests, so cleanup() stops the
// link after each one.
class tst_Link : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void elm327v11Connects();
    void elm320Connects();
    void speedLadder_data();
    void speedLadder();
    void refusedSwitchFallsBack_data();
    void refusedSwitchFallsBack();
    void silentElm32xTimesOutAfter12s();
    void searchingThenSilenceWaitsTheLongestSearch();
    void endlessSearchingEndsAtTheFirstTimeOut();
    void switchAnsweredOkAtTheOldSpeed();
    void noiseBeforeARequestIsDropped();
    void errorWords_data();
    void errorWords();
    void headerExamples_data();
    void headerExamples();
    void canTroubleCodesOverThreeFrames();
    void protocolLoopIsBounded();
    void exitClosesThePort();
    void unpluggedAdapterReturnsToIdle();
    void speedSearch_data();
    void speedSearch();
    void staleReadyAndNestedRequests();
    void resetAfterAnEarlierCloseWaits();
    void overlongAndGarbledLines();
    void portThatDoesNotOpen();
    void portOfAGroupJoinedSinceLoggingInAsksForANewLogin();

private:
    // The program started with the simulator behind COM1 and the given interface type.
    void start(const ChipConfig &chip, const Car &car, int selIf, double timeoutScale = 0.05);
    // This name hides QObject::connect inside the class, which is why signal connections here are
    // written with the full QObject:: prefix.
    void connect();

    SimulatedLink link;
    // Started in start(), so time stamps taken from it within one test share a zero and can be
    // subtracted from each other.
    QElapsedTimer clock;
    // Milliseconds on the clock when the chip first sent "SEARCHING", or -1 while it has not.
    qint64 firstSearching = -1;
};

// selIf is the interface type, 0 with the ELM320 and 1 with the ELM327 and STN chips. timeoutScale
// shortens the program's waits: the 12 s of a request become 600 ms at the default 0.05 and 1200
// ms at 0.1. Tests that measure time pass their own scale.
void tst_Link::start(const ChipConfig &chip, const Car &car, int selIf, double timeoutScale)
{
    QVERIFY2(link.start(chip, car, selIf, timeoutScale), qPrintable(link.errorText()));
    firstSearching = -1;
    clock.start();
    QObject::connect(&link.simulator(), &Simulator::traffic, this,
                     [this](const QByteArray &bytes, bool fromProgram, qint32) {
        // Only the first "SEARCHING" from the chip is stamped; later ones must not move the start
        // of the measured wait.
        if (!fromProgram && firstSearching < 0 && bytes.contains("SEARCHING"))
            firstSearching = clock.elapsed();
    });
    // Set after the link has started, so a test that wants the replies off has to clear the box
    // after start(), as elm327v11Connects does.
    frmUtil::instance().chkShowReply->setChecked(true);
}

// Qt Test calls this after each test function and each data row, failed ones included, so the next
// start() does not meet a link still running.
void tst_Link::cleanup()
{
    link.stop();
}

// The handler returns once the connect has succeeded or given up, so callers check the windows
// right after it. Bytes written last, such as the closing "ATZ", may reach the simulator later;
// those are awaited with QTRY_COMPARE.
void tst_Link::connect()
{
    frmControl::instance().cmdConnect_Click();
}

void tst_Link::elm327v11Connects()
{
    Car car = presets::can11();
    start(elm327("ELM327 v1.1"), car, 1);
    // The "AUTO, " in front matters: protocolLoopIsBounded gives the same answer without it and
    // the connect is refused.
    link.simulator().chip().setFault(QStringLiteral("ATDP"), raw("AUTO, ISO 15765-4 (CAN 11/500)\r\r>"));
    frmUtil::instance().chkShowReply->setChecked(false);
    connect();

    // The link's steps, then the discovery's first request.
    QCOMPARE(link.simulator().receivedLines().mid(0, 7),
             (QStringList{"ATWS", "STI", "ATE0", "ATL0", "ATH1", "ATDP", "0100"}));
    frmMDI::instance();
    QCOMPARE(Link::instance().panelText(Link::stbChip), Lang[169] + QStringLiteral(": ELM327v1.1-MULTI"));
    QCOMPARE(Link::instance().panelText(Link::stbEcho), QStringLiteral("Echo: ") + Lang[178]);
    // This panel carries the protocol here, whatever its name says: the ATDP answer with "AUTO, "
    // and the blanks taken out.
    QCOMPARE(Link::instance().panelText(Link::stbLineFeed), QStringLiteral("ISO15765-4(CAN11/500)"));
    QCOMPARE(Link::instance().panelText(Link::stbInterface), QStringLiteral("IF: ") + Lang[218]);
    QCOMPARE(Link::instance().panelText(Link::stbECU), Lang[228]);
    QCOMPARE(ProtocolClass, QStringLiteral("CAN11"));
    QCOMPARE(frmControl::instance().cmdConnect->text(), Lang[10]);
    QVERIFY(frmControl::instance().cmdClosePort->isEnabled());
    // Five characters cover just the unit's id, so the rest of the entry may change without
    // breaking the test.
    QCOMPARE(frmECU::instance().Combo1->currentText().left(5), QStringLiteral("&H7E8"));

    // The steps in the order they must appear. Other traffic lines may stand between them, since
    // the loop below picks out these only.
    const QStringList expected{Lang[798] + " = ELM327", Lang[799] + " = 38400,N,8,1", Lang[175],
                               "Request Chip-ID !", "STN-Chip not detected !", Lang[177], Lang[179],
                               "Set ELM-Chip Header ON !", "ELM-Chip Header ON !", Lang[180],
                               "Search available ECUs..."};
    QStringList seen;
    for (const QString &line : traffic())
        if (expected.contains(line))
            seen << line;
    // Repeats are collected too, so a step logged twice fails just as a step left out or out of
    // order does.
    QCOMPARE(seen, expected);
}

// The ELM320 way differs from the ELM327's: the first reset is "ATZ" instead of "ATWS", and no
// "ATDP" is sent, so "0100" follows "ATH1" directly.
void tst_Link::elm320Connects()
{
    start(presets::elm320(), presets::j1850Pwm(), 0);
    connect();
    QCOMPARE(link.simulator().receivedLines().mid(0, 6), (QStringList{"ATZ", "STI", "ATE0", "ATL0", "ATH1", "0100"}));
    QCOMPARE(Link::instance().panelText(Link::stbChip), Lang[169] + QStringLiteral(": ELM320v2.0-PWM"));
    QCOMPARE(frmControl::instance().cmdConnect->text(), Lang[10]);
    // On J1850 the unit is named by the third header byte, 10 hex, hence four characters here
    // instead of the five of a CAN id.
    QCOMPARE(frmECU::instance().Combo1->currentText().left(4), QStringLiteral("&H10"));
    // With an ELM320/322/323 the chip's echoes are shown too.
    QVERIFY(hasTraffic(QStringLiteral("ATZ")));
    // No speed switch may be tried with this chip.
    QVERIFY(!traffic().filter(QStringLiteral("AT BRD")).size());
}

// Both versions climb. A v1.1 chip does not: in elm327v11Connects "ATH1" comes straight after
// "ATL0".
void tst_Link::speedLadder_data()
{
    QTest::addColumn<QString>("id");
    QTest::newRow("v1.5") << "ELM327 v1.5";
    QTest::newRow("v2.1") << "ELM327 v2.1";
}

// Follows the serial speed through a whole life: connect at 38400, climb to 500000, close, and
// connect again at 38400. The last step works only if the chip and the stored settings both went
// back to the starting speed.
void tst_Link::speedLadder()
{
    QFETCH(QString, id);
    start(elm327(id.toLatin1().constData()), presets::can11(), 1);
    connect();
    QCOMPARE(frmControl::instance().cmdConnect->text(), Lang[10]);

    QStringList wire = link.simulator().receivedLines();
    const int first = wire.indexOf(QStringLiteral("AT BRD 47"));
    // Greater than zero, not just found: the reset and the first settings have to go out before
    // the climb begins.
    QVERIFY(first > 0);
    // Up to the top once; each step answers the chip's line at the new speed with a lone
    // carriage return, which the chip confirms.
    const QStringList divisors{"47", "45", "23", "1F", "11", "10", "08"};
    // Step k takes two wire lines, the command at first + 2k and the empty line of the lone
    // carriage return after it. Divisors are hexadecimal parts of 4000 kbit/s: 23 is 35 and gives
    // about 114.3, the 115200 step, while 08 gives exactly 500.
    for (int k = 0; k < divisors.size(); ++k) {
        QCOMPARE(wire.value(first + 2 * k), QStringLiteral("AT BRD ") + divisors[k]);
        QCOMPARE(wire.value(first + 2 * k + 1), QString());
    }
    // Seven steps of two lines fill first to first + 13, so the next setting stands at first + 14.
    // This also catches a climb that ends early, because value() returns an empty string beyond
    // the list instead of failing.
    QCOMPARE(wire.value(first + 14), QStringLiteral("ATH1"));
    QCOMPARE(link.simulator().lines().last().baud, 500000);
    for (const char *speed : {"56000", "57600", "115200", "128000", "230400", "256000", "500000"})
        QVERIFY2(hasTraffic(QStringLiteral("ELM327: ") + Lang[824] + " " + speed), speed);
    QVERIFY(hasTraffic(QStringLiteral("TX:<CR>")));
    QCOMPARE(Link::instance().Comm1->settings(), QStringLiteral("500000,N,8,1"));

    frmControl::instance().cmdClosePort_Click();
    QVERIFY(!Link::instance().Comm1->isOpen());
    // The settings for the next opening are back at the starting speed although the port was at
    // 500000 until the close.
    QCOMPARE(SerialSettings, QStringLiteral("38400,N,8,1"));
    QVERIFY(hasTraffic(Lang[198]));
    // The reset left the port at the speed it was written at, so the chip is back at its own.
    QCOMPARE(link.simulator().receivedLines().last(), QStringLiteral("ATZ"));
    QCOMPARE(link.simulator().lines().last().baud, 500000);
    QCOMPARE(link.simulator().chip().baud(), 38400);
    QCOMPARE(Link::instance().panelText(Link::stbChip), Lang[169] + QStringLiteral(": ?"));
    QCOMPARE(frmControl::instance().cmdConnect->text(), Lang[1]);
    QVERIFY(!frmControl::instance().cmdClosePort->isEnabled());

    // Clears the first connect's lines, so that value(0) and value(1) below are the opening lines
    // of the second.
    link.simulator().clearRecord();
    connect();
    // "ATWS" once at 38400 and "STI" right behind it show that the chip was found at the first
    // speed tried, without a speed search.
    QCOMPARE(link.simulator().lines().value(0).text, QStringLiteral("ATWS"));
    QCOMPARE(link.simulator().lines().value(0).baud, 38400);
    QCOMPARE(link.simulator().lines().value(1).text, QStringLiteral("STI")); // answered at once
    QCOMPARE(frmControl::instance().cmdConnect->text(), Lang[10]);
}

void tst_Link::refusedSwitchFallsBack_data()
{
    QTest::addColumn<bool>("framingReported");
    QTest::newRow("framing error") << true;
    QTest::newRow("time-out only") << false;
}

// A climb that fails halfway must settle on the last speed that worked. The chip takes 56000 and
// 57600 and refuses 115200, so three "AT BRD" lines go out and the port ends at 57600, whether the
// refusal shows as a framing error or only as silence.
void tst_Link::refusedSwitchFallsBack()
{
    QFETCH(bool, framingReported);
    ChipConfig chip = elm327("ELM327 v1.5");
    chip.maxBaud = 57600; // takes 56000 and 57600, not 115200
    start(chip, presets::can11(), 1);
    if (framingReported) {
        // A real UART reports characters at a foreign speed as framing errors; a pty cannot.
        QObject::connect(&link.simulator(), &Simulator::traffic, this,
                         [](const QByteArray &, bool fromProgram, qint32 baud) {
            // The error is raised only when chip and port run at different speeds. The zero timer
            // delivers it from the event loop, after the simulator's signal has returned, instead
            // of calling the port handler from inside it.
            if (!fromProgram && !sameRate(baud, Link::instance().Comm1->baudRate()))
                QTimer::singleShot(0, [] { Link::instance().Comm1_OnComm(SerialLine::Framing); });
        });
    }
    // The line status is watched during each switch, for its framing errors, and not after.
    frmUtil::instance().chkShowReply->setChecked(false);
    // Samples the watch state at the moment each "AT BRD" arrives, since afterwards it is already
    // off again. Three attempts give three entries.
    QList<bool> watched;
    QObject::connect(&link.simulator(), &Simulator::traffic, this, [&](const QByteArray &bytes, bool fromProgram, qint32) {
        if (fromProgram && bytes.contains("BRD"))
            watched << Link::instance().Comm1->linesWatched();
    });
    connect();
    QCOMPARE(watched, (QList<bool>{true, true, true}));
    QVERIFY(!Link::instance().Comm1->linesWatched());

    // BaudSwitched means that the climb is over, not that it reached the top: it is set here after
    // a refused step, and in switchAnsweredOkAtTheOldSpeed where no step succeeded at all.
    QVERIFY(BaudSwitched);
    QVERIFY(!BaudSwitchPending);
    QVERIFY(hasTraffic(QStringLiteral("ELM327: ") + Lang[822]));
    // The speed named is the one fallen back to, not the refused 115200.
    QVERIFY(hasTraffic(QStringLiteral("ELM327: ") + Lang[823] + " 57600"));
    QCOMPARE(Link::instance().Comm1->settings(), QStringLiteral("57600,N,8,1"));
    const QStringList wire = link.simulator().receivedLines();
    QVERIFY(!wire.contains(QStringLiteral("AT BRD 1F"))); // the climb ended at the refused step
    QCOMPARE(wire.filter(QStringLiteral("AT BRD")).size(), 3);
    QCOMPARE(frmControl::instance().cmdConnect->text(), Lang[10]);
    QCOMPARE(link.simulator().lines().last().baud, 57600);
}

// Runs at scale 1.0 to check the real 12 s wait, so this test takes that long. The chip is powered
// off after start(), and the connect has to give up after a single reset.
void tst_Link::silentElm32xTimesOutAfter12s()
{
    start(presets::elm320(), presets::j1850Pwm(), 0, 1.0);
    link.simulator().chip().setPowered(false);
    qint64 sent = -1, timedOut = -1;
    // Stamps the first write that holds a carriage return, because the chip's time to answer
    // begins with the completed request.
    QObject::connect(&link.simulator(), &Simulator::traffic, this, [&](const QByteArray &bytes, bool fromProgram, qint32) {
        if (fromProgram && sent < 0 && bytes.contains('\r'))
            sent = clock.elapsed();
    });
    QObject::connect(frmMain::instance().lstDataTraffic, &TrafficListBox::lineAdded, this, [&] {
        if (timedOut < 0 && traffic().contains(QStringLiteral("Connection Timeout !")))
            timedOut = clock.elapsed();
    });
    connect();

    // The second "ATZ" is the reset sent by the close, not another attempt. It may still be on its
    // way when connect() returns, hence the wait.
    QTRY_COMPARE(link.simulator().receivedLines(), (QStringList{"ATZ", "ATZ"}));
    QVERIFY(sent >= 0 && timedOut >= 0);
    // The lower bound leaves 100 ms for the two stamps being taken through events; the upper one
    // leaves room for a slow machine.
    QVERIFY2(timedOut - sent >= 11900 && timedOut - sent < 13500, qPrintable(QString::number(timedOut - sent)));
    const QStringList lines = traffic();
    // One reset, its time-out, text 176 and the close.
    QCOMPARE(lines.mid(lines.indexOf(Lang[175])),
             (QStringList{Lang[175], "Connection Timeout !", Lang[176] + " !", Lang[198]}));
    QVERIFY(!Link::instance().Comm1->isOpen());
    QCOMPARE(frmControl::instance().cmdConnect->text(), Lang[1]);
    QVERIFY(frmControl::instance().cmdConnect->isEnabled());
}

// Once "SEARCHING" is seen the request gets the longer time-out. The answer has no prompt, so only
// the time-out can end it, and the wait counted from that word must be near 3000 ms; staying with
// the ordinary 1200 ms would miss the lower bound.
void tst_Link::searchingThenSilenceWaitsTheLongestSearch()
{
    start(elm327("ELM327 v1.1"), presets::can11(), 1, 0.1); // 1200 ms a request, 3000 ms a search
    link.simulator().chip().setFault(QStringLiteral("0100"), raw("SEARCHING...\r"));
    qint64 timedOut = -1;
    QObject::connect(frmMain::instance().lstDataTraffic, &TrafficListBox::lineAdded, this, [&] {
        if (timedOut < 0 && traffic().contains(QStringLiteral("Connection Timeout !")))
            timedOut = clock.elapsed();
    });
    connect();

    QVERIFY(firstSearching >= 0 && timedOut >= 0);
    QVERIFY2(timedOut - firstSearching >= 2950 && timedOut - firstSearching < 4000,
             qPrintable(QString::number(timedOut - firstSearching)));
    QVERIFY(!Link::instance().Comm1->isOpen()); // the discovery failed
    QCOMPARE(frmControl::instance().cmdConnect->text(), Lang[1]);
}

// Repeated "SEARCHING" lines must not restart the long wait. If each did, the request would last
// until the words stop at 8000 ms and then 3000 ms more, about 11 s, instead of one 3000 ms wait.
void tst_Link::endlessSearchingEndsAtTheFirstTimeOut()
{
    start(elm327("ELM327 v1.1"), presets::can11(), 1, 0.1); // time-outs of 1200 and 3000 ms
    connect();
    QCOMPARE(frmControl::instance().cmdConnect->text(), Lang[10]);
    // With the chip silent on this request, the injected lines are all that arrives.
    link.simulator().chip().setFault(QStringLiteral("0105"), word(Fault::Silence));
    QTimer searching;
    QObject::connect(&searching, &QTimer::timeout, &link.simulator(),
                     [this] { link.simulator().inject("SEARCHING...\r"); });
    // 150 ms is far below both time-outs, so a wait renewed by each word would not run out while
    // this timer is active.
    searching.start(150);
    QTimer::singleShot(8000, &searching, &QTimer::stop); // a bound for a request that never ends
    QElapsedTimer waited;
    waited.start();
    SendCommand(true, QStringLiteral("0105"));
    const qint64 ms = waited.elapsed();
    QVERIFY(TimeoutFlag);
    QVERIFY2(ms >= 2950 && ms < 4000, qPrintable(QString::number(ms)));
}

void tst_Link::switchAnsweredOkAtTheOldSpeed()
{
    ChipConfig chip = elm327("ELM327 v2.1");
    // The chip says "OK" to the switch but goes on at its old speed, so the "OK" alone must not be
    // taken as success.
    chip.brdKeepsRate = true;
    start(chip, presets::can11(), 1);
    connect();

    QCOMPARE(frmControl::instance().cmdConnect->text(), Lang[10]);
    QCOMPARE(Link::instance().Comm1->settings(), QStringLiteral("38400,N,8,1"));
    QCOMPARE(link.simulator().lines().last().baud, 38400);
    QVERIFY(BaudSwitched && !BaudSwitchPending);
    // Refused like a step that timed out: the climb ends, nothing is confirmed or claimed, and the
    // next command's "OK" is its own.
    const QStringList wire = link.simulator().receivedLines();
    QCOMPARE(wire.filter(QStringLiteral("AT BRD")), QStringList{"AT BRD 47"});
    // "ATH1" directly after the only "AT BRD" shows that no lone carriage return was sent to
    // confirm a speed the chip never took.
    QCOMPARE(wire.value(wire.indexOf(QStringLiteral("AT BRD 47")) + 1), QStringLiteral("ATH1"));
    QVERIFY(hasTraffic(QStringLiteral("ELM327: ") + Lang[823] + " 38400"));
    QVERIFY(!hasTraffic(QStringLiteral("TX:<CR>")));
    QVERIFY(traffic().filter(Lang[824]).isEmpty());
    QVERIFY(hasTraffic(QStringLiteral("ELM-Chip Header ON !")));
}

void tst_Link::noiseBeforeARequestIsDropped()
{
    start(elm327("ELM327 v1.1"), presets::can11WithCodes(), 1);
    connect();
    QCOMPARE(frmControl::instance().cmdConnect->text(), Lang[10]);
    // Read into the line, which no carriage return ends: the request starts after the port's
    // receive event (the frame's handler runs before the spy's).
    QSignalSpy received(Link::instance().Comm1, &SerialPortControl::onComm);
    // Three bytes without a carriage return stay in the receive line, where they would end up in
    // front of the next answer if the request did not drop them.
    link.simulator().inject("\x91\xA3\xB7");
    QTRY_VERIFY(!received.isEmpty());
    // Discovery has filled the list already; emptied, entry 0 can only come from this request.
    DecodedAnswers.clear();
    SendCommand(true, QStringLiteral("03"));
    QVERIFY(!TimeoutFlag);
    QVERIFY(!DecodedAnswers.isEmpty());
    // 43 is the reply to request 03, then come two bytes a code. The top two bits give the letter:
    // 01 33 is P0133, while C1 begins with binary 11 and so C1 00 is U0100.
    QCOMPARE(DecodedAnswers[0].rxString, QStringLiteral("43013300110420C100")); // P0133 P0011 P0420 U0100
}

// Bus busy and bus error close the port, the other three words leave it open. The rows hold only
// while NoDataReply is false, which the test sets up before the request.
void tst_Link::errorWords_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("staysOpen");
    QTest::addColumn<QString>("line");
    QTest::newRow("bus busy") << int(Fault::BusBusy) << false << Lang[221];
    QTest::newRow("bus error") << int(Fault::BusError) << false << Lang[223];
    QTest::newRow("no data") << int(Fault::NoData) << true << Lang[220];
    QTest::newRow("unable to connect") << int(Fault::UnableToConnect) << true << Lang[226];
    QTest::newRow("can error") << int(Fault::CanError) << true << QStringLiteral("CAN ERROR");
}

void tst_Link::errorWords()
{
    QFETCH(int, kind);
    QFETCH(bool, staysOpen);
    QFETCH(QString, line);
    start(elm327("ELM327 v1.1"), presets::can11(), 1);
    link.simulator().chip().setFault(QStringLiteral("ATDP"), raw("AUTO, ISO 15765-4 (CAN 11/500)\r\r>"));
    connect();
    QCOMPARE(frmControl::instance().cmdConnect->text(), Lang[10]);

    // Left true by an earlier request without data, this flag would keep the port open and make
    // the two bus rows fail.
    NoDataReply = false; // as after a discovery whose every request was answered
    link.simulator().chip().setFault(QStringLiteral("0105"), word(Fault::Kind(kind)));
    QElapsedTimer wait;
    wait.start();
    SendCommand(true, QStringLiteral("0105"));
    QVERIFY(wait.elapsed() < 5000); // a close underneath the wait ends it; no stuck request
    QCOMPARE(Link::instance().Comm1->isOpen(), staysOpen);
    QCOMPARE(frmControl::instance().cmdConnect->text(), staysOpen ? Lang[10] : Lang[1]);
    // The chosen unit's answer lines are labelled with it.
    QVERIFY(hasTraffic(QStringLiteral("Data ECU-&H7E8 ") + line));
    if (staysOpen) {
        QVERIFY(NoDataReply);
        QVERIFY(!TimeoutFlag);
        // Once no data was seen, a bus error no longer closes the port until the next discovery.
        link.simulator().chip().setFault(QStringLiteral("0105"), word(Fault::BusBusy));
        SendCommand(true, QStringLiteral("0105"));
        QVERIFY(Link::instance().Comm1->isOpen());
    } else {
        // A request cut off by the close counts as timed out, so a caller that looks at
        // TimeoutFlag knows there is no answer to read.
        QVERIFY(TimeoutFlag);
        QVERIFY(hasTraffic(Lang[198]));
        QTRY_COMPARE(link.simulator().receivedLines().last(), QStringLiteral("ATZ"));
    }
}

// One answer for each header layout, with the three forms the program makes of it: the decoded
// bytes, the text in rxString and the line shown in the traffic list.
void tst_Link::headerExamples_data()
{
    QTest::addColumn<QString>("protocol"); // the ATDP answer
    QTest::addColumn<int>("carProtocol");
    QTest::addColumn<QString>("request");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QByteArray>("decoded");
    QTest::addColumn<QString>("rxString");
    QTest::addColumn<QString>("shown");
    // Three header bytes and the checksum FB are cut from the decoded bytes. The third header
    // byte, 10, names the unit. rxString keeps the header and ends one character before the line
    // does.
    QTest::newRow("NOCAN") << "AUTO, SAE J1850 PWM" << int(J1850Pwm) << "0100"
                           << QByteArray("48 6B 10 41 00 BE 3F A8 13 FB\r\r>") << hex("41 00 BE 3F A8 13")
                           << "486B104100BE3FA813F" << "Data ECU-&H10 4100BE3FA813";
    // 7E8 is the id and 06 the length. The 02 after 43 counts the codes and is dropped, so 43 02
    // 01 33 01 44 becomes 43 01 33 01 44, and rxString holds just that.
    QTest::newRow("CAN11") << "AUTO, ISO 15765-4 (CAN 11/500)" << int(Can11_500) << "03"
                           << QByteArray("7E8 06 43 02 01 33 01 44\r\r>") << hex("43 01 33 01 44") << "4301330144"
                           << "Data ECU-&H7E8 4301330144";
    // The header is four bytes, 18 DA F1 10, whose last byte names the unit, and 06 is the length.
    // As in the first row, rxString is the whole line without blanks and without its final
    // character.
    QTest::newRow("CAN29") << "AUTO, ISO 15765-4 (CAN 29/500)" << int(Can29_500) << "0100"
                           << QByteArray("18 DA F1 10 06 41 00 BE 3F A8 13\r\r>") << hex("41 00 BE 3F A8 13")
                           << "18DAF110064100BE3FA81" << "Data ECU-&H10 4100BE3FA813";
}

void tst_Link::headerExamples()
{
    QFETCH(QString, protocol);
    QFETCH(int, carProtocol);
    QFETCH(QString, request);
    QFETCH(QByteArray, answer);
    // The car has to speak the protocol that the faked ATDP answer claims, or the discovery would
    // look for headers of the wrong layout.
    Car car = carProtocol == Can29_500 ? presets::can29() : carProtocol == Can11_500 ? presets::can11() : presets::j1850Pwm();
    start(elm327("ELM327 v1.1"), car, 1);
    link.simulator().chip().setFault(QStringLiteral("ATDP"), raw(protocol.toLatin1() + "\r\r>"));
    connect();
    QCOMPARE(frmControl::instance().cmdConnect->text(), Lang[10]);

    DecodedAnswers.clear();
    // Set only after the connect, because the discovery asks "0100" and "03" itself and should get
    // the car's real answers.
    link.simulator().chip().setFault(request, raw(answer));
    SendCommand(true, request);
    QVERIFY(!TimeoutFlag);
    QCOMPARE(DecodedAnswers.size(), 1);
    QTEST(DecodedAnswers[0].rxBuf, "decoded");
    QTEST(DecodedAnswers[0].rxString, "rxString");
    QTEST(traffic().last(), "shown");
}

// A long answer must come out as one entry, joined from its frames. It has 14 bytes, 43, the count
// 06 and six codes of two; the first frame carries 6 of them and each following one up to 7, so 6
// + 7 + 1 needs three frames.
void tst_Link::canTroubleCodesOverThreeFrames()
{
    Car car = presets::can11();
    // The preset's own codes go first, so the long answer is the only one to "03".
    car.ecus[0].answers.remove(QStringLiteral("03"));
    car.ecus[0].answer(QStringLiteral("03"), hex("43 06 01 01 01 02 01 03 01 04 01 05 01 06"));
    start(elm327("ELM327 v1.1"), car, 1);
    link.simulator().chip().setFault(QStringLiteral("ATDP"), raw("AUTO, ISO 15765-4 (CAN 11/500)\r\r>"));
    connect();

    DecodedAnswers.clear();
    SendCommand(true, QStringLiteral("03"));
    QVERIFY(!TimeoutFlag);
    QCOMPARE(DecodedAnswers.size(), 1);
    QCOMPARE(DecodedAnswers[0].rxString, QStringLiteral("43010101020103010401050106"));
    // 13 bytes are left of the 14: the count after 43 is taken out here too.
    QCOMPARE(DecodedAnswers[0].rxBuf, hex("43 01 01 01 02 01 03 01 04 01 05 01 06"));
    QCOMPARE(DecodedAnswers[0].lastCommand, QStringLiteral("03"));
}

void tst_Link::exitClosesThePort()
{
    start(elm327("ELM327 v1.1"), presets::can11(), 1);
    connect();
    QCOMPARE(frmControl::instance().cmdConnect->text(), Lang[10]);
    bool ended = false;
    try {
        // Under test the exit ends in a ProgramEnded exception instead of ending the process, so
        // the state it leaves can be checked afterwards.
        frmControl::instance().cmdExit_Click();
    } catch (const ProgramEnded &) {
        ended = true;
    }
    QVERIFY(ended);
    QVERIFY(!Link::instance().Comm1->isOpen());
    QVERIFY(hasTraffic(Lang[198]));
    QTRY_COMPARE(link.simulator().receivedLines().last(), QStringLiteral("ATZ"));
}

void tst_Link::unpluggedAdapterReturnsToIdle()
{
    start(elm327("ELM327 v1.1"), presets::can11(), 1);
    connect();
    QCOMPARE(frmControl::instance().cmdConnect->text(), Lang[10]);
    // Closing the port and raising the signal by hand play the part of the device going away. The
    // program has to go back to idle from that signal alone, with the interface choice released.
    Link::instance().Comm1->close();
    emit Link::instance().Comm1->lost();
    QTRY_COMPARE(frmControl::instance().cmdConnect->text(), Lang[1]);
    QVERIFY(!frmControl::instance().cmdClosePort->isEnabled());
    QVERIFY(frmUtil::instance().optInterface[0]->isEnabled());
}

void tst_Link::protocolLoopIsBounded()
{
    start(elm327("ELM327 v1.1"), presets::can11(), 1);
    // Without "AUTO, " the answer is not accepted. The program sends "ATSP0" and asks again, and
    // has to give up after three rounds, before any "0100", rather than loop for ever.
    link.simulator().chip().setFault(QStringLiteral("ATDP"), raw("ISO 15765-4 (CAN 11/500)\r\r>"));
    connect();
    const QStringList wire = link.simulator().receivedLines();
    QCOMPARE(wire.count(QStringLiteral("ATDP")), 3);
    QCOMPARE(wire.count(QStringLiteral("ATSP0")), 3);
    QVERIFY(!wire.contains(QStringLiteral("0100")));
    QCOMPARE(traffic().mid(traffic().size() - 2), (QStringList{Lang[176], Lang[198]}));
    QVERIFY(!Link::instance().Comm1->isOpen());
    QCOMPARE(frmControl::instance().cmdConnect->text(), Lang[1]);
}

// The search starts at the stored speed and stops where the chip answers. In the STN row it passes
// 38400, 9600, 56000 and 57600 before it meets the chip at 115200, which makes five resets.
void tst_Link::speedSearch_data()
{
    QTest::addColumn<bool>("stn");
    QTest::addColumn<QString>("storedSpeed");
    QTest::addColumn<int>("bootBaud");
    QTest::addColumn<QStringList>("resets"); // the speeds of the ATWS lines
    // Either 9600 or 38400. A chip found at 115200 leaves the stored 38400 as it was.
    QTest::addColumn<QString>("chosen");     // the ELM327 speed chosen afterwards
    // The other boot speed comes right after the stored one, then the raised speeds.
    QTest::newRow("STN at 115200") << true << "38400" << 115200 << QStringList{"38400", "9600", "56000", "57600", "115200"}
                                   << "38400";
    // The stored 9600 gets no answer and the other boot speed, 38400, does, so two resets are
    // enough and the choice moves to 38400.
    QTest::newRow("ELM327 at 38400, 9600 chosen") << false << "9600" << 38400 << QStringList{"9600", "38400"} << "38400";
    QTest::newRow("ELM327 at 9600, 38400 chosen") << false << "38400" << 9600 << QStringList{"38400", "9600"} << "9600";
}

void tst_Link::speedSearch()
{
    QFETCH(bool, stn);
    QFETCH(QString, storedSpeed);
    QFETCH(int, bootBaud);
    QFETCH(QStringList, resets);
    QFETCH(QString, chosen);
    ChipConfig chip = stn ? presets::stn1110() : elm327("ELM327 v1.5");
    chip.bootBaud = bootBaud;
    start(chip, presets::can11(), 1);
    Settings::save(QStringLiteral("ELM327Baud"), storedSpeed);
    // Type 1 is already selected by start(), and checking a checked radio button changes nothing.
    // Going to type 0 and back makes the program read the speed saved just before.
    frmUtil::instance().optInterface[0]->setChecked(true);
    frmUtil::instance().optInterface[1]->setChecked(true); // takes the stored speed
    QCOMPARE(SerialSettings, storedSpeed + ",N,8,1");
    connect();

    QStringList speeds;
    // The simulator records a line with the speed it was sent at even if the chip cannot read it,
    // so the failed attempts show up here too.
    for (const Simulator::Line &line : link.simulator().lines())
        if (line.text == QLatin1String("ATWS"))
            speeds << QString::number(line.baud);
    QCOMPARE(speeds, resets);
    QCOMPARE(traffic().count(Lang[175]), resets.size());
    // Button 3 is 9600 and button 4 is 38400. The result has to agree in the button, the global
    // and the saved setting.
    QVERIFY(frmUtil::instance().OptionBaud[chosen == QLatin1String("9600") ? 3 : 4]->isChecked());
    QCOMPARE(ELM327Baud, chosen);
    QCOMPARE(Settings::get(QStringLiteral("ELM327Baud")), chosen);
    QCOMPARE(hasTraffic(QStringLiteral("STN-Chip detected !")), stn);
    // The ELM327 climbs once 38400 is the chosen speed; an STN never does, nor a chip at 9600.
    QCOMPARE(link.simulator().receivedLines().contains(QStringLiteral("AT BRD 47")), !stn && chosen == QLatin1String("38400"));
    QCOMPARE(frmControl::instance().cmdConnect->text(), Lang[10]);
}

// Two rules of SendCommand: a prompt left over from an earlier request does not complete the next
// one, and only one request runs at a time.
void tst_Link::staleReadyAndNestedRequests()
{
    start(elm327("ELM327 v1.1"), presets::can11(), 1);
    connect();
    QCOMPARE(frmControl::instance().cmdConnect->text(), Lang[10]);

    // An answer that comes after its request timed out leaves the prompt behind ...
    Fault late;
    late.delayMs = 1000; // the scaled time-out is 600 ms
    link.simulator().chip().setFault(QStringLiteral("0105"), late);
    SendCommand(true, QStringLiteral("0105"));
    QVERIFY(TimeoutFlag);
    // Waits for the late prompt, about 1000 ms after the request and 400 ms after its time-out, so
    // that the flag really is stale when the next request begins.
    QTRY_VERIFY(ReadyFlag);
    // ... which the next request does not take for its own answer.
    link.simulator().chip().setFault(QStringLiteral("0106"), word(Fault::Silence));
    SendCommand(true, QStringLiteral("0106"));
    QVERIFY(TimeoutFlag);

    // A request started from an event while another waits is refused, and the waiting one
    // ends with its own answer.
    bool innerTimedOut = false;
    // Fires 20 ms into the 200 ms that "010C" waits, while the outer request is pumping events.
    QTimer::singleShot(20, [&] {
        SendCommand(true, QStringLiteral("0100"));
        // Copied at once, because the outer request sets the same global to its own result when it
        // ends.
        innerTimedOut = TimeoutFlag;
    });
    Fault slow;
    slow.delayMs = 200;
    link.simulator().chip().setFault(QStringLiteral("010C"), slow);
    link.simulator().clearRecord();
    SendCommand(true, QStringLiteral("010C"));
    QVERIFY(innerTimedOut);
    QVERIFY(!TimeoutFlag);
    // The refused request must not overwrite the name of the waiting one, nor reach the wire,
    // which the next check covers.
    QCOMPARE(LastCommand, QStringLiteral("010C"));
    QCOMPARE(link.simulator().receivedLines(), QStringList{"010C"});
}

// The close sends its reset without waiting for an answer, and that must not carry over to the
// next link. If it did, the "ATZ" below would return at once and LastReplyLine would still be
// empty.
void tst_Link::resetAfterAnEarlierCloseWaits()
{
    start(elm327("ELM327 v1.1"), presets::can11(), 1);
    connect();
    QCOMPARE(frmControl::instance().cmdConnect->text(), Lang[10]);
    frmControl::instance().cmdClosePort_Click(); // sends its own "ATZ" without waiting
    QVERIFY(!Link::instance().Comm1->isOpen());
    connect();
    QCOMPARE(frmControl::instance().cmdConnect->text(), Lang[10]);

    // The terminal's "ATZ" on the new link waits for the chip's answer.
    LastReplyLine.clear();
    SendCommand(true, QStringLiteral("ATZ"));
    QVERIFY(!TimeoutFlag);
    QCOMPARE(LastReplyLine, QStringLiteral("ELM327v1.1"));
}

void tst_Link::overlongAndGarbledLines()
{
    start(elm327("ELM327 v1.1"), presets::can11(), 1);
    link.simulator().chip().setFault(QStringLiteral("ATDP"), raw("AUTO, ISO 15765-4 (CAN 11/500)\r\r>"));
    connect();
    QCOMPARE(frmControl::instance().cmdConnect->text(), Lang[10]);

    // Each answer ends with the prompt, so a time-out would mean that the broken text upset the
    // reading. The last one is a QByteArrayLiteral because it begins with a zero byte, at which a
    // QByteArray built from a plain string would end.
    const QList<QByteArray> answers{
        "7E8" + QByteArray(3000, 'F') + "\r\r>",   // far longer than any frame
        QByteArray("7E8 1\r7E8\r7\r1\r\r>"),    // too short for the layout
        QByteArray("7E8 10 FF\r7E8 2\r7E8 21 ZZ\r\r>"), // a first frame and broken followers
        QByteArrayLiteral("\x00\xFF\x80 41 \x01\r\r>"), // line noise
    };
    // Three requests with four answers each, twelve in a row on the same link, so damage left by
    // one answer would show in the next.
    for (const QString &request : {QStringLiteral("0100"), QStringLiteral("03"), QStringLiteral("0902")}) {
        for (const QByteArray &answer : answers) {
            link.simulator().chip().setFault(request, raw(answer));
            SendCommand(true, request);
            QVERIFY2(!TimeoutFlag, answer.left(20).toHex().constData());
            // The first answer is 3003 characters before its carriage return; the kept line has to
            // be cut off instead of growing with whatever arrives.
            QVERIFY(LastReplyLine.size() <= 600);
        }
    }
    QVERIFY(Link::instance().Comm1->isOpen());
}

void tst_Link::portThatDoesNotOpen()
{
    start(elm327("ELM327 v1.1"), presets::can11(), 1);
    // Changed after start(), which puts the simulator behind COM1, so the connect goes to a port
    // that does not exist.
    BPortSelected = 7; // nothing behind COM7
    connect();
    QCOMPARE(traffic().mid(traffic().size() - 2),
             (QStringList{Lang[168] + ": COM7 " + Lang[193], Lang[195]}));
    QCOMPARE(link.env().messages.size(), 1);
    QCOMPARE(link.env().messages[0].text, Lang[194] + "7");
    QVERIFY(frmControl::instance().cmdConnect->isEnabled());
    QVERIFY(frmUtil::instance().cmdDebugON->isEnabled());
    // A failed opening must not fall back to the simulator's port.
    QVERIFY(link.simulator().receivedLines().isEmpty());
}

// The device allows only root and one group. The user belongs to that group in the database but
// not in the running session, and the message has to name the group and tell this case from a
// plain refusal. Changing owner and user needs root, so the test is skipped otherwise.
void tst_Link::portOfAGroupJoinedSinceLoggingInAsksForANewLogin()
{
    const struct group *group = ::getgrgid(OtherUser::kGid);
    if (!OtherUser::available() || !group)
        QSKIP("only root connects as another user in another group");
    start(elm327("ELM327 v1.1"), presets::can11(), 1);
    // The adapter's device is of the group the database gives the user, which this session lacks.
    const QString device = link.simulator().devicePath();
    QCOMPARE(::chown(QFile::encodeName(device).constData(), 0, OtherUser::kGid), 0);
    // Read and write for owner and group and nothing for others, so that group membership alone
    // decides whether the port opens.
    QVERIFY(QFile::setPermissions(device, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup));
    {
        const OtherUser::Scope stale(OtherUser::kStaleGid);
        // If the switch of user had not taken effect, the connect would run as root and open the
        // device, and the test would check nothing.
        QVERIFY(stale.active());
        connect();
    }
    QCOMPARE(link.env().messages.size(), 1);
    // The expected text has four lines: the port, the device path, the advice and the group's
    // name.
    QCOMPARE(link.env().messages[0].text, Lang[194] + "1\n" + Lang[892] + ": " + device + "\n" + Lang[896] + "\n"
                                              + QString::fromLocal8Bit(group->gr_name));
    QVERIFY(frmControl::instance().cmdConnect->isEnabled());
    QVERIFY(link.simulator().receivedLines().isEmpty());
}

// The class is declared in a .cpp file with Q_OBJECT, so its moc output has to be included below;
// without it the program does not link.
QTEST_MAIN(tst_Link)
#include "tst_link.moc"
