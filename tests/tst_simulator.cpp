// The interface simulator as the program meets it: through the serial port, on a pty.
#include "obd/PIDCalcs.h"
#include "obd/PidCatalogue.h"
#include "platform/ComPortTable.h"
#include "platform/SerialPortControl.h"
#include "sim/LiveData.h"
#include "sim/Presets.h"
#include "sim/Simulator.h"

#include <QElapsedTimer>
#include <QtTest>

using namespace sim;
// Lets a whole Car travel through a test data column. The macro has to stand outside any namespace
// and be given the qualified type name.
Q_DECLARE_METATYPE(sim::Car)

namespace {

// The program's side: a port on COM1 with the simulator behind it, collecting what arrives.
struct Link
{
    // Declared before the port and so destroyed after it: the pty outlives the port that is open
    // on it.
    Simulator sim;
    SerialPortControl port;
    QByteArray got;

    // The order matters. The simulator must be running before it can name its port entry, and the
    // variable must hold that entry before COM1 is opened. QVERIFY cannot abort a test from inside
    // a constructor, so failures end the run with qFatal. The lambda keeps this, so a Link must
    // stay where it was built.
    Link(const ChipConfig &chip, const Car &car, qint32 baud) : sim(chip, car)
    {
        if (!sim.start())
            qFatal("pty: %s", qPrintable(sim.errorText()));
        qputenv(ComPortTable::kVariable, sim.comPortEntry(1).toLocal8Bit());
        port.setCommPort(1);
        setBaud(baud);
        if (port.open() != CommError::None)
            qFatal("open: %s", qPrintable(port.errorText()));
        QObject::connect(&port, &SerialPortControl::onComm, [this](int) { got += port.input(); });
    }

    // Changes the program's side alone, for example to "38400,N,8,1". The chip keeps its own rate,
    // so the two can be set apart on purpose.
    void setBaud(qint32 baud) { port.setSettings(QStringLiteral("%1,N,8,1").arg(baud)); }

    // Clears the buffer before sending, so that a later wait cannot be satisfied by bytes from an
    // earlier answer.
    void send(const QByteArray &bytes)
    {
        got.clear();
        port.output(bytes);
    }

    // Runs the event loop while it waits, which lets the simulator and the port make progress. The
    // text may stand anywhere in what has arrived; a timeout returns false and leaves the bytes in
    // got.
    bool waitFor(const QByteArray &text, int ms = 1000)
    {
        return QTest::qWaitFor([&] { return got.contains(text); }, ms);
    }

    // The whole answer up to the prompt; empty when no prompt comes.
    QByteArray ask(const QByteArray &command, int ms = 1000)
    {
        // An empty command sends just the carriage return. Waiting for a prompt at the very end
        // gives the complete answer, and the empty result after a timeout makes a comparison with
        // any expected reply fail.
        send(command + '\r');
        return QTest::qWaitFor([&] { return got.endsWith('>'); }, ms) ? got : QByteArray();
    }

    // Answers with echo and line feeds off, as the program sets the chip up.
    void quietChip()
    {
        // The reply to ATE0 still begins with its own echo, because the echo is on when the
        // command arrives. Both replies are therefore left unread, and answers from here on look
        // like "OK\r\r>".
        ask("ATE0");
        ask("ATL0");
    }

    // Lets the simulator and the port run for ms.
    void idle(int ms) { QTest::qWait(ms); }
};

// Tells readable answers from the noise of mismatched rates. A carriage return, a prompt or one
// capital letter is enough to count as text; digits, lower-case letters and other bytes are not.
bool hasText(const QByteArray &bytes)
{
    for (char c : bytes)
        if (c == '\r' || c == '>' || (c >= 'A' && c <= 'Z'))
            return true;
    return false;
}

} // namespace

// Tests that use the wire build their own Link, so each starts with a freshly booted chip, while
// the formatting and live-value tables call the simulator's functions directly. Replies are mostly
// compared byte for byte, including line ends and prompt, because the program has to parse exactly
// these.
class tst_Simulator : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();

    void identification_data();
    void identification();
    void echoAndLineFeeds();
    void protocolTexts();
    void voltageCalibration();
    void connecting_data();
    void connecting();
    void answerFormatting_data();
    void answerFormatting();
    void baudSwitch_data();
    void baudSwitch();
    void baudSwitchRefused();
    void resetLeavesTheSwitchedRate();
    void wrongRateIsNoise();
    void faults_data();
    void faults();
    void faultsWithoutPrompt();
    void faultTimesAndDelay();
    void damagedAnswerComesThroughTheSearch();
    void anyCharacterStopsARequest();
    void poweredOffIsSilent();
    void liveValuesForEveryCatalogueEntry();
    void liveValuesMoveOnTheWire();
};

// Empties the port table after every test, even a failed one, so the next cannot open a pty that
// is already gone.
void tst_Simulator::cleanup()
{
    qputenv(ComPortTable::kVariable, QByteArray());
}

void tst_Simulator::identification_data()
{
    // Each row gives the rate its chip boots at, since a port at any other rate would receive
    // noise. The echo is still on, so every reply starts with the command as it was typed.
    QTest::addColumn<QString>("chip");
    QTest::addColumn<qint32>("baud");
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QByteArray>("reply");
    QTest::newRow("ELM327 v2.1 ATZ") << "elm327v21" << 38400 << QByteArray("ATZ")
                                     << QByteArray("ATZ\r\n\r\n\r\nELM327 v2.1\r\n\r\n>");
    QTest::newRow("clone ATWS") << "elm327clone" << 38400 << QByteArray("ATWS")
                                << QByteArray("ATWS\r\r\rELM327 v1.5\r\r>");
    QTest::newRow("clone STI") << "elm327clone" << 38400 << QByteArray("STI") << QByteArray("STI\r?\r\r>");
    QTest::newRow("clone AT BRD") << "elm327clone" << 38400 << QByteArray("AT BRD 23")
                                  << QByteArray("AT BRD 23\r?\r\r>");
    // The command is accepted in lower case, yet the echo returns it unchanged.
    QTest::newRow("clone AT@1") << "elm327clone" << 38400 << QByteArray("at@1")
                                << QByteArray("at@1\rOBDII to RS232 Interpreter\r\r>");
    QTest::newRow("STN STI") << "stn1110" << 115200 << QByteArray("STI")
                             << QByteArray("STI\rSTN1110 v4.2.0\r\r>");
    QTest::newRow("STN ATI") << "stn1110" << 115200 << QByteArray("ATI")
                             << QByteArray("ATI\rELM327 v1.3a\r\r>");
    QTest::newRow("ELM322 ATZ") << "elm322" << 9600 << QByteArray("ATZ")
                                << QByteArray("ATZ\r\n\r\n\r\nELM322 v2.0\r\n\r\n>");
    // The older chips lack some AT commands and must answer with a question mark, as they do for a
    // command that does not exist.
    QTest::newRow("ELM320 knows no ATWS") << "elm320" << 9600 << QByteArray("ATWS")
                                          << QByteArray("ATWS\r\n?\r\n\r\n>");
    QTest::newRow("ELM323 knows no ATSP") << "elm323" << 9600 << QByteArray("ATSP0")
                                          << QByteArray("ATSP0\r\n?\r\n\r\n>");
    QTest::newRow("unknown command") << "elm327v21" << 38400 << QByteArray("ATXYZ")
                                     << QByteArray("ATXYZ\r\n?\r\n\r\n>");
    QTest::newRow("request not hexadecimal") << "elm327v21" << 38400 << QByteArray("01G0")
                                             << QByteArray("01G0\r\n?\r\n\r\n>");
}

void tst_Simulator::identification()
{
    QFETCH(QString, chip);
    QFETCH(qint32, baud);
    QFETCH(QByteArray, command);
    QFETCH(QByteArray, reply);
    Link link(*presets::chip(chip), presets::can11(), baud);
    QCOMPARE(link.ask(command), reply);
}

void tst_Simulator::echoAndLineFeeds()
{
    Link link(presets::elm327Clone(), presets::can11(), 38400);
    // The command that turns the echo off is itself still echoed. ATL1 is different: its own OK
    // already ends with a line feed.
    QCOMPARE(link.ask("ATE0"), QByteArray("ATE0\rOK\r\r>"));
    QCOMPARE(link.ask("ATI"), QByteArray("ELM327 v1.5\r\r>"));
    QCOMPARE(link.ask("ATL1"), QByteArray("OK\r\n\r\n>"));
    QCOMPARE(link.ask("ATI"), QByteArray("ELM327 v1.5\r\n\r\n>"));
    QCOMPARE(link.ask("ATE1"), QByteArray("OK\r\n\r\n>"));
    QCOMPARE(link.ask("ATI"), QByteArray("ATI\r\nELM327 v1.5\r\n\r\n>"));
    // A reset brings the echo back and the line feeds to the chip's own default.
    QCOMPARE(link.ask("ATE0"), QByteArray("ATE0\r\nOK\r\n\r\n>"));
    // The echo is still off when ATZ arrives, so its reply starts without one. The ATI that
    // follows is echoed again and has no line feeds, which is this clone's default.
    QCOMPARE(link.ask("ATZ"), QByteArray("\r\rELM327 v1.5\r\r>"));
    QCOMPARE(link.ask("ATI"), QByteArray("ATI\rELM327 v1.5\r\r>"));
    // A lone carriage return repeats the last command.
    QCOMPARE(link.ask(""), QByteArray("\rELM327 v1.5\r\r>"));
}

void tst_Simulator::protocolTexts()
{
    Link link(presets::elm327v21(), presets::can11(), 38400);
    link.quietChip();
    // Before any request the chip is in automatic mode and has found nothing. The first 0100 runs
    // the search and shows SEARCHING...; the second answers at once because the protocol is now
    // known.
    QCOMPARE(link.ask("ATDP"), QByteArray("AUTO\r\r>"));
    QCOMPARE(link.ask("ATDPN"), QByteArray("A0\r\r>"));
    QCOMPARE(link.ask("0100"), QByteArray("SEARCHING...\r41 00 BE 3F A8 13\r\r>"));
    QCOMPARE(link.ask("0100"), QByteArray("41 00 BE 3F A8 13\r\r>"));
    QCOMPARE(link.ask("ATDP"), QByteArray("AUTO, ISO 15765-4 (CAN 11/500)\r\r>"));
    // The A stands for automatic and the 6 for the protocol found. After ATSP7 the protocol is
    // fixed and the number appears alone, while ATSPA2 selects protocol 2 and stays automatic.
    QCOMPARE(link.ask("ATDPN"), QByteArray("A6\r\r>"));
    QCOMPARE(link.ask("ATSP7"), QByteArray("OK\r\r>"));
    QCOMPARE(link.ask("ATDP"), QByteArray("ISO 15765-4 (CAN 29/500)\r\r>"));
    QCOMPARE(link.ask("ATDPN"), QByteArray("7\r\r>"));
    QCOMPARE(link.ask("ATSPA2"), QByteArray("OK\r\r>"));
    QCOMPARE(link.ask("ATDP"), QByteArray("AUTO, SAE J1850 VPW\r\r>"));
    QCOMPARE(link.ask("ATSP D"), QByteArray("?\r\r>"));
}

void tst_Simulator::voltageCalibration()
{
    Link link(presets::elm327Clone(), presets::can11(), 38400);
    link.quietChip();
    QCOMPARE(link.ask("ATRV"), QByteArray("12.6V\r\r>"));
    // The four digits are hundredths of a volt: 1247 is 12.47 V, which ATRV shows rounded as
    // 12.5V. Two digits are refused and leave the calibration as it was.
    QCOMPARE(link.ask("AT CV 1247"), QByteArray("OK\r\r>"));
    QCOMPARE(link.ask("ATRV"), QByteArray("12.5V\r\r>"));
    QCOMPARE(link.ask("ATCV12"), QByteArray("?\r\r>"));
    QCOMPARE(link.ask("ATCV0000"), QByteArray("OK\r\r>")); // back to the factory calibration
    QCOMPARE(link.ask("ATRV"), QByteArray("12.6V\r\r>"));
}

// Setup commands run before the request whose reply is compared. A row without ATSP lets the chip
// search, so its reply starts with SEARCHING...; a fixed protocol skips that text.
void tst_Simulator::connecting_data()
{
    QTest::addColumn<QString>("chip");
    QTest::addColumn<QString>("car");
    QTest::addColumn<QByteArrayList>("setup");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("reply");
    const QString elm = QStringLiteral("elm327v21");
    QTest::newRow("ignition off") << elm << "none" << QByteArrayList{} << QByteArray("0100")
                                  << QByteArray("SEARCHING...\rUNABLE TO CONNECT\r\r>");
    QTest::newRow("two units, headers on")
        << elm << "can11x2" << QByteArrayList{"ATH1"} << QByteArray("0100")
        << QByteArray("SEARCHING...\r7E8 06 41 00 BE 3F A8 13\r7E9 06 41 00 98 18 80 11\r\r>");
    // The length byte 03 covers 41 0D 32, and 0x32 is 50 km/h. The unit that lacks the PID stays
    // silent and does not add a NO DATA line.
    QTest::newRow("only one unit knows the PID")
        << elm << "can11x2" << QByteArrayList{"ATSP6", "ATH1"} << QByteArray("010D")
        << QByteArray("7E8 03 41 0D 32\r\r>");
    QTest::newRow("nobody knows the PID") << elm << "can11" << QByteArrayList{"ATSP6"}
                                          << QByteArray("0199") << QByteArray("NO DATA\r\r>");
    QTest::newRow("fixed ISO shows its init")
        << elm << "iso9141" << QByteArrayList{"ATSP3"} << QByteArray("0100")
        << QByteArray("BUS INIT: ...OK\r41 00 BE 3F A8 13\r\r>");
    // A wrong fixed protocol fails differently by family: ISO reports a failed bus init, CAN
    // reports CAN ERROR, and J1850 just finds no data. This row and the next two hold one case
    // each.
    QTest::newRow("fixed ISO on a CAN car") << elm << "can11" << QByteArrayList{"ATSP3"}
                                            << QByteArray("0100") << QByteArray("BUS INIT: ...ERROR\r\r>");
    QTest::newRow("fixed CAN on an ISO car") << elm << "iso9141" << QByteArrayList{"ATSP6"}
                                             << QByteArray("0100") << QByteArray("CAN ERROR\r\r>");
    QTest::newRow("fixed J1850 on a CAN car") << elm << "can11" << QByteArrayList{"ATSP2"}
                                              << QByteArray("0100") << QByteArray("NO DATA\r\r>");
    // These rows switch off echo and line feeds in their setup, because the test calls quietChip
    // only for the ELM327 kind.
    QTest::newRow("ELM322 on its own bus")
        << "elm322" << "vpw" << QByteArrayList{"ATE0", "ATL0", "ATH1"} << QByteArray("0100")
        << QByteArray("48 6B 10 41 00 BE 3F A8 13 FB\r\r>");
    QTest::newRow("ELM322 on another bus") << "elm322" << "can11" << QByteArrayList{"ATE0", "ATL0"}
                                           << QByteArray("0100") << QByteArray("NO DATA\r\r>");
}

void tst_Simulator::connecting()
{
    QFETCH(QString, chip);
    QFETCH(QString, car);
    QFETCH(QByteArrayList, setup);
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, reply);
    const ChipConfig config = *presets::chip(chip);
    // The port opens at the chip's own boot rate, which differs between the chip families.
    Link link(config, *presets::car(car), config.bootBaud);
    if (config.kind == ChipKind::Elm327)
        link.quietChip();
    // Setup replies are not compared, but each must arrive; otherwise the request would be sent to
    // a chip that is not set up.
    for (const QByteArray &command : setup)
        QVERIFY(!link.ask(command).isEmpty());
    QCOMPARE(link.ask(request), reply);
}

// Lists the lines that a request yields for a car, with no chip or port involved. With headers on,
// a CAN line shows the identifier and then the length byte: in 7E8 06 41 00 BE 3F A8 13, 06 counts
// the six bytes after it.
void tst_Simulator::answerFormatting_data()
{
    QTest::addColumn<Car>("car");
    QTest::addColumn<QString>("request");
    QTest::addColumn<bool>("headers");
    QTest::addColumn<bool>("spaces");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("CAN 11, headers") << presets::can11() << "0100" << true << true
                                     << QStringList{"7E8 06 41 00 BE 3F A8 13"};
    QTest::newRow("CAN 11, no headers") << presets::can11() << "0100" << false << true
                                        << QStringList{"41 00 BE 3F A8 13"};
    QTest::newRow("CAN 11, no spaces") << presets::can11() << "0100" << true << false
                                       << QStringList{"7E8064100BE3FA813"};
    QTest::newRow("CAN 29, headers") << presets::can29() << "0100" << true << true
                                     << QStringList{"18 DA F1 10 06 41 00 BE 3F A8 13"};
    QTest::newRow("CAN 29, no spaces") << presets::can29() << "010D" << true << false
                                       << QStringList{"18DAF11003410D32"};
    // NOCAN: three header bytes, then the checksum (CRC for J1850, sum for ISO).
    QTest::newRow("J1850 VPW, headers") << presets::j1850Vpw() << "0100" << true << true
                                        << QStringList{"48 6B 10 41 00 BE 3F A8 13 FB"};
    QTest::newRow("J1850 PWM, headers") << presets::j1850Pwm() << "0100" << true << true
                                        << QStringList{"41 6B 10 41 00 BE 3F A8 13 91"};
    // The last byte is the low byte of the sum of the others: 48 + 6B + 10 + 41 + 00 + BE + 3F +
    // A8 + 13 is 2BC in hexadecimal, which leaves BC.
    QTest::newRow("ISO 9141, headers") << presets::iso9141() << "0100" << true << true
                                       << QStringList{"48 6B 10 41 00 BE 3F A8 13 BC"};
    Car kwp = presets::iso9141();
    // The copy differs from the ISO car in its protocol alone. In the expected line the format
    // byte 86 is 80 plus the six data bytes, and the sum 380 leaves the checksum 80.
    kwp.protocol = KwpFast;
    QTest::newRow("KWP, length in the format byte") << kwp << "0100" << true << true
                                                    << QStringList{"86 F1 10 41 00 BE 3F A8 13 80"};
    QTest::newRow("NOCAN, no headers") << presets::iso9141() << "0100" << false << true
                                       << QStringList{"41 00 BE 3F A8 13"};

    // The message has 0x14 = 20 bytes: 49 02 01 and the 17 characters of the VIN. The first frame
    // carries 6 of them after 10 14, and the frames marked 21 and 22 carry 7 each.
    QTest::newRow("CAN VIN, headers")
        << presets::can11() << "0902" << true << true
        << QStringList{"7E8 10 14 49 02 01 31 44 34", "7E8 21 47 50 30 30 52 35 35",
                       "7E8 22 42 31 32 33 34 35 36"};
    // Without headers the total length takes a line of its own and the frames are numbered 0 to 2.
    // That length line stays 014 with spaces off as well.
    QTest::newRow("CAN VIN, no headers")
        << presets::can11() << "0902" << false << true
        << QStringList{"014", "0: 49 02 01 31 44 34", "1: 47 50 30 30 52 35 35", "2: 42 31 32 33 34 35 36"};
    QTest::newRow("CAN VIN, no headers, no spaces")
        << presets::can11() << "0902" << false << false
        << QStringList{"014", "0:490201314434", "1:47503030523535", "2:42313233343536"};
    // Outside CAN the third byte numbers the lines from 1 to 5, and each carries four bytes. The
    // 17 characters are filled to 20 with three zero bytes in front.
    QTest::newRow("NOCAN VIN, one line per frame")
        << presets::j1850Vpw() << "0902" << false << true
        << QStringList{"49 02 01 00 00 00 31", "49 02 02 44 34 47 50", "49 02 03 30 30 52 35",
                       "49 02 04 35 42 31 32", "49 02 05 33 34 35 36"};

    Car fourCodes = presets::can11();
    // Service byte, count and four codes of two bytes make 10 bytes, hence 0A. Six fit in the
    // first frame and four in the second, which is filled up to seven with zeros.
    fourCodes.ecus[0].answers[QStringLiteral("03")] = {hex("43 04 01 33 01 44 01 55 01 66")};
    QTest::newRow("CAN codes, last frame padded")
        << fourCodes << "03" << true << true
        << QStringList{"7E8 10 0A 43 04 01 33 01 44", "7E8 21 01 55 01 66 00 00 00"};
    Car twoCodes29 = presets::can29();
    QTest::newRow("CAN 29 codes, single frame") << twoCodes29 << "03" << true << true
                                                << QStringList{"18 DA F1 10 06 43 02 01 33 01 44"};
    QTest::newRow("two units in order") << presets::can11TwoUnits() << "0100" << false << true
                                        << QStringList{"41 00 BE 3F A8 13", "41 00 98 18 80 11"};
    // An unanswered request gives an empty list here; the words NO DATA are added by the chip, not
    // by the formatting.
    QTest::newRow("nobody answers") << presets::can11() << "0199" << true << true << QStringList{};
}

void tst_Simulator::answerFormatting()
{
    QFETCH(Car, car);
    QFETCH(QString, request);
    QFETCH(bool, headers);
    QFETCH(bool, spaces);
    QFETCH(QStringList, lines);
    QCOMPARE(answerLines(car, car.protocol, request, headers, spaces), lines);
}

// The rows vary what the program confirms with and how late it reacts on either side of the
// identification. The last column says whether the chip must end at the new rate or fall back to
// the old one.
void tst_Simulator::baudSwitch_data()
{
    QTest::addColumn<bool>("loneCrOnly");
    QTest::addColumn<QByteArray>("confirmation");
    QTest::addColumn<int>("listenAfterMs");  // from the chip's "OK" to the program's new rate
    QTest::addColumn<int>("confirmAfterMs"); // from the identification to the confirmation
    QTest::addColumn<bool>("switched");
    QTest::newRow("lone CR") << false << QByteArray("\r") << 0 << 0 << true;
    QTest::newRow("OK and CR") << false << QByteArray("OK\r") << 0 << 0 << true;
    // Sending an empty confirmation puts nothing on the line, so the chip has to give up by
    // itself.
    QTest::newRow("nothing: back to the old rate") << false << QByteArray() << 0 << 0 << false;
    QTest::newRow("OK and CR to a strict chip") << true << QByteArray("OK\r") << 0 << 0 << false;
    // The chip's bytes may reach a program on a loaded machine late, and its answers come late: the
    // chip waits for them, but not for ever.
    QTest::newRow("new rate late") << false << QByteArray("\r") << 150 << 0 << true;
    // With the 60 ms delay set in the test, the chip waits until about 360 ms for a listener. 150
    // is inside that limit and 700 is beyond it, so here the identification never shows.
    QTest::newRow("new rate past the chip's wait") << false << QByteArray("\r") << 700 << 0 << false;
    QTest::newRow("CR late") << false << QByteArray("\r") << 0 << 200 << true;
    QTest::newRow("CR past the chip's wait") << false << QByteArray("\r") << 0 << 800 << false;
}

void tst_Simulator::baudSwitch()
{
    QFETCH(bool, loneCrOnly);
    QFETCH(QByteArray, confirmation);
    QFETCH(int, listenAfterMs);
    QFETCH(int, confirmAfterMs);
    QFETCH(bool, switched);
    ChipConfig chip = presets::elm327v21();
    // Pins the pause between the chip's OK and its new rate, because the limit computed below is
    // built on this number.
    chip.brdSwitchDelayMs = 60;
    chip.brdNeedsLoneCr = loneCrOnly;
    Link link(chip, presets::can11(), 38400);
    link.quietChip();

    // The number is a hexadecimal divisor of the ELM327's 4 MHz base: 0x23 is 35, and 4000000 / 35
    // is about 114286, close to 115200. That is why the chip's rate is checked with sameRate and
    // not for equality.
    link.send("AT BRD 23\r");
    QVERIFY(link.waitFor("OK\r"));
    QCOMPARE(link.got, QByteArray("OK\r")); // no prompt at the old rate
    link.idle(listenAfterMs);
    link.setBaud(115200);
    // Discards the OK received at the old rate, so that the buffer compared later starts at the
    // new one.
    link.got.clear();
    // The identification comes once the program listens at the new rate, within 300 ms after the
    // chip's own 60.
    QCOMPARE(link.waitFor("ELM327 v2.1\r"), listenAfterMs < 60 + 300);
    link.idle(confirmAfterMs);
    link.send(confirmation);
    // Both outcomes end with a working ATI exchange: at 115200 once confirmed, or at 38400 after
    // the chip has dropped the switch without being told to.
    if (switched) {
        QVERIFY(link.waitFor(">"));
        QCOMPARE(link.got, QByteArray("OK\r\r>"));
        QCOMPARE(link.ask("ATI"), QByteArray("ELM327 v2.1\r\r>"));
        QVERIFY(sameRate(link.sim.chip().baud(), 115200));
    } else {
        QVERIFY(QTest::qWaitFor([&] { return link.sim.chip().baud() == 38400; }, 1000));
        // Gives the fallback prompt time to arrive, so the check that follows has bytes to judge.
        link.idle(20);
        QVERIFY(!hasText(link.got)); // the old rate's prompt is noise at the new one
        link.setBaud(38400);
        QCOMPARE(link.ask("ATI"), QByteArray("ELM327 v2.1\r\r>"));
    }
    // Both branches sent ATI last. A line records the rate that the program's side used, so this
    // tells which rate the final exchange ran at.
    const Simulator::Line last = link.sim.lines().last();
    QCOMPARE(last.text, QStringLiteral("ATI"));
    QCOMPARE(last.baud, switched ? 115200 : 38400);
}

void tst_Simulator::baudSwitchRefused()
{
    // A rate the chip's line cannot carry: "OK", then nothing either side can read.
    ChipConfig chip = presets::elm327v21();
    chip.brdSwitchDelayMs = 10;
    chip.brtMs = 40;
    // 0x11 is 17, and 4000000 / 17 is about 235294, near 230400 and above this limit.
    chip.maxBaud = 115200;
    Link link(chip, presets::can11(), 38400);
    link.quietChip();
    link.send("AT BRD 11\r");
    QVERIFY(link.waitFor("OK\r"));
    link.setBaud(230400);
    link.got.clear();
    link.idle(20);
    // The program confirms as usual, but the carriage return must not count: the chip has to
    // return to 38400 although one was sent.
    link.send("\r");
    QVERIFY(QTest::qWaitFor([&] { return link.sim.chip().baud() == 38400; }, 1000));
    link.idle(20);
    QVERIFY(!hasText(link.got));
    link.setBaud(38400);
    QCOMPARE(link.ask("ATI"), QByteArray("ELM327 v2.1\r\r>"));
}

void tst_Simulator::resetLeavesTheSwitchedRate()
{
    ChipConfig chip = presets::elm327v21();
    chip.brdSwitchDelayMs = 60;
    Link link(chip, presets::can11(), 38400);
    link.quietChip();
    // 0x45 is 69, and 4000000 / 69 is about 57971, close enough to 57600 for the port.
    link.send("AT BRD 45\r");
    QVERIFY(link.waitFor("OK\r"));
    link.setBaud(57600);
    QVERIFY(link.waitFor("ELM327 v2.1\r"));
    // The empty command sends the lone carriage return that confirms the new rate.
    QCOMPARE(link.ask(""), QByteArray("OK\r\r>"));

    // A warm start keeps the rate, a full reset goes back to the boot rate.
    QCOMPARE(link.ask("ATWS"), QByteArray("\r\n\r\nELM327 v2.1\r\n\r\n>"));
    link.send("ATZ\r");
    link.idle(50);
    QVERIFY(link.got.startsWith("ATZ\r\n"));
    // Skips the five bytes of the echoed ATZ and its line end, still sent at 57600. What follows
    // comes at the boot rate of 38400, which a port at 57600 sees as noise.
    QVERIFY(!hasText(link.got.mid(5)));
    link.setBaud(38400);
    QCOMPARE(link.ask("ATI"), QByteArray("ATI\r\nELM327 v2.1\r\n\r\n>"));
}

void tst_Simulator::wrongRateIsNoise()
{
    // A baud search: the chip hears nothing sensible at 9600 and answers at 38400.
    Link link(presets::elm327Clone(), presets::can11(), 9600);
    link.send("ATWS\r");
    link.idle(100);
    QVERIFY(link.got.isEmpty());
    // Sends 13 bytes at the chip's rate to a port that listens at 9600. Their number survives but
    // their content does not, so a caller must not take received bytes as proof of the right rate.
    link.sim.inject("ELM327 v1.5\r>");
    link.idle(50);
    QCOMPARE(link.got.size(), 13);
    QVERIFY(!hasText(link.got));

    link.setBaud(38400);
    QCOMPARE(link.ask("ATWS"), QByteArray("ATWS\r\r\rELM327 v1.5\r\r>"));
    link.send("ATI"); // unfinished: not a line yet
    link.idle(20);
    // lines() holds the commands that ended in a carriage return, each with the program's rate,
    // even the one the chip could not read. The unfinished ATI appears in receivedBytes alone.
    const QList<Simulator::Line> lines = link.sim.lines();
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0].text, QStringLiteral("ATWS"));
    QCOMPARE(lines[0].baud, 9600);
    QCOMPARE(lines[1].baud, 38400);
    QCOMPARE(link.sim.receivedBytes(), QByteArray("ATWS\rATWS\rATI"));
}

// The fault kind travels as an int, so the enum needs no metatype declaration of its own.
void tst_Simulator::faults_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("reply");
    QTest::newRow("no data") << int(Fault::NoData) << QByteArray("NO DATA\r\r>");
    QTest::newRow("bus busy") << int(Fault::BusBusy) << QByteArray("BUS BUSY\r\r>");
    QTest::newRow("bus init error") << int(Fault::BusInitError) << QByteArray("BUS INIT: ...ERROR\r\r>");
    QTest::newRow("unable to connect") << int(Fault::UnableToConnect) << QByteArray("UNABLE TO CONNECT\r\r>");
    QTest::newRow("stopped") << int(Fault::Stopped) << QByteArray("STOPPED\r\r>");
    QTest::newRow("CAN error") << int(Fault::CanError) << QByteArray("CAN ERROR\r\r>");
    QTest::newRow("FB error") << int(Fault::FbError) << QByteArray("FB ERROR\r\r>");
}

void tst_Simulator::faults()
{
    QFETCH(int, kind);
    QFETCH(QByteArray, reply);
    Link link(presets::elm327v21(), presets::can11(), 38400);
    link.quietChip();
    link.sim.chip().setFault(QStringLiteral("0100"), {Fault::Kind(kind)});
    QCOMPARE(link.ask("0100"), reply);
    // A fault set without a count keeps applying, so the second request fails just like the first.
    QCOMPARE(link.ask("0100"), reply);
    // The search shows up here because the failed requests before it never found a protocol.
    QCOMPARE(link.ask("010D"), QByteArray("SEARCHING...\r41 0D 32\r\r>")); // others answer
}

void tst_Simulator::faultsWithoutPrompt()
{
    Link link(presets::elm327v21(), presets::can11(), 38400);
    link.quietChip();
    link.sim.chip().setFault(QStringLiteral("ATWS"), {Fault::Silence});
    // Uses send and idle in place of ask, since no prompt would come to end the wait.
    link.send("ATWS\r");
    link.idle(80);
    QVERIFY(link.got.isEmpty());

    // This setter names no command, unlike setFault, and takes effect on the 0100 that follows.
    link.sim.chip().setServiceFault({Fault::Garbage});
    link.send("0100\r");
    link.idle(80);
    QVERIFY(!link.got.isEmpty());
    QVERIFY(!link.got.contains('>') && !link.got.contains('\r'));

    Fault raw{Fault::Raw};
    raw.raw = "41 00\r>";
    link.sim.chip().setServiceFault(raw);
    // The raw bytes go out exactly as given, without the usual blank line and prompt added. The
    // prompt that ends ask here is the one inside the raw text.
    QCOMPARE(link.ask("0100"), QByteArray("41 00\r>"));
}

void tst_Simulator::faultTimesAndDelay()
{
    Link link(presets::elm327v21(), presets::can11(), 38400);
    link.quietChip();
    // Fixes the protocol, so that no SEARCHING... line gets into the replies compared below.
    link.ask("ATSP6");
    Fault once{Fault::BusBusy};
    once.times = 1;
    link.sim.chip().setServiceFault(once);
    QCOMPARE(link.ask("0100"), QByteArray("BUS BUSY\r\r>"));
    QCOMPARE(link.ask("0100"), QByteArray("41 00 BE 3F A8 13\r\r>"));
    Fault second{Fault::NoData};
    // after lets one matching request through and times limits the fault to one, which gives the
    // sequence good, NO DATA, good.
    second.after = 1;
    second.times = 1;
    link.sim.chip().setFault(QStringLiteral("0100"), second);
    QCOMPARE(link.ask("0100"), QByteArray("41 00 BE 3F A8 13\r\r>"));
    QCOMPARE(link.ask("0100"), QByteArray("NO DATA\r\r>"));
    QCOMPARE(link.ask("0100"), QByteArray("41 00 BE 3F A8 13\r\r>"));

    // With just a delay set, the answer itself stays normal and merely comes late. The check
    // allows 10 ms less than the 150 for timer inaccuracy.
    Fault slow;
    slow.delayMs = 150;
    link.sim.chip().setFault(QStringLiteral("010D"), slow);
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(link.ask("010D"), QByteArray("41 0D 32\r\r>"));
    QVERIFY(clock.elapsed() >= 140);
}

// A spoiled answer to the first request is still the answer of a search that found the protocol.
void tst_Simulator::damagedAnswerComesThroughTheSearch()
{
    Link link(presets::elm327v21(), presets::can11(), 38400);
    link.quietChip();
    Fault noise{Fault::NoiseInLine};
    noise.times = 1;
    link.sim.chip().setFault(QStringLiteral("0100"), noise);
    // The literal is split after \xF3 because the compiler would otherwise read the following 13
    // as more digits of the same escape. The noise byte is inserted before 13 and replaces
    // nothing.
    QCOMPARE(link.ask("0100"), QByteArray("SEARCHING...\r41 00 BE 3F A8 \xF3" "13\r\r>"));
    QCOMPARE(link.ask("ATDP"), QByteArray("AUTO, ISO 15765-4 (CAN 11/500)\r\r>"));
    // The full answer is 41 0D 32; the cut takes off its last byte, while the line end and prompt
    // still come.
    link.sim.chip().setFault(QStringLiteral("010D"), {Fault::CutLine});
    QCOMPARE(link.ask("010D"), QByteArray("41 0D\r\r>"));
}

void tst_Simulator::anyCharacterStopsARequest()
{
    ChipConfig chip = presets::elm327v21();
    // A slow answer leaves time to interrupt it. After 30 ms some 470 remain, so a prompt within
    // 400 shows that the request was broken off and not waited out.
    chip.answerDelayMs = 500;
    Link link(chip, presets::can11(), 38400);
    link.quietChip();
    link.ask("ATSP6");
    link.send("0100\r");
    link.idle(30);
    QElapsedTimer clock;
    clock.start();
    // A carriage return normally repeats the last command, but during a request it is used up by
    // the stop: the reply is STOPPED and nothing more.
    link.send("\r");
    QVERIFY(link.waitFor(">"));
    QCOMPARE(link.got, QByteArray("STOPPED\r\r>"));
    QVERIFY(clock.elapsed() < 400);
}

void tst_Simulator::poweredOffIsSilent()
{
    Link link(presets::elm327Clone(), presets::can11(), 38400);
    link.sim.chip().setPowered(false);
    link.send("ATI\r");
    link.idle(50);
    QVERIFY(link.got.isEmpty());
    link.got.clear();
    link.sim.chip().setPowered(true);
    // Nothing is sent after power returns. The chip announces itself, so its text has no echo in
    // front, and the ATI from before is not answered late.
    QVERIFY(link.waitFor(">"));
    QCOMPARE(link.got, QByteArray("\r\rELM327 v1.5\r\r>"));
}

void tst_Simulator::liveValuesForEveryCatalogueEntry()
{
    // The car reports every value a selector can offer, and each one decodes and moves.
    const Ecu unit = presets::liveEngineUnit(Bus::Can11, QStringLiteral("7E8"));
    std::array<bool, 257> supported{};
    // Each base request returns four bytes that mark the 32 PIDs after it, highest bit first. Bit
    // 12 of 0120 is mask 0x08 in byte 1 and stands for PID 0x20 + 12 + 1 = 0x2D. mid(2) removes
    // the service and PID bytes, and a missing message fails the size check.
    for (const QString base : {"0100", "0120", "0140"}) {
        const QByteArray bitmap = unit.messages(base, 0).value(0).mid(2);
        QCOMPARE(bitmap.size(), 4);
        for (int bit = 0; bit < 32; ++bit)
            if (quint8(bitmap[bit / 8]) & (0x80 >> (bit % 8)))
                supported[base.mid(2).toInt(nullptr, 16) + bit + 1] = true;
    }
    const QList<PidCatalogue::Entry> entries = PidCatalogue::entriesOf(supported);
    // Without a lower bound, an empty list would let the loop below pass without testing anything.
    QVERIFY(entries.size() > 80);
    for (const PidCatalogue::Entry &entry : entries) {
        const quint8 pid = quint8(entry.code.toUInt(nullptr, 16));
        // A catalogue entry is a code plus a letter, and the letter decides which value of the
        // PID's data bytes is decoded.
        const bool first = PidCatalogue::isFirstValue(entry.letter);
        QSet<QString> values;
        // Samples steps 0, 10, 20 and 30. The set keeps distinct texts, so an entry whose decoded
        // value never changes ends with one and fails.
        for (quint32 step = 0; step < 40; step += 10) {
            const QByteArray answer = unit.messages(QStringLiteral("01") + entry.code, step).value(0);
            QVERIFY(answer.size() >= 3);
            QCOMPARE(quint8(answer[1]), pid);
            // Starts at zero, so an answer with fewer than four data bytes leaves the rest
            // defined, and further bytes are not copied.
            PIDCalcs::DataBytes data{};
            for (int k = 0; k < 4 && 2 + k < answer.size(); ++k)
                data[k] = quint8(answer[2 + k]);
            const QString value = PIDCalcs::valueText(pid, data, PIDCalcs::Units::Metric, first, QStringLiteral("."));
            QVERIFY2(!value.isEmpty(), qPrintable(entry.code));
            values << value;
        }
        QVERIFY2(values.size() > 1, qPrintable(entry.code + entry.letter));
    }
}

void tst_Simulator::liveValuesMoveOnTheWire()
{
    Link link(presets::elm327v21(), presets::liveCan11(), 38400);
    link.quietChip();
    // Uses contains because the first request also brings the SEARCHING... line; the later ones
    // can be tested from their first byte.
    QVERIFY(link.ask("0100").contains("41 00 "));
    const QByteArray first = link.ask("010C");
    const QByteArray again = link.ask(""); // the bare return repeats the request
    QVERIFY(first.startsWith("41 0C "));
    QVERIFY(again.startsWith("41 0C "));
    QVERIFY2(first != again, first.constData());
    QVERIFY(link.ask("0142").startsWith("41 42 "));
    // A live car must not answer for PIDs outside its set.
    QCOMPARE(link.ask("0112"), QByteArray("NO DATA\r\r>")); // not a live value
}

// Needs an event loop for the port and the timers but no windows, so it runs without a display.
QTEST_GUILESS_MAIN(tst_Simulator)
#include "tst_simulator.moc"
