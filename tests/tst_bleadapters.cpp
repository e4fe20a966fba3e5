// Bluetooth LE adapters through the real windows, on Qt's Bluetooth stack against the BlueZ
// stand-in on a private system bus with the simulated chip behind the adapter: the utilities
// window's search, Add and Remove, and its messages without Bluetooth or without an adapter; a
// connect through the control panel on the kept adapter, live data, a link lost in a recording, and
// BlueZ stopped in a run.
#include "bluez/PrivateBluez.h"
#include "common/General.h"
#include "displays/LedReadout.h"
#include "frame/frmControl.h"
#include "frame/frmMDI.h"
#include "link/Link.h"
#include "link/LinkState.h"
#include "link/PortChoice.h"
#include "livedata/channels/Recording.h"
#include "livedata/frmRealtime.h"
#include "platform/ComPortTable.h"
#include "platform/Forms.h"
#include "platform/OutsideText.h"
#include "platform/SerialPortControl.h"
#include "platform/Settings.h"
#include "platform/ToolkitTexts.h"
#include "platform/transport/BleTransport.h"
#include "platform/transport/TcpTransport.h"
#include "sim/Pty.h"
#include "support/ShownText.h"
#include "support/SimulatedLink.h"
#include "tools/frmUtil.h"

#include <QCheckBox>
#include <QScrollBar>
#include <QComboBox>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

namespace {

frmUtil &util() { return frmUtil::instance(); }
frmControl &panel() { return frmControl::instance(); }
frmRealtime &rt() { return frmRealtime::instance(); }

QStringList items(const QComboBox *list)
{
    QStringList all;
    for (int i = 0; i < list->count(); ++i)
        all << list->itemText(i);
    return all;
}

// The Bluetooth LE list's entries whole, as their tool tips read.
QStringList entries(const QComboBox *list)
{
    QStringList all;
    for (int i = 0; i < list->count(); ++i)
        all << shownText(list->itemData(i, Qt::ToolTipRole).toString());
    return all;
}

constexpr int kScanMs = 1000;
const QString kAdapterEntry = QStringLiteral("OBDII  AA:BB:CC:11:22:33  -70 dBm");
const QString kNamelessEntry = QStringLiteral("C0-FF-EE-00-00-01  C0:FF:EE:00:00:01  -60 dBm");
const QString kAdapterName = QStringLiteral("OBDII AA:BB:CC:11:22:33");

// Whether the closed list shows its text whole, without the style cutting it, beginning with the
// name's first characters (not an ellipsis alone) and ending in the whole address.
bool shownWhole(const QComboBox *box, const QString &head, const QString &tail)
{
    QStyleOptionComboBox option;
    option.initFrom(box);
    const QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
    return box->fontMetrics().horizontalAdvance(box->currentText()) <= field.width() - 2
        && box->currentText().startsWith(head) && box->currentText().endsWith(tail);
}

// Whether the closed list's text, where it cuts the name short, shows the escaped form of a
// beginning of the name: whole characters and whole escapes before the ellipsis.
bool cutBetweenEscapes(const QString &closed, const QString &name)
{
    const qsizetype ellipsis = closed.indexOf(QChar(0x2026));
    if (ellipsis < 0)
        return true;
    const QString head = closed.left(ellipsis);
    for (qsizetype k = 0; k <= name.size(); ++k) {
        if (k > 0 && name.at(k - 1).isHighSurrogate())
            continue; // not between the halves of a character beyond the first 65536
        const QString escaped = OutsideText::escaped(QStringView(name).first(k));
        if (escaped == head)
            return true;
        if (escaped.size() > head.size())
            break;
    }
    return false;
}

// The entries' accessible texts, and the closed list's.
QStringList accessibleTexts(const QComboBox *list)
{
    QStringList all;
    for (int i = 0; i < list->count(); ++i)
        all << list->itemData(i, Qt::AccessibleTextRole).toString();
    return all;
}

// Whether the open list is wide enough for its longest entry.
bool openListFits(QComboBox *box)
{
    box->showPopup();
    int widest = 0;
    for (const QString &entry : entries(box))
        widest = qMax(widest, box->fontMetrics().horizontalAdvance(entry));
    const bool fits = box->view()->viewport()->width() > widest;
    box->hidePopup();
    return fits;
}

} // namespace

class tst_BleAdapters : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void searchListsAdaptersAndTheButtonStopsIt();
    void searchShowsTheWholeAddressAndTheNameSentLate();
    void namesFromTheAirShownSafely_data();
    void namesFromTheAirShownSafely();
    void namesOfNoWidthFitAtOnce_data();
    void namesOfNoWidthFitAtOnce();
    void keptAdapterFollowsItsNewName();
    void addAndRemove();
    void searchWithoutAnAdapterOrBluetooth_data();
    void searchWithoutAnAdapterOrBluetooth();
    void connectLiveDataAndALinkLostInARecording();
    void bluezStoppedInARunSaysWhatToDo();
    void connectWithBluetoothOff();
    void messageReadsTheNameAsWritten();
    void keptAdapterConnectsAfterRestarts();

private:
    // The stand-in with these switches, the program on a COM table without a real port, and the
    // utilities window's search run to its end.
    void search(const QStringList &options = {});
    // The adapter the search found kept as COM2 and chosen, as the user does.
    void keepAndChoose();

    PrivateBluez bluez;
    SimulatedLink link;
};

void tst_BleAdapters::initTestCase()
{
    QVERIFY2(bluez.startBus(), qPrintable(bluez.errorText()));
}

void tst_BleAdapters::cleanup()
{
    link.stop();
    Settings::clearAll();
    bluez.stop();
}

void tst_BleAdapters::search(const QStringList &options)
{
    QVERIFY2(bluez.start(options), qPrintable(bluez.errorText()));
    link.startWithPorts({QStringLiteral("1=/nonexistent/tty")});
    frmUtil &w = util();
    w.setBleScanTimeForTest(kScanMs);
    w.cmdBleScan->click();
    QTRY_COMPARE_WITH_TIMEOUT(w.cmdBleScan->text(), Lang[688], 3 * kScanMs);
}

void tst_BleAdapters::searchListsAdaptersAndTheButtonStopsIt()
{
    QVERIFY2(bluez.start(), qPrintable(bluez.errorText()));
    link.startWithPorts({QStringLiteral("1=/nonexistent/tty")});
    frmUtil &w = util();
    QCOMPARE(w.cmdBleScan->text(), Lang[688]);
    QVERIFY(!w.cmdBlePort->isEnabled());
    w.setBleScanTimeForTest(kScanMs);
    QElapsedTimer clock;
    clock.start();
    w.cmdBleScan->click();
    // While it runs the button stops it, and the bar shows how far it has come.
    QCOMPARE(w.cmdBleScan->text(), ToolkitTexts::buttonText(QMessageBox::Cancel));
    QCOMPARE(w.prgBleScan->maximum(), kScanMs);
    QTRY_VERIFY(w.prgBleScan->value() > 0);
    QTRY_COMPARE_WITH_TIMEOUT(w.cmdBleScan->text(), Lang[688], 3 * kScanMs);
    // The adapter first, before a stronger device that advertises nothing; the heart-rate band,
    // the strongest, is left out.
    QCOMPARE(entries(w.cboBle), (QStringList{kAdapterEntry, kNamelessEntry}));
    QCOMPARE(w.cboBle->toolTip(), kAdapterEntry);
    QVERIFY2(shownWhole(w.cboBle, QStringLiteral("OBDII  "), QStringLiteral("AA:BB:CC:11:22:33")),
             qPrintable(w.cboBle->currentText()));
    QVERIFY(openListFits(w.cboBle));
    QCOMPARE(w.prgBleScan->value(), 0);
    QVERIFY(w.cmdBlePort->isEnabled());
    QCOMPARE(w.cmdBlePort->text(), Lang[730]);
    QVERIFY(link.env().messages.isEmpty());

    // Stopped early: no message, and a search after it runs afresh.
    clock.restart();
    w.cmdBleScan->click();
    QTest::qWait(200);
    w.cmdBleScan->click();
    QCOMPARE(w.cmdBleScan->text(), Lang[688]);
    QVERIFY(clock.elapsed() < kScanMs);
    QTest::qWait(kScanMs);
    QVERIFY(link.env().messages.isEmpty());
    QCOMPARE(w.cmdBleScan->text(), Lang[688]);
}

void tst_BleAdapters::searchShowsTheWholeAddressAndTheNameSentLate()
{
    // An adapter on 18F0 whose long name comes after it was first seen, as in a scan response:
    // the name takes the place of the address-made one, shortened so that the address shows
    // whole; the open list, the tool tip and the accessible texts have every entry whole.
    const QString name = QStringLiteral("OBDII Bluetooth 4.0 Car Diagnostic Scanner");
    search({"--layout", "18f0", "--late-name", "300", "--name", name});
    frmUtil &w = util();
    QCOMPARE(w.cboBle->count(), 2);
    QCOMPARE(entries(w.cboBle), (QStringList{name + QStringLiteral("  AA:BB:CC:11:22:33  -70 dBm"), kNamelessEntry}));
    QCOMPARE(w.cboBle->toolTip(), entries(w.cboBle).constFirst());
    QCOMPARE(accessibleTexts(w.cboBle), entries(w.cboBle));
    QCOMPARE(w.cboBle->accessibleDescription(), entries(w.cboBle).constFirst());
    QVERIFY2(shownWhole(w.cboBle, QStringLiteral("OBDII"), QStringLiteral("\u2026  AA:BB:CC:11:22:33")),
             qPrintable(w.cboBle->currentText()));
    QVERIFY(openListFits(w.cboBle));
    // Kept by the name it sent.
    w.cmdBlePort->click();
    QCOMPARE(ComPortTable::storedAdapters(BleTransport::kind()), (QList<Transports::StoredAdapter>{{"AA:BB:CC:11:22:33", name}}));
    QCOMPARE(w.cboPort->currentText(), QStringLiteral("COM2 = BLE ") + name + QStringLiteral(" AA:BB:CC:11:22:33"));
}

void tst_BleAdapters::namesFromTheAirShownSafely_data()
{
    QTest::addColumn<QString>("name");  // as the adapter advertises it
    QTest::addColumn<QString>("shown"); // as the search list shows it
    QTest::addColumn<QString>("kept");  // as the port list shows it kept, its white space made one blank
    const QString forged = QStringLiteral("AA:BB:CC:66:66:66 OBDII -30 dBm");
    QTest::newRow("a line end and a second adapter") << "Car\n" + forged << "Car\\n" + forged << "Car " + forged;
    QTest::newRow("terminal escapes") << "\x1b]0;owned\x07\x1b[2J" << "\\x1B]0;owned\\x07\\x1B[2J"
                                      << "\\x1B]0;owned\\x07\\x1B[2J";
    QTest::newRow("a right-to-left override") << QString::fromUtf8("OBD\u202E33:22:11") << "OBD\\u202E33:22:11"
                                              << "OBD\\u202E33:22:11";
    const QString bounded = QString(64, u'O') + "... (100000 characters)";
    QTest::newRow("100,000 characters") << QString(100000, u'O') << bounded << bounded;
    // The closed list cuts it between whole escapes, never inside one.
    const QString overrides(40, QChar(0x202E));
    QTest::newRow("overrides only") << overrides << QString(overrides).replace(QChar(0x202E), "\\u202E")
                                    << QString(overrides).replace(QChar(0x202E), "\\u202E");
    const QString cars = QString::fromUcs4(std::u32string(30, U'\U0001F697').c_str());
    QTest::newRow("characters beyond the first 65536") << cars << cars << cars;
    // Read as written, not taken for markup with a link to follow.
    const QString markup = QStringLiteral("<a href=\"http://example.org/\">OBD</a>");
    QTest::newRow("markup") << markup << markup << markup;
}

void tst_BleAdapters::namesFromTheAirShownSafely()
{
    // A name is whatever a device nearby advertises: the search list and the port list show it
    // escaped and bounded, on its one line, whole in the open list.
    QFETCH(QString, name);
    QFETCH(QString, shown);
    QFETCH(QString, kept);
    search({"--name", name});
    frmUtil &w = util();
    QCOMPARE(entries(w.cboBle).constFirst(), shown + "  AA:BB:CC:11:22:33  -70 dBm");
    QCOMPARE(accessibleTexts(w.cboBle).constFirst(), entries(w.cboBle).constFirst());
    QCOMPARE(shownText(w.cboBle->toolTip()), entries(w.cboBle).constFirst());
    QVERIFY2(shownWhole(w.cboBle, shown.left(3), QStringLiteral("AA:BB:CC:11:22:33")), qPrintable(w.cboBle->currentText()));
    QVERIFY2(cutBetweenEscapes(w.cboBle->currentText(), name), qPrintable(w.cboBle->currentText()));
    QVERIFY(openListFits(w.cboBle));
    w.cmdBlePort->click();
    const QString port = "COM2 = BLE " + kept + " AA:BB:CC:11:22:33";
    QCOMPARE(w.cboPort->currentText(), port);
    QCOMPARE(shownText(w.cboPort->toolTip()), port);
    QCOMPARE(shownText(w.cboPort->itemData(w.cboPort->currentIndex(), Qt::ToolTipRole).toString()), port);
}

void tst_BleAdapters::namesOfNoWidthFitAtOnce_data()
{
    QTest::addColumn<QString>("character"); // the name is 100,000 of them
    QTest::addColumn<bool>("stored");       // a kept adapter's name from the settings, not the air
    QTest::newRow("zero-width spaces") << QStringLiteral("\u200B") << false;
    QTest::newRow("combining accents") << QStringLiteral("\u0301") << false;
    QTest::newRow("zero-width spaces, kept") << QStringLiteral("\u200B") << true;
}

void tst_BleAdapters::namesOfNoWidthFitAtOnce()
{
    // A name of characters that take no room: the closed list fits no more of it than its first
    // 64 characters, and the window goes on at once.
    QFETCH(QString, character);
    QFETCH(bool, stored);
    const QString name = character.repeated(100000);
    const QString address = QStringLiteral("AA:BB:CC:11:22:33");
    QElapsedTimer clock;
    clock.start();
    if (stored) {
        QVERIFY2(bluez.start(), qPrintable(bluez.errorText()));
        link.startWithPorts({QStringLiteral("1=/nonexistent/tty")});
        ComPortTable::setStoredAdapters(BleTransport::kind(), {{address, name}});
        frmUtil &w = util();
        w.cmdFindOnlyCOMPort();
        const int kept = w.cboPort->findData("ble:" + address);
        QVERIFY(kept >= 0);
        w.cboPort->setCurrentIndex(kept);
        emit w.cboPort->activated(kept);
    } else {
        search({"--name", character, "--name-repeat", "100000"});
    }
    frmUtil &w = util();
    QVERIFY2(clock.elapsed() < 3 * kScanMs + 2000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(w.cboBle->currentData().toString(), address);
    const QString closed = w.cboBle->currentText();
    QVERIFY2(closed.contains("  " + address), qPrintable(closed));
    QVERIFY2(closed.count(character) <= OutsideText::kNameMost, qPrintable(QString::number(closed.count(character))));
    QCOMPARE(entries(w.cboBle).constFirst().left(OutsideText::kNameMost + 3), name.left(OutsideText::kNameMost) + "...");
}

void tst_BleAdapters::keptAdapterFollowsItsNewName()
{
    // Kept as "Vgate" and chosen; the adapter now advertises another name: the search keeps that,
    // and the port list shows it, still chosen.
    QVERIFY2(bluez.start(), qPrintable(bluez.errorText()));
    link.startWithPorts({QStringLiteral("1=/nonexistent/tty")});
    ComPortTable::setStoredAdapters(BleTransport::kind(), {{QStringLiteral("AA:BB:CC:11:22:33"), QStringLiteral("Vgate")},
                               {QStringLiteral("C0:FF:EE:00:00:01"), QString()}});
    frmUtil &w = util();
    w.cmdFindOnlyCOMPort();
    w.cboPort->setCurrentIndex(w.cboPort->findText(QStringLiteral("COM2 = BLE Vgate AA:BB:CC:11:22:33")));
    w.setBleScanTimeForTest(kScanMs);
    w.cmdBleScan->click();
    QTRY_COMPARE_WITH_TIMEOUT(w.cmdBleScan->text(), Lang[688], 3 * kScanMs);
    // The device without a name of its own keeps none.
    QCOMPARE(ComPortTable::storedAdapters(BleTransport::kind()), (QList<Transports::StoredAdapter>{{"AA:BB:CC:11:22:33", "OBDII"}, {"C0:FF:EE:00:00:01", ""}}));
    QCOMPARE(items(w.cboPort), (QStringList{"COM2 = BLE " + kAdapterName, "COM3 = BLE C0:FF:EE:00:00:01"}));
    QCOMPARE(w.cboPort->currentText(), "COM2 = BLE " + kAdapterName);
    QCOMPARE(w.cboPort->toolTip(), "COM2 = BLE " + kAdapterName); // not the old name
}

void tst_BleAdapters::addAndRemove()
{
    search();
    frmUtil &w = util();
    ComPortTable::setStoredAddresses(TcpTransport::kind(), {QStringLiteral("192.168.0.10:35000")});
    w.cmdFindOnlyCOMPort();
    // Add keeps the adapter by address and name, numbered after the network adapter.
    w.cmdBlePort->click();
    QCOMPARE(ComPortTable::storedAdapters(BleTransport::kind()), (QList<Transports::StoredAdapter>{{"AA:BB:CC:11:22:33", "OBDII"}}));
    QCOMPARE(items(w.cboPort), (QStringList{"COM2 = 192.168.0.10:35000", "COM3 = BLE OBDII AA:BB:CC:11:22:33"}));
    QCOMPARE(w.cboPort->currentText(), QStringLiteral("COM3 = BLE OBDII AA:BB:CC:11:22:33"));
    QCOMPARE(w.cmdBlePort->text(), Lang[731]);
    // A device without a name of its own is kept by its address alone.
    w.cboBle->setCurrentIndex(1);
    QCOMPARE(w.cmdBlePort->text(), Lang[730]);
    w.cmdBlePort->click();
    QCOMPARE(ComPortTable::describe(4), QStringLiteral("COM4 = BLE C0:FF:EE:00:00:01"));
    // The probe lists them too, untried.
    w.cmdFindOnlyCOMPort();
    QCOMPARE(items(w.cboPort), (QStringList{"COM2 = 192.168.0.10:35000", "COM3 = BLE OBDII AA:BB:CC:11:22:33",
                                            "COM4 = BLE C0:FF:EE:00:00:01"}));

    // Chosen as the port, then the network adapter before it removed: both adapters move up, in
    // the list as in the choice.
    w.cboPort->setCurrentIndex(1);
    w.cmdSelectPort->click();
    QCOMPARE(BPortSelected, 3);
    w.txtNetworkPort->setText(QStringLiteral("192.168.0.10:35000"));
    w.cmdNetworkPort->click();
    QCOMPARE(items(w.cboPort), (QStringList{"COM2 = BLE OBDII AA:BB:CC:11:22:33", "COM3 = BLE C0:FF:EE:00:00:01"}));
    QCOMPARE(BPortSelected, 2);
    QCOMPARE(PortChoice::storedCommPort(), 2);

    // Choosing a kept adapter in the port list offers it for removal, also one the last search
    // did not find.
    w.cboBle->clear();
    w.cboPort->setCurrentIndex(0);
    emit w.cboPort->activated(0);
    QCOMPARE(w.cboBle->toolTip(), QStringLiteral("OBDII  AA:BB:CC:11:22:33"));
    QCOMPARE(w.cmdBlePort->text(), Lang[731]);
    w.cmdBlePort->click();
    QCOMPARE(ComPortTable::storedAdapters(BleTransport::kind()), (QList<Transports::StoredAdapter>{{"C0:FF:EE:00:00:01", ""}}));
    QCOMPARE(items(w.cboPort), QStringList{"COM2 = BLE C0:FF:EE:00:00:01"});
    QCOMPARE(w.cmdBlePort->text(), Lang[730]);
    // The chosen adapter itself removed: the choice lands on no other adapter.
    QVERIFY(&Transports::kindOf(ComPortTable::devicePath(BPortSelected)) != &BleTransport::kind());
}

void tst_BleAdapters::searchWithoutAnAdapterOrBluetooth_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("message");
    QTest::addColumn<MessageBox::Icon>("icon");
    QTest::newRow("only a heart-rate band in reach") << QStringList{QStringLiteral("--band-only")} << 882
                                                     << MessageBox::Icon::Information;
    QTest::newRow("Bluetooth off") << QStringList{QStringLiteral("--powered-off")} << 883
                                   << MessageBox::Icon::Exclamation;
    // Nothing of what it saw before stays.
    QTest::newRow("Bluetooth switched off in the search") << QStringList{"--power-off-after", "300"} << 883
                                                          << MessageBox::Icon::Exclamation;
    QTest::newRow("no Bluetooth adapter") << QStringList{QStringLiteral("--no-adapter")} << 883
                                          << MessageBox::Icon::Exclamation;
}

void tst_BleAdapters::searchWithoutAnAdapterOrBluetooth()
{
    QFETCH(QStringList, options);
    QFETCH(int, message);
    QFETCH(MessageBox::Icon, icon);
    search(options);
    QCOMPARE(link.env().messages.size(), 1);
    QCOMPARE(link.env().messages[0].text, Lang[message]);
    QCOMPARE(link.env().messages[0].icon, icon);
    QCOMPARE(util().cboBle->count(), 0);
    QVERIFY(!util().cmdBlePort->isEnabled());
    QCOMPARE(util().prgBleScan->value(), 0);
}

void tst_BleAdapters::keepAndChoose()
{
    frmUtil &w = util();
    w.cboBle->setCurrentIndex(w.cboBle->findData(QStringLiteral("AA:BB:CC:11:22:33")));
    w.cmdBlePort->click();
    QCOMPARE(w.cboPort->currentText(), QStringLiteral("COM2 = BLE ") + kAdapterName);
    w.cmdSelectPort->click();
    QCOMPARE(BPortSelected, 2);
}

void tst_BleAdapters::connectLiveDataAndALinkLostInARecording()
{
    // The link goes down after the connect and a few scans, in the recording.
    search({QStringLiteral("--drop-after"), QStringLiteral("80")});
    keepAndChoose();
    frmUtil &w = util();
    bool locked = false;
    QTimer::singleShot(50, this, [&] { locked = !w.cmdBleScan->isEnabled() && !w.cmdBlePort->isEnabled(); });
    panel().cmdConnect_Click();
    QCOMPARE(panel().cmdConnect->text(), Lang[10]);
    QVERIFY(locked);
    QCOMPARE(Link::instance().panelText(Link::stbPort), Lang[168] + QStringLiteral(": COM2- ") + Lang[881]);

    // Live data until three scans have shown their values.
    pickChannel(1, QStringLiteral("0D"));
    pickChannel(2, QStringLiteral("0C"));
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [] {
        if (rt().lblCount->text().toInt() >= 3)
            rt().cmdStop_Click();
    });
    watch.start(5);
    rt().cmdStart_Click();
    watch.stop();
    QVERIFY(Link::instance().Comm1->isOpen());
    QVERIFY2(rt().display(1)->shown().contains(QRegularExpression(QStringLiteral("\\d"))), qPrintable(rt().display(1)->shown()));
    QVERIFY2(rt().display(2)->shown().contains(QRegularExpression(QStringLiteral("\\d"))), qPrintable(rt().display(2)->shown()));

    // A recording of all four channels, which the lost link ends and keeps.
    pickChannel(3, QStringLiteral("05"));
    pickChannel(4, QStringLiteral("11"));
    rt().Check1->setChecked(true);
    rt().HScroll6->setValue(1000);
    QTimer watchdog;
    watchdog.setSingleShot(true);
    connect(&watchdog, &QTimer::timeout, this, [] { rt().cmdStop_Click(); });
    watchdog.start(30000);
    rt().cmdStart_Click();
    QVERIFY(watchdog.isActive());
    QVERIFY(!Link::instance().Comm1->isOpen());
    QVERIFY(Rec.sampleCount >= 2);
    QVERIFY(Rec.channel(4).value[1]);
    QVERIFY(rt().cmdStart->isEnabled() && !rt().cmdStop->isEnabled());
    QTRY_COMPARE(panel().cmdConnect->text(), Lang[1]);
    QVERIFY(!link.env().messages.isEmpty());
    QCOMPARE(link.env().messages[0].text, "The Bluetooth adapter " + kAdapterName + " was lost: the link went down");
    QVERIFY(w.cmdBleScan->isEnabled() && w.cmdBlePort->isEnabled());
}

void tst_BleAdapters::bluezStoppedInARunSaysWhatToDo()
{
    // bluetoothd leaves the bus in a live run, restarted soon after: the box names the adapter and
    // says that BlueZ stopped and how to restart it.
    search({QStringLiteral("--leave-after"), QStringLiteral("60"), QStringLiteral("--back-after"), QStringLiteral("300")});
    keepAndChoose();
    panel().cmdConnect_Click();
    QCOMPARE(panel().cmdConnect->text(), Lang[Text::RefreshCaption]);
    pickChannel(1, QStringLiteral("0D"));
    // A run the loss does not end is stopped, and fails below rather than hangs.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    connect(&watchdog, &QTimer::timeout, this, [] { rt().cmdStop_Click(); });
    watchdog.start(30000);
    MessageBox::setInterceptor({}); // the real box, as the user reads it
    const QStringList read = messageBoxesRead([] { rt().cmdStart_Click(); });
    MessageBox::setInterceptor([this](const MessageBox::Request &r) {
        link.env().messages.append(r);
        return link.env().nextAnswer;
    });
    QVERIFY(watchdog.isActive());
    const QString reason = QStringLiteral("Bluetooth (BlueZ) stopped, and the link with it: connect again; if Bluetooth "
                                          "does not come back, restart it (sudo systemctl restart bluetooth)");
    QCOMPARE(read, QStringList{"The Bluetooth adapter " + kAdapterName + " was lost: " + reason});
    QVERIFY(!Link::instance().Comm1->isOpen());
    QTRY_COMPARE(panel().cmdConnect->text(), Lang[Text::ConnectCaption]);
}

void tst_BleAdapters::connectWithBluetoothOff()
{
    QVERIFY2(bluez.start({QStringLiteral("--powered-off")}), qPrintable(bluez.errorText()));
    link.startWithPorts({QStringLiteral("1=/nonexistent/tty")});
    ComPortTable::setStoredAdapters(BleTransport::kind(), {{QStringLiteral("AA:BB:CC:11:22:33"), QStringLiteral("OBDII")}});
    util().cmdFindOnlyCOMPort();
    util().cboPort->setCurrentIndex(util().cboPort->findText(QStringLiteral("COM2 = BLE ") + kAdapterName));
    util().cmdSelectPort->click();
    QElapsedTimer clock;
    clock.start();
    panel().cmdConnect_Click();
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(link.env().messages.size(), 1);
    QCOMPARE(link.env().messages[0].text, Lang[194] + QStringLiteral("2\n")
                                              + Lang[879].arg(kAdapterName, QStringLiteral("Bluetooth is switched off"))
                                              + QStringLiteral("\n") + Lang[880]);
    QVERIFY(!Link::instance().Comm1->isOpen());
    QCOMPARE(panel().cmdConnect->text(), Lang[1]);
}

void tst_BleAdapters::messageReadsTheNameAsWritten()
{
    // The box that says a kept adapter was lost, its name on the first line, reads the name as
    // written, markup and all, not as a link to follow.
    const QString name = QStringLiteral("<a href=\"http://example.org/\">OBD</a>");
    const QString address = QStringLiteral("AA:BB:CC:11:22:33");
    link.startWithPorts({});
    ComPortTable::setStoredAdapters(BleTransport::kind(), {{address, name}});
    const QString lost = Lang[Text::BleAdapterLostMessage].arg(
        ComPortTable::adapterName(ComPortTable::pathOf(BleTransport::kind(), address)), QStringLiteral("the link went down"));
    QVERIFY(lost.startsWith("The Bluetooth adapter " + name + " " + address));
    MessageBox::setInterceptor({}); // the real box
    const QStringList read = messageBoxesRead([&] { MessageBox::show(lost, MessageBox::Icon::Exclamation); });
    MessageBox::setInterceptor([this](const MessageBox::Request &r) {
        link.env().messages.append(r);
        return link.env().nextAnswer;
    });
    QCOMPARE(read, QStringList{lost});
}

void tst_BleAdapters::keptAdapterConnectsAfterRestarts()
{
    // Kept and chosen as COM2, after a serial port, the day before; each day the program starts
    // afresh with its settings, and bluetoothd, restarted, knows the adapter only once a search
    // sees it.
    sim::Pty serial;
    QVERIFY(serial.open());
    link.startWithPorts({QStringLiteral("1=") + serial.slavePath()});
    ComPortTable::setStoredAdapters(BleTransport::kind(), {{QStringLiteral("AA:BB:CC:11:22:33"), QStringLiteral("OBDII")}});
    Settings::save(QStringLiteral("CommPort"), QStringLiteral("2"));
    Settings::save(QStringLiteral("CommPortAddress"), QStringLiteral("ble:AA:BB:CC:11:22:33"));
    Settings::save(QStringLiteral("SelIF"), QStringLiteral("1"));
    for (int day = 1; day <= 2; ++day) {
        QVERIFY2(bluez.start({QStringLiteral("--unknown")}), qPrintable(bluez.errorText()));
        Forms::unloadAll();
        frmMDI::instance();
        // The port list and the status bar name the chosen port.
        QCOMPARE(util().cboPort->count(), 2);
        QCOMPARE(util().cboPort->currentText(), QStringLiteral("COM2 = BLE ") + kAdapterName);
        QCOMPARE(Link::instance().panelText(Link::stbPort), Lang[168] + QStringLiteral(": COM2- ") + Lang[164]);
        panel().cmdConnect_Click();
        QVERIFY2(link.env().messages.isEmpty(), qPrintable(link.env().messages.value(0).text));
        QCOMPARE(panel().cmdConnect->text(), Lang[10]);
        QVERIFY(Link::instance().Comm1->isOpen());
        QCOMPARE(Link::instance().panelText(Link::stbPort), Lang[168] + QStringLiteral(": COM2- ") + Lang[881]);
    }
}

QTEST_MAIN(tst_BleAdapters)
#include "tst_bleadapters.moc"
