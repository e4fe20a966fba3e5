// Discovery after connect: unit names, the two dialogs, and whole connects of the real windows
// against the simulated interface on a pty behind COM1.
#include "common/ComposedText.h"
#include "common/General.h"
#include "common/TextLoader.h"
#include "frame/frmControl.h"
#include "frame/frmMain.h"
#include "frame/frmMDI.h"
#include "frame/TrafficListBox.h"
#include "link/LinkState.h"
#include "link/SendCommand.h"
#include "livedata/frmRealtime.h"
#include "obd/DecodeAnswer.h"
#include "obd/EcuNames.h"
#include "obd/frmDTC.h"
#include "obd/frmECU.h"
#include "obd/frmManuellProtocol.h"
#include "obd/ObdState.h"
#include "platform/frmInfo.h"
#include "platform/Hints.h"
#include "platform/SerialPortControl.h"
#include "platform/Settings.h"
#include "platform/WindowHelpers.h"
#include "sim/Presets.h"
#include "support/DiscoveryDialogs.h"
#include "support/HintAnswers.h"
#include "support/SimulatedLink.h"
#include "tools/frmUtil.h"
#include "vehicle/frmMode5.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <deque>

using namespace sim;

namespace {

// Red sits in the lowest byte, so 0x8000 is dark green, 128 dark red and 255 bright red.
quint32 colourOf(const QWidget *w)
{
    const QColor c = w->palette().color(QPalette::WindowText);
    return quint32(c.red()) | quint32(c.green()) << 8 | quint32(c.blue()) << 16;
}

QStringList items(const QComboBox *list)
{
    QStringList all;
    for (int i = 0; i < list->count(); ++i)
        all << list->itemText(i);
    return all;
}

// Answers the modal dialogs in the order a test expects them, each as soon as it is up.
class DialogScript : public QObject
{
public:
    // One expected dialog. Steps are worked off strictly from the front, so a dialog that comes
    // out of turn is left standing until its own step is reached.
    struct Step
    {
        std::function<QWidget *()> shown; // the dialog when it is up, else nullptr
        std::function<void()> answer;
    };

    // boxes: how many message boxes have come, noted with each hint.
    explicit DialogScript(std::function<qsizetype()> boxes)
    {
        // A modal dialog runs an event loop of its own, in which this timer keeps firing. That is
        // how a dialog gets answered while the call that opened it has not yet returned.
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this, boxes] {
            // A hint is answered with OK wherever it comes.
            if (frmInfo::isLoaded() && frmInfo::instance().isVisible()) {
                // The number is noted before the click, while the hint is still up, together with
                // the count of message boxes so far. A test can then tell whether a box came
                // before or after the hint.
                hints << HintNumber;
                boxesBeforeHint << boxes();
                frmInfo::instance().okButton->click();
                // A tick answers one dialog at most; a waiting step gets its turn on a later tick.
                return;
            }
            if (m_steps.empty() || !m_steps.front().shown())
                return;
            // The step is copied because pop_front() destroys the one in the queue. It is removed
            // before its answer runs, so the same step cannot be taken twice.
            const Step step = m_steps.front();
            m_steps.pop_front();
            ++answered;
            step.answer();
        });
        m_timer.start();
    }

    // Queues an answer for the next showing of window W. isLoaded() is asked before instance(),
    // because instance() creates a window that is not there, and polling must not bring a dialog
    // into being. The answer receives the window itself, so it can read the contents before it
    // clicks.
    template <class W>
    void when(std::function<void(W &)> answer)
    {
        m_steps.push_back({[] { return W::isLoaded() && W::instance().isVisible() ? &W::instance() : nullptr; },
                           [answer] { answer(W::instance()); }});
    }
    // The position is the row in the protocol list, not the protocol's number. Row 0 is the
    // semi-automatic search and row 1 the chip's own; after that the row is the protocol number
    // plus one, so 4 picks protocol 3 and 13 picks protocol C.
    void protocol(int position)
    {
        when<frmManuellProtocol>([position](frmManuellProtocol &w) {
            w.Automatic->setCurrentIndex(position);
            w.cmdOK->click();
        });
    }
    // The position refers to the sorted unit list. With the two-unit CAN car, 0 is the engine
    // (7E8) and 1 the transmission (7E9).
    void unit(int position)
    {
        when<frmECU>([position](frmECU &w) {
            w.Combo1->setCurrentIndex(position);
            w.Command1->click();
        });
    }
    // True when no expected dialog is outstanding. After a connect this proves that each queued
    // dialog really came up.
    bool done() const { return m_steps.empty(); }
    int answered = 0;
    QList<int> hints;
    QList<qsizetype> boxesBeforeHint;

private:
    QTimer m_timer;
    std::deque<Step> m_steps;
};

} // namespace

// The connect tests share one pattern: start() raises the simulated interface and a fresh dialog
// script, the expected dialogs are queued, connect() runs the discovery to its end, and then
// windows, globals and recorded requests are checked. Dialogs must be queued before connect(),
// which does not return while one is open.
class tst_Discovery : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();

    // Names and dialogs on their own.
    void unitEntries_data();
    void unitEntries();
    void unitTableKeepsEachUnitOnce();
    void protocolList_data();
    void protocolList();
    void protocolDialogChoices();
    void unitDialogAddsAndNames();

    // Whole connects.
    void can11TwoUnits();
    void choosingTheTransmissionFiltersItsAnswers();
    void semiAutomaticRunFindsIso9141_data();
    void semiAutomaticRunFindsIso9141();
    void forcedProtocolC();
    void closingTheProtocolDialogClosesThePort();
    void protocolDialogKeepsItsListForAnotherChip();
    void closeBoxOfTheUnitDialogKeepsTheUnits();
    void vehiclePageAndTerminalLists_data();
    void vehiclePageAndTerminalLists();
    void failingRequestClosesThePort();
    void freezeFrameOfTheChosenFrame();
    void frameSelectorDuringARunStartsNoSecondRun();
    void stnWaitsBetweenSteps();
    void mobyDicDiscovery();
    void simulationSendsNothing();

private:
    void start(const ChipConfig &chip, const Car &car, int selIf = 1);
    // Runs the click handler directly and returns when the run is over. The name hides
    // QObject::connect() inside this class, so signal connections here have to be written with the
    // full QObject:: prefix.
    void connect() { frmControl::instance().cmdConnect_Click(); }
    // The program's requests after the headers were switched on.
    QStringList requestsAfterHeaders() const;

    // Lives as long as the test object, but is started and stopped for each test.
    SimulatedLink link{SimulatedLink::Line::Memory};
    // Made anew by start(), so queued steps and noted hints do not carry over to the next test.
    std::unique_ptr<DialogScript> dialogs;
};

// Raises the simulated interface with the given chip and car. The checks that follow read
// ChipIdReply, so it is emptied here and can only hold what this test's own connect brings.
void tst_Discovery::start(const ChipConfig &chip, const Car &car, int selIf)
{
    QVERIFY2(link.start(chip, car, selIf, 0.05), qPrintable(link.errorText()));
    DiscoveryDialogs::setDefaultAnswers(false); // every dialog is answered by the script
    ChipIdReply.clear();
    // The script counts the message boxes through the environment of the link, so it is created
    // after the link has started.
    dialogs = std::make_unique<DialogScript>([this] { return link.env().messages.size(); });
}

// QtTest calls this after each test function and each data row, also after a failed one, so
// leftovers do not reach the next.
void tst_Discovery::cleanup()
{
    // The script goes before the link, since its timer callback asks the link's environment for
    // the message boxes.
    dialogs.reset();
    link.stop();
    // A global that would otherwise keep later connects from sending anything.
    SimulationMode = false;
}

QStringList tst_Discovery::requestsAfterHeaders() const
{
    const QStringList wire = link.simulator().receivedLines();
    // Skips the setup of the chip up to the first ATH1. If that command was not sent, indexOf()
    // gives -1 and the whole list comes back, so a comparison then shows everything received.
    return wire.mid(wire.indexOf(QStringLiteral("ATH1")) + 1);
}

void tst_Discovery::unitEntries_data()
{
    QTest::addColumn<QString>("protocolClass");
    QTest::addColumn<QStringList>("headers"); // the three fields
    // The number of units listed already. It matters only for units without a known name, which
    // are numbered from it: with one unit listed, 7EB becomes ECU#2, and with nine listed, 3C
    // becomes ECU#10.
    QTest::addColumn<int>("listed");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("shortName");
    QTest::newRow("CAN11 engine") << "CAN11" << QStringList{"7", "E8", "06"} << 0 << "&H7E8-ECM" << "ECM";
    QTest::newRow("CAN11 transmission") << "CAN11" << QStringList{"7", "E9", "06"} << 1 << "&H7E9-TCM" << "TCM";
    QTest::newRow("CAN11 7EB alone") << "CAN11" << QStringList{"7", "EB", "06"} << 0 << "&H7EB-ECU#1" << "ECU#1";
    QTest::newRow("CAN11 7EB after 7E8") << "CAN11" << QStringList{"7", "EB", "06"} << 1 << "&H7EB-ECU#2" << "ECU#2";
    QTest::newRow("NOCAN 10") << "NOCAN" << QStringList{"48", "6B", "10"} << 0 << "&H10-ECM" << "ECM";
    QTest::newRow("NOCAN 1A second") << "NOCAN" << QStringList{"48", "6B", "1A"} << 1 << "&H1A-ECU#2" << "ECU#2";
    QTest::newRow("NOCAN 28") << "NOCAN" << QStringList{"48", "6B", "28"} << 2 << "&H28-ABS" << "ABS";
    QTest::newRow("CAN29 18") << "CAN29" << QStringList{"18DA", "F1", "18"} << 0 << "&H18-TCM" << "TCM";
    QTest::newRow("tenth unknown") << "CAN29" << QStringList{"18DA", "F1", "3C"} << 9 << "&H3C-ECU#10" << "ECU#10";
}

void tst_Discovery::unitEntries()
{
    QFETCH(QString, protocolClass);
    QFETCH(QStringList, headers);
    QFETCH(int, listed);
    // On CAN11 the address joins the first two fields, 7 and E8 to 7E8, and ignores the third. In
    // the other two classes the third field alone is the address.
    const std::optional<QString> address = unitAddress(protocolClass, headers[0], headers[1], headers[2]);
    QVERIFY(address);
    const std::optional<QString> entry = unitEntry(protocolClass, *address, listed);
    QVERIFY(entry);
    QTEST(*entry, "entry");
    QTEST(entryShortName(*entry), "shortName");
    QCOMPARE(entryAddress(*entry), QStringLiteral("&H") + *address);
    // An unset class or one that is not known, such as plain "CAN", yields no value instead of a
    // guessed name.
    QVERIFY(!unitAddress(QString(), headers[0], headers[1], headers[2]));
    QVERIFY(!unitEntry(QStringLiteral("CAN"), *address, listed));
}

void tst_Discovery::unitTableKeepsEachUnitOnce()
{
    ProtocolClass = QStringLiteral("CAN11");
    ECUCount = 0;
    ECUSearch = true;
    // Two lines of one long CAN message differ only in the third field. That field does not
    // identify a CAN11 unit, so the second call must add nothing and the 10 of the first must
    // stay.
    RecordUnitHeader(QStringLiteral("7"), QStringLiteral("E8"), QStringLiteral("10"));
    RecordUnitHeader(QStringLiteral("7"), QStringLiteral("E8"), QStringLiteral("21")); // its second line
    // Twenty further identifiers, 600 to 613, for a table of sixteen. After 7E8 there is room for
    // k = 0 to 14, so the last entry holds 0E and the remaining five are dropped.
    for (int k = 0; k < 20; ++k)
        RecordUnitHeader(QStringLiteral("6"), ByteToHex(quint8(k)), QStringLiteral("06"));
    QCOMPARE(ECUCount, 16);
    QCOMPARE(ECUHeader2[1], QStringLiteral("E8"));
    QCOMPARE(ECUHeader3[1], QStringLiteral("10"));
    QCOMPARE(ECUHeader2[16], QStringLiteral("0E")); // the fifteenth other unit, not a later one
    // Outside the search the header goes into entry ECUCount for the answer filter.
    ECUSearch = false;
    RecordUnitHeader(QStringLiteral("7"), QStringLiteral("E9"), QStringLiteral("03"));
    QCOMPARE(ECUCount, 16);
    QCOMPARE(ECUHeader2[16], QStringLiteral("E9"));
}

// Only versions 1.0 and 1.1 of the ELM327 get the short list of eleven rows. A different chip or
// an empty identification gets the full fourteen.
void tst_Discovery::protocolList_data()
{
    QTest::addColumn<QString>("chipId");
    QTest::addColumn<int>("count");
    QTest::newRow("ELM327 v1.0") << "ELM327v1.0" << 11;
    QTest::newRow("ELM327 v1.1") << "ELM327v1.1" << 11;
    QTest::newRow("ELM327 v1.2") << "ELM327v1.2" << 14;
    QTest::newRow("ELM327 v1.3a (STN)") << "ELM327v1.3a" << 14;
    QTest::newRow("ELM327 v2.1") << "ELM327v2.1" << 14;
    // The version has to be compared as a number: 10.1 begins with the same digit as 1.0 but is
    // newer than 1.2.
    QTest::newRow("ELM327 v10.1") << "ELM327v10.1" << 14;
    QTest::newRow("ELM323") << "ELM323v2.0" << 14;
    QTest::newRow("nothing known") << "" << 14;
}

void tst_Discovery::protocolList()
{
    QFETCH(QString, chipId);
    const QStringList list = protocolItems(knowsExtendedProtocols(chipId));
    QTEST(int(list.size()), "count");
    // Row 7 is protocol 6 in both lists. The longer one only adds rows at the end, so a row means
    // the same protocol with every chip.
    QCOMPARE(list[7], QStringLiteral("ISO 15765-4 CAN(11 bit ID, 500 Kbaud)"));
}

void tst_Discovery::protocolDialogChoices()
{
    TestEnvironment env;
    DiscoveryDialogs::setDefaultAnswers(false);
    frmMDI::instance();
    // The identification must be set before the dialog is first used, because its list is built
    // when the window is created.
    ChipIdReply = QStringLiteral("ELM327v2.1");
    ::MobyChip = false;
    frmManuellProtocol &w = frmManuellProtocol::instance();
    QCOMPARE(w.Automatic->count(), 14);
    QCOMPARE(w.Automatic->currentIndex(), 0);

    // The expected choice is one key character followed by the text of the row: S for the
    // semi-automatic search, otherwise the character that goes into the ATSP command, up to C for
    // row 13.
    struct Row { int position; const char *choice; };
    const Row rows[] = {{0, "SSemi-Automatic"}, {1, "0ELM327-Automatic"}, {7, "6ISO 15765-4 CAN(11 bit ID, 500 Kbaud)"},
                        {13, "CISO 15765-4 CAN(11* bit ID, 50* Kbaud)"}};
    for (const Row &row : rows) {
        w.Automatic->setCurrentIndex(row.position);
        w.cmdOK->click();
        QVERIFY(w.lastChoice());
        QCOMPARE(w.lastChoice()->choice, QString::fromLatin1(row.choice));
        // The choice also carries the list that was shown, which keeps row and protocol together
        // if the chip changes later.
        QCOMPARE(w.lastChoice()->items.size(), 14);
        QCOMPARE(w.Automatic->currentIndex(), 0); // the next showing starts on "Semi-Automatic"
        QVERIFY(frmManuellProtocol::isLoaded());
    }
    // The list stays as built while the dialog is loaded, even when the chip changes.
    ChipIdReply = QStringLiteral("ELM327v1.0");
    QCOMPARE(frmManuellProtocol::instance().Automatic->count(), 14);

    // The label blinks between dark green and red.
    QCOMPARE(colourOf(w.Label1), 0x8000u);
    // The timer handler is called by hand, so the test checks both colours without waiting for the
    // blink interval.
    w.Timer1_Timer();
    QCOMPARE(colourOf(w.Label1), 255u);
    w.Timer1_Timer();
    QCOMPARE(colourOf(w.Label1), 0x8000u);

    // The close box cancels once and unloads; the next showing builds the list anew.
    const int lines = frmMain::instance().lstDataTraffic->count();
    w.close();
    QVERIFY(!w.lastChoice());
    QVERIFY(!frmManuellProtocol::isLoaded());
    QCOMPARE(traffic().mid(lines), QStringList{">>> User canceld ! <<<"});
    // The identification is still that of version 1.0, so the list that kept fourteen rows while
    // loaded now has eleven.
    QCOMPARE(frmManuellProtocol::instance().Automatic->count(), 11);
}

void tst_Discovery::unitDialogAddsAndNames()
{
    TestEnvironment env;
    DiscoveryDialogs::setDefaultAnswers(false);
    frmMDI::instance();
    frmECU &w = frmECU::instance();
    ProtocolClass = QStringLiteral("NOCAN");
    // The unit tables are filled from index 1, and ECUCount is both the number of units and the
    // index of the last one.
    ECUCount = 1;
    ECUHeader1[1] = QStringLiteral("48");
    ECUHeader2[1] = QStringLiteral("6B");
    ECUHeader3[1] = QStringLiteral("28");
    setUnitList({QStringLiteral("&H28-ABS")}, QStringLiteral("&H28-ABS"));
    w.showUnits(ECUEntries, 0);
    // Called directly in place of a real showing. It sets the label from the number of units and
    // fills the proposals for the current protocol class.
    w.Form_Activate();
    QCOMPARE(w.Label1->text(), QStringLiteral("Single ECU Response !"));
    // Row 0 of the proposals is a prompt, so the units begin at row 1.
    QCOMPARE(items(w.Combo2), (QStringList{"Add ECU manually", "&H10-ECM", "&H18-TCM", "&H28-ABS"}));

    auto add = [&](int proposal) {
        w.Combo2->setCurrentIndex(proposal);
        w.Combo2_Click();
    };
    add(0); // "Add ECU manually" adds nothing
    add(3); // listed already
    QCOMPARE(ECUCount, 1);
    // Choosing the same proposal twice must leave one entry, in the list as well as in the unit
    // tables.
    add(1);
    add(1);
    QCOMPARE(items(w.Combo1), (QStringList{"&H10-ECM", "&H28-ABS"})); // sorted, once
    QCOMPARE(w.Combo1->currentText(), QStringLiteral("&H28-ABS"));
    // The core listed the added unit; the choice stays the core's until the dialog is answered.
    QCOMPARE(ECUEntries, (QStringList{"&H10-ECM", "&H28-ABS"}));
    // Moving the selection alone must not change ECUChoice; the units' answers are still filtered
    // by the old choice until OK is clicked.
    w.Combo1->setCurrentIndex(0);
    QCOMPARE(ECUChoice, QStringLiteral("&H28-ABS"));
    QCOMPARE(ECUCount, 2);
    // The tables keep the order of adding while the list is sorted: the new unit is entry 2 here,
    // although it stands first in the list.
    QCOMPARE(ECUHeader3[2], QStringLiteral("10"));
    QCOMPARE(ECUHeader1[2], QStringLiteral("48"));
    w.Form_Activate();
    QCOMPARE(w.Label1->text(), QStringLiteral("Multiple ECU Response !"));

    // Full: no seventeenth unit.
    ECUCount = 16;
    add(2);
    QCOMPARE(w.Combo1->count(), 2);

    // OK names the unit in the captions; a second choice replaces the name.
    for (int position : {1, 0}) {
        w.Combo1->setCurrentIndex(position);
        w.Command1_Click();
    }
    QCOMPARE(frmDTC::instance().fmeDTC->title(), ComposedText::qualified(Lang[91], QStringLiteral("ECM")));
    QCOMPARE(frmMain::instance().fmeVehicle->title(), Lang[61] + QStringLiteral(" - ECM"));
    QCOMPARE(frmRealtime::instance().Label7->text(), Lang[441] + QStringLiteral(" - ECM"));
    QCOMPARE(frmMode5::instance().caption(), Lang[902] + QStringLiteral(" - ECM"));
    QVERIFY(!w.Timer1->isActive());

    // CAN11 proposals: another identifier is another unit.
    ProtocolClass = QStringLiteral("CAN11");
    ECUCount = 1;
    ECUHeader1[1] = QStringLiteral("7");
    // On CAN11 the second field tells units apart, so 7E9 counts as new beside 7E8 although both
    // begin with 7.
    ECUHeader2[1] = QStringLiteral("E8");
    setUnitList({QStringLiteral("&H7E8-ECM")}, QStringLiteral("&H7E8-ECM"));
    w.showUnits(ECUEntries, 0);
    w.Form_Activate();
    QCOMPARE(items(w.Combo2).mid(1), (QStringList{"&H7E8-ECM", "&H7E9-TCM", "&H7EA-ABS"}));
    add(2);
    QCOMPARE(items(w.Combo1), (QStringList{"&H7E8-ECM", "&H7E9-TCM"}));
    QCOMPARE(ECUCount, 2);
}

void tst_Discovery::can11TwoUnits()
{
    start(elm327("ELM327 v1.1"), presets::fullCan11());
    // Queued before the run starts, because connect() returns only when the dialog has been
    // answered and the remaining requests are through.
    dialogs->unit(0);
    connect();
    QVERIFY(dialogs->done());

    // The full order of a run with one answering protocol. Each bitmap request from 0120 to 01E0
    // follows only because the range before announces it. 020200 asks service 02 for PID 02 in
    // frame 00, and 0113 is sent because that PID is supported.
    QCOMPARE(requestsAfterHeaders(),
             (QStringList{"ATDP", "0100", "ATDP", "0100", "ATDP", "0100", "0101", "0103", "0120", "0140", "0160",
                          "0180", "01A0", "01C0", "01E0", "011C", "020200", "03", "0113", "07", "0902"}));
    frmECU &units = frmECU::instance();
    QCOMPARE(items(units.Combo1), (QStringList{"&H7E8-ECM", "&H7E9-TCM"}));
    QCOMPARE(units.Combo1->currentText(), QStringLiteral("&H7E8-ECM"));
    QCOMPARE(units.Label1->text(), QStringLiteral("Multiple ECU Response !"));
    const QStringList lines = traffic();
    QCOMPARE(lines.count(QStringLiteral("Search available ECUs...")), 2);
    const int found = lines.indexOf(QStringLiteral("Found: &H7E8-ECM"));
    QVERIFY(found > 0);
    QCOMPARE(lines[found + 1], QStringLiteral("Found: &H7E9-TCM"));
    QCOMPARE(lines[found + 2], QStringLiteral("M1: ") + Lang[234] + QStringLiteral(" PIDs &H01-&H20..."));
    // The last range is labelled up to FF, although the bitmap behind it also has a bit for PID
    // 256, which this car leaves clear.
    QVERIFY(lines.contains(QStringLiteral("M1: ") + Lang[234] + QStringLiteral(" PIDs &HE1-&HFF...")));
    QVERIFY(lines.contains(QStringLiteral("M2: ") + Lang[238] + QStringLiteral(" Frame #00...")));
    QCOMPARE(lines.last(), Lang[797]);

    // The engine's answers fill the windows.
    QVERIFY(PIDSupported[0x20] && PIDSupported[0x42] && PIDSupported[0xE0] && !PIDSupported[256]);
    frmControl &control = frmControl::instance();
    QCOMPARE(control.lblDTC->text(), QStringLiteral("3"));
    QCOMPARE(control.lblMIL->text(), Lang[165]);
    frmMain &main = frmMain::instance();
    QCOMPARE(main.lblVIN->text(), presets::kVin);
    QCOMPARE(main.lblOBD->text(), QStringLiteral("EOBD (Europe)"));
    QCOMPARE(main.lblFuelStatus1->text(), Lang[757]);
    QCOMPARE(colourOf(main.lblNCMComp[0]), 128u);  // supported, not complete
    QCOMPARE(colourOf(main.lblNCMComp[2]), 32768u); // supported, complete
    QCOMPARE(main.lblNCMSup[1]->text(), Lang[753]); // not supported
    QCOMPARE(main.lblCM[4]->text(), Lang[752]);
    QCOMPARE(main.fmeContMon->title(), Lang[39] + QStringLiteral(" - ECM"));
    frmDTC &dtc = frmDTC::instance();
    // The stored codes begin in row 1 of the table.
    QCOMPARE(dtc.fgdDTC->item(1, 0)->text(), QStringLiteral("P0133"));
    QVERIFY(dtc.cmdClear->isEnabled());
    QVERIFY(dtc.Combo1->isEnabled());
    QVERIFY(!dtc.chkFuel1[2]->isChecked()); // no freeze frame: no frozen fuel system
    QCOMPARE(items(frmMode5::instance().O2Sensor).size(), 4);

    QCOMPARE(main.ProgressBar1->value(), 19);
    QCOMPARE(control.cmdConnect->text(), Lang[10]);
    QVERIFY(control.cmdConnect->isEnabled() && control.cmdClosePort->isEnabled());
    QVERIFY(main.cmdHelpus->isEnabled());
    QVERIFY(frmRealtime::instance().CheckGauge->isEnabled());
    // The wait cursor has to be taken back when the run ends, or it would stay over the whole
    // program.
    QVERIFY(!QApplication::overrideCursor());
}

void tst_Discovery::choosingTheTransmissionFiltersItsAnswers()
{
    start(elm327("ELM327 v1.1"), presets::fullCan11());
    // Row 1 is 7E9. Both units still answer on the wire, so this choice decides which answers
    // reach the windows.
    dialogs->unit(1);
    connect();
    QVERIFY(dialogs->done());
    // Only the transmission's answers are decoded: its bitmap announces no further range and no
    // sensor layout, and its one stored code is counted.
    const QStringList wire = requestsAfterHeaders();
    QVERIFY(!wire.contains(QStringLiteral("0120")));
    QVERIFY(!wire.contains(QStringLiteral("0113")));
    QVERIFY(wire.contains(QStringLiteral("03")));
    QCOMPARE(frmControl::instance().lblDTC->text(), QStringLiteral("1"));
    QCOMPARE(frmDTC::instance().fgdDTC->item(1, 0)->text(), QStringLiteral("P0700"));
    // Text 68 stands in the label as long as no VIN has been shown.
    QCOMPARE(frmMain::instance().lblVIN->text(), Lang[68]); // the engine's VIN is not shown
    QCOMPARE(frmDTC::instance().fmeDTC->title(), ComposedText::qualified(Lang[91], QStringLiteral("TCM")));
}

void tst_Discovery::semiAutomaticRunFindsIso9141_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("English") << QStringLiteral("English");
    QTest::newRow("German") << QStringLiteral("German"); // the first entry reads "Halbautomatisch"
}

// The first entry of the protocol dialog starts the semi-automatic search by its place in the
// list, whatever the chosen language calls it.
void tst_Discovery::semiAutomaticRunFindsIso9141()
{
    QFETCH(QString, language);
    start(elm327("ELM327 v1.1"), presets::hiddenIso9141());
    // The language is changed after start() and before connect(), so the dialog is built from the
    // newly loaded texts.
    Settings::save(QStringLiteral("Language"), language);
    LoadWindowTexts(QStringLiteral("GENERAL"), 752);
    // Read while the dialog is up, because the point is what the user is offered at that moment.
    QString offered;
    dialogs->when<frmManuellProtocol>([&offered](frmManuellProtocol &w) {
        offered = w.Automatic->itemText(0);
        w.Automatic->setCurrentIndex(0);
        w.cmdOK->click();
    });
    dialogs->unit(0);
    connect();
    QVERIFY(dialogs->done());
    QCOMPARE(frmManuellProtocol::instance().Automatic->count(), 11);
    QCOMPARE(offered, Lang[869]);
    // Compares two truth values: in English the row must read "Semi-Automatic", and in German it
    // must not. Otherwise the German run would prove nothing about finding the row by its place.
    QCOMPARE(offered == QLatin1String("Semi-Automatic"), language == QLatin1String("English"));

    // The first pass runs on the interface's own protocol search and gets no data.
    const QStringList wire = requestsAfterHeaders();
    // The chip's own search twice, then the box says what to check before the dialog.
    QCOMPARE(wire.mid(0, 12), (QStringList{"ATDP", "0100", "ATPC", "0100", "ATSP1", "0100", "ATSP2", "0100", "ATSP3",
                                           "0100", "ATDP", "0100"}));
    QCOMPARE(int(link.env().messages.size()), 1);
    QCOMPARE(link.env().messages[0].text, Lang[887] + QStringLiteral("\n") + Lang[888]);
    // Then the hint on choosing a protocol, before the dialog.
    QCOMPARE(dialogs->hints, QList<int>{14});
    QCOMPARE(dialogs->boxesBeforeHint, QList<qsizetype>{1});
    QCOMPARE(wire.count(QStringLiteral("ATSP1")), 1);
    // The search stops at the first protocol that answers, so protocol 4 is not tried any more.
    QVERIFY(!wire.contains(QStringLiteral("ATSP4")));
    const QStringList lines = traffic();
    QCOMPARE(lines.count(QStringLiteral("No valid protocol found !")), 3);
    QCOMPARE(lines.count(QStringLiteral(">>> Protocol Semi-Automatic ! <<<")), 1);
    // The announcement comes once for the whole search, directly before the first protocol is set,
    // and is not repeated for each attempt.
    const int semi = lines.indexOf(QStringLiteral(">>> Protocol Semi-Automatic ! <<<"));
    QCOMPARE(lines[semi + 1], QStringLiteral("Set SAE J1850 PWM(41.6 Kbaud) protocol !"));
    QVERIFY(lines.contains(QStringLiteral("Set ISO 9141-2(5 baud init, 10.4 Kbaud) protocol !")));
    QVERIFY(lines.contains(QStringLiteral("Found: &H10-ECM")));
    QCOMPARE(frmMain::instance().lblVIN->text(), presets::kVin); // five NOCAN frames, padding dropped
    QCOMPARE(frmControl::instance().cmdConnect->text(), Lang[10]);
    QVERIFY(Link::instance().Comm1->isOpen());
}

void tst_Discovery::forcedProtocolC()
{
    start(elm327("ELM327 v1.5"), presets::hiddenUser2());
    // ATBRD is the ELM327 command for changing the serial rate. The simulated chip turns it down,
    // and the connect has to go on regardless.
    link.simulator().chip().config().refused << QStringLiteral("ATBRD");
    // Row 13 is protocol C, which must reach the chip as ATSPC.
    dialogs->protocol(13);
    dialogs->unit(0);
    connect();
    QVERIFY(dialogs->done());
    const QStringList wire = requestsAfterHeaders();
    QCOMPARE(wire.count(QStringLiteral("ATSPC")), 1);
    // Counts every command that sets a protocol, so together with the line before it shows that a
    // forced choice tries no other.
    QCOMPARE(wire.filter(QStringLiteral("ATSP")).size(), 1);
    const QStringList lines = traffic();
    QVERIFY(lines.contains(QStringLiteral(">>> Protocol manually ! <<<")));
    QVERIFY(lines.contains(QStringLiteral("Set ISO 15765-4 CAN(11* bit ID, 50* Kbaud) protocol !")));
    // The user-defined protocol with 11-bit identifiers is handled like ordinary CAN11 from here
    // on, including the unit names.
    QCOMPARE(ProtocolClass, QStringLiteral("CAN11"));
    QCOMPARE(frmECU::instance().Combo1->currentText(), QStringLiteral("&H7E8-ECM"));
    QCOMPARE(frmMain::instance().lblVIN->text(), presets::kVin); // three CAN frames
}

void tst_Discovery::closingTheProtocolDialogClosesThePort()
{
    start(elm327("ELM327 v1.1"), presets::hiddenIso9141());
    // The close box gives no choice, which the run must take as a cancel and not as the row last
    // selected.
    dialogs->when<frmManuellProtocol>([](frmManuellProtocol &w) { w.close(); });
    connect();
    QVERIFY(dialogs->done());
    // After the cancel no protocol may be set on the chip.
    QVERIFY(requestsAfterHeaders().filter(QStringLiteral("ATSP")).isEmpty());
    const QStringList lines = traffic();
    QCOMPARE(lines.count(QStringLiteral(">>> User canceld ! <<<")), 1);
    QCOMPARE(lines.count(Lang[198]), 1);
    QVERIFY(!Link::instance().Comm1->isOpen());
    // Text 1 is the button's caption when there is no connection; after a successful connect it is
    // text 10.
    QCOMPARE(frmControl::instance().cmdConnect->text(), Lang[1]);
    QVERIFY(!QApplication::overrideCursor());
}

void tst_Discovery::protocolDialogKeepsItsListForAnotherChip()
{
    // The dialog built its list for an ELM327 v2.1; after its OK it stays loaded, and the next
    // connect behind an ELM327 v1.0 shows that list and runs the semi-automatic search through it.
    start(elm327("ELM327 v2.1"), presets::hiddenIso9141());
    // Row 4 is protocol 3, the one this car answers on, so the first connect succeeds through a
    // manual choice.
    dialogs->protocol(4);
    dialogs->unit(0);
    connect();
    QVERIFY(dialogs->done());
    QCOMPARE(frmControl::instance().cmdConnect->text(), Lang[10]);
    frmControl::instance().cmdClosePort_Click();
    QVERIFY(!Link::instance().Comm1->isOpen());
    QVERIFY(frmManuellProtocol::isLoaded());

    // The same simulator now reports an older chip and has no car behind it. Its record is cleared
    // so that the commands checked below come from the second connect only.
    link.simulator().chip().config().id = QStringLiteral("ELM327 v1.0");
    link.simulator().car() = presets::noCar();
    link.simulator().clearRecord();
    HintAnswers hints;
    int shown = 0;
    // The first showing starts the semi-automatic search. With no car it runs through the whole
    // list in vain and the dialog comes again; the second step closes it and so ends the connect.
    dialogs->when<frmManuellProtocol>([&shown](frmManuellProtocol &w) {
        shown = w.Automatic->count();
        w.Automatic->setCurrentIndex(0);
        w.cmdOK->click();
    });
    dialogs->when<frmManuellProtocol>([](frmManuellProtocol &w) { w.close(); });
    connect();
    QVERIFY(dialogs->done());
    QCOMPARE(ChipIdReply, QStringLiteral("ELM327v1.0"));
    // A list built anew for version 1.0 would have eleven rows; fourteen shows that the loaded
    // dialog kept the old one.
    QCOMPARE(shown, 14);
    const QStringList wire = link.simulator().receivedLines();
    // A to C exist only in the longer list. Seeing them on the wire shows that the search follows
    // the list that was shown, not the chip now connected.
    for (const char *protocol : {"ATSP9", "ATSPA", "ATSPB", "ATSPC"})
        QVERIFY2(wire.contains(QString::fromLatin1(protocol)), protocol);
    QVERIFY(traffic().contains(QStringLiteral("Set ISO 15765-4 CAN(11* bit ID, 50* Kbaud) protocol !")));
    QVERIFY(!Link::instance().Comm1->isOpen());
}

// Closing this dialog is no cancel, unlike closing the protocol dialog: the run continues with the
// unit already selected, and its name still goes into the captions.
void tst_Discovery::closeBoxOfTheUnitDialogKeepsTheUnits()
{
    start(elm327("ELM327 v1.1"), presets::fullCan11());
    dialogs->when<frmECU>([](frmECU &w) { w.close(); });
    connect();
    QVERIFY(dialogs->done());
    QVERIFY(frmECU::isLoaded());
    QCOMPARE(items(frmECU::instance().Combo1), (QStringList{"&H7E8-ECM", "&H7E9-TCM"}));
    QCOMPARE(frmECU::instance().Combo1->currentText(), QStringLiteral("&H7E8-ECM"));
    // The answers of the selected unit still arrive.
    QCOMPARE(frmMain::instance().lblVIN->text(), presets::kVin);
    QCOMPARE(frmMain::instance().fmeContMon->title(), Lang[39] + QStringLiteral(" - ECM"));
}

// The same vehicle data arrives in two shapes, as separately numbered messages or as one message
// over several CAN frames. One set of expected values serves both rows, so the lists must not
// depend on the transport.
void tst_Discovery::vehiclePageAndTerminalLists_data()
{
    QTest::addColumn<bool>("can");
    QTest::newRow("ISO 9141-2, numbered frames") << false;
    QTest::newRow("CAN 11, one message across frames") << true;
}

void tst_Discovery::vehiclePageAndTerminalLists()
{
    QFETCH(bool, can);
    start(elm327("ELM327 v1.1"), can ? presets::fullCan11() : presets::fullIso9141());
    dialogs->unit(0);
    connect();
    QVERIFY(dialogs->done());
    frmMain &main = frmMain::instance();
    QCOMPARE(main.lblVIN->text(), presets::kVin);
    QCOMPARE(frmDTC::instance().fgdFFData->text(3, 3), QStringLiteral("---")); // no freeze frame

    // Info types 04, 06 and 08 come from requests typed in the terminal.
    for (const char *request : {"0904", "0906", "0908"})
        SendCommand(true, QString::fromLatin1(request));
    // The results are compared right after the requests, so SendCommand() has to have the answers
    // decoded when it returns.
    QCOMPARE(items(main.CALIDCombo), (QStringList{"#1: JM6A1234AB", "#2: XYZ0000000000001"}));
    QCOMPARE(items(main.CALVERNOCombo), (QStringList{"#1 [1A 2B 3C 4D]", "#2 [00 00 12 34]"}));
    QCOMPARE(main.INUSEPCombo->count(), 16);
    QCOMPARE(main.INUSEPCombo->itemText(0), QStringLiteral("OBDCOND 1234 counts"));
    QCOMPARE(main.INUSEPCombo->itemText(15), QStringLiteral("EVACOND 150 counts"));
}

// A request that gets no answer in the middle of a run must end the connection in an orderly way.
// The single character that stops the request has no carriage return of its own, so the simulator
// records it joined to the reset, as " ATZ" with a leading space.
void tst_Discovery::failingRequestClosesThePort()
{
    start(elm327("ELM327 v1.1"), presets::fullCan11());
    Fault silent(Fault::Silence);
    // Only 0103 stays silent. The protocol, the units and 0101 still work, so the failure falls
    // after the unit dialog.
    link.simulator().chip().setFault(QStringLiteral("0103"), silent);
    dialogs->unit(0);
    connect();
    QVERIFY(dialogs->done());
    // The silent request is stopped with one character before the reset.
    QTRY_COMPARE(requestsAfterHeaders().mid(requestsAfterHeaders().size() - 3), (QStringList{"0101", "0103", " ATZ"}));
    // Not left open as if idle: the port is closed (the chip reset) and the connect button is back.
    QVERIFY(!Link::instance().Comm1->isOpen());
    QCOMPARE(frmControl::instance().cmdConnect->text(), Lang[1]);
    // Text 797 is the closing line of a completed run and must not appear after a broken one.
    QVERIFY(!traffic().contains(Lang[797]));
    QVERIFY(!QApplication::overrideCursor());
}

void tst_Discovery::freezeFrameOfTheChosenFrame()
{
    Car car = presets::can11WithCodes();
    // The code of frame 0A is P0133, and the bitmap says which values were frozen: 5C is 0101
    // 1100, giving 02, 04, 05 and 06, and 18 in the second byte gives 0C and 0D.
    car.ecus[0].answer(QStringLiteral("02020A"), hex("42 02 0A 01 33"))
        .answer(QStringLiteral("02000A"), hex("42 00 0A 5C 18 00 00")); // 02, 04, 05, 06, 0C, 0D
    start(elm327("ELM327 v1.1"), car);
    // Row 10 of the frame selector is frame 0A. It is set before the connect, because the run
    // reads the frame chosen at that time.
    frmDTC::instance().Combo1->setCurrentIndex(10);
    dialogs->unit(0);
    connect();
    QVERIFY(dialogs->done());
    // Every request ends in the frame number; the values from PID 03 on, in ascending order.
    const QStringList wire = requestsAfterHeaders();
    // The freeze frame requests lie between 011C and 03. The code in PID 02 is asked first, then
    // the bitmap, then the supported values; 02 is not asked a second time although its bit is
    // set.
    const int from = wire.indexOf(QStringLiteral("011C")) + 1;
    QCOMPARE(wire.mid(from, wire.indexOf(QStringLiteral("03")) - from),
             (QStringList{"02020A", "02000A", "02040A", "02050A", "02060A", "020C0A", "020D0A"}));
    QVERIFY(traffic().contains(QStringLiteral("M2: ") + Lang[238] + QStringLiteral(" Frame #0A...")));
    QVERIFY(frmDTC::instance().cmdClearFF->isEnabled());
}

// Choosing a frame normally reads it from the car. During a run the handler must do nothing, since
// a second run inside the first would mix the requests and clear what was already shown.
void tst_Discovery::frameSelectorDuringARunStartsNoSecondRun()
{
    start(elm327("ELM327 v1.1"), presets::can11WithCodes());
    dialogs->unit(0);
    // The user picks a frame while the pending codes are being read.
    bool clicked = false;
    // Watches the bytes on their way to the chip to catch the moment when the pending codes are
    // requested. The flag lets the click happen once only.
    QObject::connect(&link.simulator(), &Simulator::traffic, this, [&](const QByteArray &bytes, bool fromProgram, qint32) {
        if (fromProgram && bytes.contains("07\r") && !clicked) {
            clicked = true;
            // Put off to the next turn of the event loop, so the click comes while the program
            // waits for its answer and not inside the simulator's signal.
            QTimer::singleShot(0, [] { frmDTC::instance().Combo1_Click(); });
        }
    });
    connect();
    QVERIFY(dialogs->done());
    QVERIFY(clicked);
    QVERIFY(Link::instance().Comm1->isOpen());
    QCOMPARE(frmControl::instance().cmdConnect->text(), Lang[10]);
    // A second run would have asked for the monitor status again.
    QCOMPARE(requestsAfterHeaders().count(QStringLiteral("0101")), 1);
    QCOMPARE(frmDTC::instance().fgdDTC->item(1, 0)->text(), QStringLiteral("P0133")); // not wiped
}

void tst_Discovery::stnWaitsBetweenSteps()
{
    start(presets::stn1110(), presets::fullCan11());
    dialogs->unit(0);
    // When the chip hears each request: an STN pause, Delay(100), waits 101 ms before it.
    QElapsedTimer clock;
    clock.start();
    QStringList requests;
    QList<qint64> heardAt;
    // Bytes may arrive in pieces, so they are gathered here until a carriage return completes a
    // request. Several requests in one piece are split by the loop.
    QByteArray pending;
    QObject::connect(&link.simulator(), &Simulator::traffic, this, [&](const QByteArray &bytes, bool fromProgram, qint32) {
        if (!fromProgram)
            return;
        pending += bytes;
        qsizetype cr;
        while ((cr = pending.indexOf('\r')) >= 0) {
            requests << QString::fromLatin1(pending.left(cr));
            // The two lists grow together: heardAt[i] is the time at which requests[i] was
            // complete.
            heardAt << clock.elapsed();
            pending.remove(0, cr + 1);
        }
    });
    connect();
    QVERIFY(dialogs->done());
    QCOMPARE(frmControl::instance().cmdConnect->text(), Lang[10]);
    QVERIFY(STNChip);

    // Re-run the discovery.
    requests.clear();
    heardAt.clear();
    dialogs->unit(0);
    Link::instance().Refresh();
    QVERIFY(dialogs->done());
    const int first = requests.indexOf(QStringLiteral("0101"));
    // gapBefore() needs a request in front of the one it measures, so 0101 must not be the first.
    QVERIFY(first > 0);
    // The search starts just before 0101, which skips the requests of the protocol search. The gap
    // runs from the previous request to this one, so it includes the time of the previous answer
    // and can only be longer than the pause itself.
    auto gapBefore = [&](const QString &request) {
        const int i = requests.indexOf(request, first - 1);
        return heardAt[i] - heardAt[i - 1];
    };
    constexpr qint64 kPauseMs = 101;
    for (const char *delayed : {"0101", "0103", "0120", "020200", "0113", "07", "0902"})
        QVERIFY2(gapBefore(QString::fromLatin1(delayed)) >= kPauseMs, delayed);
    // These two steps follow without a pause. The check holds as long as the simulated answers
    // take less than the 101 ms a pause would add.
    QVERIFY2(gapBefore(QStringLiteral("011C")) < kPauseMs, "011C");
    QVERIFY2(gapBefore(QStringLiteral("0140")) < kPauseMs, "0140");
}

// Sets itself up without start(), because this interface is started without the serial selection
// that start() passes on. It therefore has to switch off the default answers and create the script
// on its own.
void tst_Discovery::mobyDicDiscovery()
{
    QVERIFY2(link.start(presets::moby2800(), presets::fullCan11(), 0.05), qPrintable(link.errorText()));
    DiscoveryDialogs::setDefaultAnswers(false);
    QVERIFY(::MobyChip);
    dialogs = std::make_unique<DialogScript>([this] { return link.env().messages.size(); });
    dialogs->unit(1);
    connect();
    QVERIFY(dialogs->done());

    // No protocol confirmation; the search request is sent again for the data.
    const QStringList framed = link.simulator().moby()->requests();
    QCOMPARE(framed.mid(0, 4), (QStringList{"0100", "0100", "0101", "0103"}));
    QCOMPARE(framed.last(), QStringLiteral("0902"));
    QCOMPARE(items(frmECU::instance().Combo1), (QStringList{"&H7E8-ECM", "&H7E9-TCM"}));
    // The chosen unit's frames are the ones decoded.
    QCOMPARE(frmControl::instance().lblDTC->text(), QStringLiteral("1"));
    // The transmission's bitmap announces no second range, so asking for it would mean that the
    // engine's answer had been used.
    QVERIFY(!framed.contains(QStringLiteral("0120")));
    QCOMPARE(frmControl::instance().cmdConnect->text(), Lang[10]);
    QCOMPARE(frmMain::instance().ProgressBar1->value(), 19);
}

// In simulation mode a run is reported as finished and the controls are switched to the connected
// state, but nothing goes over the link and the progress bar stays at 0.
void tst_Discovery::simulationSendsNothing()
{
    start(elm327("ELM327 v1.1"), presets::fullCan11());
    SimulationMode = true;
    // A real discovery ends with this button enabled. It is disabled by hand so that the last
    // check can show the simulated run leaves it alone.
    frmMain::instance().cmdHelpus->setEnabled(false);
    const int before = frmMain::instance().lstDataTraffic->count();
    Link::instance().Refresh();
    QCOMPARE(traffic().mid(before), QStringList{Lang[797]});
    // The simulator is running and would record any request, so an empty record proves that none
    // was sent.
    QVERIFY(link.simulator().receivedLines().isEmpty());
    QCOMPARE(frmMain::instance().ProgressBar1->value(), 0);
    QCOMPARE(frmControl::instance().cmdConnect->text(), Lang[10]);
    QVERIFY(frmControl::instance().cmdClosePort->isEnabled());
    QVERIFY(!frmMain::instance().cmdHelpus->isEnabled());
}

QTEST_MAIN(tst_Discovery)
#include "tst_discovery.moc"
