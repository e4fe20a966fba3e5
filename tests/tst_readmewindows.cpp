// The README's steps in the windows, as a newcomer follows them: the simulated car of "Try it
// without a car", and the quick start's first connect on the simulated adapter that section
// names. The README's words in bold are the captions the windows show, in the order clicked.
#include "common/General.h"
#include "displays/AnalogGauges.h"
#include "displays/LedReadout.h"
#include "frame/frmControl.h"
#include "frame/frmMDI.h"
#include "livedata/frmRealtime.h"
#include "obd/frmDTC.h"
#include "obd/frmECU.h"
#include "platform/Settings.h"
#include "platform/TextNames.h"
#include "sim/Presets.h"
#include "support/DiscoveryDialogs.h"
#include "support/SimulatedLink.h"
#include "support/TestFiles.h"
#include "tools/frmUtil.h"
#include "tools/simulation/frmDemo.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

Q_DECLARE_METATYPE(sim::Car)

namespace {

QString readme()
{
    return QString::fromUtf8(TestFiles::contents(QStringLiteral(KELVARO_SOURCE_DIR "/README.md")));
}

// The text of a README section, up to the next heading.
QString section(const QString &heading)
{
    return readme().section(QStringLiteral("\n## ") + heading + QStringLiteral("\n"), 1).section(QStringLiteral("\n## "), 0, 0);
}

// The words in bold, in their order, a line break inside one read as a blank.
QStringList boldWords(const QString &text)
{
    static const QRegularExpression bold(QStringLiteral("\\*\\*(.+?)\\*\\*"), QRegularExpression::DotMatchesEverythingOption);
    QStringList words;
    for (const QRegularExpressionMatch &m : bold.globalMatch(text))
        words << m.captured(1).simplified();
    return words;
}

// A caption as the README quotes it: without the colon a frame's title ends in.
QString quoted(QString caption)
{
    if (caption.endsWith(QLatin1Char(':')))
        caption.chop(1);
    return caption.trimmed();
}

// Runs check from the event loop until it holds or ten seconds passed, then stop: for what a live
// run shows while its own loop is on the stack.
void whenShown(const std::function<bool()> &check, const std::function<void(bool held)> &stop)
{
    auto *poll = new QTimer;
    auto *limit = new QElapsedTimer;
    limit->start();
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [=] {
        const bool held = check();
        if (!held && limit->elapsed() < 10000)
            return;
        poll->stop();
        poll->deleteLater();
        delete limit;
        stop(held);
    });
    poll->start();
}

} // namespace

class tst_ReadmeWindows : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void simulatedCarAsWritten();
    void firstConnectOnTheSimulatedAdapter_data();
    void firstConnectOnTheSimulatedAdapter();

private:
    SimulatedLink link;
};

void tst_ReadmeWindows::cleanup()
{
    link.stop();
    SimulationMode = false;
}

void tst_ReadmeWindows::simulatedCarAsWritten()
{
    link.startWithPorts({});
    frmControl &control = frmControl::instance();
    frmUtil &util = frmUtil::instance();
    QStringList clicked;

    // Utilities, then ON under Demo mode: the tool window opens and the panel shows a car.
    clicked << control.cmdUtil->text();
    control.cmdUtil->click();
    QVERIFY(util.isVisible());
    clicked << quoted(util.simulationGroup->title()) << util.cmdDebugON->text();
    util.cmdDebugON->click();
    frmDemo &demo = frmDemo::instance();
    QVERIFY(SimulationMode && demo.isVisible());
    QCOMPARE(control.cmdConnect->text(), Lang[Text::RefreshCaption]);
    clicked << demo.windowTitle();

    // The insert buttons give the car three stored and three pending codes, which DTC lists.
    clicked << demo.cmdInsDTC->text().simplified() << demo.cmdInsPDTC->text().simplified();
    demo.cmdInsDTC->click();
    demo.cmdInsPDTC->click();
    clicked << control.cmdDTC->text();
    control.cmdDTC->click();
    frmDTC &dtc = frmDTC::instance();
    QVERIFY(dtc.isVisible());
    for (int row = 1; row <= 3; ++row) {
        QCOMPARE(dtc.fgdDTC->text(row, 0), QStringLiteral("P0%1").arg(row * 100));
        QCOMPARE(dtc.fgdPDTC->text(row, 0), QStringLiteral("P0%1").arg(row * 100 + 10));
    }
    QVERIFY(dtc.fgdDTC->text(4, 0).isEmpty());
    QCOMPARE(control.lblDTC->text(), QStringLiteral("3"));

    // Real Time and Start: the four displays and the gauges follow the sliders until Stop.
    clicked << control.cmdRealData->text();
    control.cmdRealData->click();
    frmRealtime &realtime = frmRealtime::instance();
    QVERIFY(realtime.isVisible());
    clicked << realtime.cmdStart->text();
    const int gaugePage = 4;
    clicked << realtime.tabRealTime->tabText(gaugePage);
    clicked << realtime.cmdStop->text();
    const QImage gaugesAtRest = realtime.Gauge->picture();
    QScrollBar *const sliders[] = {demo.hscDisp1, demo.hscDisp2, demo.hscDisp3, demo.hscDisp4};
    const int moved[] = {90, 3000, 120, 250};
    bool followed = false;
    bool gaugesMoved = false;
    whenShown(
        [&] {
            if (!realtime.cmdStop->isEnabled())
                return false;
            for (int n = 0; n < 4; ++n)
                sliders[n]->setValue(moved[n]);
            for (int n = 1; n <= 4; ++n)
                if (realtime.display(n)->shown() != kSixPlaceValue.fitted(QString::number(moved[n - 1])))
                    return false;
            return true;
        },
        [&](bool held) {
            followed = held;
            gaugesMoved = realtime.Gauge->picture() != gaugesAtRest;
            realtime.cmdStop->click();
        });
    realtime.cmdStart->click(); // returns when the run has ended
    QVERIFY(followed);
    QVERIFY(gaugesMoved);
    QVERIFY(realtime.cmdStart->isEnabled() && !realtime.cmdStop->isEnabled());

    // Exit Demo Mode ends the simulation.
    clicked << demo.cmdExitDemo->text();
    demo.cmdExitDemo->click();
    QVERIFY(!SimulationMode && !demo.isVisible());
    QCOMPARE(control.cmdConnect->text(), Lang[Text::ConnectCaption]);

    QCOMPARE(boldWords(section(QStringLiteral("Try it without a car")).section(QStringLiteral("\n\n"), 0, 0)), clicked);
}

void tst_ReadmeWindows::firstConnectOnTheSimulatedAdapter_data()
{
    QTest::addColumn<sim::Car>("car");
    QTest::addColumn<QStringList>("units");
    QTest::newRow("engine and gearbox") << sim::presets::can11WithCodes() << QStringList{"&H7E8-ECM", "&H7E9-TCM"};
    QTest::newRow("the engine alone") << sim::presets::can11() << QStringList{"&H7E8-ECM"};
}

void tst_ReadmeWindows::firstConnectOnTheSimulatedAdapter()
{
    QFETCH(sim::Car, car);
    QFETCH(QStringList, units);
    // The README's own start of the window on the simulated adapter, at the port it listens on.
    const QString section = ::section(QStringLiteral("Try it without a car"));
    static const QRegularExpression start(QStringLiteral("`KELVARO_COM_PORTS=(\\S+):35000 ./build/app/kelvaro`"));
    const QRegularExpressionMatch started = start.match(section);
    QVERIFY2(started.hasMatch(), qPrintable(section));
    QVERIFY(section.contains(QStringLiteral("kelvaro-sim --tcp 35000 ")));
    sim::Simulator simulator(sim::presets::elm327v21(), car);
    QVERIFY2(simulator.listen(), qPrintable(simulator.errorText()));
    link.startWithPorts({started.captured(1) + QLatin1Char(':') + QString::number(simulator.network()->port())}, 0.05);
    DiscoveryDialogs::setDefaultAnswers(false);
    const QString steps = ::section(QStringLiteral("Quick start"));
    const auto says = [&](const QString &words) { return steps.contains(words.simplified()); };
    const QString prose = steps.simplified();

    // Step 4: a first start ticks the older chips, and the first connect finds the ELM327.
    frmControl &control = frmControl::instance();
    control.cmdUtil->click();
    frmUtil &util = frmUtil::instance();
    QTRY_VERIFY(util.optInterface[0]->isChecked()); // as the window is drawn
    QVERIFY(prose.contains(QStringLiteral("**%1** ticked").arg(util.optInterface[0]->text())));

    // Step 5: the unit dialog asks, the engine's entry first and chosen; OK reads the codes.
    QString asked, title, chosen;
    QStringList listed;
    whenShown([] { return frmECU::isLoaded() && frmECU::instance().isVisible(); },
              [&](bool shown) {
                  if (!shown) {
                      DiscoveryDialogs::setDefaultAnswers(true); // the connect ends all the same
                      return;
                  }
                  frmECU &dialog = frmECU::instance();
                  title = dialog.windowTitle();
                  asked = dialog.Label1->text();
                  chosen = dialog.Combo1->currentText();
                  for (int i = 0; i < dialog.Combo1->count(); ++i)
                      listed << dialog.Combo1->itemText(i);
                  dialog.Command1->click();
              });
    QVERIFY(prose.contains(QStringLiteral("**%1**").arg(control.cmdConnect->text())));
    control.cmdConnect->click();
    QCOMPARE(listed, units);
    QCOMPARE(chosen, units.first());
    QCOMPARE(asked, units.size() > 1 ? Lang[Text::MultipleUnitsCaption] : Lang[Text::SingleUnitCaption]);
    for (const QString &shown : {title, asked, frmECU::instance().Command1->text(), control.cmdConnect->text()})
        QVERIFY2(prose.contains(QStringLiteral("**%1**").arg(shown)), qPrintable(shown));
    QVERIFY(says(QStringLiteral("`%1`").arg(units.first())));
    QVERIFY(util.optInterface[1]->isChecked());
    QVERIFY(prose.contains(QStringLiteral("**%1**").arg(util.optInterface[1]->text())));
    QCOMPARE(control.cmdConnect->text(), Lang[Text::RefreshCaption]);

    // Step 9: a recording needs a value on all four displays; with two, Start says so.
    control.cmdRealData->click();
    frmRealtime &realtime = frmRealtime::instance();
    pickChannel(1, QStringLiteral("0C"));
    pickChannel(2, QStringLiteral("0D"));
    realtime.Check1->setChecked(true);
    link.env().messages.clear();
    realtime.cmdStart->click();
    QCOMPARE(link.env().messages.size(), 1);
    QCOMPARE(link.env().messages[0].text, Lang[Text::LoggingNeedsPidsMessage]);
    QVERIFY(prose.contains(QStringLiteral("**%1**").arg(Lang[Text::LoggingNeedsPidsMessage])));
    QVERIFY(prose.contains(QStringLiteral("**%1**").arg(realtime.cboGen3->currentText())));
    QVERIFY(realtime.cmdStart->isEnabled() && !realtime.cmdStop->isEnabled());
}

QTEST_MAIN(tst_ReadmeWindows)
#include "tst_readmewindows.moc"
