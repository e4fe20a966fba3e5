// The automatic interface search over simulated ports: silent ones, busy ones and simulated chips.
#include "common/General.h"
#include "frame/frmControl.h"
#include "frame/frmMain.h"
#include "frame/frmMDI.h"
#include "frame/TrafficListBox.h"
#include "link/frmCounter.h"
#include "link/LinkState.h"
#include "platform/frmInfo.h"
#include "platform/Hints.h"
#include "platform/SerialPortControl.h"
#include "platform/SerialRights.h"
#include "platform/Settings.h"
#include "sim/Presets.h"
#include "sim/Pty.h"
#include "support/OtherUser.h"
#include "support/SimulatedLink.h"
#include "tools/frmUtil.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>
#include <grp.h>
#include <optional>
#include <unistd.h>

using namespace sim;

namespace {

// The ruler line of the traffic list. It is compared as a whole line and also serves as an end
// mark for section(), so its length must match the program's exactly.
const QString kEquals(39, QLatin1Char('='));

// One row of the COM table: entry(2, "/dev/pts/5") gives 2=/dev/pts/5, so the search sees that
// device as COM2.
QString entry(int number, const QString &path)
{
    return QString::number(number) + QLatin1Char('=') + path;
}

ChipConfig withBaud(ChipConfig chip, qint32 baud)
{
    chip.bootBaud = baud;
    return chip;
}

// The lines the chip could hear: those the program sent at the given rate.
QStringList linesAt(const Simulator &simulator, qint32 baud)
{
    QStringList heard;
    for (const Simulator::Line &line : simulator.lines())
        if (sameRate(line.baud, baud))
            heard << line.text;
    return heard;
}

} // namespace

// A test builds its simulators or ptys, hands their paths to start(), writes marker texts into two
// status panels and calls search(), which returns when the whole search is over. Meanwhile
// hintAnswerer, fired by the event loop inside the search, answers the modal hints and notes their
// numbers. The test then compares settings, hints and traffic lines, and checkIdleAfterwards()
// confirms that the program is back at rest.
class tst_InterfaceSearch : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void findsElm327BehindSilentAndBusyPorts();
    void findsMobyDic();
    void findsElm327BeyondCom32();
    void storedChoice_data();
    void storedChoice();
    void extendedPassFindsFastElm327();
    void questionAnswersThenNothingFound();
    void errorLineClosingThePortEndsTheWait();
    void cancelDuringFirstMobyProbe();
    void portTheUserMayNotOpenIsExplained();
    void groupJoinedSinceLoggingInAsksOnlyForANewLogin();

private:
    // The program started with the given COM table; hint 18 is answered with yes18.
    void start(const QStringList &ports, bool yes18 = false);
    void search() { frmUtil::instance().cmdFindPorts_Click(); }
    // Lines from the first one equal to from up to (not including) the next one equal to to.
    QStringList section(const QString &from, const QString &to) const;
    void checkIdleAfterwards(int port);

    SimulatedLink link; // the simulators are the tests' own
    QList<int> hints; // numbers of the hint dialogs shown, in order
    bool answerYes18 = false;
    QTimer hintAnswerer;
};

void tst_InterfaceSearch::start(const QStringList &ports, bool yes18)
{
    link.startWithPorts(ports, 0.04);
    // These globals outlive a test; a search broken off in one test must not look running or
    // cancelled to the next.
    FinderRunning = SearchCancel = SearchByFinder = false;
    answerYes18 = yes18;
    hints.clear();
    // The hints are modal: answer each one as soon as it shows.
    hintAnswerer.setInterval(10);
    // start() runs again for each test and data row on the same timer. Without this, each call
    // would add one more answering lambda to those of earlier tests.
    hintAnswerer.disconnect();
    connect(&hintAnswerer, &QTimer::timeout, this, [this] {
        if (!frmInfo::isLoaded() || !frmInfo::instance().isVisible())
            return;
        frmInfo &w = frmInfo::instance();
        // Noted before the click, since the click lets the search go on and a later hint may
        // change HintNumber.
        hints << HintNumber;
        // Hint 18 asks whether to search again at extended speeds and has a yes and a no button;
        // the other hints the tests expect, 16 after a find and 17 after none, take the OK button.
        if (HintNumber == 18)
            (answerYes18 ? w.yesButton : w.noButton)->click();
        else
            w.okButton->click();
    });
    hintAnswerer.start();
    frmUtil::instance();
}

void tst_InterfaceSearch::cleanup()
{
    hintAnswerer.stop();
    link.stop();
}

QStringList tst_InterfaceSearch::section(const QString &from, const QString &to) const
{
    const QStringList all = traffic();
    const qsizetype begin = all.indexOf(from);
    if (begin < 0)
        return {};
    const qsizetype end = all.indexOf(to, begin + 1);
    return all.mid(begin, end < 0 ? -1 : end - begin);
}

// What every ending leaves behind.
void tst_InterfaceSearch::checkIdleAfterwards(int port)
{
    frmMDI::instance();
    frmUtil &util = frmUtil::instance();
    QVERIFY(!Link::instance().Comm1->isOpen());
    QVERIFY(!FinderRunning);
    QVERIFY(!frmCounter::instance().isVisible());
    QVERIFY(!frmCounter::instance().secondsTimer->isActive() && !frmCounter::instance().captionDotsTimer->isActive());
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(util.isEnabled() && frmControl::instance().isEnabled());
    for (QWidget *w : std::initializer_list<QWidget *>{util.optInterface[0], util.optInterface[1],
                                                       util.optInterface[2], util.cmdFindPorts, util.cmdSelectPort,
                                                       util.CMDAll, util.cmdDebugON, frmControl::instance().cmdConnect})
        QVERIFY2(w->isEnabled(), qPrintable(w->objectName()));
    QCOMPARE(Link::instance().panelText(Link::stbPort),
             Lang[168] + QStringLiteral(": COM") + QString::number(port) + QStringLiteral("- ") + Lang[164]);
    // The caller must have written these two marker texts after start() and before search().
    // Finding them again shows that the search leaves the chip and ECU panels as they were.
    QCOMPARE(Link::instance().panelText(Link::stbChip), QStringLiteral("chip before"));
    QCOMPARE(Link::instance().panelText(Link::stbECU), QStringLiteral("ECU before"));
}

void tst_InterfaceSearch::findsElm327BehindSilentAndBusyPorts()
{
    Pty silent, held;
    QVERIFY(silent.open() && held.open());
    Simulator simulator(presets::elm327v21(), presets::can11());
    QVERIFY(simulator.start());
    start({entry(1, silent.slavePath()), entry(2, held.slavePath()), simulator.comPortEntry(3)});
    // Opened after start(), because COM2 gets its device from the table loaded there. It stays
    // open through the search, and the later check on isOpen() shows that probing a busy port does
    // not close it for its holder.
    SerialPortControl owner; // another program holds COM2
    owner.setCommPort(2);
    QCOMPARE(owner.open(), CommError::None);
    Link::instance().setPanelText(Link::stbChip, QStringLiteral("chip before"));
    Link::instance().setPanelText(Link::stbECU, QStringLiteral("ECU before"));
    AddTraffic(QStringLiteral("old line"));

    search();

    QCOMPARE(Settings::get(QStringLiteral("CommPort")), QStringLiteral("3"));
    QCOMPARE(Settings::get(QStringLiteral("SelIF")), QStringLiteral("1"));
    QCOMPARE(Settings::get(QStringLiteral("ELM327Baud")), QStringLiteral("38400"));
    QCOMPARE(Settings::get(QStringLiteral("MobyChip")), Settings::boolText(false));
    QCOMPARE(hints, QList<int>{16});
    checkIdleAfterwards(3);
    QVERIFY(owner.isOpen());
    frmUtil &util = frmUtil::instance();
    // For an ELM327, OptionBaud[4] goes with a stored 38400 and OptionBaud[3] with 9600, as the
    // rows of storedChoice() show; both stay open to the user.
    QVERIFY(util.optInterface[1]->isChecked() && util.OptionBaud[4]->isChecked());
    QVERIFY(util.OptionBaud[3]->isEnabled() && util.OptionBaud[4]->isEnabled());
    QCOMPARE(util.lblFindPorts->text(), Lang[732] + QStringLiteral(" COM3"));

    const QStringList lines = traffic();
    QVERIFY(!lines.contains(QStringLiteral("old line")));
    QCOMPARE(lines.mid(0, 9), (QStringList{kEquals, "Start automatic interface detection !", kEquals,
                                           "Start searching COM-Ports !", kEquals, QString(58, '-'),
                                           "Port: COM1 found !", "Port: COM2 found !", "Port: COM3 found !"}));
    // The silent port: a timed-out reset at both speeds.
    const QStringList com1 = section(QStringLiteral("Start searching COM1"), QStringLiteral("Start searching COM2"));
    // One reset at 9600 and one at 38400 make two of each line. A silent port gets no second try
    // at the same speed, unlike the answering chip in questionAnswersThenNothingFound().
    QCOMPARE(com1.count(QStringLiteral("Send ATZ<CR>")), 2);
    QCOMPARE(com1.count(QStringLiteral("Interface timeout !")), 2);
    QCOMPARE(com1.count(QStringLiteral("Receive: NODATA")), 2);
    QCOMPARE(com1.count(QStringLiteral("No interface found !")), 2);
    QVERIFY(com1.contains(QStringLiteral("Start searching ELM interfaces , 9600,N,8,1 !")));
    QVERIFY(com1.contains(QStringLiteral("Start searching ELM interfaces , 38400,N,8,1 !")));
    // The busy port: an error line per speed and no reset sent.
    const QStringList com2 = section(QStringLiteral("Start searching COM2"), QStringLiteral("Start searching COM3"));
    QCOMPARE(com2.filter(QRegularExpression(QStringLiteral("^Port: COM2 Error> .+"))).size(), 2);
    QVERIFY(!com2.contains(QStringLiteral("Send ATZ<CR>")));
    const QStringList com3 = section(QStringLiteral("Start searching COM3"), QString());
    QVERIFY(com3.contains(QStringLiteral("Start searching mOByDic interfaces !")));
    QVERIFY(com3.contains(QStringLiteral("Receive: ELM327v2.1")));
    // Taking everything after the reply, with no length given, also proves that no further probe
    // or port followed the find.
    QCOMPARE(lines.mid(lines.indexOf(QStringLiteral("Receive: ELM327v2.1")) + 1),
             (QStringList{kEquals, "Hurray ELM327v2.1 interface found !", kEquals, QString(), QString()}));

    // The filter leaves out what was sent at 9600. A single ATZ at 38400 means that the chip was
    // identified at the first try.
    QCOMPARE(linesAt(simulator, 38400), QStringList{"ATZ"});
}

void tst_InterfaceSearch::findsMobyDic()
{
    Pty silent;
    QVERIFY(silent.open());
    MobyConfig moby;
    moby.mode = 2700;
    Simulator simulator(moby, presets::iso9141());
    QVERIFY(simulator.start());
    start({entry(1, silent.slavePath()), simulator.comPortEntry(2)});
    Link::instance().setPanelText(Link::stbChip, QStringLiteral("chip before"));
    Link::instance().setPanelText(Link::stbECU, QStringLiteral("ECU before"));

    search();

    QCOMPARE(Settings::get(QStringLiteral("CommPort")), QStringLiteral("2"));
    QCOMPARE(Settings::get(QStringLiteral("SelIF")), QStringLiteral("2"));
    QCOMPARE(Settings::get(QStringLiteral("MobyChip")), Settings::boolText(true));
    QCOMPARE(hints, QList<int>{16});
    checkIdleAfterwards(2);
    frmUtil &util = frmUtil::instance();
    QVERIFY(util.optInterface[2]->isChecked());
    QVERIFY(!util.OptionBaud[3]->isEnabled() && !util.OptionBaud[4]->isEnabled());
    QCOMPARE(util.lblFindPorts->text(), QStringLiteral("mOByDic 2700 COM2"));
    const QStringList lines = traffic();
    // Starting one line before the found line takes in its ruler. A find of this kind ends with
    // the port's closing line, which the end of the ELM327 search does not have.
    QCOMPARE(lines.mid(lines.indexOf(QStringLiteral("Hurray mOByDic 2700 interface found !")) - 1),
             (QStringList{kEquals, "Hurray mOByDic 2700 interface found !", kEquals, QString(), QString(),
                          "COM2 port close !"}));
    // Only the identification was asked for; no ELM probe followed on the mOByDic's port.
    QCOMPARE(simulator.receivedBytes(), QByteArray("\x06"));
}

// A serial port the table numbers beyond the probe's range is searched as any other.
void tst_InterfaceSearch::findsElm327BeyondCom32()
{
    Simulator simulator(presets::elm327v21(), presets::can11());
    QVERIFY(simulator.start());
    start({simulator.comPortEntry(40)});
    Link::instance().setPanelText(Link::stbChip, QStringLiteral("chip before"));
    Link::instance().setPanelText(Link::stbECU, QStringLiteral("ECU before"));

    search();

    QCOMPARE(Settings::get(QStringLiteral("CommPort")), QStringLiteral("40"));
    QCOMPARE(Settings::get(QStringLiteral("SelIF")), QStringLiteral("1"));
    checkIdleAfterwards(40);
    QVERIFY(hasTraffic(QStringLiteral("Hurray ELM327v2.1 interface found !")));
}

void tst_InterfaceSearch::storedChoice_data()
{
    // The baud column is the chip's own rate; speedOption and speedsEnabled describe the speed
    // buttons afterwards. The ELM327 of the first row stores 9600, the rate it answered at, with
    // SelIF 1. ELM323 and ELM320 store SelIF 0, leave ELM327Baud at the 38400 written before the
    // search, and show OptionBaud[3] checked but locked, even when the chip spoke at 38400.
    QTest::addColumn<QString>("chip");
    QTest::addColumn<int>("baud");
    QTest::addColumn<QString>("selIf");
    QTest::addColumn<QString>("elm327Baud");
    QTest::addColumn<int>("speedOption");
    QTest::addColumn<bool>("speedsEnabled");
    QTest::addColumn<QString>("found");
    QTest::newRow("ELM327 at 9600") << "elm327v21" << 9600 << "1" << "9600" << 3 << true
                                    << "Hurray ELM327v2.1 interface found !";
    QTest::newRow("ELM323 at 38400") << "elm323" << 38400 << "0" << "38400" << 3 << false
                                     << "Hurray ELM323v2.0 interface found !";
    QTest::newRow("ELM320 at 9600") << "elm320" << 9600 << "0" << "38400" << 3 << false
                                    << "Hurray ELM320v2.0 interface found !";
}

void tst_InterfaceSearch::storedChoice()
{
    QFETCH(QString, chip);
    QFETCH(int, baud);
    Simulator simulator(withBaud(*presets::chip(chip), baud), presets::iso9141());
    QVERIFY(simulator.start());
    start({simulator.comPortEntry(1)});
    // Differs from the 9600 expected in the first row, so that value can come from the search
    // alone; in the other rows 38400 must still be there afterwards.
    Settings::save(QStringLiteral("ELM327Baud"), QStringLiteral("38400"));
    Link::instance().setPanelText(Link::stbChip, QStringLiteral("chip before"));
    Link::instance().setPanelText(Link::stbECU, QStringLiteral("ECU before"));

    search();

    QTEST(Settings::get(QStringLiteral("SelIF")), "selIf");
    QTEST(Settings::get(QStringLiteral("ELM327Baud")), "elm327Baud");
    QCOMPARE(Settings::get(QStringLiteral("CommPort")), QStringLiteral("1"));
    QFETCH(int, speedOption);
    frmUtil &util = frmUtil::instance();
    QVERIFY(util.OptionBaud[speedOption]->isChecked());
    QTEST(util.OptionBaud[3]->isEnabled(), "speedsEnabled");
    QFETCH(QString, found);
    QVERIFY(traffic().contains(found));
    checkIdleAfterwards(1);
}

void tst_InterfaceSearch::extendedPassFindsFastElm327()
{
    // 115200 is neither of the two speeds of the first pass, so the chip stays unfound until hint
    // 18 is answered with yes.
    Simulator simulator(withBaud(presets::elm327v21(), 115200), presets::can11());
    QVERIFY(simulator.start());
    start({simulator.comPortEntry(1)}, true);
    Link::instance().setPanelText(Link::stbChip, QStringLiteral("chip before"));
    Link::instance().setPanelText(Link::stbECU, QStringLiteral("ECU before"));

    search();

    QCOMPARE(hints, (QList<int>{18, 16}));
    QCOMPARE(Settings::get(QStringLiteral("CommPort")), QStringLiteral("1"));
    QCOMPARE(Settings::get(QStringLiteral("SelIF")), QStringLiteral("1"));
    // The rate found, 115200, is not what gets stored: after this extended find the setting is
    // 38400, and OptionBaud[4] is the button checked.
    QCOMPARE(Settings::get(QStringLiteral("ELM327Baud")), QStringLiteral("38400"));
    QVERIFY(frmUtil::instance().OptionBaud[4]->isChecked());
    checkIdleAfterwards(1);

    const QStringList lines = traffic();
    QCOMPARE(lines.count(QStringLiteral("Start automatic interface detection !")), 1);
    QCOMPARE(lines.count(QStringLiteral("Start searching COM-Ports !")), 2);
    const QStringList extended = section(QStringLiteral("Search ELM327 with extended Baurates !"), QString());
    QCOMPARE(extended.mid(0, 3), (QStringList{"Search ELM327 with extended Baurates !", kEquals,
                                              "Start searching COM-Ports !"}));
    QVERIFY(!extended.contains(QStringLiteral("Start searching mOByDic interfaces !")));
    QVERIFY(extended.contains(QStringLiteral("Start searching ELM interfaces , 57600,N,8,1 !")));
    // 57600 was tried, the chip answered at 115200, and the search ended there without going on to
    // 128000.
    QVERIFY(!extended.contains(QStringLiteral("Start searching ELM interfaces , 128000,N,8,1 !")));
    // The first reply answers the warm start. The final ATZ follows, and then the ruler, with no
    // second Receive line between them.
    QCOMPARE(extended.mid(extended.indexOf(QStringLiteral("Receive: ELM327v2.1")) + 1, 3),
             (QStringList{"Send ATZ<CR>", kEquals, "Hurray ELM327v2.1 interface found !"}));

    // At its own speed the chip heard the warm start and then the final reset.
    QCOMPARE(linesAt(simulator, 115200), (QStringList{"ATWS", "ATZ"}));
}

void tst_InterfaceSearch::questionAnswersThenNothingFound()
{
    ChipConfig chip = presets::elm327v21();
    // The chip hears ATZ but refuses it, so it never names itself to the search.
    chip.refused = QStringList{QStringLiteral("ATZ")};
    Simulator simulator(chip, presets::can11());
    QVERIFY(simulator.start());
    Pty silent;
    QVERIFY(silent.open());
    start({simulator.comPortEntry(1), entry(2, silent.slavePath())}, false);
    Link::instance().setPanelText(Link::stbChip, QStringLiteral("chip before"));
    Link::instance().setPanelText(Link::stbECU, QStringLiteral("ECU before"));

    search();

    QCOMPARE(hints, (QList<int>{18, 17}));
    const QStringList at38400 = section(QStringLiteral("Start searching ELM interfaces , 38400,N,8,1 !"),
                                        QStringLiteral("Start searching COM2"));
    // Here the reset is sent three times at one speed, against once for a silent port. The speed
    // is given up after the third, with a single line saying so.
    QCOMPARE(at38400.count(QStringLiteral("Send ATZ<CR>")), 3);
    QCOMPARE(at38400.count(QStringLiteral("No interface found !")), 1);
    QCOMPARE(linesAt(simulator, 38400), (QStringList{"ATZ", "ATZ", "ATZ"}));

    const QStringList lines = traffic();
    QVERIFY(!lines.contains(QStringLiteral("Search ELM327 with extended Baurates !")));
    QCOMPARE(lines.mid(lines.size() - 5), (QStringList{kEquals, "No interface found: Try it manually !", kEquals,
                                                       QString(), QString()}));
    // After a search without result the settings hold SelIF 0 and COM1, the first entry of cboPort
    // is selected and the speed buttons are locked.
    QCOMPARE(Settings::get(QStringLiteral("SelIF")), QStringLiteral("0"));
    QCOMPARE(Settings::get(QStringLiteral("CommPort")), QStringLiteral("1"));
    frmUtil &util = frmUtil::instance();
    QVERIFY(util.optInterface[0]->isChecked() && util.OptionBaud[3]->isChecked());
    QVERIFY(!util.OptionBaud[3]->isEnabled() && !util.OptionBaud[4]->isEnabled());
    QCOMPARE(util.cboPort->currentIndex(), 0);
    QVERIFY(util.lblFindPorts->text().startsWith(Lang[727]));
    QVERIFY(!SearchCancel);
    checkIdleAfterwards(1);
}

void tst_InterfaceSearch::errorLineClosingThePortEndsTheWait()
{
    Simulator simulator(presets::elm327v21(), presets::can11());
    Fault busy(Fault::Raw);
    // Comes instead of the reply to ATZ. The prompt character at its end closes it like a normal
    // ELM answer.
    busy.raw = "BUS BUSY\r\r>";
    simulator.chip().setFault(QStringLiteral("ATZ"), busy);
    QVERIFY(simulator.start());
    start({simulator.comPortEntry(1)}, false);
    Link::instance().setPanelText(Link::stbChip, QStringLiteral("chip before"));
    Link::instance().setPanelText(Link::stbECU, QStringLiteral("ECU before"));

    search(); // the error line closes the port during the wait; the timer is stopped with it

    const QStringList at38400 = section(QStringLiteral("Start searching ELM interfaces , 38400,N,8,1 !"), kEquals);
    // Cuts off what was written before the first wait at this speed. The filtered rest must be
    // exactly three lines in this order, so a second timeout, or the error text taken for a reply,
    // would show.
    const QStringList tail = at38400.mid(at38400.indexOf(QStringLiteral("Wait for reply !")));
    QCOMPARE(tail.filter(QRegularExpression(QStringLiteral("^(Interface timeout|Receive|No interface)"))),
             (QStringList{"Interface timeout !", "Receive: NODATA", "No interface found !"}));
    QCOMPARE(hints, (QList<int>{18, 17}));
    checkIdleAfterwards(1);
}

void tst_InterfaceSearch::cancelDuringFirstMobyProbe()
{
    Pty silent;
    QVERIFY(silent.open());
    Simulator simulator(presets::elm327v21(), presets::can11());
    QVERIFY(simulator.start());
    start({entry(1, silent.slavePath()), simulator.comPortEntry(2)}, false);
    Link::instance().setPanelText(Link::stbChip, QStringLiteral("chip before"));
    Link::instance().setPanelText(Link::stbECU, QStringLiteral("ECU before"));
    // Cancel while the first port's mOByDic probe waits.
    TrafficListBox *list = frmMain::instance().lstDataTraffic;
    QString caption;
    // The trigger is the line that announces the search on COM1. It may be added before the
    // counter window is up, so the click is queued with a zero timer and runs once the probe's
    // wait returns to the event loop.
    connect(list, &TrafficListBox::lineAdded, this, [&] {
        if (list->text(list->count() - 1).endsWith(QStringLiteral("> Search on COM1")))
            QTimer::singleShot(0, this, [&] {
                frmCounter &counter = frmCounter::instance();
                QVERIFY(counter.isVisible() && counter.cancelButton->isVisible());
                counter.cancelButton->click();
                // Read straight after the click, while the search has not yet moved on. If the
                // QVERIFY above fails it leaves this lambda alone; caption then stays empty and
                // the comparison after the search fails too.
                caption = counter.windowTitle();
            });
    });

    search();

    QCOMPARE(caption, QStringLiteral("Canceling"));
    // Hint 18 still asks after a cancel and is declined here; hint 17 then ends the search.
    QCOMPARE(hints, (QList<int>{18, 17}));
    const QStringList lines = traffic();
    // The cancel takes effect within the first port: no reset went out to COM1 and COM2 was not
    // tried, so the chip there heard nothing.
    QVERIFY(!lines.contains(QStringLiteral("Start searching COM2")));
    QVERIFY(!lines.contains(QStringLiteral("Send ATZ<CR>")));
    QCOMPARE(lines.mid(lines.size() - 5), (QStringList{kEquals, "User canceld: Try it again or manually !", kEquals,
                                                       QString(), QString()}));
    QVERIFY(simulator.receivedBytes().isEmpty());
    QVERIFY(!SearchCancel);
    QCOMPARE(Settings::get(QStringLiteral("CommPort")), QStringLiteral("1"));
    checkIdleAfterwards(1);
}

void tst_InterfaceSearch::portTheUserMayNotOpenIsExplained()
{
    Pty denied, silent;
    QVERIFY(denied.open() && silent.open());
    // The denied device is its owner's (root's) alone; the silent one anyone may open.
    QVERIFY(QFile::setPermissions(denied.slavePath(), QFile::ReadOwner | QFile::WriteOwner));
    QVERIFY(QFile::setPermissions(silent.slavePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther
                                                          | QFile::WriteOther));
    start({entry(1, denied.slavePath()), entry(2, silent.slavePath())});
    Link::instance().setPanelText(Link::stbChip, QStringLiteral("chip before"));
    Link::instance().setPanelText(Link::stbECU, QStringLiteral("ECU before"));
    const OtherUser::OwnSettings settings; // the search stores its port as the user
    std::optional<OtherUser::Scope> asOther;
    // Root may open a device whatever its mode, so as root the search has to run as another user.
    // Where that switch is not available, taking all permissions from the test's own pty denies it
    // to its owner as well.
    if (OtherUser::available())
        QVERIFY(asOther.emplace().active());
    else
        QVERIFY(QFile::setPermissions(denied.slavePath(), {}));
    // Built after the switch, since the command must name the user the search runs as.
    const QString join = QStringLiteral("sudo usermod -aG dialout ") + SerialRights::userName();

    search();
    asOther.reset();

    QCOMPARE(hints, (QList<int>{18, 17}));
    // The search went on to the next port, and ended with the advice in the box and the list.
    const QStringList com2 = section(QStringLiteral("Start searching COM2"), QString());
    QCOMPARE(com2.count(QStringLiteral("Send ATZ<CR>")), 2);
    // One box for the whole search, though COM1 was refused at two speeds: the device is named
    // once, followed by the explanation and the command.
    QCOMPARE(link.env().messages.size(), 1);
    const QString refused = Lang[892] + QStringLiteral(": ") + denied.slavePath();
    QCOMPARE(link.env().messages.first().text, refused + QLatin1Char('\n') + Lang[893] + QLatin1Char('\n') + join);
    const QStringList lines = traffic();
    QCOMPARE(lines.mid(lines.size() - 8), (QStringList{kEquals, "No interface found: Try it manually !",
                                                       refused, Lang[893], join, kEquals, QString(), QString()}));
    // Each speed's probe says why the port stayed closed.
    const QStringList com1 = section(QStringLiteral("Start searching COM1"), QStringLiteral("Start searching COM2"));
    const QRegularExpression why(QStringLiteral("^Port: COM1 Error> .+ may not be opened by this user"));
    QCOMPARE(com1.filter(why).size(), 2);
    QVERIFY(!com1.contains(QStringLiteral("Send ATZ<CR>")));
    QCOMPARE(Settings::get(QStringLiteral("CommPort")), QStringLiteral("1"));
    checkIdleAfterwards(1);
}

void tst_InterfaceSearch::groupJoinedSinceLoggingInAsksOnlyForANewLogin()
{
    // Gives null when the system has no group with this number. The test needs the group's name
    // for the expected advice, and root's rights for the chown and the change of user.
    const struct group *group = ::getgrgid(OtherUser::kGid);
    if (!OtherUser::available() || !group)
        QSKIP("only root runs the search as another user in another group");
    Pty denied, joined, silent;
    QVERIFY(denied.open() && joined.open() && silent.open());
    // Root's device; one of the group the database gives the user, which this session lacks.
    QVERIFY(QFile::setPermissions(denied.slavePath(), QFile::ReadOwner | QFile::WriteOwner));
    // Owner 0 and group kGid: the other user gets in through the group or not at all, as the mode
    // set next gives nothing to others.
    QCOMPARE(::chown(QFile::encodeName(joined.slavePath()).constData(), 0, OtherUser::kGid), 0);
    QVERIFY(QFile::setPermissions(joined.slavePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup
                                                          | QFile::WriteGroup));
    QVERIFY(QFile::setPermissions(silent.slavePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther
                                                          | QFile::WriteOther));
    start({entry(1, denied.slavePath()), entry(2, joined.slavePath()), entry(3, silent.slavePath())});
    Link::instance().setPanelText(Link::stbChip, QStringLiteral("chip before"));
    Link::instance().setPanelText(Link::stbECU, QStringLiteral("ECU before"));
    const OtherUser::OwnSettings settings; // the search stores its port as the user
    std::optional<OtherUser::Scope> asOther;
    // The session runs with kStaleGid as its group instead of kGid, like a login from before the
    // user was added. COM2 is therefore refused, although the group database already lists the
    // user.
    QVERIFY(asOther.emplace(OtherUser::kStaleGid).active());
    const QString join = QStringLiteral("sudo usermod -aG dialout ") + SerialRights::userName();

    search();
    asOther.reset();

    // The command for root's device; for the other only the new login, naming its group.
    const QString name = QString::fromLocal8Bit(group->gr_name);
    // Both refused devices come first, in port order, then the explanation and command that serve
    // root's device, then the new login with the group's name. The same six entries make up the
    // message box and, with the result line before them, the end of the traffic list.
    const QStringList advice{Lang[892] + QStringLiteral(": ") + denied.slavePath(),
                             Lang[892] + QStringLiteral(": ") + joined.slavePath(), Lang[893], join, Lang[896], name};
    QCOMPARE(link.env().messages.size(), 1);
    QCOMPARE(link.env().messages.first().text, advice.join(QLatin1Char('\n')));
    const QStringList lines = traffic();
    // Eleven lines: the ruler and the result, the six of the advice, then the ruler and two empty
    // lines.
    QCOMPARE(lines.mid(lines.size() - 11), (QStringList{kEquals, "No interface found: Try it manually !"} + advice
                                               + QStringList{kEquals, QString(), QString()}));
    checkIdleAfterwards(1);
}

QTEST_MAIN(tst_InterfaceSearch)
#include "tst_interfacesearch.moc"
