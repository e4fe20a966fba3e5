// Clicks on the supported-PID grids: the hints for rows that open nothing, the numbers of the
// live-value windows that open, and the value chooser of the two-value PIDs.
#include "common/General.h"
#include "common/TextLoader.h"
#include "frame/frmMDI.h"
#include "link/LinkState.h"
#include "livedata/frmRealtime.h"
#include "livedata/SelectPIDValue.h"
#include "multiwindow/frmRealtimeMin.h"
#include "multiwindow/LiveWindows.h"
#include "obd/ObdState.h"
#include "platform/FlexGrid.h"
#include "platform/frmInfo.h"
#include "platform/Hints.h"
#include "support/TestEnvironment.h"
#include "tools/simulation/frmDemo.h"

#include <QTimer>
#include <QtTest>

namespace {

frmRealtime &rt() { return frmRealtime::instance(); }

// Answers the modal windows of a click as soon as they are up: a hint with OK (noting its
// number), the value chooser with a row, or by closing it when the row is -1.
class ModalAnswers : public QObject
{
public:
    // Polling is needed because the click under test does not return while a modal window is up;
    // the timer keeps firing in that window's own event loop and answers it from there. The test
    // then reads the results right after the click.
    ModalAnswers()
    {
        m_timer.setInterval(5);
        // Passing this as context ends the connection with the object, so no tick can reach a
        // destroyed helper. A lambda slot needs no Q_OBJECT here.
        connect(&m_timer, &QTimer::timeout, this, [this] {
            if (frmInfo::isLoaded() && frmInfo::instance().isVisible()) {
                // Noted before OK, while the hint is still up. Tests compare the whole list, so a
                // hint that was shown twice fails them as well.
                hints << HintNumber;
                frmInfo::instance().okButton->click();
            }
            if (SelectPIDValue::isLoaded() && SelectPIDValue::instance().isVisible()) {
                SelectPIDValue &c = SelectPIDValue::instance();
                ++chooserShows;
                chooserCaption = c.windowTitle();
                // The texts are copied before the answer, since the answer closes the chooser.
                chooserRows = QStringList{c.MSFlexGrid1->text(0, 1), c.MSFlexGrid1->text(1, 1)};
                // Any negative row closes the chooser. A case that expects no chooser passes -2,
                // so one that comes up by mistake is closed and counted instead of blocking the
                // run.
                if (chooserRow < 0)
                    c.reject();
                else
                    emit c.MSFlexGrid1->cellClicked(chooserRow, 1);
            }
        });
        m_timer.start();
    }

    QList<int> hints;
    // The default picks the first value; set it before the click, as the chooser is answered
    // during that call.
    int chooserRow = 0;
    int chooserShows = 0;
    QString chooserCaption;
    QStringList chooserRows;

private:
    QTimer m_timer;
};

// A click on the row of pid in its grid.
void click(quint8 pid)
{
    // The result is dereferenced unchecked, so pid must have a cell in a grid. Header and empty
    // rows have no PID, and tests for them call fgdSupPID_Click directly.
    const PidCatalogue::GridCell cell = *PidCatalogue::cellOf(pid);
    rt().fgdSupPID_Click(cell.grid, cell.row);
}

// Replaces the whole set rather than adding to it: support({0x0C}) leaves 0C as the sole supported
// PID, and an empty list leaves none. The grids are then updated from the array.
void support(std::initializer_list<int> pids)
{
    PIDSupported.fill(false);
    for (int pid : pids)
        PIDSupported[pid] = true;
    rt().UpdatePIDSupported();
}

} // namespace

class tst_LiveOpenings : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void cleanupTestCase() { env.reset(); }

    void refusedRows_data();
    void refusedRows();
    void headerAndEmptyRowsAreRefused();
    void windowNumbers();
    void noFreeNumberOpensNothing();
    void chooserForTwoValues_data();
    void chooserForTwoValues();
    void chooserClosedWithoutAPick();
    void chooserKeepsItsRowsForOtherPids();
    void simulationHidesTheToolWindow();

private:
    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<ModalAnswers> answers;
};

// Qt Test calls this before each test function and each data row. The environment and the windows
// are made once and kept, so the globals that clicks change must be put back here every time.
void tst_LiveOpenings::init()
{
    if (!env) {
        env = std::make_unique<TestEnvironment>();
        frmMDI::instance();
        rt();
    }
    // Clears the texts too, not just the open flags; later checks rely on pid and desc being empty
    // in entries that no click has filled.
    LiveWin = {};
    LiveWinOpenCount = 0;
    LiveWinOpening = 0;
    frmRealtimeMin::HintShown = true; // the master's opening hint is not this test's
    SimulationMode = false;
    LinkConnected = false;
    support({});
    // A new helper per test starts with no hints, no counted choosers and row 0.
    answers = std::make_unique<ModalAnswers>();
}

// Runs after a failed check too, which leaves the test function early; a master window left open
// would otherwise still be visible in the next test.
void tst_LiveOpenings::cleanup()
{
    answers.reset();
    if (frmRealtimeMin::isLoaded())
        frmRealtimeMin::instance().hide();
}

void tst_LiveOpenings::refusedRows_data()
{
    QTest::addColumn<int>("pid");
    QTest::addColumn<bool>("supported");
    QTest::addColumn<bool>("connected");
    // An unsupported PID gives 9 without a link and 8 with one. The supported PIDs listed here
    // give 10, with the link (01) or without it (03).
    QTest::addColumn<int>("hint");
    QTest::newRow("unsupported, idle") << 0x0C << false << false << 9;
    QTest::newRow("unsupported, connected") << 0x0C << false << true << 8;
    QTest::newRow("unsupported 2B, connected") << 0x2B << false << true << 8;
    QTest::newRow("supported 01") << 0x01 << true << true << 10;
    QTest::newRow("supported 03") << 0x03 << true << false << 10;
    QTest::newRow("supported 12") << 0x12 << true << true << 10;
    QTest::newRow("supported 1D") << 0x1D << true << true << 10;
}

void tst_LiveOpenings::refusedRows()
{
    QFETCH(int, pid);
    QFETCH(bool, supported);
    QFETCH(bool, connected);
    QFETCH(int, hint);
    support(supported ? std::initializer_list<int>{pid} : std::initializer_list<int>{});
    LinkConnected = connected;
    click(quint8(pid));
    // Exactly one hint is expected; a second one would lengthen the list and fail.
    QCOMPARE(answers->hints, QList<int>{hint});
    QCOMPARE(LiveWinOpenCount, 0);
    QVERIFY(!LiveWin[1].open);
    QVERIFY(rt().Timer2->isActive()); // the red feedback all the same
}

void tst_LiveOpenings::headerAndEmptyRowsAreRefused()
{
    // Refused as an unsupported PID is, the red feedback included.
    support({0x0C});
    // Stopped first, so that finding it active below proves these clicks started it.
    rt().Timer2->stop();
    for (int grid = 0; grid < 5; ++grid) {
        rt().fgdSupPID_Click(grid, 0);
        rt().fgdSupPID_Click(grid, 17);
    }
    // Five grids with two clicks each, rows 0 and 17, make ten hints, all 9 because init leaves
    // the link off.
    QCOMPARE(answers->hints, QList<int>(10, 9));
    QVERIFY(rt().Timer2->isActive());
    LinkConnected = true;
    // With the link on, an empty row changes its hint from 9 to 8, just as an unsupported PID
    // does.
    rt().fgdSupPID_Click(4, 15);
    QCOMPARE(answers->hints.last(), 8);
    QCOMPARE(LiveWinOpenCount, 0);
    QVERIFY(!LiveWin[1].open);
}

void tst_LiveOpenings::windowNumbers()
{
    support({0x0C, 0x0D, 0x4E});
    click(0x0C);
    QCOMPARE(LiveWinOpenCount, 1);
    // The index is the window number, and the first window opened is number 1, the master.
    QVERIFY(LiveWin[1].open);
    QCOMPARE(LiveWin[1].pid, QStringLiteral("0C"));
    QCOMPARE(LiveWin[1].desc, Lang[490]);
    // A PID that brings no chooser is recorded as showing its first value.
    QVERIFY(LiveWin[1].firstValue);
    QVERIFY(frmRealtimeMin::instance().isVisible());
    QCOMPARE(frmRealtimeMin::instance().windowTitle(), Lang[490]);

    click(0x4E);
    QCOMPARE(LiveWinOpenCount, 2);
    QVERIFY(LiveWin[2].open);
    QCOMPARE(LiveWin[2].pid, QStringLiteral("4E"));
    QCOMPARE(LiveWin[2].desc, Lang[554]);
    QCOMPARE(rt().ClickedPID, QStringLiteral("4E"));
    QCOMPARE(rt().ClickedSupportText, Lang[467]);

    // Windows 2 and 4 open, 3 closed: the next one is 3; the same PID twice opens two.
    LiveWin[3].open = false;
    LiveWin[4].open = true;
    // The count is set by hand to match the flags: 1, 2 and 4 are open. The next click fills the
    // gap at 3 and makes it four; the one after finds 1 to 4 taken and gets 5.
    LiveWinOpenCount = 3;
    click(0x0D);
    QVERIFY(LiveWin[3].open);
    QCOMPARE(LiveWin[3].pid, QStringLiteral("0D"));
    QCOMPARE(LiveWinOpening, 3);
    click(0x0D);
    QVERIFY(LiveWin[5].open);
    QCOMPARE(LiveWinOpenCount, 5);
    QVERIFY(answers->hints.isEmpty());
}

void tst_LiveOpenings::noFreeNumberOpensNothing()
{
    support({0x0C});
    for (LiveWindowEntry &entry : LiveWin)
        entry.open = true;
    // With every entry flagged and the count at 16, the click must leave both as they are; the
    // empty pid in entry 2 shows that nothing was written.
    LiveWinOpenCount = 16;
    click(0x0C);
    QCOMPARE(LiveWinOpenCount, 16);
    QCOMPARE(LiveWin[2].pid, QString());

    // The master marked open while nothing is counted: no number is taken, the count goes back.
    LiveWin = {};
    LiveWin[1].open = true;
    LiveWinOpenCount = 0;
    click(0x0C);
    QCOMPARE(LiveWinOpenCount, 0);
    QVERIFY(!LiveWin[2].open);
    // Both refusals are silent, unlike those of unsupported rows.
    QVERIFY(answers->hints.isEmpty());
}

void tst_LiveOpenings::chooserForTwoValues_data()
{
    QTest::addColumn<int>("pid");
    QTest::addColumn<bool>("fourBanks");
    QTest::addColumn<int>("window"); // 1 master, else the number opened
    QTest::addColumn<int>("row");    // -2: no chooser
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("06 two banks: no chooser") << 0x06 << false << 1 << -2 << QStringList{};
    QTest::newRow("06 four banks, master, bank 3")
        << 0x06 << true << 1 << 1 << QStringList{Lang[484] + " (B1)", Lang[484] + " (B3)"};
    QTest::newRow("09 four banks, window 2") << 0x09 << true << 2 << 0
                                             << QStringList{Lang[485] + " (B2)", Lang[485] + " (B4)"};
    QTest::newRow("15 two banks, window 3, first value")
        << 0x15 << false << 3 << 0 << QStringList{Lang[821] + " (B1S2)", Lang[484] + " (B1S2)"};
    QTest::newRow("24 two banks, master") << 0x24 << false << 1 << 1
                                          << QStringList{Lang[820] + " (B1S1)", Lang[513] + " (B1S1)"};
    QTest::newRow("3B four banks, window 2")
        << 0x3B << true << 2 << 1 << QStringList{Lang[820] + " (B4S2)", Lang[529] + " (B4S2)"};
}

void tst_LiveOpenings::chooserForTwoValues()
{
    QFETCH(int, pid);
    QFETCH(bool, fourBanks);
    QFETCH(int, window);
    QFETCH(int, row);
    QFETCH(QStringList, rows);
    // Support for 1D is what switches to four banks: 06 alone has one value, (B1), while 06 with
    // 1D offers (B1) and (B3).
    support(fourBanks ? std::initializer_list<int>{pid, 0x1D} : std::initializer_list<int>{pid});
    if (window > 1) { // the master and the windows below this one are open
        for (int k = 1; k < window; ++k)
            LiveWin[k].open = true;
        // Flags and count must agree. For window 3, entries 1 and 2 are open and the count is 2,
        // so the click takes number 3.
        LiveWinOpenCount = window - 1;
    }
    answers->chooserRow = row;
    click(quint8(pid));
    const LiveWindowEntry &entry = LiveWin[window];
    QVERIFY(entry.open);
    QCOMPARE(LiveWinOpenCount, window);
    QCOMPARE(entry.pid, PidCatalogue::pidCode(quint8(pid)));
    // Handled first and left early, because rows is empty here and rows[row] below would be out of
    // range.
    if (row == -2) {
        QCOMPARE(answers->chooserShows, 0);
        QVERIFY(entry.firstValue);
        QCOMPARE(entry.desc, Lang[484] + " (B1)");
        return;
    }
    QCOMPARE(answers->chooserShows, 1);
    QCOMPARE(answers->chooserCaption, "Select a value for PID &H" + PidCatalogue::pidCode(quint8(pid)));
    QCOMPARE(answers->chooserRows, rows);
    // Row 0 stores firstValue as true and row 1 as false; desc takes the text of the picked row.
    QCOMPARE(entry.firstValue, row == 0);
    QCOMPARE(entry.desc, rows[row]);
}

void tst_LiveOpenings::chooserClosedWithoutAPick()
{
    support({0x14});
    answers->chooserRow = -1;
    // A marker text: if it survives the click, closing the chooser wrote no description.
    LiveWin[1].desc = QStringLiteral("earlier");
    click(0x14);
    QCOMPARE(answers->chooserShows, 1);
    QCOMPARE(LiveWinOpenCount, 0);
    QVERIFY(!LiveWin[1].open);
    QCOMPARE(LiveWin[1].desc, QStringLiteral("earlier"));
    // The master may never have been made when this test runs alone, or may be hidden from an
    // earlier test; both count as not shown.
    QVERIFY(!frmRealtimeMin::isLoaded() || !frmRealtimeMin::instance().isVisible());
    // The next click opens the master all the same.
    answers->chooserRow = 0;
    click(0x14);
    QVERIFY(LiveWin[1].open);
    QCOMPARE(LiveWinOpenCount, 1);
}

void tst_LiveOpenings::chooserKeepsItsRowsForOtherPids()
{
    SelectPIDValue &c = SelectPIDValue::instance();
    // Form_Activate is called directly and the chooser is never shown, so the helper stays out of
    // it. With a count of 1, the caption follows the PID in entry 1.
    LiveWinOpenCount = 1;
    LiveWin[1].pid = QStringLiteral("07");
    c.Form_Activate();
    LiveWin[1].pid = QStringLiteral("0C");
    c.Form_Activate();
    QCOMPARE(c.windowTitle(), QStringLiteral("Select a value for PID &H0C"));
    // The caption has moved on to 0C, but the rows are still those filled for 07.
    QCOMPARE(c.MSFlexGrid1->text(0, 1), Lang[485] + " (B1)");
    QCOMPARE(c.MSFlexGrid1->text(1, 0), QStringLiteral("Value B"));
    // Nothing counted: no PID, and a click writes nothing.
    LiveWinOpenCount = 0;
    c.Form_Activate();
    QCOMPARE(c.windowTitle(), QStringLiteral("Select a value for PID &H"));
    c.MSFlexGrid1_Click(1);
    QCOMPARE(LiveWin[1].desc, QString());
}

void tst_LiveOpenings::simulationHidesTheToolWindow()
{
    LoadWindowTexts(QStringLiteral("DEMO"), 295);
    frmDemo::instance().show();
    SimulationMode = true;
    support({0x05});
    // 03 is not supported here, so the click ends in a hint, which the helper answers; simulation
    // mode alone does not hide the tool window.
    click(0x03); // refused: the tool window stays
    QVERIFY(frmDemo::instance().isVisible());
    click(0x05);
    QVERIFY(!frmDemo::instance().isVisible());
    QVERIFY(LiveWin[1].open);
    // init resets this as well, which covers a check failing before this line.
    SimulationMode = false;
}

QTEST_MAIN(tst_LiveOpenings)
#include "tst_liveopenings.moc"
