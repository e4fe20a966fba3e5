// The on-board monitoring test window end to end: opened from the oxygen-sensor window, it reads
// the chosen unit's tests, marks a failed test in red, reads again on request and is emptied when
// the port closes, the codes are cleared or a discovery runs again; it is held during a connect
// and released by it; the reports list what it read; the simulation mode's results; its texts in
// the six languages.
#include "common/General.h"
#include "frame/frmControl.h"
#include "frame/frmMDI.h"
#include "link/LinkState.h"
#include "obd/OnBoardTestReader.h"
#include "obd/frmDTC.h"
#include "platform/MessageBox.h"
#include "platform/Settings.h"
#include "platform/WindowHelpers.h"
#include "sim/Presets.h"
#include "support/SimulatedLink.h"
#include "tools/frmUtil.h"
#include "tools/reports/ReportData.h"
#include "tools/reports/ReportPage.h"
#include "tools/reports/TextReport.h"
#include "vehicle/frmMode5.h"
#include "vehicle/frmMode6.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QtTest>
#include <optional>

namespace {

constexpr quint32 kRed = 0x0000FF;

// Packs the colour as 0xBBGGRR, red in the lowest byte, which is why kRed is 0x0000FF. Red 0,
// green 0x99 and blue 0x91 give 0x919900, the status colour compared further down.
quint32 bgr(const QColor &c)
{
    return quint32(c.red()) | quint32(c.green()) << 8 | quint32(c.blue()) << 16;
}

// The item is used without a null check, so row and column must name a filled cell. A cell with no
// colour set has a default brush, which is black and gives 0.
quint32 cellColour(const FlexGrid *grid, int row, int column)
{
    return bgr(grid->item(row, column)->foreground().color());
}

frmMode6 &window() { return frmMode6::instance(); }

// The text report and the HTML page of what the windows show now.
QString textReport()
{
    return TextReport::build({}, currentDiagnosis(), Lang, QDateTime::currentDateTime());
}

QString reportPage()
{
    return BuildReportPage({}, currentDiagnosis(), Lang, QStringLiteral("/opt/kelvaro"), QDateTime::currentDateTime()).body;
}

// Leaves out row 0, which holds the captions: a grid of 5 rows gives 4 entries, an emptied one an
// empty list.
QStringList column(const FlexGrid *grid, int c)
{
    QStringList cells;
    for (int row = 1; row < grid->rowCount(); ++row)
        cells << grid->text(row, c);
    return cells;
}

} // namespace

class tst_OnBoardTestWindow : public QObject
{
    Q_OBJECT
private slots:
    void init() { OnBoardTests::forgetReading(); } // what an earlier test's link left
    void cleanup();
    void readFromTheOxygenSensorWindow();
    void portClosedEmptiesTheWindow();
    void connectReleasesTheOpenWindow();
    void clearAndCloseForgetTheReading();
    void simulationReleasesTheOpenWindow();
    void withoutALinkNothingIsRead();
    void carWithoutTests();
    void cutAnswerAndSilentAdapterAreSaid();
    void simulationShowsItsResults();
    void textsInEveryLanguage_data();
    void textsInEveryLanguage();

private:
    // The helpers stand outside the private slots because Qt Test would run them there as tests.
    // In this class the name hides QObject::connect.
    void connect(const sim::Car &car);
    QStringList requestsSince(qsizetype from) const;

    // Filled by the tests that run without a link; the connected ones go through link.env().
    std::unique_ptr<TestEnvironment> env;
    SimulatedLink link;
};

void tst_OnBoardTestWindow::cleanup()
{
    link.stop();
    env.reset();
    // textsInEveryLanguage() switches the simulation on and does not switch it off; the flag is
    // global and would carry over into the next test.
    SimulationMode = false;
}

// Starts the simulated adapter and car, then connects through the panel's own button handler. The
// button's text Lang[10] is the sign that the connect went through. A failed check ends this
// helper, not the calling test.
void tst_OnBoardTestWindow::connect(const sim::Car &car)
{
    QVERIFY2(link.start(sim::presets::elm327v21(), car, 1, 0.05), qPrintable(link.errorText()));
    frmUtil::instance().chkShowReply->setChecked(false);
    frmControl::instance().cmdConnect_Click();
    QCOMPARE(frmControl::instance().cmdConnect->text(), Lang[10]);
}

// Skips the first lines of the record, as many as from says, and keeps those starting with 06, so
// other traffic does not disturb the comparison. Take from out of receivedLines().size() before
// the action.
QStringList tst_OnBoardTestWindow::requestsSince(qsizetype from) const
{
    QStringList requests;
    for (const QString &line : link.simulator().receivedLines().mid(from))
        if (line.startsWith(QLatin1String("06")))
            requests << line;
    return requests;
}

void tst_OnBoardTestWindow::readFromTheOxygenSensorWindow()
{
    connect(sim::presets::onBoardTestsCan11({true, false}));
    frmControl &panel = frmControl::instance();
    panel.cmdMode5->click();
    frmMode5 &mode5 = frmMode5::instance();
    QCOMPARE(mode5.cmdMode6->text(), Lang[963]);
    // Taken before the click because opening the window already reads; a mark taken afterwards
    // would miss these requests.
    const qsizetype before = link.simulator().receivedLines().size();
    mode5.cmdMode6->click();

    // Shown in the oxygen-sensor window's place, read on opening; the panel's button leads back.
    QVERIFY(window().isShown());
    QVERIFY(!mode5.isShown());
    QVERIFY(panel.cmdMode5->isEnabled());
    // 0600 and 0620 ask which monitors exist, in the ranges 01 to 20 and 21 to 40 hex, so they go
    // ahead of the monitors themselves. Four are then asked, yet 03 adds no row: 01 gives two, 02
    // and 21 one each.
    QCOMPARE(requestsSince(before), (QStringList{"0600", "0620", "0601", "0602", "0603", "0621"}));
    const FlexGrid *grid = window().MSFlexGrid1;
    QCOMPARE(column(grid, frmMode6::Monitor),
             (QStringList{"O2 Sensor Monitor Bank 1 - Sensor 1", "O2 Sensor Monitor Bank 1 - Sensor 1",
                          "O2 Sensor Monitor Bank 1 - Sensor 2", "Catalyst Monitor Bank 1"}));
    QCOMPARE(column(grid, frmMode6::Test),
             (QStringList{"$01 Rich to lean sensor threshold voltage", "$05 Rich to lean sensor switch time", "$82", "$80"}));
    QCOMPARE(column(grid, frmMode6::Value), (QStringList{"0.450", "80", "-50.00", "0.6016"}));
    QCOMPARE(column(grid, frmMode6::Maximum), (QStringList{"0.500", "150", "0.00", "0.5000"}));
    QCOMPARE(column(grid, frmMode6::Unit), (QStringList{"V", "ms", "Pa", ""}));
    // Lang[956] marks a pass, Lang[957] a failure. The catalyst's 0.6016 lies above its maximum of
    // 0.5000; -50.00 lies below 0.00 and passes, which needs a signed comparison.
    QCOMPARE(column(grid, frmMode6::Result), (QStringList{Lang[956], Lang[956], Lang[956], Lang[957]}));
    // Only the chosen unit's results; the failed test red across its row, the others black.
    QCOMPARE(window().lblUnit->text(), Lang[966] + ": 7E8");
    for (int c = 0; c < frmMode6::Columns; ++c) {
        QCOMPARE(cellColour(grid, 4, c), kRed);
        QCOMPARE(cellColour(grid, 1, c), quint32(0));
    }
    QCOMPARE(window().lblStatus->text(), Lang[961] + ": 4, " + Lang[962] + ": 1");
    QCOMPARE(bgr(window().lblStatus->palette().color(QPalette::WindowText)), kRed);

    // Read again on request; back and forth keeps the results without a new reading.
    const qsizetype second = link.simulator().receivedLines().size();
    QVERIFY(window().cmdRead->isEnabled());
    window().cmdRead->click();
    QCOMPARE(requestsSince(second).size(), 6);
    // A new reading replaces the old rows; appending them would give 9.
    QCOMPARE(grid->rowCount(), 5);
    panel.cmdMode5->click();
    QVERIFY(mode5.isShown() && !window().isShown());
    const qsizetype third = link.simulator().receivedLines().size();
    mode5.cmdMode6->click();
    QVERIFY(requestsSince(third).isEmpty());
    QCOMPARE(grid->rowCount(), 5);
}

void tst_OnBoardTestWindow::portClosedEmptiesTheWindow()
{
    connect(sim::presets::onBoardTestsCan11());
    frmControl::instance().showMonitorTests();
    QCOMPARE(window().MSFlexGrid1->rowCount(), 5);
    frmControl::instance().cmdClosePort_Click();
    QCOMPARE(window().MSFlexGrid1->rowCount(), 1);
    QCOMPARE(window().MSFlexGrid1->text(0, frmMode6::Monitor), Lang[949]);
    QCOMPARE(window().lblStatus->text(), Lang[958]);
    QCOMPARE(window().lblUnit->text(), Lang[966] + ": -");
    QVERIFY(!window().cmdRead->isEnabled());
    QVERIFY(!OnBoardTests::lastReading().read);
}

void tst_OnBoardTestWindow::connectReleasesTheOpenWindow()
{
    // Not done through connect(), because the window has to be opened between the start of the
    // simulator and the connect.
    QVERIFY2(link.start(sim::presets::elm327v21(), sim::presets::onBoardTestsCan11(), 1, 0.05),
             qPrintable(link.errorText()));
    frmUtil::instance().chkShowReply->setChecked(false);
    frmControl &panel = frmControl::instance();
    panel.showMonitorTests(); // opened before the connect
    QVERIFY(!window().cmdRead->isEnabled());
    QCOMPARE(window().lblStatus->text(), Lang[958]);

    // Held while the connect's discovery runs, released once the link is ready.
    std::optional<bool> readDuring;
    // The callback runs in the middle of cmdConnect_Click(), when the simulator receives 0100, so
    // it has to be registered before that call.
    whenSent(link.simulator(), "0100", [&] { readDuring = window().cmdRead->isEnabled(); });
    panel.cmdConnect_Click();
    QCOMPARE(panel.cmdConnect->text(), Lang[10]);
    // An empty optional does not equal one holding false, so this also fails if the callback never
    // ran.
    QCOMPARE(readDuring, std::optional<bool>(false));
    QVERIFY(window().cmdRead->isEnabled());
    QCOMPARE(window().lblStatus->text(), Lang[968]);
    QCOMPARE(bgr(window().lblStatus->palette().color(QPalette::WindowText)), quint32(0x919900));
    window().cmdRead->click();
    QCOMPARE(window().MSFlexGrid1->rowCount(), 5);

    // A second discovery on the open link: held and emptied while it runs, the reading forgotten.
    readDuring.reset();
    // Starts at a count no grid can have, so the 1 expected below can only come from the callback.
    int rowsDuring = -1;
    whenSent(link.simulator(), "0100", [&] {
        readDuring = window().cmdRead->isEnabled();
        rowsDuring = window().MSFlexGrid1->rowCount();
    });
    panel.cmdConnect_Click();
    QCOMPARE(readDuring, std::optional<bool>(false));
    QCOMPARE(rowsDuring, 1);
    QVERIFY(!OnBoardTests::lastReading().read);
    QVERIFY(window().cmdRead->isEnabled());
    QCOMPARE(window().lblStatus->text(), Lang[968]);
}

// The car's clear of its codes resets its monitoring results: the window and both reports lose
// them at once, before the discovery after the clear; so does a close of the port.
void tst_OnBoardTestWindow::clearAndCloseForgetTheReading()
{
    connect(sim::presets::onBoardTestsCan11());
    frmControl::instance().showMonitorTests();
    QCOMPARE(window().MSFlexGrid1->rowCount(), 5);
    const QString passed = "7E8 O2 Sensor Monitor Bank 1 - Sensor 1, $01 Rich to lean sensor threshold voltage: "
                           "0.450 V (0.400 V .. 0.500 V) " + Lang[956];
    const QString failed = "7E8 Catalyst Monitor Bank 1, $80: 0.6016 (0.0000 .. 0.5000) " + Lang[957];
    // Lang[965] stands in both reports while there are results to list, so its absence further
    // down shows that they are gone.
    for (const QString &report : {textReport(), reportPage()}) {
        QVERIFY(report.contains(Lang[965]));
        QVERIFY2(report.contains(passed) && report.contains(failed), qPrintable(report));
    }

    int rowsAtMessage = -1;
    QString reportAtMessage;
    {
        // Puts the recording interceptor back when the block ends. The one set below holds
        // references to locals of this test and must not outlive them.
        const auto answerAsBefore = qScopeGuard([this] {
            MessageBox::setInterceptor([this](const MessageBox::Request &r) {
                link.env().messages.append(r);
                return link.env().nextAnswer;
            });
        });
        MessageBox::setInterceptor([&](const MessageBox::Request &r) {
            link.env().messages.append(r);
            if (r.icon == MessageBox::Icon::Information) { // the clear confirmed
                // Taken at this message and not after the click: the discovery that follows would
                // empty the window as well and hide which step did it.
                rowsAtMessage = window().MSFlexGrid1->rowCount();
                reportAtMessage = textReport() + reportPage();
            }
            return MessageBox::Answer::Ok;
        });
        frmDTC::instance().cmdClear_Click();
    }
    QCOMPARE(link.simulator().receivedLines().count("04"), 1);
    QCOMPARE(rowsAtMessage, 1);
    // An empty text would also lack Lang[965], so the first half makes sure that the message came
    // and the reports were built.
    QVERIFY(!reportAtMessage.isEmpty() && !reportAtMessage.contains(Lang[965]));
    QCOMPARE(window().MSFlexGrid1->rowCount(), 1);
    QVERIFY(!textReport().contains(Lang[965]) && !reportPage().contains(Lang[965]));
    QCOMPARE(window().lblStatus->text(), Lang[968]);

    window().cmdRead->click();
    QVERIFY(textReport().contains(passed) && reportPage().contains(failed));
    frmControl::instance().cmdClosePort_Click();
    QVERIFY(!textReport().contains(Lang[965]) && !reportPage().contains(Lang[965]));
}

// Needs no simulated link: switching the simulation on has to release the button as a connect
// does, and switching it off to hold it again.
void tst_OnBoardTestWindow::simulationReleasesTheOpenWindow()
{
    env = std::make_unique<TestEnvironment>();
    frmMDI::instance();
    frmControl::instance().showMonitorTests();
    QVERIFY(!window().cmdRead->isEnabled());
    frmUtil::instance().cmdDebugON_Click();
    QVERIFY(window().cmdRead->isEnabled());
    QCOMPARE(window().lblStatus->text(), Lang[968]);
    frmUtil::instance().cmdDebugOFF_Click();
    QVERIFY(!window().cmdRead->isEnabled());
    QCOMPARE(window().lblStatus->text(), Lang[958]);
}

void tst_OnBoardTestWindow::withoutALinkNothingIsRead()
{
    env = std::make_unique<TestEnvironment>();
    frmMDI::instance();
    frmControl::instance().showMonitorTests();
    QVERIFY(window().isShown());
    QVERIFY(!window().cmdRead->isEnabled());
    // A click() on a disabled button does nothing, so the handler is called directly to reach its
    // own check.
    window().cmdRead_Click(); // as if the button were pressed anyway
    QCOMPARE(window().MSFlexGrid1->rowCount(), 1);
    QCOMPARE(window().lblStatus->text(), Lang[958]);
}

// A finished reading that found no tests has its own text, Lang[960], apart from no link
// (Lang[958]) and a silent adapter (Lang[969]). The button stays enabled because the link is open.
void tst_OnBoardTestWindow::carWithoutTests()
{
    connect(sim::presets::fullCan11());
    frmControl::instance().showMonitorTests();
    QCOMPARE(window().MSFlexGrid1->rowCount(), 1);
    QCOMPARE(window().lblStatus->text(), Lang[960]);
    QVERIFY(window().cmdRead->isEnabled());
}

// A monitor's answer cut short has a row that says so; an adapter that stops answering is no car
// without tests.
void tst_OnBoardTestWindow::cutAnswerAndSilentAdapterAreSaid()
{
    connect(sim::presets::onBoardTestsCan11({false, true}));
    frmControl::instance().showMonitorTests();
    const FlexGrid *grid = window().MSFlexGrid1;
    // The header, two tests of monitor 01, the catalyst test and the cut answer. The cut one comes
    // last: sensor 2 stands in row 3 when its answer is whole, here in row 4.
    QCOMPARE(grid->rowCount(), 5);
    QCOMPARE(grid->text(4, frmMode6::Monitor), QStringLiteral("O2 Sensor Monitor Bank 1 - Sensor 2"));
    QCOMPARE(grid->text(4, frmMode6::Test), Lang[970]);
    QCOMPARE(cellColour(grid, 4, frmMode6::Test), kRed);
    // The cut answer is counted apart: 3 tests read, 1 of them failed, and 1 incomplete make the 4
    // rows.
    QCOMPARE(window().lblStatus->text(), Lang[961] + ": 3, " + Lang[962] + ": 1, " + Lang[970] + ": 1");

    sim::Fault silence(sim::Fault::Silence);
    // The fault is set for 0601 alone; 0600 and 0620 are still answered, so the adapter falls
    // silent in the middle of a reading.
    link.simulator().chip().setFault(QStringLiteral("0601"), silence);
    window().cmdRead->click();
    QCOMPARE(window().lblStatus->text(), Lang[969]);
    QCOMPARE(bgr(window().lblStatus->palette().color(QPalette::WindowText)), kRed);
}

void tst_OnBoardTestWindow::simulationShowsItsResults()
{
    env = std::make_unique<TestEnvironment>();
    frmMDI::instance();
    frmUtil::instance().cmdDebugON_Click();
    frmControl::instance().showMonitorTests();
    const FlexGrid *grid = window().MSFlexGrid1;
    QVERIFY(grid->rowCount() > 8);
    int failed = 0;
    for (int row = 1; row < grid->rowCount(); ++row)
        if (grid->text(row, frmMode6::Result) == Lang[957]) {
            ++failed;
            QCOMPARE(cellColour(grid, row, frmMode6::Value), kRed);
            QCOMPARE(grid->text(row, frmMode6::Monitor), QStringLiteral("Misfire Cylinder 3 Data"));
        }
    // Without a failed row the checks inside the loop would not run at all; this count catches
    // that, and a second failed row too.
    QCOMPARE(failed, 1);
    frmControl::instance().cmdClosePort_Click(); // ends the simulation and empties the window
    QCOMPARE(grid->rowCount(), 1);
}

// The first column is the value stored under Language, so its spelling matters, Italiano and
// Rumanian included. Monitor names are translated for German and French; the other rows expect the
// English name.
void tst_OnBoardTestWindow::textsInEveryLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("monitor"); // the name of monitor 01 in the grid
    const QString english = QStringLiteral("O2 Sensor Monitor Bank 1 - Sensor 1");
    QTest::newRow("English") << "English" << "On-Board Monitoring Tests" << english;
    QTest::newRow("German") << "German" << QString::fromUtf8("On-Board-Überwachungstests")
                            << "Lambdasonde Bank 1 - Sonde 1";
    QTest::newRow("Italiano") << "Italiano" << "Test di monitoraggio di bordo" << english;
    QTest::newRow("French") << "French" << "Tests de surveillance embarqués"
                            << QString::fromUtf8("Sonde à oxygène banc 1 - sonde 1");
    QTest::newRow("Czech") << "Czech" << QString::fromUtf8("Palubní monitorovací testy") << english;
    QTest::newRow("Rumanian") << "Rumanian" << "Teste de monitorizare la bord" << english;
}

void tst_OnBoardTestWindow::textsInEveryLanguage()
{
    QFETCH(QString, language);
    QFETCH(QString, caption);
    QFETCH(QString, monitor);
    env = std::make_unique<TestEnvironment>();
    Settings::save(QStringLiteral("Language"), language);
    frmMDI::instance();
    // The simulation fills the grid without a link, so row 1 has a monitor name to compare.
    frmUtil::instance().cmdDebugON_Click();
    frmControl::instance().showMonitorTests();
    QCOMPARE(window().caption(), caption);
    // An empty text or a lone "-" counts as missing. The number is the failure message, so it
    // tells which text it was.
    for (int n = 946; n <= 968; ++n)
        QVERIFY2(!Lang[n].isEmpty() && Lang[n] != QLatin1String("-"), qPrintable(QString::number(n)));
    const FlexGrid *grid = window().MSFlexGrid1;
    // The captions follow one another from Lang[949] in column order: column 0 has 949, column 1
    // has 950. A new column needs its text at the matching number.
    for (int c = 0; c < frmMode6::Columns; ++c)
        QCOMPARE(grid->text(0, c), Lang[949 + c]);
    QCOMPARE(grid->text(1, frmMode6::Monitor), monitor);
    QCOMPARE(frmMode5::instance().cmdMode6->text(), Lang[963]);
    QCOMPARE(window().cmdRead->text(), Lang[947]);
}

// Supplies main() with the application object that widgets need. The moc file is included below
// because the Q_OBJECT class is declared in this source file, not in a header.
QTEST_MAIN(tst_OnBoardTestWindow)
#include "tst_onboardtestwindow.moc"
