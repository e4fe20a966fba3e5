// The utilities window's port and interface choice, and the search progress window.
#include "common/General.h"
#include "displays/LedReadout.h"
#include "frame/frmMDI.h"
#include "link/frmCounter.h"
#include "link/LinkState.h"
#include "platform/SerialPortControl.h"
#include "platform/Settings.h"
#include "platform/WaitBox.h"
#include "sim/Pty.h"
#include "support/SimulatedLink.h"
#include "tools/frmUtil.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

// Each test gives the simulated link the COM table it needs, works the utilities or progress
// window through its own handlers, and compares the widgets with the program's global variables
// and stored settings. The windows come from instance(), and choices such as SelIF or
// SearchByFinder are globals, so a test first sets the state it starts from instead of relying on
// a fresh one. The link is started at the head of a test and stopped in cleanup(), which Qt Test
// also runs after a failed check.
class tst_PortSelection : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void interfaceChoice_data();
    void interfaceChoice();
    void speedOptionOnlyForElm327();
    void probeListsFreeAndBusyPorts();
    void probeWithoutPorts();
    void probeListsTableEntriesBeyondCom32();
    void listAllAndSetPort();
    void countdown();
    void elapsedTimeAndCancel();

private:
    SimulatedLink link; // only its COM table and environment
};

// Runs after every data row too, so each row of interfaceChoice() starts the link anew.
void tst_PortSelection::cleanup()
{
    link.stop();
}

void tst_PortSelection::interfaceChoice_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("storedSpeed");
    QTest::addColumn<QString>("settings");
    QTest::addColumn<bool>("moby");
    // An index into OptionBaud: 3 stands for 9600 and 4 for 38400.
    QTest::addColumn<int>("speedOption");
    QTest::addColumn<bool>("speedsEnabled");
    QTest::newRow("ELM320/322/323") << 0 << "" << "9600,N,8,1" << false << 3 << false;
    QTest::newRow("ELM327 default") << 1 << "" << "38400,N,8,1" << false << 4 << true;
    QTest::newRow("ELM327 at 9600") << 1 << "9600" << "9600,N,8,1" << false << 3 << true;
    // The stored 38400 must have no effect here: a stored speed counts for index 1 alone.
    QTest::newRow("mOByDic") << 2 << "38400" << "9600,N,8,1" << true << 3 << false;
}

void tst_PortSelection::interfaceChoice()
{
    QFETCH(int, index);
    QFETCH(QString, storedSpeed);
    link.startWithPorts({});
    frmUtil &util = frmUtil::instance();
    // Saved before the choice is made, because choosing index 1 takes the stored speed up. With
    // nothing stored that row expects 38400.
    if (!storedSpeed.isEmpty())
        Settings::save(QStringLiteral("ELM327Baud"), storedSpeed);
    // Start from another choice so that the selection changes.
    util.optInterface[index == 1 ? 0 : 1]->setChecked(true);
    // Rows 0 and 2 arrive here from index 1, so the line settings must come back to 9600 and the
    // speed options must be disabled again.
    util.optInterface[index]->setChecked(true);

    QCOMPARE(int(SelIF), index);
    QTEST(SerialSettings, "settings");
    QTEST(MobyChip, "moby");
    QFETCH(int, speedOption);
    QVERIFY(util.OptionBaud[speedOption]->isChecked());
    QTEST(util.OptionBaud[3]->isEnabled(), "speedsEnabled");
    QFETCH(bool, speedsEnabled);
    // The line is black (0) while the speeds can be chosen and light grey (0xC0C0C0) while they
    // cannot.
    QCOMPARE(util.lineColour(), speedsEnabled ? 0u : 0xC0C0C0u);
    QCOMPARE(Settings::get(QStringLiteral("SelIF")), QString::number(index));
    QCOMPARE(Settings::get(QStringLiteral("MobyChip")), Settings::boolText(index == 2));
}

// Under interface 1 a speed option sets the line and is stored as ELM327Baud. Under interface 0 it
// still sets the line but leaves the stored speed alone.
void tst_PortSelection::speedOptionOnlyForElm327()
{
    link.startWithPorts({});
    frmUtil &util = frmUtil::instance();
    util.optInterface[1]->setChecked(true);
    util.OptionBaud[3]->setChecked(true);
    QCOMPARE(ELM327Baud, QStringLiteral("9600"));
    QCOMPARE(Settings::get(QStringLiteral("ELM327Baud")), QStringLiteral("9600"));
    util.OptionBaud[4]->setChecked(true);
    QCOMPARE(SerialSettings, QStringLiteral("38400,N,8,1"));

    util.optInterface[0]->setChecked(true);
    // Stores a speed other than the one picked below, so that a wrong write of 9600 would show.
    Settings::save(QStringLiteral("ELM327Baud"), QStringLiteral("38400"));
    util.OptionBaud[3]->setEnabled(true);
    // Interface 0 has already checked option 3, and a radio button signals only a change. Going to
    // 4 first makes the next line a real change.
    util.OptionBaud[4]->setChecked(true);
    util.OptionBaud[3]->setChecked(true);
    QCOMPARE(SerialSettings, QStringLiteral("9600,N,8,1"));
    QCOMPARE(Settings::get(QStringLiteral("ELM327Baud")), QStringLiteral("38400"));
}

void tst_PortSelection::probeListsFreeAndBusyPorts()
{
    sim::Pty one, three;
    QVERIFY(one.open() && three.open());
    // An entry reads number=device. COM2 has none, so the probe must skip it.
    link.startWithPorts({"1=" + one.slavePath(), "3=" + three.slavePath()});
    SerialPortControl owner; // another program holds COM3
    // Opened after the table is in place, since number 3 gets its device from there.
    owner.setCommPort(3);
    QCOMPARE(owner.open(), CommError::None);

    frmUtil &util = frmUtil::instance();
    util.cmdFindOnlyCOMPort();
    // The busy COM3 is listed beside the free COM1: a port held elsewhere still exists.
    QCOMPARE(util.cboPort->count(), 2);
    QCOMPARE(util.cboPort->itemText(0), "COM1 = " + one.slavePath());
    QCOMPARE(util.cboPort->itemText(1), "COM3 = " + three.slavePath());
    QCOMPARE(util.cboPort->currentIndex(), 0);
    // Probing must neither close the other holder's port nor leave the program's own Comm1 open.
    QVERIFY(owner.isOpen());
    QVERIFY(!Link::instance().Comm1->isOpen());
    QCOMPARE(util.lblFindPorts->text(), Lang[727] + " \"" + Lang[685] + "\" " + Lang[728]);
}

void tst_PortSelection::probeWithoutPorts()
{
    link.startWithPorts({});
    frmUtil &util = frmUtil::instance();
    // A known text, because the probe appends its "nothing found" words to what the wait box
    // already shows.
    WaitBox::instance().messageLabel->setText(QStringLiteral("Wait"));
    util.cmdFindOnlyCOMPort();
    QCOMPARE(util.cboPort->count(), 0);
    QCOMPARE(WaitBox::instance().messageLabel->text(), QStringLiteral("Wait ") + Lang[739] + QStringLiteral(" !"));
}

// The table may number a serial port beyond the probe's COM1 to COM32: it is listed and chosen
// as any other, a number without its device is not. A number given twice is its first entry's,
// as kelvaro-cli lists it.
void tst_PortSelection::probeListsTableEntriesBeyondCom32()
{
    sim::Pty one, forty;
    QVERIFY(one.open() && forty.open());
    // Five entries give three ports: 33 has no device and the second 40 yields to the first.
    // Numbers 40 and 255 may share one device and are still listed separately.
    link.startWithPorts({"1=" + one.slavePath(), "33=/nonexistent/tty", "40=" + forty.slavePath(),
                         "40=/nonexistent/tty", "255=" + forty.slavePath()});
    frmUtil &util = frmUtil::instance();
    util.cmdFindOnlyCOMPort();
    QCOMPARE(util.cboPort->count(), 3);
    QCOMPARE(util.cboPort->itemText(1), "COM40 = " + forty.slavePath());
    QCOMPARE(util.cboPort->itemText(2), "COM255 = " + forty.slavePath());

    util.cboPort->setCurrentIndex(1);
    util.cmdSelectPort_Click();
    // The number comes from the chosen entry, not from its position: index 1 gives 40.
    QCOMPARE(BPortSelected, 40);
    QCOMPARE(Settings::get(QStringLiteral("CommPort")), QStringLiteral("40"));
    QVERIFY(link.env().messages.isEmpty());
}

// Unlike the probe, the full list holds COM1 to COM16 whether or not a device is there, so index n
// is COM n+1. Only numbers in the table show a device path.
void tst_PortSelection::listAllAndSetPort()
{
    sim::Pty three;
    QVERIFY(three.open());
    link.startWithPorts({"3=" + three.slavePath()});
    frmUtil &util = frmUtil::instance();
    util.CMDAll_Click();
    QCOMPARE(util.cboPort->count(), 16);
    QCOMPARE(util.cboPort->itemText(15), QStringLiteral("COM16"));
    QCOMPARE(util.cboPort->itemText(2), "COM3 = " + three.slavePath());

    util.cboPort->setCurrentIndex(2);
    util.cmdSelectPort_Click();
    QCOMPARE(BPortSelected, 3);
    QCOMPARE(Settings::get(QStringLiteral("CommPort")), QStringLiteral("3"));
    QCOMPARE(Link::instance().panelText(Link::stbPort), Lang[168] + QStringLiteral(": COM3- ") + Lang[164]);

    // An open port moves to the new number; one that cannot open brings the old number back.
    SerialPortControl *port = Link::instance().Comm1;
    QCOMPARE(port->open(), CommError::None);
    // Index 4 is COM5, which has no table entry, so opening it fails.
    util.cboPort->setCurrentIndex(4);
    util.cmdSelectPort_Click();
    QCOMPARE(link.env().messages.size(), 1);
    QCOMPARE(link.env().messages[0].icon, MessageBox::Icon::Exclamation);
    // After the failure the number is 3 again in the port and in the settings, yet the port, open
    // before, stays closed.
    QCOMPARE(port->commPort(), 3);
    QVERIFY(!port->isOpen());
    QCOMPARE(Settings::get(QStringLiteral("CommPort")), QStringLiteral("3"));
}

void tst_PortSelection::countdown()
{
    link.startWithPorts({});
    // Chooses the mode: false counts down from 12 without a cancel button, true counts elapsed
    // time up and can be cancelled.
    SearchByFinder = false;
    frmCounter &counter = frmCounter::instance();
    counter.showCounter();
    // Reads the two places as one text, tens first.
    auto seconds = [&] { return counter.secondsDigits[0]->shown() + counter.secondsDigits[1]->shown(); };
    QCOMPARE(seconds(), QStringLiteral("12"));
    QVERIFY(!counter.cancelButton->isVisible());
    // The timer's handler is called directly, so the test need not wait for real seconds.
    counter.secondsTimer_Timer();
    QCOMPARE(seconds(), QStringLiteral("11"));
    // One tick has gone, so eleven more bring 12 to 00, where the timer stops itself.
    for (int i = 0; i < 11; ++i)
        counter.secondsTimer_Timer();
    QCOMPARE(seconds(), QStringLiteral("00"));
    QVERIFY(!counter.secondsTimer->isActive());

    QStringList captions;
    // Seven ticks make one full cycle: one to six dots at indexes 0 to 5, then the bare word at
    // index 6.
    for (int i = 0; i < 7; ++i) {
        counter.captionDotsTimer_Timer();
        captions << counter.windowTitle();
    }
    QCOMPARE(captions.first(), QStringLiteral("Searching."));
    QCOMPARE(captions[5], QStringLiteral("Searching......"));
    QCOMPARE(captions.last(), QStringLiteral("Searching"));
    // Three characters do not fit the two places, which then show XX.
    counter.Anzeige1(QStringLiteral("123"));
    QCOMPARE(seconds(), QStringLiteral("XX"));
    counter.stop();
    QVERIFY(!counter.isVisible() && !counter.captionDotsTimer->isActive());
}

void tst_PortSelection::elapsedTimeAndCancel()
{
    link.startWithPorts({});
    SearchByFinder = true;
    // Cleared first, so that the check after the click proves the button set it.
    SearchCancel = false;
    frmCounter &counter = frmCounter::instance();
    counter.showCounter();
    // 59 ticks stay within the seconds; the sixtieth carries into the minutes and gives 01:00.
    for (int i = 0; i < 59; ++i)
        counter.secondsTimer_Timer();
    QCOMPARE(counter.secondsDigits[0]->shown() + counter.secondsDigits[1]->shown(), QStringLiteral("59"));
    counter.secondsTimer_Timer();
    QCOMPARE(counter.minutesDigits[0]->shown() + counter.minutesDigits[1]->shown(), QStringLiteral("01"));
    QCOMPARE(counter.secondsDigits[0]->shown() + counter.secondsDigits[1]->shown(), QStringLiteral("00"));

    // Cancelling raises the flag for the search to see, locks the button against a second click
    // and changes the caption, whose dots then go on from the new word.
    counter.cancelButton->click();
    QVERIFY(SearchCancel);
    QVERIFY(!counter.cancelButton->isEnabled());
    QCOMPARE(counter.windowTitle(), QStringLiteral("Canceling"));
    counter.captionDotsTimer_Timer();
    QCOMPARE(counter.windowTitle(), QStringLiteral("Canceling."));
    // The clock already stood at 01:00 and the caption has a dot, so the zeros and the bare
    // caption below can only come from the activation.
    for (int i = 0; i < 5; ++i)
        counter.secondsTimer_Timer();
    QEvent activate(QEvent::WindowActivate); // the user comes back to the window
    // sendEvent() delivers at once, so the result can be checked on the next line.
    QApplication::sendEvent(&counter, &activate);
    QCOMPARE(counter.minutesDigits[0]->shown() + counter.minutesDigits[1]->shown() + counter.secondsDigits[0]->shown()
                 + counter.secondsDigits[1]->shown(),
             QStringLiteral("0000"));
    QCOMPARE(counter.windowTitle(), QStringLiteral("Canceling"));
    QVERIFY(counter.cancelButton->isEnabled());
    counter.stop();
    // These globals outlive the test and cleanup() does not touch them.
    SearchCancel = false;
    SearchByFinder = false;
}

// The class has Q_OBJECT in a .cpp file, so moc's output is included after it.
QTEST_MAIN(tst_PortSelection)
#include "tst_portselection.moc"
