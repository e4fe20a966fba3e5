// Wi-Fi adapters: network addresses as COM ports, checked before use; the real windows against the
// simulator on a loopback TCP port (connect, codes, live data, Start All, a dropped connection);
// connects that fail, refused or unanswered; the utilities window's address field; the search.
#include "common/General.h"
#include "frame/frmControl.h"
#include "frame/frmMDI.h"
#include "link/LinkState.h"
#include "link/PortChoice.h"
#include "livedata/channels/Recording.h"
#include "livedata/frmRealtime.h"
#include "multiwindow/frmRealtimeMin.h"
#include "multiwindow/LiveValueWindow.h"
#include "multiwindow/LiveWindows.h"
#include "obd/frmDTC.h"
#include "obd/PidCatalogue.h"
#include "platform/ComPortTable.h"
#include "platform/frmInfo.h"
#include "platform/SerialPortControl.h"
#include "platform/transport/TcpTransport.h"
#include "platform/transport/Transports.h"
#include "platform/Settings.h"
#include "sim/Presets.h"
#include "support/HintAnswers.h"
#include "support/LoopbackEndpoints.h"
#include "support/SimulatedLink.h"
#include "tools/frmUtil.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QtTest>

using namespace sim;
using Problem = NetworkEndpoint::Problem;

// Qt Test carries table cells as QVariant, so the enum types used in addColumn and QFETCH are
// declared as metatypes, outside the unnamed namespace as the macro requires.
Q_DECLARE_METATYPE(NetworkEndpoint::Problem)
Q_DECLARE_METATYPE(LoopbackEndpoint::Kind)

namespace {

frmControl &panel() { return frmControl::instance(); }
frmRealtime &rt() { return frmRealtime::instance(); }
frmUtil &util() { return frmUtil::instance(); }

// Returns the entries in list order, so comparing the result checks number, text and order of the
// entries together.
QStringList items(const QComboBox *list)
{
    QStringList all;
    for (int i = 0; i < list->count(); ++i)
        all << list->itemText(i);
    return all;
}

} // namespace

// Qt Test runs the private slots in the order they are declared; a slot whose name ends in _data
// fills the table for the slot of the same name. The windows are process-wide instances that
// outlive a test, so what one test leaves in them has to be undone in cleanup().
class tst_NetworkPort : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this after every test function, and after every row of a data-driven one, also
    // when the test failed halfway.
    void cleanup();

    void endpoints_data();
    void endpoints();
    void comTableWithNetworkPorts();
    void portOverIpv6Loopback();

    void connectReadsCodesWithoutSpeedSwitch();
    void liveDataAndStartAll();
    void droppedConnectionEndsTheRunLikeAPulledAdapter();
    void failedConnects_data();
    void failedConnects();
    void utilitiesAddAndRemoveAnAddress();
    void removingAnAddressKeepsTheChoiceOfAnother();
    void silentAdapterFailsWithinThreeSeconds();
    void searchTriesTheAdapterAfterTheSerialPorts();

private:
    // A failed check inside this helper returns from the helper alone. The calling test carries
    // on, so its later failures may be mere consequences of the first one reported.
    void connectToAdapter(const QHostAddress &address = QHostAddress(QHostAddress::LocalHost));
    // Runs action once the program has sent n more requests, after the last one's handling.
    void afterRequests(int n, std::function<void()> action);

    SimulatedLink link;
    // The one pending request watch. afterRequests() replaces it, and cleanup() ends a watch that
    // never reached its count.
    QMetaObject::Connection m_watch;
};

void tst_NetworkPort::cleanup()
{
    // First of all, so that a watch left by a failed test cannot fire while the windows are being
    // closed.
    QObject::disconnect(m_watch);
    // Close All, as the user ends the windows: it also gives the control panel's buttons back.
    if (frmRealtimeMin::isLoaded() && !frmRealtimeMin::instance().scanning())
        frmRealtimeMin::instance().Command3_Click();
    for (int k = 2; k <= kLiveWindows; ++k)
        LiveValueWindow::unload(k);
    link.stop();
    // Drops the addresses and port choices a test has stored; otherwise they would add entries to
    // the next test's COM table.
    Settings::clearAll();
}

void tst_NetworkPort::connectToAdapter(const QHostAddress &address)
{
    QVERIFY2(link.startNetwork(presets::elm327v21(), presets::liveCan11(), address), qPrintable(link.errorText()));
    // The handler is called directly and returns when the connect attempt is over, so the caption
    // can be checked on the next line. Lang[10] is the button's text while connected, Lang[1]
    // while not.
    panel().cmdConnect_Click();
    QCOMPARE(panel().cmdConnect->text(), Lang[10]);
}

void tst_NetworkPort::afterRequests(int n, std::function<void()> action)
{
    // The count is shared because the lambda outlives this call and has to change it from one
    // signal to the next.
    auto left = std::make_shared<qsizetype>(n);
    QObject::disconnect(m_watch);
    m_watch = QObject::connect(&link.simulator(), &Simulator::traffic, &link.simulator(),
                               [this, left, action](const QByteArray &bytes, bool fromProgram, qint32) {
                                   // Requests are counted by their carriage returns, not by
                                   // signals: a block holding two requests counts as two, and a
                                   // fragment without a return as none. With n = 4, single
                                   // requests take the count through 3, 2 and 1 to 0, where the
                                   // action is scheduled.
                                   if (fromProgram && (*left -= bytes.count('\r')) <= 0) {
                                       // Disconnected before the action is scheduled, so further
                                       // traffic cannot start it a second time.
                                       QObject::disconnect(m_watch);
                                       // A zero timer puts the action off to the event loop, after
                                       // the simulator's signal has returned. Stopping a scan or
                                       // dropping the client right here would happen in the middle
                                       // of the request's handling.
                                       QTimer::singleShot(0, action);
                                   }
                               });
}

void tst_NetworkPort::endpoints_data()
{
    QTest::addColumn<QString>("text");
    // The expected text is the normal form: no prefix, no outer blanks, host name in lower case.
    QTest::addColumn<QString>("endpoint"); // empty: refused
    QTest::addColumn<Problem>("problem");

    QTest::newRow("IPv4") << "192.168.0.10:35000" << "192.168.0.10:35000" << Problem::None;
    // Outer blanks are removed before parsing, unlike the line feed further down, which makes the
    // address invalid.
    QTest::newRow("host name, lower case") << " OBD-Link.local:35000 " << "obd-link.local:35000" << Problem::None;
    QTest::newRow("IPv6 in brackets") << "[::1]:35000" << "[::1]:35000" << Problem::None;
    QTest::newRow("tcp: as in the COM table") << "tcp:192.168.4.1:35000" << "192.168.4.1:35000" << Problem::None;
    QTest::newRow("tcp:// URL") << "TCP://192.168.1.10:35000" << "192.168.1.10:35000" << Problem::None;
    // 65535 is the largest number a 16-bit TCP port can have; the rows with 0 and 70000 lie
    // outside the range on either side.
    QTest::newRow("highest port") << "10.0.0.1:65535" << "10.0.0.1:65535" << Problem::None;
    QTest::newRow("nothing") << "  " << "" << Problem::Empty;
    QTest::newRow("no port") << "192.168.0.10" << "" << Problem::NoPort;
    QTest::newRow("colon without port") << "192.168.0.10:" << "" << Problem::NoPort;
    QTest::newRow("IPv6 without port") << "[::1]" << "" << Problem::NoPort;
    QTest::newRow("port 0") << "192.168.0.10:0" << "" << Problem::BadPort;
    QTest::newRow("port 70000") << "192.168.0.10:70000" << "" << Problem::BadPort;
    QTest::newRow("port not a number") << "192.168.0.10:35k" << "" << Problem::BadPort;
    // A plain number conversion may accept a leading sign, so digits alone have to be demanded.
    QTest::newRow("signed port") << "192.168.0.10:+35" << "" << Problem::BadPort;
    // This text has no port either, but the slash decides: the user is told about the path and not
    // about a missing port.
    QTest::newRow("a device path") << "/dev/ttyUSB0" << "" << Problem::Path;
    // What follows the colon is not a number, yet the answer is Path and not BadPort, so the slash
    // is looked for before the port is judged.
    QTest::newRow("a path after the port") << "192.168.0.10:35000/obd" << "" << Problem::Path;
    QTest::newRow("udp URL") << "udp://192.168.0.10:35000" << "" << Problem::OtherScheme;
    QTest::newRow("udp: prefix") << "udp:192.168.0.10:35000" << "" << Problem::OtherScheme;
    // Without brackets the colon before the port cannot be told from the colons of the address
    // itself.
    QTest::newRow("IPv6 without brackets") << "::1:35000" << "" << Problem::BadHost;
    // A dotted number that is no valid IPv4 address must not pass as a host name instead.
    QTest::newRow("IPv4 part above 255") << "192.168.0.256:35000" << "" << Problem::BadHost;
    QTest::newRow("IPv4 short form") << "10.1:35000" << "" << Problem::BadHost;
    QTest::newRow("IPv4 in brackets") << "[192.168.0.10]:35000" << "" << Problem::BadHost;
    QTest::newRow("hyphen at a label's end") << "obd-.local:35000" << "" << Problem::BadHost;
    QTest::newRow("blank in the host") << "obd link:35000" << "" << Problem::BadHost;
    QTest::newRow("IPv6 link-local with its interface") << "[fe80::1%wlp2s0]:35000" << "[fe80::1%wlp2s0]:35000" << Problem::None;
    // A zone is an interface name: nothing that would end an entry of the port table.
    QTest::newRow("zone with a comma") << "[fe80::1%eth0,2=x]:35000" << "" << Problem::BadHost;
    QTest::newRow("empty zone") << "[fe80::1%]:35000" << "" << Problem::BadHost;
    // The zone has 16 characters, and a Linux interface name holds at most 15.
    QTest::newRow("zone longer than a name") << "[fe80::1%abcdefghijklmnop]:35000" << "" << Problem::BadHost;
    QTest::newRow("line feed at the end") << "192.168.0.10:35000\n" << "" << Problem::BadHost;
    QTest::newRow("line feed in a host name") << "tcp:obd\n.local:35000" << "" << Problem::BadHost;
    // Inside brackets the address is kept whole or refused, never read as an empty host.
    QTest::newRow("blank before the zone") << "tcp:[fe80:: %eth0]:35000" << "" << Problem::BadHost;
    QTest::newRow("blank inside the brackets") << "[ ::1]:35000" << "" << Problem::BadHost;
    QTest::newRow("blank in the zone") << "[fe80::1%eth 0]:35000" << "" << Problem::BadHost;
    QTest::newRow("no closing bracket") << "[fe80::1%eth0:35000" << "" << Problem::BadHost;
    QTest::newRow("empty brackets") << "[]:35000" << "" << Problem::BadHost;
    QTest::newRow("text after the brackets") << "[::1]x:35000" << "" << Problem::BadHost;
    // Once the prefix tcp: is taken off, ":35000" is left, which has a port but no host.
    QTest::newRow("empty host") << "tcp::35000" << "" << Problem::BadHost;
}

void tst_NetworkPort::endpoints()
{
    QFETCH(QString, text);
    QFETCH(QString, endpoint);
    QFETCH(Problem, problem);
    // Preset to a value other than None, so the rows that parse also show that success writes the
    // result and does not leave the variable as it was.
    Problem found = Problem::OtherScheme;
    const std::optional<NetworkEndpoint> parsed = NetworkEndpoint::parse(text, &found);
    QCOMPARE(found, problem);
    QCOMPARE(parsed.has_value(), !endpoint.isEmpty());
    if (parsed) {
        QCOMPARE(parsed->text(), endpoint);
        // The normal form must parse to the same endpoint again, because it is what gets stored
        // and read back later.
        QCOMPARE(NetworkEndpoint::parse(parsed->text()), parsed);
    }
}

void tst_NetworkPort::comTableWithNetworkPorts()
{
    // The variable's network entries, a bad one skipped; the stored ones numbered on after the
    // table, a bad one and one already in the table left out.
    qputenv(ComPortTable::kVariable, "1=/dev/ttyUSB0, 3=tcp:192.168.0.10:35000, 4=tcp:192.168.0.11, 7=/dev/rfcomm0");
    // Written straight to the settings, past setStoredAddresses(), so that the bad entry and the
    // duplicate really reach the code that reads them.
    Settings::saveList(TcpTransport::kind().stored.key,
                       {QStringLiteral("192.168.1.10:35000"), QStringLiteral("192.168.1.10:0"),
                        QStringLiteral("tcp:192.168.0.10:35000"), QStringLiteral("[fe80::1]:35000")});
    // Taken while the variable is still set. The variable is emptied before the first check, since
    // a failing check returns at once and would leave the entries to later tests.
    const ComPortTable::Table table = ComPortTable::current();
    qputenv(ComPortTable::kVariable, QByteArray());
    // The highest number in the variable is 7, so stored addresses begin at 8. Port 0 and the
    // address already present as COM3 use up no number, which makes the IPv6 address 9. The bad
    // entry's number 4 stays free and is not filled.
    QCOMPARE(table, (ComPortTable::Table{{1, "/dev/ttyUSB0"},
                                         {3, "tcp:192.168.0.10:35000"},
                                         {7, "/dev/rfcomm0"},
                                         {8, "tcp:192.168.1.10:35000"},
                                         {9, "tcp:[fe80::1]:35000"}}));
    // The text for the user leaves out the tcp: prefix that the table keeps.
    QCOMPARE(ComPortTable::describe(3, table), QStringLiteral("COM3 = 192.168.0.10:35000"));
    QCOMPARE(ComPortTable::describe(9, table), QStringLiteral("COM9 = [fe80::1]:35000"));
    // The setting reads back as it is kept, a lone entry included.
    ComPortTable::setStoredAddresses(TcpTransport::kind(), {QStringLiteral("192.168.4.1:35000")});
    QCOMPARE(ComPortTable::storedAddresses(TcpTransport::kind()), QStringList{"192.168.4.1:35000"});
    ComPortTable::setStoredAddresses(TcpTransport::kind(), {});
    QVERIFY(ComPortTable::storedAddresses(TcpTransport::kind()).isEmpty());
}

void tst_NetworkPort::portOverIpv6Loopback()
{
    Simulator simulator(presets::elm327v21(), presets::can11());
    QVERIFY2(simulator.listen(QHostAddress(QHostAddress::LocalHostIPv6)), qPrintable(simulator.errorText()));
    qputenv(ComPortTable::kVariable, simulator.comPortEntry(4).toLatin1());
    SerialPortControl port;
    port.setCommPort(4);
    // Checked before open(): what the port can do follows from the kind of its table entry and
    // needs no connection.
    QVERIFY(port.has() == TcpTransport::kHas);
    QCOMPARE(port.open(), CommError::None);
    qputenv(ComPortTable::kVariable, QByteArray());
    // The variable is empty by now, so the open port has to answer with the path it was opened
    // with.
    QCOMPARE(port.devicePath(), QStringLiteral("tcp:") + simulator.network()->endpoint());
    // No speed and no modem lines: the settings text is kept and nothing else happens.
    QCOMPARE(port.setSettings(QStringLiteral("115200,N,8,1")), CommError::None);
    port.setDTREnable(true);
    QCOMPARE(port.outputText(QStringLiteral("ATI\r")), CommError::None);
    QByteArray answer;
    // The macro evaluates its expression repeatedly while events are processed, so each pass
    // appends what has arrived since. The prompt character '>' marks the end of the answer.
    QTRY_VERIFY((answer += port.input()).endsWith('>'));
    // The first line is the echo of the request, as no ATE0 has been sent on this connection.
    QCOMPARE(answer, QByteArray("ATI\r\nELM327 v2.1\r\n\r\n>"));
    QCOMPARE(simulator.receivedBytes(), QByteArray("ATI\r"));
    // Closing ends the connection at the adapter too.
    port.close();
    QVERIFY(!port.isOpen());
    // The port is closed at once on this side; the simulator learns of it through its own socket
    // events, hence the waiting check.
    QTRY_VERIFY(!simulator.network()->connected());
}

void tst_NetworkPort::connectReadsCodesWithoutSpeedSwitch()
{
    connectToAdapter();
    // One reset, no speed search and no speed switch on the wire.
    const QStringList sent = link.simulator().receivedLines();
    QCOMPARE(sent.mid(0, 6), (QStringList{"ATWS", "STI", "ATE0", "ATL0", "ATH1", "ATDP"}));
    // BRD belongs to the ELM command for changing the serial speed, which has no meaning over TCP.
    QVERIFY(sent.filter(QStringLiteral("BRD")).isEmpty());
    const QString network = Lang[799] + QStringLiteral(" = ") + Lang[826];
    QCOMPARE(traffic().count(network), 1);
    // A line with serial settings such as "38400,N,8,1" would mean the connection had been treated
    // as a serial port.
    QVERIFY(traffic().filter(QStringLiteral(",N,8,1")).isEmpty());
    frmMDI &mdi = frmMDI::instance();
    QCOMPARE(Link::instance().panelText(Link::stbPort), Lang[168] + QStringLiteral(": COM1- ") + Lang[826]);
    QVERIFY(mdi.windowTitle().endsWith(QStringLiteral("Interface - ") + network));
    // The stored codes reached the trouble-code window.
    QCOMPARE(panel().lblDTC->text(), QStringLiteral("2"));
    QCOMPARE(frmDTC::instance().fgdDTC->item(1, 0)->text(), QStringLiteral("P0133"));
    QCOMPARE(frmDTC::instance().fgdDTC->item(2, 0)->text(), QStringLiteral("P0144"));

    // Connect while connected repeats the discovery and shows the network settings again.
    panel().cmdConnect_Click();
    QCOMPARE(traffic().count(network), 1);
    QCOMPARE(panel().cmdConnect->text(), Lang[10]);
    // Closing resets the chip and ends the connection; the caption shows the chosen speed again.
    panel().cmdClosePort_Click();
    QVERIFY(!Link::instance().Comm1->isOpen());
    QVERIFY(link.simulator().receivedLines().endsWith(QStringLiteral("ATZ")));
    QTRY_VERIFY(!link.simulator().network()->connected());
    QVERIFY(mdi.windowTitle().endsWith(QStringLiteral("38400 Baud")));
}

void tst_NetworkPort::liveDataAndStartAll()
{
    connectToAdapter();
    pickChannel(1, QStringLiteral("0D"));
    pickChannel(2, QStringLiteral("0C"));
    // Set up before the start, because cmdStart_Click() does not return until the run has ended.
    // Four requests are two rounds of the two channels.
    afterRequests(4, [] { rt().cmdStop->click(); });
    rt().cmdStart_Click();
    // The requests of the connect come earlier in the same list, so just the last four lines are
    // compared. They follow the order of the channels, and no fifth request goes out after the
    // stop.
    QCOMPARE(link.simulator().receivedLines().mid(link.simulator().receivedLines().size() - 4),
             (QStringList{"010D", "010C", "010D", "010C"}));
    QCOMPARE(rt().lblCount->text(), QStringLiteral("2"));

    // Two live-value windows scanned by Start All until Stop All.
    HintAnswers hints;
    for (quint8 pid : {0x0C, 0x0D}) {
        const PidCatalogue::GridCell cell = *PidCatalogue::cellOf(pid);
        // Clicking a PID's cell opens a live-value window for it, as the count below confirms.
        rt().fgdSupPID_Click(cell.grid, cell.row);
    }
    QCOMPARE(LiveWinOpenCount, 2);
    // Marks where the scan begins, so the 010C and 010D requests of the first run are not counted
    // as the windows' own.
    const qsizetype before = link.simulator().receivedLines().size();
    afterRequests(6, [] { frmRealtimeMin::instance().Command6->click(); });
    // Start All returns when the scan is stopped. If the six requests never come, this timer stops
    // the scan after 20 seconds, so the test fails and does not hang.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    connect(&watchdog, &QTimer::timeout, this, [] { frmRealtimeMin::instance().Command6_Click(); });
    watchdog.start(20000);
    frmRealtimeMin::instance().Command5->click();
    // A single-shot timer that is still active has not fired, so it was the counted stop that
    // ended the scan.
    QVERIFY(watchdog.isActive());
    const QStringList scanned = link.simulator().receivedLines().mid(before);
    // At least six and not exactly six, since another request may go out before the stop takes
    // effect.
    QVERIFY(scanned.size() >= 6);
    QVERIFY(scanned.contains(QStringLiteral("010C")) && scanned.contains(QStringLiteral("010D")));
    QVERIFY(Link::instance().Comm1->isOpen());
}

void tst_NetworkPort::droppedConnectionEndsTheRunLikeAPulledAdapter()
{
    connectToAdapter();
    pickChannel(1, QStringLiteral("0D"));
    pickChannel(2, QStringLiteral("0C"));
    pickChannel(3, QStringLiteral("05"));
    pickChannel(4, QStringLiteral("10"));
    rt().Check1->setChecked(true); // recording, which wants all four channels
    rt().HScroll6->setValue(100);
    // With four channels, six requests are one full round and the first two channels of the
    // second, so the connection breaks in the middle of a round.
    afterRequests(6, [this] { link.simulator().network()->dropClient(); });
    rt().cmdStart_Click();
    frmMDI::instance();
    QVERIFY(!Link::instance().Comm1->isOpen());
    // The interrupted second round counts as a sample as well.
    QCOMPARE(Rec.sampleCount, 2);
    QVERIFY(Rec.channel(4).value[1]);
    QVERIFY(rt().cmdStart->isEnabled() && !rt().cmdStop->isEnabled());
    // The control panel may return to its unconnected state after the run has already ended, so
    // this check waits for it.
    QTRY_COMPARE(panel().cmdConnect->text(), Lang[1]);
    QVERIFY(panel().cmdConnect->isEnabled() && !panel().cmdClosePort->isEnabled());
    QVERIFY(!traffic().filter(QStringLiteral("COM1 (") + link.simulator().network()->endpoint()
                              + QStringLiteral(") is no longer available")).isEmpty());
    // The first box names the adapter that was lost, not a port that was never opened.
    QVERIFY(!link.env().messages.isEmpty());
    QCOMPARE(link.env().messages[0].text, Lang[890] + QStringLiteral(" ") + link.simulator().network()->endpoint()
                                              + QStringLiteral(" ") + Lang[891]);
    // The adapter is still there: Connect works again.
    const int samples = Rec.sampleCount;
    panel().cmdConnect_Click();
    QCOMPARE(panel().cmdConnect->text(), Lang[10]);
    QVERIFY(Link::instance().Comm1->isOpen());
    // Connecting again must leave the recording made before the loss untouched.
    QCOMPARE(Rec.sampleCount, samples);
}

void tst_NetworkPort::failedConnects_data()
{
    QTest::addColumn<LoopbackEndpoint::Kind>("kind");
    QTest::addColumn<bool>("ipv6");
    // The index in Lang of the reason shown: 828 for a refused connection, 827 for no answer.
    QTest::addColumn<int>("reason");
    // Whether the box also carries the hint Lang[830]. It goes with silence; a refusal shows that
    // something did answer at that address.
    QTest::addColumn<bool>("wifiHint");
    QTest::newRow("refused") << LoopbackEndpoint::Kind::Refusing << false << 828 << false;
    QTest::newRow("refused, IPv6") << LoopbackEndpoint::Kind::Refusing << true << 828 << false;
    QTest::newRow("never answers") << LoopbackEndpoint::Kind::Unanswered << false << 827 << true;
}

void tst_NetworkPort::failedConnects()
{
    QFETCH(LoopbackEndpoint::Kind, kind);
    QFETCH(bool, ipv6);
    QFETCH(int, reason);
    QFETCH(bool, wifiHint);
    const LoopbackEndpoint endpoint(kind, ipv6);
    // Whether an address can be made silent depends on the system's network, so a system that
    // cannot do it skips the row and does not fail it.
    if (!endpoint.works())
        QSKIP("this system answers where the test needs it to stay silent");
    link.startWithPorts({QStringLiteral("2=tcp:") + endpoint.endpoint()});
    // The same two values that a successful port search stores for an adapter on COM2.
    Settings::save(QStringLiteral("SelIF"), QStringLiteral("1"));
    Settings::save(QStringLiteral("CommPort"), QStringLiteral("2"));
    // The settings were written directly, so the program has to load them before Connect can use
    // port 2.
    util().LoadPropertySettings();
    QElapsedTimer clock;
    qint64 shownAfterMs = -1;
    bool addressLocked = false; // as the port controls, while the connect runs
    // Taking over the message box replaces the usual recording, so the request is appended to the
    // same list by hand. The box appears while the connect handler is still running, which is the
    // moment to read the time and the state of the address button.
    MessageBox::setInterceptor([&](const MessageBox::Request &request) {
        shownAfterMs = clock.elapsed();
        addressLocked = !util().cmdNetworkPort->isEnabled();
        link.env().messages << request;
        return MessageBox::Answer::Ok;
    });
    clock.start();
    panel().cmdConnect_Click();

    const QString why = endpoint.endpoint() + QStringLiteral(" ") + Lang[reason];
    // Checked before the time: without a box shownAfterMs would still be -1 and would pass the
    // limit below.
    QCOMPARE(link.env().messages.size(), 1);
    // For a refused connection the text is Lang[194] with "2", then a line with the address and
    // Lang[828]. An unanswered one has Lang[827] there and the hint as a third line.
    QCOMPARE(link.env().messages[0].text,
             Lang[194] + QStringLiteral("2\n") + why + (wifiHint ? QStringLiteral("\n") + Lang[830] : QString()));
    // Well before a request would time out, and within the adapter's connect time.
    QVERIFY2(shownAfterMs < 3000, qPrintable(QString::number(shownAfterMs)));
    QVERIFY(traffic().contains(why));
    QVERIFY(!Link::instance().Comm1->isOpen());
    QVERIFY(panel().cmdConnect->isEnabled());
    QCOMPARE(panel().cmdConnect->text(), Lang[1]);
    // The address button is locked during the attempt and has to be free again after a failure, or
    // the user could not correct the address.
    QVERIFY(addressLocked && util().cmdNetworkPort->isEnabled());
}

void tst_NetworkPort::utilitiesAddAndRemoveAnAddress()
{
    // Nothing here connects: a stored address is listed untried.
    link.startWithPorts({QStringLiteral("1=/nonexistent/tty")});
    frmUtil &w = util();
    QCOMPARE(w.txtNetworkPort->placeholderText(), QStringLiteral("192.168.0.10:35000"));
    // Lang[730] is the caption for adding, Lang[731] for removing. The same button does both,
    // depending on whether the address in the field is already stored.
    QCOMPARE(w.cmdNetworkPort->text(), Lang[730]);

    // 70000 is above the port range, so the box gives the reason Lang[737] and an example of a
    // valid address.
    w.txtNetworkPort->setText(QStringLiteral("192.168.0.10:70000"));
    w.cmdNetworkPort->click();
    QCOMPARE(link.env().messages.size(), 1);
    QCOMPARE(link.env().messages[0].text, QStringLiteral("\"192.168.0.10:70000\" ") + Lang[734] + QStringLiteral(":\n")
                                              + Lang[737] + QStringLiteral("\n") + Lang[751]
                                              + QStringLiteral(" 192.168.0.10:35000"));
    QCOMPARE(link.env().messages[0].icon, MessageBox::Icon::Exclamation);
    QVERIFY(Settings::get(TcpTransport::kind().stored.key).isEmpty());

    // Typed with a blank and a prefix, stored without either; the list below shows the normal
    // form.
    w.txtNetworkPort->setText(QStringLiteral(" tcp:192.168.0.10:35000"));
    w.cmdNetworkPort->click();
    w.txtNetworkPort->setText(QStringLiteral("[::1]:35000"));
    w.cmdNetworkPort->click();
    QCOMPARE(ComPortTable::storedAddresses(TcpTransport::kind()), (QStringList{"192.168.0.10:35000", "[::1]:35000"}));
    // The device of COM1 does not exist and is not listed, but it keeps its number, so the stored
    // addresses start at COM2.
    QCOMPARE(items(w.cboPort), (QStringList{"COM2 = 192.168.0.10:35000", "COM3 = [::1]:35000"}));
    QCOMPARE(w.cboPort->currentText(), QStringLiteral("COM3 = [::1]:35000"));
    QCOMPARE(w.cmdNetworkPort->text(), Lang[731]);
    // The probe lists them as well; choosing one offers it for removal.
    w.cmdFindOnlyCOMPort();
    QCOMPARE(items(w.cboPort), (QStringList{"COM2 = 192.168.0.10:35000", "COM3 = [::1]:35000"}));
    w.cboPort->setCurrentIndex(0);
    // Qt emits activated() for a choice made by the user and not for setCurrentIndex(), so the
    // signal is sent by hand.
    emit w.cboPort->activated(0);
    QCOMPARE(w.txtNetworkPort->text(), QStringLiteral("192.168.0.10:35000"));
    QCOMPARE(w.cmdNetworkPort->text(), Lang[731]);
    w.cmdNetworkPort->click();
    QCOMPARE(ComPortTable::storedAddresses(TcpTransport::kind()), QStringList{"[::1]:35000"});
    // Numbers are given out anew from the stored list: with the first address gone, the second
    // moves from COM3 to COM2.
    QCOMPARE(items(w.cboPort), QStringList{"COM2 = [::1]:35000"});
    QCOMPARE(w.cmdNetworkPort->text(), Lang[730]);
}

void tst_NetworkPort::removingAnAddressKeepsTheChoiceOfAnother()
{
    link.startWithPorts({QStringLiteral("1=/nonexistent/tty")});
    frmUtil &w = util();
    // With COM1 taken by the variable, the three addresses become COM2, COM3 and COM4.
    for (const char *address : {"192.168.0.10:35000", "192.168.0.11:35000", "192.168.0.12:35000"}) {
        w.txtNetworkPort->setText(QString::fromLatin1(address));
        w.cmdNetworkPort->click();
    }
    // The third adapter chosen as COM4, then the first removed: the third is COM3 now, and the
    // choice goes with it.
    w.cboPort->setCurrentIndex(w.cboPort->findText(QStringLiteral("COM4 = 192.168.0.12:35000")));
    // Picking a list entry does not choose the port yet; this button does.
    w.cmdSelectPort->click();
    QCOMPARE(BPortSelected, 4);
    w.txtNetworkPort->setText(QStringLiteral("192.168.0.10:35000"));
    w.cmdNetworkPort->click();
    QCOMPARE(ComPortTable::devicePath(3), QStringLiteral("tcp:192.168.0.12:35000"));
    // The choice follows the adapter and not the number, in the running program and in the
    // settings alike. Had it stayed at 4, it would name no entry of the table any more.
    QCOMPARE(BPortSelected, 3);
    QCOMPARE(PortChoice::storedCommPort(), 3);
    QCOMPARE(Link::instance().panelText(Link::stbPort), Lang[168] + QStringLiteral(": COM3- ") + Lang[164]);

    // The chosen adapter itself removed: the choice lands on no other adapter.
    w.txtNetworkPort->setText(QStringLiteral("192.168.0.12:35000"));
    w.cmdNetworkPort->click();
    // Kinds are told apart by the address of their single object. No particular port number is
    // demanded, just that neither the stored nor the current choice leads to a network adapter.
    QVERIFY(&Transports::kindOf(ComPortTable::devicePath(PortChoice::storedCommPort())) != &TcpTransport::kind());
    QVERIFY(&Transports::kindOf(ComPortTable::devicePath(BPortSelected)) != &TcpTransport::kind());
}

void tst_NetworkPort::silentAdapterFailsWithinThreeSeconds()
{
    // The adapter takes the connection and never says a word.
    QVERIFY2(link.startNetwork(presets::elm327v21(), presets::can11(), QHostAddress(QHostAddress::LocalHost), 1.0),
             qPrintable(link.errorText()));
    // The simulator's TCP side keeps accepting connections while the chip behind it is without
    // power, so the connect succeeds and the requests go unanswered.
    link.simulator().chip().setPowered(false);
    QElapsedTimer clock;
    qint64 firstRequest = -1;
    QObject::connect(&link.simulator(), &Simulator::traffic, this, [&](const QByteArray &, bool fromProgram, qint32) {
        if (fromProgram && firstRequest < 0)
            firstRequest = clock.elapsed();
    });
    clock.start();
    panel().cmdConnect_Click();
    // Proves that the connection was made and something was sent; with -1 the time difference
    // below would mean nothing.
    QVERIFY(firstRequest >= 0);
    // Measured from the first request, so the time taken by the TCP connect is not counted.
    QVERIFY2(clock.elapsed() - firstRequest < 3000, qPrintable(QString::number(clock.elapsed() - firstRequest)));
    // One unanswered reset is enough to give up: no second try and no other command follows.
    QCOMPARE(link.simulator().receivedLines(), (QStringList{"ATWS"}));
    QCOMPARE(link.env().messages.size(), 1);
    // The reason and hint are those of an address that never answers, but the line with Lang[194]
    // and the port number is absent, as the port itself did open.
    QCOMPARE(link.env().messages[0].text, link.simulator().network()->endpoint() + QStringLiteral(" ") + Lang[827]
                                              + QStringLiteral("\n") + Lang[830]);
    QVERIFY(!Link::instance().Comm1->isOpen());
    QCOMPARE(panel().cmdConnect->text(), Lang[1]);
}

void tst_NetworkPort::searchTriesTheAdapterAfterTheSerialPorts()
{
    // A pseudo-terminal with nobody answering stands for a serial port without an adapter. It has
    // to stay open during the search, so that COM1 can be opened and tried.
    Pty silent;
    QVERIFY(silent.open());
    Simulator adapter(presets::elm327v21(), presets::can11());
    QVERIFY2(adapter.listen(), qPrintable(adapter.errorText()));
    link.startWithPorts({QStringLiteral("1=") + silent.slavePath()}, 0.04);
    // The variable holds COM1 alone, so the stored address becomes COM2.
    ComPortTable::setStoredAddresses(TcpTransport::kind(), {adapter.network()->endpoint()});
    HintAnswers hints;
    util().cmdFindPorts_Click();

    QCOMPARE(Settings::get(QStringLiteral("CommPort")), QStringLiteral("2"));
    QCOMPARE(Settings::get(QStringLiteral("SelIF")), QStringLiteral("1"));
    const QStringList lines = traffic();
    const qsizetype com1 = lines.indexOf(QStringLiteral("Start searching COM1"));
    const qsizetype com2 = lines.indexOf(QStringLiteral("Start searching COM2"));
    // indexOf() gives -1 for a missing line, so this also proves that both searches were logged,
    // COM1 before COM2.
    QVERIFY(com1 > 0 && com2 > com1);
    // Cut off at COM2, because the attempts on COM1 may log ELM searches of their own.
    const QStringList adapterLines = lines.mid(com2);
    // One ELM probe on the adapter, without a speed.
    QCOMPARE(adapterLines.filter(QStringLiteral("Start searching ELM interfaces")),
             QStringList{QStringLiteral("Start searching ELM interfaces , ") + Lang[826] + QStringLiteral(" !")});
    QVERIFY(adapterLines.contains(QStringLiteral("Receive: ELM327v2.1")));
    // The search stores what it found but leaves no connection open; connecting is a separate
    // step.
    QVERIFY(!Link::instance().Comm1->isOpen());
}

// Supplies main() with the application object the windows need. The moc file is included below
// because the test class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(tst_NetworkPort)
#include "tst_networkport.moc"
