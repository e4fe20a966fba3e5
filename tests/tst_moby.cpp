// The mOByDic link end to end: the real windows, offscreen, against the simulated mOByDic on a
// pty behind COM1.
#include "common/General.h"
#include "frame/frmControl.h"
#include "frame/frmMain.h"
#include "frame/frmMDI.h"
#include "frame/TrafficListBox.h"
#include "link/LinkState.h"
#include "link/MobyAnswers.h"
#include "link/MobyFrames.h"
#include "link/SendCommand.h"
#include "obd/DecodeAnswer.h"
#include "obd/EcuNames.h"
#include "obd/frmDTC.h"
#include "obd/frmECU.h"
#include "obd/ObdState.h"
#include "obd/PidTable.h"
#include "platform/SerialPortControl.h"
#include "sim/Presets.h"
#include "support/SimulatedLink.h"
#include "tools/frmUtil.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using namespace sim;

namespace {

// Only the chip mode is set; the other settings keep their defaults. Tests with a local variable
// called mode have to write ::mode to reach this function.
MobyConfig mode(int number)
{
    MobyConfig c;
    c.mode = number;
    return c;
}

// A CAN11 record of unit 7E8: identifier, PCI and seven data bytes.
QByteArray can11Record(const char *pciAndData)
{
    QByteArray r = hex("07 E8") + hex(pciAndData);
    // Zeros fill the record up to ten bytes: two for the identifier, one for the PCI and seven for
    // data. An argument of eight bytes already makes ten, so nothing is added.
    return r + QByteArray(10 - r.size(), '\0');
}

// Wraps data as the chip sends it: a 01, one length byte, then the data. With a single length byte
// the data can be 255 bytes at most.
QByteArray frame(const QByteArray &data)
{
    return QByteArray(1, '\x01') + char(data.size()) + data;
}

} // namespace

// Except for protocolTable(), which calls a plain function, each test starts a simulated chip and
// car with start(), goes through the program's own connect click and then mostly sends requests
// with SendCommand(). Results are read from the program's globals such as TimeoutFlag, MobyMode
// and DecodedAnswers, from the traffic list and from the bytes the simulator received. The windows
// and globals outlive a test, so a test that sets a switch such as FinderRunning has to set it
// back.
class tst_Moby : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void identification_data();
    void identification();
    void protocolTable_data();
    void protocolTable();
    void commandAnswers_data();
    void commandAnswers();
    void searchProbe_data();
    void searchProbe();
    void connectByMode_data();
    void connectByMode();
    void commandTimeoutReturnsToIdle_data();
    void commandTimeoutReturnsToIdle();
    void noVehicleLink_data();
    void noVehicleLink();
    void closeByMode_data();
    void closeByMode();
    void closeWhileARequestWaitsResetsMode2600();
    void framedRequestWaitsForAck();
    void unacknowledgedRequestTimesOut();
    void ecuSearch_data();
    void ecuSearch();
    void seventeenUnitsKeepSixteen();
    void answersOfTheChosenUnit_data();
    void answersOfTheChosenUnit();
    void newPidOfTheTableFromTheChosenUnit();
    void canTroubleCodesOverThreeRecords_data();
    void canTroubleCodesOverThreeRecords();
    void canVinOverThreeRecords();
    void nestedReceiveEventDecodesOnce();
    void freezeFrameRecordsByTheirOwnFrame();
    void shortAndOverlongFrames();
    void requestLengths();

private:
    void start(const MobyConfig &moby, const Car &car, double timeoutScale = 0.05);
    // The name hides QObject::connect inside this class, which is why signal connections below are
    // written with the QObject:: prefix.
    void connect();
    // The command bytes and framed requests the program sent, as hex ("06", "02", "0100" ...).
    QStringList wire() const;

    SimulatedLink link;
};

void tst_Moby::start(const MobyConfig &moby, const Car &car, double timeoutScale)
{
    QVERIFY2(link.start(moby, car, timeoutScale), qPrintable(link.errorText()));
    // Without this flag the program would not be talking to the chip as a mOByDic, and the checks
    // that follow would have no meaning.
    QVERIFY(::MobyChip);
    // Many tests compare the Rx: and RX: lines with the received bytes, so showing replies is
    // switched on for all of them.
    frmUtil::instance().chkShowReply->setChecked(true);
}

void tst_Moby::cleanup()
{
    // QTestLib runs this after each row, also after a failed one, so the next start() does not
    // meet a link still in use.
    link.stop();
}

void tst_Moby::connect()
{
    // Callers look at the outcome straight after this call, so they depend on the click handler
    // returning only when the whole connecting exchange has ended.
    frmControl::instance().cmdConnect_Click();
}

// Combines two records of the simulator: the raw bytes give the order, and the list of framed
// requests tells how many bytes after an 02 belong to a request. Bytes outside a request are
// listed one by one as commands.
QStringList tst_Moby::wire() const
{
    QStringList sent;
    const QByteArray bytes = link.simulator().receivedBytes();
    const QStringList framed = link.simulator().moby()->requests();
    int next = 0;
    for (int i = 0; i < bytes.size(); ++i) {
        // An 02 starts a request only while the list still has one to match it. Otherwise, as with
        // a request that was never acknowledged, it is listed as "02".
        if (bytes.at(i) == '\x02' && next < framed.size()) {
            sent << framed[next];
            // Skips the request's data so it is not taken for commands. For 02 01 00 at i = 0,
            // "0100" has four digits, i becomes 2, and the loop's own step moves on to 3.
            i += int(framed[next].size() / 2);
            ++next;
        } else {
            sent << QString::fromLatin1(bytes.mid(i, 1).toHex().toUpper());
        }
    }
    return sent;
}

void tst_Moby::identification_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("mode");
    QTest::newRow("2800") << hex("0A F0") << "2800";
    QTest::newRow("2600") << hex("0A 28") << "2600";
    QTest::newRow("2700") << hex("0A 8C") << "2700";
    // 8C in Windows-1252 is the character U+0152, whose low byte is 52, so both this answer and
    // the one above have to lead to 2700.
    QTest::newRow("2700 through the code page") << hex("0A 52") << "2700";
}

void tst_Moby::identification()
{
    QFETCH(QByteArray, answer);
    QFETCH(QString, mode);
    // The simulated chip is a 2800 in each row and only its identification answer differs, so the
    // mode found can come from that answer alone.
    MobyConfig moby = ::mode(2800);
    moby.identify = answer;
    start(moby, presets::can11());
    FinderRunning = true; // the interface search's probe: identification only
    connect();
    // Reset at once, because the flag is global and would cut later connections short after the
    // identification.
    FinderRunning = false;

    QCOMPARE(MobyMode, mode);
    frmMDI::instance();
    QCOMPARE(Link::instance().panelText(Link::stbChip), Lang[169] + ": OE90C" + mode);
    QCOMPARE(Link::instance().panelText(Link::stbInterface), "IF: " + Lang[218]);
    QCOMPARE(wire(), QStringList{"06"});
    QVERIFY(Link::instance().Comm1->isOpen()); // the search closes it itself
    const QStringList lines = traffic();
    const int found = lines.indexOf("MobyChip " + mode + " found !");
    QVERIFY(found > 0);
    // The trace shows the command and then the answer in decimal: 0A F0 gives "Rx:  6 10 240".
    // value() returns an empty string past the end, so a missing line fails the comparison instead
    // of stopping the program.
    QCOMPARE(lines.value(found + 1), QStringLiteral("Rx:  6 %1 %2").arg(quint8(answer[0])).arg(quint8(answer[1])));
    Link::instance().ClosePort();
}

void tst_Moby::protocolTable_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::addColumn<QString>("panel"); // "-": unchanged
    QTest::addColumn<QString>("cls");   // "-": unchanged
    QTest::addColumn<bool>("link");
    // "216" is a placeholder for Lang[216], which the test looks up at run time rather than while
    // the table is built.
    QTest::newRow("no link") << 0x00 << 0x00 << "216" << "-" << false;
    QTest::newRow("ISO 9141") << 0x00 << 0x01 << "ISO-9194-2 KW08-08" << "NOCAN" << true;
    QTest::newRow("VPW") << 0x00 << 0x20 << "J1850 VPW" << "NOCAN" << true;
    QTest::newRow("CAN11 250") << 0x00 << 0x40 << "CAN11-250KB" << "CAN11" << true;
    QTest::newRow("CAN11 500") << 0x00 << 0x80 << "CAN11-500KB" << "CAN11" << true;
    // 80 in Windows-1252 is U+20AC, with low byte AC, so AC has to name the same protocol as the
    // 80 in the row above.
    QTest::newRow("CAN11 500 code page") << 0x00 << 0xAC << "CAN11-500KB" << "CAN11" << true;
    QTest::newRow("two bits") << 0x00 << 0x03 << "??" << "-" << true;
    // Once the first byte is 01 the second no longer matters, here 7F; with a first byte of 00 the
    // second one decides.
    QTest::newRow("CAN29 250") << 0x01 << 0x7F << "CAN29-250KB" << "CAN29" << true;
    QTest::newRow("CAN29 500") << 0x02 << 0x00 << "CAN29-500KB" << "CAN29" << true;
    QTest::newRow("J1939") << 0x04 << 0x00 << "SAE-J1939" << "J1939" << true;
    QTest::newRow("KW71") << 0x08 << 0x01 << "KW71" << "KW71" << true;
    QTest::newRow("KW other") << 0x08 << 0x02 << "-" << "-" << true;
    QTest::newRow("KW82") << 0x10 << 0x01 << "KW82" << "KW82" << true;
    QTest::newRow("ALDL") << 0x20 << 0x55 << "ALDL" << "ALDL" << true;
    QTest::newRow("user init") << 0xFF << 0xFF << "User init" << "USER" << true;
    QTest::newRow("user other") << 0xFF << 0x00 << "-" << "USER" << true;
    QTest::newRow("unknown") << 0x40 << 0x00 << "??" << "-" << true;
}

void tst_Moby::protocolTable()
{
    QFETCH(int, first);
    QFETCH(int, second);
    QFETCH(QString, panel);
    QFETCH(QString, cls);
    QFETCH(bool, link);
    const Moby::ProtocolFound found = Moby::protocolFound(quint8(first), quint8(second));
    // An empty optional means that the caller keeps what it has. In the other branch value_or("-")
    // turns an unexpected empty value into a failed comparison rather than an access to nothing.
    if (panel == QLatin1String("-"))
        QVERIFY(!found.panel);
    else
        QCOMPARE(found.panel.value_or("-"), panel == QLatin1String("216") ? Lang[216] : panel);
    if (cls == QLatin1String("-"))
        QVERIFY(!found.protocolClass);
    else
        QCOMPARE(found.protocolClass.value_or("-"), cls);
    QCOMPARE(found.linkFound, link);
}

void tst_Moby::commandAnswers_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("command");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QStringList>("lines"); // "%213": text 213; "%panel": the protocol panel before
    QTest::newRow("2800 set") << 2800 << 0x08 << hex("08 06") << QStringList{"2800 Mode set !", "Rx:  8 6"};
    QTest::newRow("2800 refused") << 2800 << 0x08 << hex("08 15")
                                  << QStringList{"2800 Mode not set , ERROR !", "Rx:  8 21"};
    // The same answer as in the first row, but in mode 2600 it reports no mode change: the meaning
    // of a command's answer depends on the chip mode.
    QTest::newRow("08 in 2600: trace only") << 2600 << 0x08 << hex("08 06") << QStringList{"Rx:  8 6"};
    QTest::newRow("zero status: notice") << 2800 << 0x08 << hex("08 00") << QStringList{"Rx: %213 8"};
    QTest::newRow("soft reset") << 2700 << 0x0B << hex("0B 06") << QStringList{"2700 Soft Reset !", "Rx:  11 6"};
    QTest::newRow("2600 set") << 2800 << 0x07 << hex("07 06") << QStringList{"2600 Mode set !", "Rx:  7 6"};
    // 0B is a soft reset in mode 2700 but a protocol search in 2800, where the two bytes after the
    // echo go through the protocol table: 00 10 is J1850 PWM.
    QTest::newRow("0B searches in 2800") << 2800 << 0x0B << hex("0B 00 10")
                                         << QStringList{"Protocol found: J1850 PWM", "Rx:  11 0 16"};
    // 08 02 is a pair for which the table gives no panel text, so the line repeats what the panel
    // showed before.
    QTest::newRow("panel kept") << 2600 << 0x07 << hex("07 08 02")
                                << QStringList{"Protocol found: %panel", "Rx:  7 8 2"};
    // An answer counts only if its first byte repeats the command. Here 05 comes back for 04, so
    // the wait runs on until it times out.
    QTest::newRow("echo differs") << 2800 << 0x04 << hex("05 00 0C") << QStringList{"Connection Timeout !"};
}

void tst_Moby::commandAnswers()
{
    QFETCH(int, mode);
    QFETCH(int, command);
    QFETCH(QByteArray, answer);
    QFETCH(QStringList, lines);
    start(::mode(mode), presets::can11());
    FinderRunning = true; // identification only: the port stays open in the chosen mode
    connect();
    FinderRunning = false;
    QCOMPARE(MobyMode, QString::number(mode));

    // Read before the command goes out, since an answer that names a protocol may change the
    // panel.
    const QString panel = Link::instance().panelText(Link::stbLineFeed);
    lines.replaceInStrings(QStringLiteral("%213"), Lang[213]).replaceInStrings(QStringLiteral("%panel"), panel);
    link.simulator().moby()->setCommandAnswer(quint8(command), answer);
    // Connecting has already filled the list, so only lines from this index on belong to the
    // command under test.
    const int before = int(traffic().size());
    // False sends a bare command byte, without the 02 and the wait for an acknowledge that a
    // framed request has.
    SendCommand(false, ByteToHex(quint8(command)));

    QCOMPARE(traffic().mid(before), lines);
    const bool echoed = quint8(answer[0]) == command;
    QCOMPARE(TimeoutFlag, !echoed);
    if (!echoed)
        QCOMPARE(RxTrace, QStringLiteral(" %1").arg(quint8(answer[0]))); // kept for the next answer
    Link::instance().ClosePort();
}

void tst_Moby::searchProbe_data()
{
    QTest::addColumn<bool>("answers");
    QTest::newRow("identified") << true;
    QTest::newRow("silent") << false;
}

void tst_Moby::searchProbe()
{
    QFETCH(bool, answers);
    MobyConfig moby = mode(2700);
    // Leaving 06 unanswered makes the identification itself time out, which is what a port without
    // the chip looks like to the search.
    if (!answers)
        moby.silent = {0x06};
    start(moby, presets::can11());
    // A marker line that has to survive the probe; the search writes to the same list.
    AddTraffic(QStringLiteral("probe of COM1"));
    FinderRunning = true;
    connect();
    FinderRunning = false;

    QVERIFY(hasTraffic(QStringLiteral("probe of COM1"))); // the list is not cleared
    QVERIFY(link.env().messages.isEmpty());
    QCOMPARE(wire(), QStringList{"06"});
    QVERIFY(Link::instance().Comm1->isOpen()); // left open for the search in either case
    // After a silent probe the mode must be empty, so that no mode from an earlier connection
    // lingers.
    QCOMPARE(MobyMode, answers ? QStringLiteral("2700") : QString());
    if (!answers)
        QCOMPARE(traffic().mid(traffic().size() - 2), (QStringList{"Connection Timeout !", Lang[183]}));
    Link::instance().ClosePort();
}

void tst_Moby::connectByMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QStringList>("modeLines");
    // Mode 2800 is set with 08 and searches with 0B, while the older modes search with 05. The
    // first three commands are common to all.
    QTest::newRow("2800") << 2800 << QStringList{"06", "03", "04", "08", "0B"} << "1234"
                          << QStringList{"Set to 2800 Mode , NO AUTOSEARCH !", "2800 Mode set !",
                                         "Start searching protocol..."};
    QTest::newRow("2700") << 2700 << QStringList{"06", "03", "04", "05"} << "258" << QStringList{Lang[186]};
    QTest::newRow("2600") << 2600 << QStringList{"06", "03", "04", "05"} << "258" << QStringList{Lang[186]};
}

void tst_Moby::connectByMode()
{
    QFETCH(int, mode);
    QFETCH(QStringList, commands);
    start(::mode(mode), presets::can11());
    connect();

    // One entry more than the commands is taken, so 0100 has to follow the search directly. What
    // comes after it is left unchecked.
    QCOMPARE(wire().mid(0, commands.size() + 1), commands + QStringList{"0100"});
    frmMDI &mdi = frmMDI::instance();
    QCOMPARE(Link::instance().panelText(Link::stbEcho), Lang[214] + " 12");
    QCOMPARE(mdi.panel(Link::stbEcho)->toolTip(), Lang[215]);
    QCOMPARE(Link::instance().panelText(Link::stbLineFeed), QStringLiteral("CAN11-500KB"));
    QCOMPARE(mdi.panel(Link::stbLineFeed)->toolTip(), Lang[217]);
    QCOMPARE(ProtocolClass, QStringLiteral("CAN11"));
    QVERIFY(BusInitOK);

    const QStringList lines = traffic();
    QFETCH(QString, serial);
    QFETCH(QStringList, modeLines);
    const QStringList expected = QStringList{Lang[798] + " = mOByDic", Lang[799] + " = 9600,N,8,1", Lang[185],
                                             "MobyChip " + QString::number(mode) + " found !", Lang[182],
                                             "Serial number: " + serial, Lang[184], "Chip version: 12 found !"}
                                 + modeLines
                                 + QStringList{"Protocol found: CAN11-500KB", "Search available ECUs..."};
    // Keeps just the trace lines that are expected, in the order they came. Other lines in between
    // do no harm, but a missing, repeated or misplaced one makes the lists differ.
    QStringList seen;
    for (const QString &line : lines)
        if (expected.contains(line))
            seen << line;
    QCOMPARE(seen, expected);
    // Lang[191] belongs to the failed search, as noVehicleLink() shows, so it must not turn up on
    // a good connection.
    QVERIFY(!hasTraffic(Lang[191]));
    QCOMPARE(ECUCount, 1);
    // The entry goes on after the address, so only the five characters of "&H7E8" are compared.
    QCOMPARE(frmECU::instance().Combo1->currentText().left(5), QStringLiteral("&H7E8"));

    // Closed, the fields name no firmware or protocol of an adapter nobody talks to.
    Link::instance().ClosePort();
    // Text and tooltip are joined by a bar so that one comparison covers both and a failure prints
    // both.
    QCOMPARE(mdi.panel(Link::stbEcho)->text() + QLatin1Char('|') + mdi.panel(Link::stbEcho)->toolTip(),
             QStringLiteral("Echo: ?|Interface Echo setting"));
    QCOMPARE(mdi.panel(Link::stbLineFeed)->text() + QLatin1Char('|') + mdi.panel(Link::stbLineFeed)->toolTip(),
             QStringLiteral("LF: ?|Interface LineFeed setting"));
}

void tst_Moby::commandTimeoutReturnsToIdle_data()
{
    QTest::addColumn<int>("silent");
    QTest::newRow("serial number") << 0x03;
    QTest::newRow("version") << 0x04;
    QTest::newRow("mode 2800") << 0x08;
}

void tst_Moby::commandTimeoutReturnsToIdle()
{
    QFETCH(int, silent);
    MobyConfig moby = mode(2800);
    // The identification still gets its answer; just the one later step is silent, so the
    // connection breaks off halfway.
    moby.silent = {quint8(silent)};
    start(moby, presets::can11());
    connect();

    const QStringList lines = traffic();
    // The order matters: the timeout is reported first, and the closing line Lang[198] comes last.
    QCOMPARE(lines.mid(lines.size() - 3), (QStringList{"Connection Timeout !", Lang[183], Lang[198]}));
    QVERIFY(!Link::instance().Comm1->isOpen());
    frmControl &control = frmControl::instance();
    // Lang[1] is the button's caption while disconnected and Lang[10] while connected; other tests
    // use the latter to make sure that connecting worked.
    QCOMPARE(control.cmdConnect->text(), Lang[1]);
    QVERIFY(control.cmdConnect->isEnabled());
    QVERIFY(!control.cmdClosePort->isEnabled());
    QVERIFY(frmUtil::instance().optInterface[2]->isEnabled());
}

void tst_Moby::noVehicleLink_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("search"); // the commands from the first search on
    QTest::newRow("2800") << 2800 << QStringList{"0B", "0B"};
    QTest::newRow("2700") << 2700 << QStringList{"05"};
    QTest::newRow("2600") << 2600 << QStringList{"05", "07", "08"}; // 08: the close
}

void tst_Moby::noVehicleLink()
{
    QFETCH(int, mode);
    QFETCH(QStringList, search);
    start(::mode(mode), presets::noCar());
    connect();

    const QStringList sent = wire();
    // Everything from the first search command to the end is compared, so an 0100 sent without a
    // vehicle link would show up here.
    QCOMPARE(sent.mid(sent.indexOf(search.first())), search);
    // A second search, as in mode 2800, must not bring a second message box.
    QCOMPARE(link.env().messages.size(), 1);
    QCOMPARE(link.env().messages[0].title, Lang[189]);
    QCOMPARE(link.env().messages[0].text,
             Lang[187] + "\n" + Lang[188] + "\n\nIf ignition is ON , try to switch it OFF and ON again !");
    const QStringList lines = traffic();
    const int noLink = lines.indexOf("Protocol found: " + Lang[216]);
    // The three checks together fix the order: the search result without a link, then Lang[190],
    // then Lang[191].
    QVERIFY(noLink > 0);
    QVERIFY(lines.indexOf(Lang[190]) > noLink);
    QVERIFY(lines.indexOf(Lang[191]) > lines.indexOf(Lang[190]));
    QCOMPARE(lines.last(), Lang[198]);
    QVERIFY(!BusInitOK);
    QVERIFY(!Link::instance().Comm1->isOpen());
    QCOMPARE(frmControl::instance().cmdConnect->text(), Lang[1]);
}

void tst_Moby::closeByMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QByteArray>("written");
    // Only mode 2600 needs a byte on closing: 08 puts the chip back to mode 2800. The other two
    // must close without writing.
    QTest::newRow("2600") << 2600 << QByteArray("\x08");
    QTest::newRow("2700") << 2700 << QByteArray();
    QTest::newRow("2800") << 2800 << QByteArray();
}

void tst_Moby::closeByMode()
{
    QFETCH(int, mode);
    start(::mode(mode), presets::can11());
    connect();
    QCOMPARE(frmControl::instance().cmdConnect->text(), Lang[10]);
    // Drops the bytes of the connecting phase, so that what is left was written by the close
    // alone.
    link.simulator().clearRecord();
    frmControl::instance().cmdClosePort_Click();

    QVERIFY(!Link::instance().Comm1->isOpen());
    QTEST(link.simulator().receivedBytes(), "written");
    QVERIFY(!TimeoutFlag);
    QVERIFY(hasTraffic(Lang[198]));
    QCOMPARE(frmControl::instance().cmdConnect->text(), Lang[1]);
}

void tst_Moby::closeWhileARequestWaitsResetsMode2600()
{
    start(mode(2600), presets::can11());
    connect();
    QCOMPARE(frmControl::instance().cmdConnect->text(), Lang[10]);
    // Switched off only now, because connecting sends framed requests of its own and needs their
    // acknowledges.
    link.simulator().moby()->config().acknowledges = false; // the request waits for its acknowledge
    link.simulator().clearRecord();
    // The close comes once the chip has heard the start byte, while the request waits for its
    // acknowledge.
    QObject::connect(&link.simulator(), &Simulator::traffic, this, [](const QByteArray &bytes, bool fromProgram, qint32) {
        // The zero timer lets the signal's handler return first. The click then runs from the
        // event loop that SendCommand() keeps going while it waits, so the close really falls
        // inside the pending request.
        if (fromProgram && bytes.contains('\x02'))
            QTimer::singleShot(0, [] { frmControl::instance().cmdClosePort->click(); });
    });
    SendCommand(true, QStringLiteral("0105"));

    // A request cut off by the close ends like one that timed out, so its caller does not take it
    // for answered.
    QVERIFY(TimeoutFlag);
    // The 08 of the close follows the start byte directly: the data bytes 01 05 must not go out
    // once the port is being closed.
    QCOMPARE(link.simulator().receivedBytes(), QByteArray("\x02\x08"));
    QCOMPARE(link.simulator().moby()->mode(), 2800); // the chip was put back
    QVERIFY(!Link::instance().Comm1->isOpen());
    QCOMPARE(frmControl::instance().cmdConnect->text(), Lang[1]);
}

void tst_Moby::framedRequestWaitsForAck()
{
    start(mode(2800), presets::can11());
    connect();
    QCOMPARE(frmControl::instance().cmdConnect->text(), Lang[10]);

    // Neighbouring chunks of one direction are joined, so the result does not depend on how the
    // pty splits the bytes, and each entry marks a change of direction.
    QList<QPair<bool, QByteArray>> order;
    QObject::connect(&link.simulator(), &Simulator::traffic, this, [&](const QByteArray &bytes, bool fromProgram, qint32) {
        if (!order.isEmpty() && order.last().first == fromProgram)
            order.last().second += bytes;
        else
            order.append({fromProgram, bytes});
    });
    SendCommand(true, QStringLiteral("0100"));
    QVERIFY(!TimeoutFlag);
    // Start byte, acknowledge, request data, answer: the data may leave only after the 06 has come
    // in.
    QCOMPARE(order.size(), 4);
    QCOMPARE(order[0], qMakePair(true, QByteArray("\x02")));
    QCOMPARE(order[1], qMakePair(false, QByteArray("\x06")));
    QCOMPARE(order[2], qMakePair(true, hex("01 00")));
    QCOMPARE(order[3].second, link.simulator().moby()->frameFor(QStringLiteral("0100")));
    const QStringList lines = traffic();
    // The fourth line from the end and the two after it; the last is checked on its own. The RX:
    // line is the frame in decimal: 1, length 10, identifier 7 232 (07 E8), PCI 6, then 65 0 190
    // 63 168 19 for 41 00 BE 3F A8 13, and a padding 0.
    QCOMPARE(lines.mid(lines.size() - 4, 3),
             (QStringList{"Rx: Generic EOBD Ack", "TX: 0100", "RX:  1 10 7 232 6 65 0 190 63 168 19 0"}));
    // Just the two ends of the line are checked: the unit it came from and the answer's bytes.
    QVERIFY2(lines.last().startsWith(QLatin1String("Data &H7E8")) && lines.last().endsWith(QLatin1String(" 4100BE3FA81300")),
             qPrintable(lines.last()));
}

void tst_Moby::unacknowledgedRequestTimesOut()
{
    start(mode(2800), presets::can11());
    connect();
    QCOMPARE(frmControl::instance().cmdConnect->text(), Lang[10]);
    link.simulator().moby()->config().acknowledges = false;
    // Set after connecting, so that the connection still runs with the short waits and only the
    // measured one has its full length.
    TimeoutScale = 1.0;
    link.simulator().clearRecord();
    const int before = int(traffic().size());
    QElapsedTimer clock;
    clock.start();
    SendCommand(true, QStringLiteral("0100"));
    const qint64 took = clock.elapsed();

    QVERIFY(TimeoutFlag);
    // The wait is about twelve seconds. The lower limit allows for a slightly early timer, the
    // upper one for a slow machine.
    QVERIFY2(took >= 11900 && took < 13500, qPrintable(QString::number(took)));
    // Gives a late byte time to reach the simulator, so the next check would notice data sent
    // after the timeout.
    QTest::qWait(100);
    QCOMPARE(link.simulator().receivedBytes(), QByteArray("\x02"));
    // No TX: line may appear, since the request itself was never sent.
    QCOMPARE(traffic().mid(before), QStringList{"Connection Timeout !"});
}

void tst_Moby::ecuSearch_data()
{
    QTest::addColumn<QString>("carName");
    QTest::addColumn<QStringList>("units");
    QTest::addColumn<QString>("cls");
    QTest::newRow("NOCAN") << "pwm2" << QStringList{"&H10", "&H18"} << "NOCAN";
    QTest::newRow("CAN11") << "can11x2" << QStringList{"&H7E8", "&H7E9"} << "CAN11";
    QTest::newRow("CAN29") << "can29x2" << QStringList{"&H10", "&H18"} << "CAN29";
}

void tst_Moby::ecuSearch()
{
    QFETCH(QString, carName);
    QFETCH(QStringList, units);
    // A name that matches neither comparison, such as "can11x2", falls through to the CAN11 car,
    // so a new row needs its own case here.
    const Car car = carName == QLatin1String("pwm2") ? presets::j1850PwmTwoUnits()
                    : carName == QLatin1String("can29x2") ? presets::can29TwoUnits()
                                                           : presets::can11TwoUnits();
    start(mode(2800), car);
    connect();
    QTEST(ProtocolClass, "cls");
    QCOMPARE(ECUCount, 2);
    QStringList seen;
    QComboBox *combo = frmECU::instance().Combo1;
    for (int k = 0; k < combo->count(); ++k)
        seen << combo->itemText(k);
    // The anchor and the word boundary make the whole address match: "&H10" must not be satisfied
    // by a longer address that begins with it.
    for (const QString &unit : units)
        QVERIFY2(!seen.filter(QRegularExpression("^" + unit + "\\b")).isEmpty(), qPrintable(seen.join(",")));
    if (ProtocolClass == QLatin1String("CAN11")) {
        // The header lists count units from 1, so index 2 is the second unit. Its three pieces
        // join to 7E9 and the 06 after the identifier.
        QCOMPARE(ECUHeader1[2] + ECUHeader2[2] + ECUHeader3[2], QStringLiteral("7E906"));
    } else if (ProtocolClass == QLatin1String("NOCAN")) {
        QCOMPARE(ECUHeader1[1] + ECUHeader2[1] + ECUHeader3[1], QStringLiteral("416B10"));
    } else {
        QCOMPARE(ECUHeader1[2] + ECUHeader2[2] + ECUHeader3[2], QStringLiteral("18DA18"));
    }
}

void tst_Moby::seventeenUnitsKeepSixteen()
{
    start(mode(2800), presets::can11());
    QByteArray data;
    // Builds records for 7E0 to 7F0. Seventeen records of ten bytes make 170, which still fits the
    // frame's single length byte.
    for (int unit = 0; unit < 17; ++unit)
        data += hex("07") + char(0xE0 + unit) + hex("06 41 00 BE 3F A8 13 00");
    link.simulator().moby()->setFrame(QStringLiteral("0100"), frame(data));
    connect();
    QCOMPARE(ECUCount, 16);
    // The sixteenth unit is E0 + 15 = EF, so the first sixteen are kept in order and the last,
    // 7F0, is the one dropped.
    QCOMPARE(ECUHeader2[16], QStringLiteral("EF"));
}

void tst_Moby::answersOfTheChosenUnit_data()
{
    QTest::addColumn<QString>("carName");
    QTest::addColumn<QString>("unit"); // the chosen entry's address
    QTest::addColumn<QString>("request");
    QTest::addColumn<QByteArray>("decoded"); // the front of RxBuf handed over
    QTest::addColumn<QString>("rxString");   // the front of RxString; "-": not set
    // 010C gives 10 digits: eight for 41 0C 1A F8 and two for the checksum. The CAN rows have no
    // checksum, so six bytes give 12.
    QTest::addColumn<int>("digits");         // its length
    // NOCAN records carry the checksum after the answer.
    QTest::newRow("NOCAN 010C") << "pwm2" << "10" << "010C" << hex("41 0C 1A F8") << "410C1AF8" << 10;
    QTest::newRow("NOCAN 03, second unit") << "pwm2" << "18" << "03" << hex("43 07 00 00 00 00 00")
                                          << "43070000000000" << 16;
    QTest::newRow("CAN11 single-frame 03") << "can11" << "7E8" << "03" << hex("43 01 33 01 44 00")
                                           << "430133014400" << 12;
    // For a PID the program does not list, the raw bytes are still handed over but RxString is not
    // filled, so digits is not looked at.
    QTest::newRow("CAN11 unlisted 011D") << "can11" << "7E8" << "011D" << hex("41 1D 33") << "-" << 0;
    QTest::newRow("CAN29 03, second unit") << "can29x2" << "18" << "03" << hex("43 07 00 00 00 00")
                                          << "430700000000" << 12;
}

void tst_Moby::answersOfTheChosenUnit()
{
    QFETCH(QString, carName);
    QFETCH(QString, unit);
    QFETCH(QString, request);
    QFETCH(QByteArray, decoded);
    QFETCH(QString, rxString);
    QFETCH(int, digits);
    Car car = carName == QLatin1String("pwm2") ? presets::j1850PwmTwoUnits()
              : carName == QLatin1String("can29x2") ? presets::can29TwoUnits()
                                                     : presets::can11();
    car.ecus[0].answer(QStringLiteral("011D"), hex("41 1D 33"));
    start(mode(2800), car);
    connect();
    QCOMPARE(frmControl::instance().cmdConnect->text(), Lang[10]);
    // indexOf() with a regular expression wants the whole entry to match, hence the ".*". The
    // hyphen ends the address, so a longer one cannot match.
    const qsizetype index = ECUEntries.indexOf(QRegularExpression("&H" + unit + "-.*"));
    QVERIFY(index >= 0);
    setUnitList(ECUEntries, ECUEntries.at(index));

    // Connecting decodes answers too, so both are emptied to leave just those of this request.
    DecodedAnswers.clear();
    RxString.clear();
    SendCommand(true, request);
    QVERIFY(!TimeoutFlag);
    // With two units on the bus both may answer, yet only the chosen one's record may reach the
    // decoder.
    QCOMPARE(DecodedAnswers.size(), 1);
    // RxBuf is longer than the answer, so only its front is compared.
    QCOMPARE(DecodedAnswers[0].rxBuf.left(decoded.size()), decoded);
    if (rxString != QLatin1String("-")) {
        QCOMPARE(DecodedAnswers[0].rxString.left(rxString.size()), rxString);
        QCOMPARE(DecodedAnswers[0].rxString.size(), digits);
    }
    QCOMPARE(DecodedAnswers[0].lastCommand, request);
}

void tst_Moby::newPidOfTheTableFromTheChosenUnit()
{
    // A PID the table gains past 4E comes in records by unit as the table's others do, so the
    // answer decoded is the chosen unit's, not the first record's.
    // A fuel rate, two bytes as the air flow's.
    const PidTable::Row fuelRate{0x5E, 991, -1, -1, -1, PidTable::Naming::Plain, 0, "A",
                                 PidTable::find(0x10)->first, nullptr, 2, 2, nullptr};
    // A named object, so that the added row stays in place until the test ends; the request below
    // has to be sent while it exists.
    const PidTable::Extension added(fuelRate);
    Car car = presets::j1850PwmTwoUnits();
    car.ecus[0].answer(QStringLiteral("015E"), hex("41 5E 01 7B"));
    // The two units answer with different values, 01 7B and 02 64, so the decoded bytes show which
    // record was taken.
    car.ecus[1].answer(QStringLiteral("015E"), hex("41 5E 02 64"));
    start(mode(2800), car);
    connect();
    QCOMPARE(frmControl::instance().cmdConnect->text(), Lang[10]);
    const qsizetype index = ECUEntries.indexOf(QRegularExpression("&H18-.*"));
    QVERIFY(index >= 0);
    setUnitList(ECUEntries, ECUEntries.at(index));

    DecodedAnswers.clear();
    SendCommand(true, QStringLiteral("015E"));
    QVERIFY(!TimeoutFlag);
    QCOMPARE(DecodedAnswers.size(), 1);
    QCOMPARE(DecodedAnswers[0].rxBuf.left(4), hex("41 5E 02 64"));
    QCOMPARE(DecodedAnswers[0].rxString.left(8), QStringLiteral("415E0264"));
}

void tst_Moby::canTroubleCodesOverThreeRecords_data()
{
    QTest::addColumn<int>("splitAfter");
    QTest::newRow("one receive event") << 0;
    QTest::newRow("several receive events") << 7;
}

void tst_Moby::canTroubleCodesOverThreeRecords()
{
    QFETCH(int, splitAfter);
    Car car = presets::can11();
    car.ecus[0].answers.remove(QStringLiteral("03"));
    // 43, the count 09 and nine codes of two bytes make 20 bytes, which fill three CAN records
    // exactly: six in the first and seven in each of the other two.
    car.ecus[0].answer(QStringLiteral("03"), hex("43 09 01 01 01 02 01 03 01 04 01 05 01 06 01 07 01 08 01 09"));
    MobyConfig moby = mode(2800);
    start(moby, car);
    connect();
    QCOMPARE(frmControl::instance().cmdConnect->text(), Lang[10]);
    // Set after connecting, so that only the answer under test arrives in pieces.
    link.simulator().moby()->config().splitAfter = splitAfter;

    DecodedAnswers.clear();
    const int before = int(traffic().size());
    SendCommand(true, QStringLiteral("03"));
    QVERIFY(!TimeoutFlag);
    QCOMPARE(DecodedAnswers.size(), 1);
    // The count byte 09 is gone: 43 and nine codes of four digits make 38 digits. The whole string
    // is compared, so no padding or PCI byte may be left in it.
    QCOMPARE(DecodedAnswers[0].rxString, QStringLiteral("43010101020103010401050106010701080109"));
    QCOMPARE(DecodedAnswers[0].rxBuf.left(19), hex("43 01 01 01 02 01 03 01 04 01 05 01 06 01 07 01 08 01 09"));
    QCOMPARE(DecodedAnswers[0].lastCommand, QStringLiteral("03"));
    QCOMPARE(traffic().mid(before).filter(QStringLiteral("RX: ")).size(), 1); // one trace per frame
}

void tst_Moby::canVinOverThreeRecords()
{
    start(mode(2800), presets::can11());
    connect();
    DecodedAnswers.clear();
    SendCommand(true, QStringLiteral("0902"));
    QVERIFY(!TimeoutFlag);
    QCOMPARE(DecodedAnswers.size(), 1);
    // Unlike the count in the trouble code answer, the 01 after 49 02 stays. With the 17
    // characters of a VIN that makes 20 bytes, again three records.
    QCOMPARE(DecodedAnswers[0].rxString, "490201" + QString::fromLatin1(presets::kVin.toLatin1().toHex().toUpper()));
}

void tst_Moby::nestedReceiveEventDecodesOnce()
{
    start(mode(2800), presets::can11());
    connect();
    QCOMPARE(frmControl::instance().cmdConnect->text(), Lang[10]);
    // A receive event that comes while the frame is being handled (here from the trace line
    // written before the records) must not take the same frame a second time.
    bool nested = false;
    QObject::connect(frmMain::instance().lstDataTraffic, &TrafficListBox::lineAdded, this, [&] {
        if (!nested && traffic().last() == QLatin1String("TX: 03")) {
            // Set before the call, because the nested handler may add lines itself and would
            // otherwise come back here again and again.
            nested = true;
            // Calls the receive handler directly, so it runs inside the outer one, which is still
            // busy with the frame.
            Link::instance().Comm1_OnComm(SerialLine::Receive);
        }
    });
    DecodedAnswers.clear();
    SendCommand(true, QStringLiteral("03"));
    // Proves that the nested event took place; without it a single decoded answer would say
    // nothing.
    QVERIFY(nested);
    QVERIFY(!TimeoutFlag);
    QCOMPARE(DecodedAnswers.size(), 1);
}

void tst_Moby::freezeFrameRecordsByTheirOwnFrame()
{
    start(mode(2800), presets::j1850Pwm());
    connect();
    QCOMPARE(frmControl::instance().cmdConnect->text(), Lang[10]);
    QComboBox *frames = frmDTC::instance().Combo1;
    frames->addItem(QStringLiteral("Frame #00"));
    // The request asks for frame 00, so the entry just added has to be the selected one when the
    // answer is sorted out.
    frames->setCurrentIndex(frames->count() - 1);

    // Two records of unit 10 for frame 00 and frame 01; after the first went to the decoder
    // the buffer still holds the first record's frame number where the second one's was read.
    const QByteArray first = noCanFrame(J1850Pwm, QStringLiteral("10"), hex("42 0C 00 1A F8"));
    const QByteArray second = noCanFrame(J1850Pwm, QStringLiteral("10"), hex("42 0C 01 0B B8"));
    // Both records come in a single frame and from the same unit, so only the frame number after
    // 42 0C can tell them apart.
    link.simulator().moby()->setFrame(QStringLiteral("020C00"), frame(first + second));
    DecodedAnswers.clear();
    SendCommand(true, QStringLiteral("020C00"));
    QVERIFY(!TimeoutFlag);
    QCOMPARE(DecodedAnswers.size(), 1);
    QCOMPARE(DecodedAnswers[0].rxBuf.left(5), hex("42 0C 00 1A F8"));
}

void tst_Moby::shortAndOverlongFrames()
{
    start(mode(2800), presets::can11());
    connect();
    QCOMPARE(frmControl::instance().cmdConnect->text(), Lang[10]);

    // No unit answered: marked ready, nothing decoded, the notice instead of a trace.
    DecodedAnswers.clear();
    SendCommand(true, QStringLiteral("0104"));
    // Shows that the request did reach the chip, so the missing answer is the car's silence and
    // not a request that was never sent.
    QCOMPARE(link.simulator().moby()->requests().last(), QStringLiteral("0104"));
    QVERIFY(!TimeoutFlag);
    QVERIFY(DecodedAnswers.isEmpty());
    QCOMPARE(traffic().last(), "Rx: " + Lang[212] + " 14");

    // Far more bytes than any frame holds: nothing is written past RxBuf, no unit's answer is
    // found in them and the next request starts afresh.
    link.simulator().moby()->setFrame(QStringLiteral("010C"),
                                      QByteArray(1, '\x01') + char(0xFF) + QByteArray(2000, '\x41'));
    SendCommand(true, QStringLiteral("010C"));
    QVERIFY(DecodedAnswers.isEmpty());
    QVERIFY(Link::instance().Comm1->isOpen());
    // The overlong frame served one request only. The same request now gets the car's usual
    // answer, which shows that no leftover bytes disturb it.
    SendCommand(true, QStringLiteral("010C"));
    QVERIFY(!TimeoutFlag);
    QCOMPARE(DecodedAnswers.size(), 1);
    QCOMPARE(DecodedAnswers[0].rxBuf.left(4), hex("41 0C 1A F8"));

    // A frame of exactly 255 data bytes fits.
    QByteArray full = can11Record("06 41 0D 32 00 00 00 00");
    // Ten bytes of record and 245 of filler. The filler holds no record of unit 7E8, so exactly
    // one answer is to be found.
    full += QByteArray(255 - full.size(), '\x55');
    link.simulator().moby()->setFrame(QStringLiteral("010D"), frame(full));
    DecodedAnswers.clear();
    SendCommand(true, QStringLiteral("010D"));
    QVERIFY(!TimeoutFlag);
    QCOMPARE(DecodedAnswers.size(), 1);
    QCOMPARE(DecodedAnswers[0].rxBuf.left(3), hex("41 0D 32"));
}

void tst_Moby::requestLengths()
{
    start(mode(2800), presets::can11());
    connect();
    QCOMPARE(frmControl::instance().cmdConnect->text(), Lang[10]);
    link.simulator().clearRecord();
    // Thirty digits are 15 bytes, one more than fits. The request is refused as a whole and
    // reported through TimeoutFlag, without even the start byte being sent.
    SendCommand(true, QString(30, QLatin1Char('1')));
    QVERIFY(TimeoutFlag);
    // The bytes would reach the simulator with a delay, so an immediate check for an empty record
    // would prove nothing.
    QTest::qWait(50);
    QVERIFY(link.simulator().receivedBytes().isEmpty());
    SendCommand(true, QString(28, QLatin1Char('1'))); // the longest that fits goes out whole
    // QTRY_COMPARE repeats the check while the event loop runs, since the bytes may still be on
    // their way when SendCommand() returns.
    QTRY_COMPARE(link.simulator().receivedBytes(), QByteArray(1, '\x02') + QByteArray(14, '\x11'));
    // Digits 27 and 28 make the fourteenth and last byte, and it is found at index 27, not 13.
    QCOMPARE(SendBuf[27], quint8(0x11));

    link.simulator().clearRecord();
    SendCommand(true, QStringLiteral("015")); // a lone last digit is a byte of its own
    // "015" goes out as 01 05; the lone digit is not filled up to 50.
    QTRY_COMPARE(link.simulator().receivedBytes(), hex("02 01 05"));
}

// The tests use real widgets and so need a full application object, which the guiless main would
// not create.
QTEST_MAIN(tst_Moby)
#include "tst_moby.moc"
