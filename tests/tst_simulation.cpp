// The simulation switch and the simulation tool window, through the real windows: what switching
// on locks and presets, what switching off gives back, the sliders, the inserted codes and the
// two ways of leaving from the tool window.
#include "common/General.h"
#include "displays/LedReadout.h"
#include "frame/frmControl.h"
#include "frame/frmMDI.h"
#include "livedata/frmRealtime.h"
#include "obd/DTCText.h"
#include "obd/frmDTC.h"
#include "obd/ObdState.h"
#include "platform/SerialPortControl.h"
#include "platform/Settings.h"
#include "sim/Presets.h"
#include "support/SimulatedLink.h"
#include "tools/frmUtil.h"
#include "tools/simulation/frmDemo.h"
#include "vehicle/frmAcceleration.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QtTest>

namespace {

// Looks the window up on each call instead of holding a reference, so nothing points at a window
// from an earlier test.
frmUtil &util() { return frmUtil::instance(); }
frmDTC &dtc() { return frmDTC::instance(); }

// Turns a support table into the ascending list of its set PIDs, so a comparison with a written
// list also depends on order. The table has 257 slots; indexes 0 and 256 are not looked at.
QList<int> supported(const std::array<bool, 257> &table)
{
    QList<int> pids;
    for (int pid = 1; pid <= 255; ++pid)
        if (table[pid])
            pids << pid;
    return pids;
}

// The PID codes a channel selector offers.
QSet<QString> offered(int channel)
{
    QSet<QString> codes;
    // Entries that carry no code are passed over, and the set folds entries that share a PID code
    // into one, so neither list order nor repeats affect a comparison.
    const QComboBox *list = frmRealtime::instance().cboGen(channel);
    for (int i = 0; i < list->count(); ++i)
        if (const QString code = list->itemData(i, frmRealtime::kCodeRole).toString(); !code.isEmpty())
            codes << code;
    return codes;
}

QStringList row(const FlexGrid *grid, int r) { return {grid->text(r, 0), grid->text(r, 1)}; }

// Returns the raw bytes of the program's ini file, so comparing two snapshots catches a change to
// any key. A file that cannot be opened gives an empty array, which means that a file absent both
// before and after counts as unchanged.
QByteArray settingsFile()
{
    QFile file(QSettings(QSettings::IniFormat, QSettings::UserScope, "Kelvaro", "Kelvaro").fileName());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Keeps the texts in the order the boxes were raised. Tests clear env->messages just before the
// step they watch, so the list then holds that step's boxes and no earlier ones.
QStringList infoTexts(const TestEnvironment &env)
{
    QStringList texts;
    for (const MessageBox::Request &r : env.messages)
        texts << r.text;
    return texts;
}

// There is no separate flag to ask, so the lamp counts as lit when it shows the same picture as
// MilON. The pixmaps are compared as images because that compares their contents.
bool lampLit()
{
    const frmControl &c = frmControl::instance();
    return c.milLamp->pixmap().toImage() == c.MilON->pixmap().toImage();
}

} // namespace

// Qt Test runs init and cleanup around every test and every data row, so each starts with a new
// TestEnvironment. Some steps use click(), which does nothing on a disabled button and so also
// proves that the button is usable; others call the _Click handler directly and get past the
// enabled state.
class tst_Simulation : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void onLocksAndOffRestores_data();
    void onLocksAndOffRestores();
    void offWhileOffChangesNothing();
    void offSetsTheCodeLanguage_data();
    void offSetsTheCodeLanguage();
    void showingShowsTheSimulatedConnection();
    void sliders_data();
    void sliders();
    void insertButtons();
    void exitButtonResetsTheCodeWindow();
    void closeBoxOnlySwitchesOff();
    void exitWhileSimulatingStoresTheUnitsOfBefore();
    void toolWindowBesideTheAccelerationReadouts();
    void onDuringARealConnectionClosesOnlyAtOff();
    void controlPanelConnectsAndEndsTheSimulation();

private:
    std::unique_ptr<TestEnvironment> env;
};

// The environment has to exist before the main window is fetched. The reference that instance()
// returns is dropped because the call is made for its effect.
void tst_Simulation::init()
{
    env = std::make_unique<TestEnvironment>();
    frmMDI::instance();
}

// Runs after a failed test too. SimulationMode is a global, so a test that ends while still
// simulating would otherwise pass the mode on to the next one. Resetting an already empty env does
// nothing, which the real-connection test relies on.
void tst_Simulation::cleanup()
{
    env.reset();
    SimulationMode = false;
}

// The simulation itself runs in metric. The US row therefore has a unit change to make and to
// undo, with a message each way, while the metric row must go through without any message.
void tst_Simulation::onLocksAndOffRestores_data()
{
    QTest::addColumn<QString>("units");
    QTest::newRow("US units") << "us";
    QTest::newRow("metric units") << "metric";
}

void tst_Simulation::onLocksAndOffRestores()
{
    QFETCH(QString, units);
    const bool us = units == QLatin1String("us");
    // The metric row clicks nothing and relies on the fresh environment starting in metric.
    if (us)
        util().USOption->click();
    // Marks entries that the simulation does not offer. Had switching on merely added its own
    // PIDs, 0x42 would still show up in the comparison below and the freeze-frame table would not
    // be empty.
    PIDSupported[0x42] = FFSupported[0x0C] = true;
    env->messages.clear();

    util().cmdDebugON->click();
    QVERIFY(SimulationMode);
    QVERIFY(hasTraffic(Lang[745]));
    // These four are coolant temperature, engine speed, vehicle speed and air flow, the same
    // values that the tool window has sliders for. The selectors must offer exactly this set.
    QCOMPARE(supported(PIDSupported), (QList<int>{0x05, 0x0C, 0x0D, 0x10}));
    QVERIFY(supported(FFSupported).isEmpty());
    for (int channel = 1; channel <= 4; ++channel) {
        QCOMPARE(offered(channel), (QSet<QString>{"05", "0C", "0D", "10"}));
        QVERIFY(!frmRealtime::instance().cboGen(channel)->isEnabled());
    }
    QVERIFY(frmRealtime::instance().caption().endsWith(" DEMO !"));
    QVERIFY(util().MetricOption->isChecked());
    // The forced metric choice also reaches the stored setting, so each way out of the simulation
    // has to write the user's own units back.
    QCOMPARE(Settings::get("US_METRIC"), QStringLiteral("metric"));
    QCOMPARE(infoTexts(*env), us ? QStringList{Lang[780]} : QStringList{});
    // The loop passes each widget's object name to QVERIFY2, so a failure says which of them was
    // left unlocked.
    for (QWidget *locked : std::initializer_list<QWidget *>{
             util().MetricOption, util().USOption, util().cmdDebugON, frmRealtime::instance().cboGen1,
             frmRealtime::instance().CheckGauge, dtc().ManCombo, dtc().FuelCombo})
        QVERIFY2(!locked->isEnabled(), qPrintable(locked->objectName()));
    QVERIFY(frmRealtime::instance().CheckGauge->isChecked());
    QCOMPARE(dtc().ManCombo->currentText(), QStringLiteral("GENERIC"));
    QCOMPARE(dtc().FuelCombo->currentText(), QStringLiteral("UNKNOWN"));
    QCOMPARE(dtc().LanCombo->currentText(), QStringLiteral("ENGLISH"));
    QVERIFY(util().cmdDebugOFF->isEnabled());
    QCOMPARE(util().lblDebugMode->text(), Lang[700]);
    QVERIFY(frmDemo::instance().isVisible());
    QVERIFY(frmDemo::instance().cmdExitDemo->isEnabled());

    // Drops the switch-on message, so the list checked below holds what switching off raises.
    env->messages.clear();
    util().cmdDebugOFF->click();
    QVERIFY(!SimulationMode);
    QVERIFY(hasTraffic(Lang[746]));
    QCOMPARE(util().USOption->isChecked(), us);
    QCOMPARE(Settings::get("US_METRIC"), units);
    QCOMPARE(infoTexts(*env), us ? QStringList{Lang[781]} : QStringList{});
    // The table is emptied and not put back: 0x42, set before the switch-on, is gone as well.
    QVERIFY(supported(PIDSupported).isEmpty());
    for (QWidget *free : std::initializer_list<QWidget *>{
             util().MetricOption, util().USOption, util().cmdDebugON, frmRealtime::instance().cboGen1,
             frmRealtime::instance().cboGen2, frmRealtime::instance().cboGen3, frmRealtime::instance().cboGen4,
             dtc().ManCombo})
        QVERIFY(free->isEnabled());
    QVERIFY(!frmRealtime::instance().caption().endsWith(" DEMO !")); // reset after the simulation ended
    // Shows that the restored units reach the labels of another window as well as the option
    // button and the setting.
    QCOMPARE(frmAcceleration::instance().Label5->text().endsWith(" (mph)"), us);
    // FuelCombo stays locked although ManCombo, locked together with it at switch-on, has just
    // been freed.
    QVERIFY(!dtc().FuelCombo->isEnabled());
    QVERIFY(!frmRealtime::instance().CheckGauge->isChecked());
    QVERIFY(!util().cmdDebugOFF->isEnabled());
    QCOMPARE(util().lblDebugMode->text(), Lang[702]);
    QVERIFY(!frmDemo::instance().isVisible());
    QCOMPARE(frmControl::instance().cmdConnect->text(), Lang[1]);
}

// Calls the handler directly, because a click on a disabled OFF button would do nothing and prove
// nothing. US units are chosen first, so a switch-off that wrongly restored or stored units would
// show in the file, the option button or the messages.
void tst_Simulation::offWhileOffChangesNothing()
{
    util().USOption->click();
    const QByteArray before = settingsFile();
    const int lines = traffic().size();
    util().cmdDebugOFF_Click();
    QCOMPARE(settingsFile(), before);
    QCOMPARE(traffic().size(), lines);
    QVERIFY(util().USOption->isChecked());
    QVERIFY(env->messages.isEmpty());
    // Switching off must not create the tool window just to hide it.
    QVERIFY(!frmDemo::isLoaded());

    // A second OFF in a row after a real one is just as quiet.
    util().cmdDebugON_Click();
    util().cmdDebugOFF_Click();
    env->messages.clear();
    const QByteArray afterOff = settingsFile();
    util().cmdDebugOFF_Click();
    QCOMPARE(settingsFile(), afterOff);
    QVERIFY(env->messages.isEmpty());
}

// Pairs the stored language with the entry that the code window must select. Spanish stands for a
// language the code texts lack, which falls back to ENGLISH.
void tst_Simulation::offSetsTheCodeLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("key");
    QTest::newRow("German") << "German" << "GERMAN";
    QTest::newRow("French") << "French" << "FRENCH";
    QTest::newRow("English") << "English" << "ENGLISH";
    QTest::newRow("Italiano") << "Italiano" << "ITALIANO";
    QTest::newRow("Rumanian") << "Rumanian" << "RUMANIAN";
    QTest::newRow("language without code texts") << "Spanish" << "ENGLISH";
}

// Switching on puts the code window in ENGLISH, so the other languages can appear only if
// switching off reads the setting again. The English and Spanish rows end on the same entry that
// the simulation had selected.
void tst_Simulation::offSetsTheCodeLanguage()
{
    QFETCH(QString, language);
    QFETCH(QString, key);
    Settings::save("Language", language); // what the window loaders read Language from
    util().cmdDebugON_Click();
    util().cmdDebugOFF_Click();
    QCOMPARE(dtc().LanCombo->currentText(), key);
}

void tst_Simulation::showingShowsTheSimulatedConnection()
{
    util().cmdDebugON_Click();
    const frmControl &control = frmControl::instance();
    QCOMPARE(control.cmdConnect->text(), Lang[10]);
    QVERIFY(control.cmdConnect->isEnabled());
    QVERIFY(control.cmdClosePort->isEnabled());
    // Counts the log line rather than testing for its presence, so that a line written again on
    // every paint would be noticed. repaint() paints at once, and processEvents() lets queued
    // paints run too.
    QCOMPARE(traffic().count(Lang[797]), 1);
    // Repainting the window adds nothing.
    frmDemo::instance().repaint();
    QCoreApplication::processEvents();
    QCOMPARE(traffic().count(Lang[797]), 1);
}

// The actions stand for clicks on the track, clicks on an arrow and jumps to either end. The scan
// slider starts at 50, so 60 and 55 show a page step of 10 and a single step of 5. The extremes
// match the OBD encodings: 16383 is 65535 / 4 and 655 is 65535 / 100, both rounded down.
void tst_Simulation::sliders_data()
{
    QTest::addColumn<QString>("slider");
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("text");
    const int page = QAbstractSlider::SliderPageStepAdd, step = QAbstractSlider::SliderSingleStepAdd;
    const int home = QAbstractSlider::SliderToMinimum, end = QAbstractSlider::SliderToMaximum;
    QTest::newRow("coolant track") << "hscDisp1" << page << "55";
    QTest::newRow("coolant arrow") << "hscDisp1" << step << "51";
    QTest::newRow("coolant minimum") << "hscDisp1" << home << "-40";
    QTest::newRow("engine speed track") << "hscDisp2" << page << "1560";
    QTest::newRow("engine speed maximum") << "hscDisp2" << end << "16383";
    QTest::newRow("vehicle speed track") << "hscDisp3" << page << "65";
    QTest::newRow("air flow track") << "hscDisp4" << page << "330";
    QTest::newRow("air flow maximum") << "hscDisp4" << end << "655";
    QTest::newRow("acceleration track") << "hscAccel" << page << "5";
    QTest::newRow("scan track") << "hscScan" << page << "60";
    QTest::newRow("scan arrow") << "hscScan" << step << "55";
    QTest::newRow("scan minimum") << "hscScan" << home << "0";
}

void tst_Simulation::sliders()
{
    QFETCH(QString, slider);
    QFETCH(int, action);
    QFETCH(QString, text);
    frmDemo &demo = frmDemo::instance();
    // Qt Test runs the data function before init, when this test's window does not exist yet, so
    // the rows carry slider names and the widgets are looked up here. A misspelt name makes at()
    // throw.
    const std::map<QString, std::pair<QScrollBar *, QLineEdit *>> controls = {
        {"hscDisp1", {demo.hscDisp1, demo.txtDisp1}}, {"hscDisp2", {demo.hscDisp2, demo.txtDisp2}},
        {"hscDisp3", {demo.hscDisp3, demo.txtDisp3}}, {"hscDisp4", {demo.hscDisp4, demo.txtDisp4}},
        {"hscAccel", {demo.hscAccel, demo.txtAccel}}, {"hscScan", {demo.hscScan, demo.txtScan}}};
    const auto [bar, box] = controls.at(slider);
    QCOMPARE(box->text(), QString::number(bar->value())); // the design value and text agree
    QCOMPARE(ScanDelay, 50);
    bar->triggerAction(QAbstractSlider::SliderAction(action));
    QCOMPARE(box->text(), text);
    QVERIFY(box->isReadOnly());
    // Moving one of the other sliders must leave the scan delay at 50.
    QCOMPARE(ScanDelay, slider == QLatin1String("hscScan") ? text.toInt() : 50);
}

void tst_Simulation::insertButtons()
{
    util().cmdDebugON_Click();
    frmControl &control = frmControl::instance();
    frmDemo &demo = frmDemo::instance();

    // Pending codes alone light the lamp and leave the MIL label and the count alone.
    control.lblMIL->setText(QStringLiteral("?"));
    // The question mark and the 7 are markers that inserting codes would not produce, so their
    // survival shows that pending codes wrote to neither label.
    control.lblDTC->setText(QStringLiteral("7"));
    demo.cmdInsPDTC->click();
    QVERIFY(lampLit());
    QCOMPARE(control.lblMIL->text(), QStringLiteral("?"));
    QCOMPARE(control.lblDTC->text(), QStringLiteral("7"));
    const QStringList pending = {"P0110", "P0210", "P0310"};
    // Row 0 holds the headings, so code r - 1 belongs in row r.
    for (int r = 1; r <= 3; ++r)
        QCOMPARE(row(dtc().fgdPDTC, r), (QStringList{pending[r - 1], GetDTCText(pending[r - 1], "GENERIC", "ENGLISH", "UNKNOWN")}));
    QVERIFY(dtc().fgdPDTC->text(4, 0).isEmpty());
    QVERIFY(dtc().cmdClear->isEnabled());

    dtc().fgdDTC->setText(4, 0, QStringLiteral("P1234")); // a row beyond the third stays
    // Inserting twice must overwrite rows 1 to 3 and not append: the count stays 3 instead of
    // becoming 6, and the grid keeps its fixed number of rows.
    demo.cmdInsDTC->click();
    demo.cmdInsDTC->click();
    QCOMPARE(control.lblDTC->text(), QStringLiteral("3"));
    QCOMPARE(control.lblMIL->text(), Lang[172]);
    const QStringList stored = {"P0100", "P0200", "P0300"};
    for (int r = 1; r <= 3; ++r) {
        QCOMPARE(dtc().fgdDTC->text(r, 0), stored[r - 1]);
        // Tested on its own because an empty cell would equal an empty lookup result in the next
        // comparison.
        QVERIFY(!dtc().fgdDTC->text(r, 1).isEmpty());
        QCOMPARE(dtc().fgdDTC->text(r, 1), GetDTCText(stored[r - 1], "GENERIC", "ENGLISH", "UNKNOWN"));
    }
    QCOMPARE(dtc().fgdDTC->text(4, 0), QStringLiteral("P1234"));
    QCOMPARE(dtc().fgdDTC->rowCount(), frmDTC::kGridRows);

    // Clearing the simulated codes sends nothing and frees the way out again.
    demo.cmdExitDemo->setEnabled(false);
    // The exit button was disabled by hand just above, so finding it enabled afterwards is the
    // work of cmdClear_Click. The answer is set beforehand for the message box raised on the way.
    env->nextAnswer = MessageBox::Answer::Ok;
    dtc().cmdClear_Click();
    QVERIFY(dtc().fgdDTC->text(1, 0).isEmpty());
    QVERIFY(demo.cmdExitDemo->isEnabled());
}

// Leaves through the tool window's own button, which hides the window and resets the other
// windows. Controls are first put by hand into states that the reset must undo: cmdClearFF
// enabled, Check1 ticked and locked.
void tst_Simulation::exitButtonResetsTheCodeWindow()
{
    util().cmdDebugON_Click();
    frmDemo &demo = frmDemo::instance();
    demo.cmdInsDTC->click();
    demo.cmdInsPDTC->click();
    dtc().cmdClearFF->setEnabled(true);
    frmRealtime::instance().Check1->setChecked(true);
    frmRealtime::instance().Check1->setEnabled(false);
    demo.cmdExitDemo->click();

    QVERIFY(!SimulationMode);
    QVERIFY(!demo.isVisible());
    QVERIFY(frmDemo::isLoaded()); // hidden, with its slider positions
    for (FlexGrid *grid : {dtc().fgdDTC, dtc().fgdPDTC}) {
        QCOMPARE(row(grid, 0), (QStringList{Lang[109] + " :", Lang[110] + " :"}));
        for (int r = 1; r < grid->rowCount(); ++r)
            QVERIFY(row(grid, r) == (QStringList{QString(), QString()}));
    }
    QVERIFY(!dtc().cmdClear->isEnabled());
    QVERIFY(!dtc().cmdClearFF->isEnabled());
    QVERIFY(dtc().ManCombo->isEnabled());
    QVERIFY(!dtc().FuelCombo->isEnabled());
    QVERIFY(!frmRealtime::instance().CheckGauge->isChecked());
    QVERIFY(!frmRealtime::instance().CheckGauge->isEnabled()); // not connected
    QVERIFY(!frmRealtime::instance().Check1->isChecked());
    QVERIFY(frmRealtime::instance().Check1->isEnabled());
}

// Closing the window unloads it, whereas the exit button merely hides it. The scan slider is moved
// to 0 first, so that the return to 50 at the next switch-on shows a newly built window and not a
// kept position.
void tst_Simulation::closeBoxOnlySwitchesOff()
{
    util().cmdDebugON_Click();
    frmDemo &demo = frmDemo::instance();
    demo.hscScan->setValue(0);
    QCOMPARE(ScanDelay, 0);
    demo.close();

    QVERIFY(!SimulationMode);
    QVERIFY(!frmDemo::isLoaded());
    QVERIFY(hasTraffic(Lang[746]));
    QVERIFY(!frmRealtime::instance().CheckGauge->isEnabled()); // only the exit button frees it

    // The next switch-on starts from the design values.
    util().cmdDebugON_Click();
    QCOMPARE(frmDemo::instance().txtScan->text(), QStringLiteral("50"));
    QCOMPARE(ScanDelay, 50);
}

void tst_Simulation::exitWhileSimulatingStoresTheUnitsOfBefore()
{
    util().USOption->click();
    util().cmdDebugON_Click();
    QCOMPARE(Settings::get("US_METRIC"), QStringLiteral("metric"));
    // In the tests, ending the program throws ProgramEnded, which the macro catches. The units
    // must therefore have been stored before that point.
    QVERIFY_THROWS_EXCEPTION(ProgramEnded, frmControl::instance().cmdExit_Click());
    // The next start is in the user's units again.
    QCOMPARE(Settings::get("US_METRIC"), QStringLiteral("us"));
}

void tst_Simulation::toolWindowBesideTheAccelerationReadouts()
{
    frmControl::instance().cmdAccel->click();
    util().cmdDebugON_Click();
    const QRect tool = frmDemo::instance().frameGeometry();
    const QRect frame = frmMDI::instance().frameGeometry();
    const QRect screen = frmDemo::instance().screen()->geometry();
    // The tool window needs its full width free on at least one side of the frame. The test is
    // skipped when both sides are too narrow.
    if (frame.left() - screen.left() < tool.width() && screen.right() - frame.right() < tool.width())
        QSKIP("the screen has no room beside the frame");
    frmAcceleration &accel = frmAcceleration::instance();
    const std::pair<const char *, const QWidget *> readouts[] = {
        {"countdown", accel.Picture1}, {"speed", accel.Picture2},    {"0-60", accel.Picture4},
        {"0-100", accel.Picture6},     {"reaction", accel.Picture8}, {"distance", accel.Picture10}};
    // Each readout's rectangle is mapped to screen coordinates, since its own position is relative
    // to its parent while the tool window's frame is measured on the screen.
    for (const auto &[name, readout] : readouts)
        QVERIFY2(!tool.intersects(QRect(readout->mapToGlobal(QPoint(0, 0)), readout->size())), name);
    QCOMPARE(tool.top(), screen.top() + screen.height() / 4);
}

void tst_Simulation::onDuringARealConnectionClosesOnlyAtOff()
{
    // Gives up the environment that init made, before SimulatedLink sets up a connection of its
    // own.
    env.reset();
    SimulatedLink link;
    QVERIFY2(link.start(sim::presets::elm327v21(), sim::presets::can11WithCodes()), qPrintable(link.errorText()));
    frmControl::instance().cmdConnect_Click();
    QCOMPARE(frmControl::instance().cmdConnect->text(), Lang[10]);
    util().cmdDebugON->setEnabled(true); // the switch itself tests nothing

    util().cmdDebugON_Click();
    // Switching on leaves the open port alone; switching off is what closes it and returns the
    // connect button to its unconnected text.
    QVERIFY(Link::instance().Comm1->isOpen());
    util().cmdDebugOFF_Click();
    QVERIFY(!Link::instance().Comm1->isOpen());
    QCOMPARE(frmControl::instance().cmdConnect->text(), Lang[1]);
    QVERIFY(hasTraffic(Lang[198])); // the port's closing line
}

// While simulating, Connect must show the connected state without opening a port, and Close Port
// has to end the whole simulation and not just a connection.
void tst_Simulation::controlPanelConnectsAndEndsTheSimulation()
{
    util().cmdDebugON_Click();
    frmControl &control = frmControl::instance();
    control.cmdConnect_Click();
    QVERIFY(!Link::instance().Comm1->isOpen());
    QCOMPARE(control.cmdConnect->text(), Lang[10]);
    QVERIFY(control.cmdClosePort->isEnabled());

    control.cmdClosePort_Click();
    QVERIFY(!SimulationMode);
    QVERIFY(hasTraffic(Lang[746]));
    QVERIFY(!frmDemo::instance().isVisible());
    QCOMPARE(control.cmdConnect->text(), Lang[1]);
    QVERIFY(util().cmdDebugON->isEnabled());
    QVERIFY(util().MetricOption->isEnabled() && util().USOption->isEnabled());
}

// The windows need a full QApplication, which this macro creates. The moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(tst_Simulation)
#include "tst_simulation.moc"
