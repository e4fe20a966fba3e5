/*
 * Reads the on-board monitoring tests and lists them, one row a test, with a status line summing
 * them up. cmdRead_Click performs a reading through OnBoardTests, and showResults then rebuilds
 * the grid, the control unit line and the status from OnBoardTests::lastReading, so the window
 * holds no results of its own. Window events for a closed port, a new discovery, cleared codes or
 * an ended simulation put it back to its empty state. The Read button is enabled only while no
 * reading runs, which m_reading records, and the link is ready.
 */
#include "vehicle/frmMode6.h"

#include "common/General.h"
#include "common/TextLoader.h"
#include "link/Link.h"
#include "link/LinkState.h"
#include "link/SendCommand.h"
#include "obd/Discovery.h"
#include "obd/EcuNames.h"
#include "obd/OnBoardTestReader.h"
#include "obd/PIDCalcs.h"
#include "platform/DialogLook.h"
#include "platform/SerialPortControl.h"
#include "platform/Shell.h"
#include "platform/WindowEvents.h"
#include "platform/WindowHelpers.h"
#include "vehicle/TestWindowLook.h"

#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScopedValueRollback>

using namespace TestWindowLook;

namespace {

// The status line's colour when every test passed.
constexpr quint32 kTrace = 0x919900;

QFont boldFont(const QFont &base, int points)
{
    QFont f = base;
    f.setPointSize(points);
    f.setBold(true);
    return f;
}

// The simulation counts as a link of its own. Otherwise both are needed: the connected flag and a
// port that is still open.
bool linkUp()
{
    return SimulationMode || (LinkConnected && Link::instance().Comm1->isOpen());
}

// A connect or a discovery under way holds the window as it holds the others; the discovery's
// last step, still inside it, is the report that the link is ready (WindowEvents::linkChanged).
bool linkReady()
{
    return !Discovery::Running() && linkUp();
}

} // namespace

frmMode6::frmMode6()
{
    layOut();
    connect(cmdRead, &QPushButton::clicked, this, &frmMode6::cmdRead_Click);
    connect(this, &MdiChild::activated, this, &frmMode6::Form_Activate);
}

void frmMode6::layOut()
{
    lblUnit = placedTwips<QLabel>(this, 120, 120, 7600, 375);
    lblUnit->setFont(boldFont(font(), 10));
    cmdRead = placedTwips<QPushButton>(this, 7920, 90, 1815, 420);
    cmdRead->setFont(boldFont(font(), 8));

    // Starts with the heading row alone; showResults adds as many rows as there are results.
    MSFlexGrid1 = new FlexGrid(1, Columns, this);
    placeTwips(MSFlexGrid1, 120, 600, 9615, 6720);
    TestWindowLook::styleResultGrid(MSFlexGrid1);
    QFont small = font();
    small.setPointSize(8);
    MSFlexGrid1->setFont(small);

    lblStatus = placedTwips<QLabel>(this, 120, 7440, 9615, 255);
    lblStatus->setFont(boldFont(font(), 10));
}

// Sets texts and columns, then subscribes to the window events. The connections are made here and
// not in the constructor, so a second call would make each event run its handler twice.
void frmMode6::Form_Load()
{
    WriteLog(QStringLiteral("Start loading form Monitor-Tests !"));
    LoadWindowTexts(QStringLiteral("O2SENSORS"), 899);
    placeBesideControlPanel();
    DialogLook::setBackground(this, kBackground, {QPalette::Window});
    setAutoFillBackground(true);

    // The widths add up to 9550 twips, just inside the grid's 9615, in keeping with sideways
    // scrolling being off.
    const int widths[Columns] = {2550, 2850, 850, 800, 800, 750, 950};
    for (int column = 0; column < Columns; ++column) {
        MSFlexGrid1->setColumnWidthTwips(column, widths[column]);
        MSFlexGrid1->setColumnAlignment(column, column <= Test ? FlexGrid::AlignLeft : FlexGrid::AlignCentre);
    }
    MSFlexGrid1->setScrollsSideways(false);
    MSFlexGrid1->setRowsGrow(true); // the long names of monitors and tests on two lines
    cmdRead->setText(Lang[Text::ReadTestsCaption]);
    cmdRead->setToolTip(Lang[Text::ReadTestsTip]);
    setCaption(Lang[Text::OnBoardTestsTitle]);
    InitMode6Form();
    // The results of before are gone once the link goes, a discovery starts, the codes are
    // cleared or the simulation ends; Read waits for a link that is ready again.
    WindowEvents &events = WindowEvents::instance();
    for (auto reset : {&WindowEvents::portClosed, &WindowEvents::discoveryStarted, &WindowEvents::codesCleared})
        connect(&events, reset, this, &frmMode6::InitMode6Form);
    // Only the end of the simulation clears the window; switching it on leaves the contents alone.
    connect(&events, &WindowEvents::simulationSwitched, this, [this](bool on) {
        if (!on)
            InitMode6Form();
    });
    // Passes linkUp() and not linkReady(): the report comes while the discovery still counts as
    // running, so linkReady() would be false and Read would stay disabled after a successful
    // connect.
    connect(&events, &WindowEvents::linkChanged, this, [this] { showResults(linkUp()); });
    WriteLog(QStringLiteral("Form Monitor-Tests successfully loaded !"));
    WriteLog(kLogSeparator);
}

void frmMode6::Form_Activate()
{
    const int panelWidth = Shell::instance().controlPanelWidthTwips();
    setTwipsGeometry(leftTwips(), topTwips(), Shell::instance().clientSizeTwips().width() - panelWidth,
                     heightTwips());
    // The link may have changed while another window was in front, so the button is worked out
    // again.
    cmdRead->setEnabled(!m_reading && linkReady());
}

// Back to the state before a reading: headings only, no control unit, and a status asking either
// to press Read or to connect. It can run in the middle of a reading, when the port closes;
// m_reading then keeps the button disabled. OnBoardTests::lastReading is not touched here.
void frmMode6::InitMode6Form()
{
    MSFlexGrid1->setRowCount(1);
    const int headers[Columns] = {Text::MonitorHeading,     Text::TestHeading,        Text::TestValueHeading,
                                  Text::TestMinimumHeading, Text::TestMaximumHeading, Text::TestUnitHeading,
                                  Text::TestResultHeading};
    for (int column = 0; column < Columns; ++column)
        MSFlexGrid1->setText(0, column, Lang[headers[column]]);
    lblUnit->setText(Lang[Text::ControlUnitWord] + QStringLiteral(": -"));
    setStatus(Lang[linkReady() ? Text::PressReadStatus : Text::ConnectForTestsStatus], false);
    cmdRead->setEnabled(!m_reading && linkReady());
}

void frmMode6::setStatus(const QString &text, bool fault)
{
    lblStatus->setText(text);
    DialogLook::setTextColour(lblStatus, fault ? kRed : kTrace);
}

void frmMode6::ShowResults()
{
    showResults(linkReady());
}

// Builds the whole display from the last reading. The caller says whether the link is ready,
// because during a linkChanged report the window's own check would still say no.
void frmMode6::showResults(bool ready)
{
    const OnBoardTests::Reading &reading = OnBoardTests::lastReading();
    const QString point = QLocale().decimalPoint();
    const PIDCalcs::Units units = PIDCalcs::currentUnits();
    // Heading, results, then unread monitors: 12 results and 1 unread answer make 14 rows, with
    // the unread one in row 13.
    MSFlexGrid1->setRowCount(1 + int(reading.results.size() + reading.unread.size()));
    QStringList shownUnits;
    int failed = 0;
    for (int i = 0; i < reading.results.size(); ++i) {
        const OnBoardTests::TestResult &r = reading.results[i];
        const OnBoardTests::ResultTexts t = OnBoardTests::texts(r, units, point);
        const int row = i + 1;
        const QString cells[Columns] = {OnBoardTests::resultLabel(r, Language), OnBoardTests::testLabel(r, Language),
                                        t.value, t.minimum, t.maximum, t.unit,
                                        Lang[r.passed ? Text::TestPassed : Text::TestFailed]};
        for (int column = 0; column < Columns; ++column) {
            MSFlexGrid1->setText(row, column, cells[column]);
            if (QTableWidgetItem *cell = MSFlexGrid1->item(row, column))
                cell->setForeground(WindowHelpers::fromBgr(r.passed ? kBlack : kRed));
        }
        failed += r.passed ? 0 : 1;
        // r.unit names the control unit that answered, unlike t.unit above, which is the unit of
        // measurement. Each one is kept once, in the order it first appears.
        if (!shownUnits.contains(r.unit))
            shownUnits << r.unit;
    }
    // A monitor whose answer came cut or damaged: its row says so in place of its tests.
    for (int i = 0; i < reading.unread.size(); ++i) {
        const OnBoardTests::Unread &u = reading.unread[i];
        const int row = 1 + int(reading.results.size()) + i;
        // Without u.can there is no monitor name to look up, so the number is shown, such as "TID
        // $05".
        const QString label = u.can ? OnBoardTests::monitorName(u.id, Language) : QStringLiteral("TID $") + ByteToHex(u.id);
        // Every column is written, the unused ones with empty text, because rows kept from an
        // earlier reading still hold their old cells.
        for (int column = 0; column < Columns; ++column) {
            MSFlexGrid1->setText(row, column,
                                 column == 0      ? label
                                 : column == Test ? Lang[Text::AnswerCutWords]
                                                  : QString());
            if (QTableWidgetItem *cell = MSFlexGrid1->item(row, column))
                cell->setForeground(WindowHelpers::fromBgr(kRed));
        }
        if (!u.unit.isEmpty() && !shownUnits.contains(u.unit))
            shownUnits << u.unit;
    }
    // Stays empty when nothing was cut; the status choice below relies on that to tell the two
    // cases apart.
    const QString cut = reading.unread.isEmpty() ? QString()
                                                 : QStringLiteral(", ") + Lang[Text::AnswerCutWords]
                                                       + QStringLiteral(": ") + QString::number(reading.unread.size());
    // Names the units that answered; with none, the chosen control unit, and a dash if there is no
    // choice either.
    lblUnit->setText(Lang[Text::ControlUnitWord] + QStringLiteral(": ")
                     + (shownUnits.isEmpty() ? (ECUChoice.isEmpty() ? QStringLiteral("-") : ECUChoice)
                                             : shownUnits.join(QStringLiteral(", "))));
    // The order of these cases matters. No answer and an unreadable list come before "no monitor
    // tests", which would otherwise be claimed without being known; cut answers without any result
    // come before it too. The last case gives the counts: 12 results with 1 failed and 1 cut
    // answer show all three numbers in red, and only a reading with no failed test and no cut
    // answer is shown in the normal colour.
    if (!reading.read)
        setStatus(Lang[ready ? Text::PressReadStatus : Text::ConnectForTestsStatus], false);
    else if (reading.unanswered)
        setStatus(Lang[Text::NoTestAnswerStatus], true); // not "no tests": nothing is known of them
    else if (!reading.supported && reading.listUnreadable)
        setStatus(Lang[kUnreadableText], true);
    else if (reading.results.isEmpty() && !cut.isEmpty())
        setStatus(Lang[Text::TestsCountWord] + QStringLiteral(": 0") + cut, true);
    else if (!reading.supported || reading.results.isEmpty())
        setStatus(Lang[Text::NoMonitorTestsStatus], false);
    else
        setStatus(Lang[Text::TestsCountWord] + QStringLiteral(": ") + QString::number(reading.results.size())
                      + QStringLiteral(", ")
                      + (failed ? Lang[Text::FailedCountWord] + QStringLiteral(": ") + QString::number(failed)
                                : Lang[Text::AllPassedWords])
                      + cut,
                  failed > 0 || !cut.isEmpty());
    cmdRead->setEnabled(!m_reading && ready);
}

// Starts a reading by itself only if none has been made and the link is ready; otherwise it shows
// what there is, so opening the window again does not repeat the requests.
void frmMode6::showAndRead()
{
    if (linkReady() && !OnBoardTests::lastReading().read)
        cmdRead_Click();
    else
        ShowResults();
}

void frmMode6::cmdRead_Click()
{
    // One request at a time: nothing while a discovery, another reading or a request runs.
    if (m_reading || RequestWaiting() || Discovery::Running())
        return;
    // The link went without the button having been disabled, so the window is reset instead of
    // sending anything.
    if (!linkReady()) {
        InitMode6Form();
        return;
    }
    // Puts m_reading back to false on every way out, including the early return after a closed
    // port.
    const QScopedValueRollback<bool> reading(m_reading, true);
    cmdRead->setEnabled(false);
    if (SimulationMode) {
        OnBoardTests::showSimulated();
    } else {
        setStatus(Lang[Text::ReadingTestsStatus], false);
        AddTraffic(QStringLiteral("M6: ") + Lang[Text::ReadingTestsStatus]);
        OnBoardTests::read();
        if (!Link::instance().Comm1->isOpen())
            return; // the close has reset the window
    }
    // Runs while m_reading is still true and therefore leaves the button disabled. The flag is
    // cleared by hand next, ahead of the rollback, so that the button can be enabled again for a
    // ready link.
    ShowResults();
    m_reading = false;
    cmdRead->setEnabled(linkReady());
}
