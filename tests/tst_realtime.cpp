// The live-data window with the English table: its load, the channel reset, the catalogue update
// of the grids and selectors, and the choice of a channel's value with channel 1's additions.
#include "common/General.h"
#include "common/TextLoader.h"
#include "displays/LedReadout.h"
#include "displays/StripGraph.h"
#include "frame/frmControl.h"
#include "frame/frmMDI.h"
#include "link/LinkState.h"
#include "livedata/channels/LiveChannel.h"
#include "livedata/frmRealtime.h"
#include "livedata/statistics/PIDMinMax.h"
#include "obd/frmDTC.h"
#include "obd/ObdState.h"
#include "obd/PIDCalcs.h"
#include "obd/PidTable.h"
#include "platform/FlexGrid.h"
#include "platform/ProgramFolder.h"
#include "platform/Settings.h"
#include "platform/WindowHelpers.h"
#include "support/TestEnvironment.h"
#include "tools/frmUtil.h"
#include "vehicle/frmAcceleration.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QtTest>

namespace {

// Fetches the window anew at each call instead of keeping a reference. Several tests unload the
// window, and the next call here then builds it again with the settings of that moment.
frmRealtime &rt() { return frmRealtime::instance(); }

QStringList items(const QComboBox *list)
{
    // Entries are collected in list order, so a comparison with an expected list checks the order
    // and finds duplicates too.
    QStringList all;
    for (int i = 0; i < list->count(); ++i)
        all << list->itemText(i);
    return all;
}

// The three columns are the PID as "$06", the supported or unsupported text, and the name.
QStringList cells(const FlexGrid *grid, int row)
{
    return {grid->text(row, 0), grid->text(row, 1), grid->text(row, 2)};
}

// Picks the entry of that text in a selector, as the user does.
void pick(int channel, const QString &text)
{
    // Qt emits activated for a user's choice but not for setCurrentIndex, so the signal is sent by
    // hand after the index is set. A QVERIFY2 that fails here returns from this helper only; the
    // calling test runs on with the old choice.
    QComboBox *list = rt().cboGen(channel);
    const int at = list->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    QVERIFY2(at >= 0, qPrintable(text));
    list->setCurrentIndex(at);
    emit list->activated(at);
}

// Replaces the whole support table: a PID left out of the list becomes unsupported, and an empty
// list means that the car supports nothing. The window notices the change only when
// UpdatePIDSupported runs afterwards.
void support(std::initializer_list<int> pids)
{
    PIDSupported.fill(false);
    for (int pid : pids)
        PIDSupported[pid] = true;
}

// These three read Lang at the time of the call, so they follow a table that is loaded late or
// changed by a test.
QString none() { return Lang[445]; }
// The entry is built like those of the PIDs, with two characters of PID in front: choosing it
// gives the request "01FF".
QString voltage() { return "FF " + Lang[465] + " ELM327"; }
QString neutralBounds() { return Lang[442] + "/" + Lang[556]; }

} // namespace

// The tests share one environment and one window, and work on global state such as PIDSupported,
// Channel, SelIF and Lang. Qt Test runs init before each test function and each data row, which
// puts the main globals back and resets the channels. What init does not restore, such as stored
// settings and changed texts, a test has to put back itself. The usual path is to set the support
// table, call UpdatePIDSupported, pick an entry, and then compare the controls with the Channel
// records.
class tst_Realtime : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanupTestCase() { env.reset(); }

    // Load and activation.
    void textsOnTheControls();
    void gaugeHintNamesTheTab_data();
    void gaugeHintNamesTheTab();
    void gridsAfterLoad();
    void newPidInTheGridBesideTheLast();
    void placementAndActivation();
    void unitsAtLoad_data();
    void unitsAtLoad();
    void loadLogLines();
    void selectionTurnsBlackAfterTwoSeconds();

    // Channel reset.
    void reset_data();
    void reset();

    // Catalogue update.
    void update_data();
    void update();
    void freezeFrameMirror();
    void secondUpdateReplacesTheEntries();

    // Channel choice.
    void valueLetters_data();
    void valueLetters();
    void letterComesFromTheEntry();
    void noneKeepsTheLastValue();
    void voltageEntryAndLegends();
    void calibrateWithThePortClosed();

private:
    // Created by the first init and kept for the whole run; cleanupTestCase destroys it after the
    // last test.
    std::unique_ptr<TestEnvironment> env;
};

// The globals and the fast mode box are set before InitRealTimeForm because the reset reads them:
// the simulation and the interface choice decide which entries the selectors get. The messages are
// cleared last, so a test counts only the boxes it causes itself.
void tst_Realtime::init()
{
    // The environment has to exist before the main window and the texts are used, so it is created
    // first, and only once.
    if (!env) {
        env = std::make_unique<TestEnvironment>();
        frmMDI::instance();
        LoadWindowTexts(QStringLiteral("DEMO"), 295); // the simulation tool window's names
    }
    SimulationMode = false;
    SelIF = 0;
    PIDSupported.fill(false);
    Channel = {};
    rt().chkFastMode->setChecked(false);
    rt().InitRealTimeForm();
    env->messages.clear();
}

// Compares the loaded captions and tips with the language table, some of them put together from
// several texts, such as "Label8" from text 444 and " 1".
void tst_Realtime::textsOnTheControls()
{
    frmRealtime &w = rt();
    struct Case
    {
        const char *what;
        QString shown, expected;
    };
    // The shown texts are read while this table is built, so all the cases describe the window at
    // one moment.
    const Case cases[] = {
        {"caption", w.caption(), Lang[436]},
        {"page 0", w.tabRealTime->tabText(0), "PID 01-1F"},
        {"page 1", w.tabRealTime->tabText(1), "PID 21-3F"},
        {"page 2", w.tabRealTime->tabText(2), "PID 41-4E"},
        {"page 3", w.tabRealTime->tabText(3), Lang[437]},
        {"page 6", w.tabRealTime->tabText(6), Lang[440]},
        {"page 7", w.tabRealTime->tabText(7), "Lambda-Scope"},
        {"Label7", w.Label7->text(), Lang[441]},
        {"Label19", w.Label19->text(), Lang[442] + "/" + Lang[556]},
        {"Label20", w.Label20->text(), Lang[443]},
        {"Label8", w.Label8->text(), Lang[444] + " 1"},
        {"Label13", w.Label13->text(), Lang[444] + " 4"},
        {"Label11", w.Label11->text(), Lang[444] + " 1:"},
        {"Label16", w.Label16->text(), Lang[444] + " 4:"},
        {"Calibrate", w.Calibrate->text(), Lang[446]},
        {"Label18", w.Label18->text(), Lang[447] + " 50 ms"},
        {"Label17", w.Label17->text(), Lang[448] + " " + Lang[444] + " 1 " + Lang[449]},
        {"chkFastMode tip", w.chkFastMode->toolTip(), Lang[451]},
        {"optGraphic", w.optGraphic->text(), Lang[454]},
        {"Check1", w.Check1->text(), Lang[456] + " 100 " + Lang[565]},
        {"Check1 tip", w.Check1->toolTip(), Lang[457]},
        {"cmdStop tip", w.cmdStop->toolTip(), Lang[462]},
        {"Label10", w.Label10->text(), Lang[460]},
        {"Label3", w.Label3->text(), Lang[463]},
        {"Label30(2)", w.Label30[2]->text(), Lang[464]},
        {"Command7 tip", w.Command7->toolTip(), Lang[558]},
        {"lblRecordNumber", w.lblRecordNumber->text(), Lang[561]},
        {"CheckGauge", w.CheckGauge->text(), Lang[566]},
        {"Label28", w.Label28->text(), Lang[568]},
        {"Label26", w.Label26->text(), Lang[569].arg(w.tabRealTime->tabText(3))}, // names the tab by its caption
        {"RestoreSetup tip", w.RestoreSetup->toolTip(), Lang[575]},
        {"LoadFileBut tip", w.LoadFileBut->toolTip(), Lang[576]},
    };
    // The expected text must not be empty either: a table entry that was not loaded would
    // otherwise match a label that was left blank.
    for (const Case &c : cases)
        QVERIFY2(c.shown == c.expected && !c.expected.isEmpty(), c.what);
    QVERIFY(!w.tabRealTime->isTabEnabled(7));
    QVERIFY(w.tabRealTime->isTabEnabled(6));
    // The two colours are held in different forms, the first as a number and the second as decimal
    // text, so each is compared in its own type.
    QCOMPARE(w.LedOnColour, 0x00FF00u);
    QCOMPARE(w.LedOffColour, QStringLiteral("32768"));
}

void tst_Realtime::gaugeHintNamesTheTab_data()
{
    QTest::addColumn<QString>("language");
    for (const char *language : {"English", "German", "Italiano", "French", "Czech", "Rumanian"})
        QTest::newRow(language) << QString::fromLatin1(language);
}

// The hint under the gauges names the live-data tab by the caption that tab shows, in every
// language (an old or made-up name for the tab would not be found on the screen).
void tst_Realtime::gaugeHintNamesTheTab()
{
    QFETCH(QString, language);
    // The language is read when the window loads, so the setting is saved first and the window is
    // then unloaded; the next rt() builds it in that language.
    Settings::save(QStringLiteral("Language"), language);
    frmRealtime::unload();
    const QString tab = rt().tabRealTime->tabText(3);
    const QString hint = rt().Label26->text();
    // English is restored before the checks, since a failing QVERIFY2 leaves the function at once
    // and the later tests would then run in the other language. The reload also supplies the
    // English hint for the comparison below.
    Settings::save(QStringLiteral("Language"), QStringLiteral("English"));
    frmRealtime::unload();
    const QString englishHint = rt().Label26->text();
    QVERIFY2(!tab.isEmpty() && hint.contains(tab), qPrintable(hint));
    // A percent sign left in the hint would be a placeholder that the tab's caption did not fill.
    QVERIFY2(!hint.contains(QLatin1Char('%')), qPrintable(hint));
    // The hint may equal the English one only in the English row, so a language whose hint is
    // missing and shown in English fails.
    QVERIFY2((language == QLatin1String("English")) == (hint == englishHint), qPrintable(hint));
}

// Each grid has a header in row 0 and one row for each PID. The row number is the PID less the
// grid's base: $14 is in row 4 of the grid that starts after $10, and $3B is in row 11 of the one
// that starts after $30.
void tst_Realtime::gridsAfterLoad()
{
    frmRealtime &w = rt();
    struct Case
    {
        FlexGrid *grid;
        int lastRow, nameWidth;
    };
    // The last row differs because the grids hold different numbers of PIDs: $01 to $10 takes 16
    // rows, $11 to $1F takes 15 and $41 to $4E takes 14.
    const Case grids[] = {{w.fgdSupPID1Fa, 16, 3000},
                          {w.fgdSupPID1Fb, 15, 3200},
                          {w.fgdSupPID3Fa, 16, 3200},
                          {w.fgdSupPID3Fb, 15, 3200},
                          {w.fgdSupPID4Fa, 14, 3000}};
    for (const Case &c : grids) {
        QCOMPARE(c.grid->rowCount(), 18);
        QCOMPARE(c.grid->columnCount(), 3);
        QCOMPARE(cells(c.grid, 0), (QStringList{Lang[476], Lang[477], Lang[478]}));
        QCOMPARE(c.grid->columnWidth(0), Twips::toPx(500));
        QCOMPARE(c.grid->columnWidth(2), Twips::toPx(c.nameWidth));
        // Text 468 is the mark of an unsupported PID. Before a catalogue update every PID row
        // carries it, down to the last one.
        QCOMPARE(c.grid->text(c.lastRow, 1), Lang[468]);
        // All the grids have 18 rows, so the rows after the last PID have to be blank: row 17
        // where 16 PIDs are listed, rows 15 to 17 where 14 are.
        for (int row = c.lastRow + 1; row < 18; ++row)
            QCOMPARE(cells(c.grid, row), (QStringList{"", "", ""}));
    }
    QCOMPARE(cells(w.fgdSupPID1Fa, 6), (QStringList{"$06", Lang[468], Lang[484] + " (B1)"}));
    QCOMPARE(cells(w.fgdSupPID1Fa, 9), (QStringList{"$09", Lang[468], Lang[487] + " (B2)"}));
    QCOMPARE(cells(w.fgdSupPID1Fb, 4), (QStringList{"$14", Lang[468], Lang[498] + " (B1S1)"}));
    QCOMPARE(cells(w.fgdSupPID1Fb, 15), (QStringList{"$1F", Lang[468], Lang[509]}));
    QCOMPARE(cells(w.fgdSupPID3Fa, 1), (QStringList{"$21", Lang[468], Lang[510]}));
    QCOMPARE(cells(w.fgdSupPID3Fb, 11), (QStringList{"$3B", Lang[468], Lang[536] + " (B2S4)"}));
    QCOMPARE(cells(w.fgdSupPID4Fa, 14), (QStringList{"$4E", Lang[468], Lang[554]}));
}

void tst_Realtime::newPidInTheGridBesideTheLast()
{
    // A PID the table gains from 51 to 5F has its row in the grid on the right of the page of
    // 41-4E, placed as the second grid of each page is; the page's caption names it.
    const QString lastPage = rt().tabRealTime->tabText(2);
    // The grids are built at load, so the old window has to go before the table gains its row;
    // rt() inside the block then builds one that knows the new PID.
    frmRealtime::unload();
    const QString freeText = Lang[991];
    Lang[991] = QStringLiteral("A new PID");
    {
        const PidTable::Row *coolant = PidTable::find(0x05);
        // The added row borrows the conversion and the spans of PID 05, so that only its number
        // and its name text, 991, are new. It stays in the table as long as this object lives,
        // which is why the inner block exists.
        const PidTable::Extension added({0x5F, 991, -1, -1, -1, PidTable::Naming::Plain, 0, "A", coolant->first, nullptr,
                                         1, 1, coolant->spans});
        frmRealtime &w = rt();
        // Index 5 is the grid after the five fixed ones. It must share its parent page with the
        // grid of 41-4E and have the place and size of the second grid of the page before.
        FlexGrid *grid = w.supportGrid(5);
        QVERIFY(grid);
        QCOMPARE(grid->parentWidget(), w.fgdSupPID4Fa->parentWidget());
        QCOMPARE(grid->geometry(), w.fgdSupPID3Fb->geometry());
        QCOMPARE(grid->columnWidth(2), Twips::toPx(3200));
        QCOMPARE(w.tabRealTime->tabText(2), "PID 41-5F");
        // The row is asked from the catalogue instead of being worked out here, so the test
        // follows the catalogue's own layout.
        const int row = PidCatalogue::cellOf(0x5F)->row;
        QCOMPARE(cells(grid, row), (QStringList{"$5F", Lang[468], Lang[991]}));
        QCOMPARE(cells(grid, row + 1), (QStringList{"", "", ""}));
        support({0x0C, 0x5F});
        w.UpdatePIDSupported();
        QCOMPARE(grid->text(row, 1), Lang[467]);
        QVERIFY(items(w.cboGen1).contains("5F " + Lang[991]));
        // The window is unloaded while the added row still exists, so no window built with the
        // longer table outlives it.
        frmRealtime::unload();
    }
    Lang[991] = freeText;
    // A window built after the extension has gone shows the old caption again, so nothing of the
    // added PID has stayed behind.
    QCOMPARE(rt().tabRealTime->tabText(2), lastPage);
}

void tst_Realtime::placementAndActivation()
{
    frmRealtime &w = rt();
    frmControl &panel = frmControl::instance();
    // Taken before the main window is made wider. Only the width changes below, so this height
    // still serves as the expected one after the activation.
    const QSize inner = frmMDI::instance().clientSizeTwips();
    // The window starts where the control panel ends, at the top, and fills the inner height.
    QCOMPARE(w.leftTwips(), panel.leftTwips() + panel.widthTwips());
    QCOMPARE(w.topTwips(), 0);
    QCOMPARE(w.heightTwips(), inner.height());

    frmMDI::instance().resize(frmMDI::instance().width() + 90, frmMDI::instance().height());
    // Called directly, since resizing the main window does not by itself bring the activation this
    // test is about. The new width is the inner width less that of the panel.
    w.Form_Activate();
    const int width = frmMDI::instance().clientSizeTwips().width() - panel.widthTwips();
    QCOMPARE(w.widthTwips(), width);
    QCOMPARE(w.heightTwips(), inner.height());
    // Qt applies a layout later, from the event loop. Activating it here gives the tabs their new
    // width before they are measured.
    w.layout()->activate();
    QCOMPARE(w.tabRealTime->width(), w.width());
}

void tst_Realtime::unitsAtLoad_data()
{
    QTest::addColumn<QString>("stored"); // "" for none
    QTest::addColumn<bool>("metric");
    QTest::newRow("absent") << "" << true;
    QTest::newRow("metric") << "metric" << true;
    // The stored text is compared with its case: "metric" selects metric units and "Metric" does
    // not, while a setting that is absent counts as metric.
    QTest::newRow("us") << "us" << false;
    QTest::newRow("Metric is not metric") << "Metric" << false;
}

void tst_Realtime::unitsAtLoad()
{
    QFETCH(QString, stored);
    QFETCH(bool, metric);
    if (stored.isEmpty())
        Settings::remove(QStringLiteral("US_METRIC"));
    else
        Settings::save(QStringLiteral("US_METRIC"), stored);
    // Both buttons are first set the opposite way, so the check passes only if the load really
    // sets them.
    frmUtil::instance().USOption->setChecked(metric);
    frmUtil::instance().MetricOption->setChecked(!metric);
    frmRealtime::unload();
    // Called only to build the window, whose load reads the setting.
    rt();
    QCOMPARE(frmUtil::instance().MetricOption->isChecked(), metric);
    QCOMPARE(frmUtil::instance().USOption->isChecked(), !metric);
    // Removed again so that later loads find no stored choice and use metric units.
    Settings::remove(QStringLiteral("US_METRIC"));
}

void tst_Realtime::loadLogLines()
{
    const QString log = ProgramFolder::file(QStringLiteral("Log/KelvaroLog.txt"));
    for (const QString enabled : {"False", "True"}) {
        // The old log is deleted in each round, so the lines read below come from this load alone.
        QFile::remove(log);
        LogEnabled = enabled;
        frmRealtime::unload();
        rt();
        // Logging is switched off before the file is read, so nothing that follows adds to it.
        LogEnabled = QStringLiteral("False");
        QFile file(log);
        QStringList lines;
        // With logging off there may be no file at all. The open then fails and the list stays
        // empty, which is what that round expects.
        if (file.open(QIODevice::ReadOnly))
            for (const QString &line : QString::fromLatin1(file.readAll()).split("\r\n", Qt::SkipEmptyParts))
                lines << line.section(' ', 1); // without the time of day
        if (enabled == QLatin1String("False"))
            QVERIFY(lines.isEmpty());
        else
            QCOMPARE(lines, (QStringList{"Start loading Realtime form !", "Initialise Realtime form !",
                                         "Form RealTime successfully loaded !", kLogSeparator}));
    }
}

void tst_Realtime::selectionTurnsBlackAfterTwoSeconds()
{
    frmRealtime &w = rt();
    // A hint switched off: the refused click shows nothing, only the red selection text.
    Settings::save(QStringLiteral("InfoMessage9"), QStringLiteral("1"));
    // The support table is empty after init, so the click is refused. Grid index 3 is
    // fgdSupPID3Fb, the grid whose selection text has to turn red.
    w.fgdSupPID_Click(3, 2);
    Settings::remove(QStringLiteral("InfoMessage9"));
    QCOMPARE(w.fgdSupPID3Fb->palette().color(QPalette::HighlightedText), QColor(Qt::red));
    QVERIFY(w.Timer2->isActive());
    QCOMPARE(w.Timer2->interval(), 2000);
    // The timer's handler is called directly instead of waiting two seconds; the interval was
    // checked above. It has to stop the timer and turn all five fixed grids black, not just the
    // one clicked.
    w.Timer2_Timer();
    QVERIFY(!w.Timer2->isActive());
    for (int g = 0; g < 5; ++g)
        QCOMPARE(w.supportGrid(g)->palette().color(QPalette::HighlightedText), QColor(Qt::black));
}

// The voltage entry depends on the interface: only selection 1 gets it, and only in channel 1. In
// the simulation each channel has one demo entry instead of the none entry, and in fast mode only
// channel 1 keeps its own. The unit "---" marks a channel that is off.
void tst_Realtime::reset_data()
{
    QTest::addColumn<bool>("simulation");
    QTest::addColumn<bool>("fast");
    QTest::addColumn<int>("selIf");
    QTest::addColumn<QList<QStringList>>("lists");
    QTest::addColumn<QStringList>("units");
    const QStringList off{Lang[445]};
    QTest::newRow("ELM327") << false << false << 1 << QList<QStringList>{{Lang[445], voltage()}, off, off, off}
                            << QStringList{"---", "---", "---", "---"};
    QTest::newRow("ELM320 to 323") << false << false << 0 << QList<QStringList>{off, off, off, off}
                                   << QStringList{"---", "---", "---", "---"};
    QTest::newRow("mOByDic") << false << false << 2 << QList<QStringList>{off, off, off, off}
                             << QStringList{"---", "---", "---", "---"};
    QTest::newRow("simulation") << true << false << 1
                                << QList<QStringList>{{"05 " + Lang[305]}, {"0C " + Lang[306]}, {"0D " + Lang[307]}, {"10 " + Lang[308]}}
                                << QStringList{"°C", "U/min", "km/h", "g/s"};
    QTest::newRow("simulation, fast mode") << true << true << 1 << QList<QStringList>{{"05 " + Lang[305]}, off, off, off}
                                           << QStringList{"°C", "---", "---", "---"};
}

void tst_Realtime::reset()
{
    QFETCH(bool, simulation);
    QFETCH(bool, fast);
    QFETCH(int, selIf);
    QFETCH(QList<QStringList>, lists);
    QFETCH(QStringList, units);
    frmRealtime &w = rt();
    // Leave something to reset: a caption of a unit choice, a shown value.
    w.Label7->setText("ECM");
    // Channel 3 is given a value so that the reset has to bring its display back to the neutral
    // text.
    w.Anzeige(3, "123");
    SimulationMode = simulation;
    SelIF = quint8(selIf);
    w.chkFastMode->setChecked(fast);
    for (int round = 0; round < 2; ++round) { // a second reset lists nothing twice
        w.InitRealTimeForm();
        for (int channel = 1; channel <= 4; ++channel) {
            // Channels count from 1 and the expected lists from 0, hence the subtraction.
            QCOMPARE(items(w.cboGen(channel)), lists[channel - 1]);
            QCOMPARE(w.cboGen(channel)->currentIndex(), 0);
            QCOMPARE(w.lblGen(channel)->text(), units[channel - 1]);
            // The expected state follows from the unit: "---" belongs to a channel that is off,
            // and a real unit to one that is on.
            QCOMPARE(Channel[channel].active, units[channel - 1] != "---");
            QCOMPARE(w.display(channel)->shown(), QStringLiteral("XXXXX0"));
        }
    }
    QCOMPARE(w.Label7->text(), Lang[441]);
    QCOMPARE(w.caption(), simulation ? Lang[436] + " DEMO !" : Lang[436]);
    if (simulation) {
        // The request is the mode "01" followed by the entry's PID, so "0C" gives "010C". In fast
        // mode channel 2 holds only the none entry and so has no request.
        QCOMPARE(Channel[2].request, fast ? QString() : QStringLiteral("010C"));
        // Channel 1's choice wrote its bounds.
        const QLocale locale;
        // Channel 1's demo entry is PID 05, so the bounds come from index 5 of the tables. They
        // are formatted with up to 15 digits in the current locale, as the label writes them.
        QCOMPARE(w.Label19->text(), Lang[442] + " " + locale.toString(PIDMin[5], 'g', 15) + " °C " + Lang[556] + " "
                                        + locale.toString(PIDMax[5], 'g', 15) + " °C");
    } else {
        QCOMPARE(w.Label19->text(), neutralBounds());
        QCOMPARE(w.Label20->text(), Lang[443]);
    }
    QVERIFY(!w.Calibrate->isVisible());
}

// PID 1D switches the sensor layout to four banks: 16 is then B2S1 instead of B1S3, and the trim
// of 08 covers B2 and B4 instead of B2. It adds no entry of its own to the lists.
void tst_Realtime::update_data()
{
    QTest::addColumn<QList<int>>("pids");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("sensorRow6"); // fgdSupPID1Fb row 6, PID 16
    QTest::addColumn<QString>("trimRow8");       // fgdSupPID1Fa row 8, PID 08
    // The grid names a sensor with text 466, while the selectors list its two values separately,
    // with texts 821 and 484.
    const QString fb6 = Lang[466];
    QTest::newRow("four banks: 0C, 16 and 1D")
        << QList<int>{0x0C, 0x16, 0x1D}
        << QStringList{"0C " + Lang[490], "16 " + Lang[821] + " (B2S1)", "16 " + Lang[484] + " (B2S1)"}
        << QStringList{"$16", Lang[467], fb6 + " (B2S1)"} << Lang[486] + " (B2+B4)";
    QTest::newRow("two banks: 0C and 16")
        << QList<int>{0x0C, 0x16}
        << QStringList{"0C " + Lang[490], "16 " + Lang[821] + " (B1S3)", "16 " + Lang[484] + " (B1S3)"}
        << QStringList{"$16", Lang[467], fb6 + " (B1S3)"} << Lang[486] + " (B2)";
    // PID 13 must not be mistaken for 1D. It is supported here, yet the names keep the two-bank
    // layout, and it gives no entry either.
    QTest::newRow("13 does not make four banks")
        << QList<int>{0x13, 0x18} << QStringList{"18 " + Lang[821] + " (B2S1)", "18 " + Lang[484] + " (B2S1)"}
        << QStringList{"$16", Lang[468], fb6 + " (B1S3)"} << Lang[486] + " (B2)";
    // With four banks one trim PID carries two values, so 08 is listed twice, for B2 and for B4,
    // while the grid has one row for both.
    QTest::newRow("fuel trim 08, four banks")
        << QList<int>{0x08, 0x1D} << QStringList{"08 " + Lang[484] + " (B2)", "08 " + Lang[484] + " (B4)"}
        << QStringList{"$16", Lang[468], fb6 + " (B2S1)"} << Lang[486] + " (B2+B4)";
    // The names are written even when nothing is supported; the lists then hold just what the
    // reset put there.
    QTest::newRow("nothing") << QList<int>{} << QStringList{} << QStringList{"$16", Lang[468], fb6 + " (B1S3)"}
                             << Lang[486] + " (B2)";
}

void tst_Realtime::update()
{
    QFETCH(QList<int>, pids);
    QFETCH(QStringList, entries);
    QFETCH(QStringList, sensorRow6);
    QFETCH(QString, trimRow8);
    frmRealtime &w = rt();
    SelIF = 1;
    // The reset puts in the none entry and, for this interface, channel 1's voltage entry. The
    // update appends behind them, which is why they come first in the expected lists.
    w.InitRealTimeForm();
    PIDSupported.fill(false);
    for (int pid : pids)
        PIDSupported[pid] = true;
    w.UpdatePIDSupported();
    QCOMPARE(items(w.cboGen1), QStringList({none(), voltage()}) + entries);
    for (int channel = 2; channel <= 4; ++channel)
        QCOMPARE(items(w.cboGen(channel)), QStringList{none()} + entries);
    for (int channel = 1; channel <= 4; ++channel)
        QCOMPARE(w.cboGen(channel)->currentIndex(), 0); // appending chooses nothing
    QCOMPARE(cells(w.fgdSupPID1Fb, 6), sensorRow6);
    QCOMPARE(w.fgdSupPID1Fa->text(8, 2), trimRow8);
    // Row 13 of this grid is PID 1D (10 hex plus 13) and row 12 of the first grid is PID 0C. Text
    // 467 marks a supported PID and 468 an unsupported one.
    QCOMPARE(w.fgdSupPID1Fb->text(13, 1), Lang[PIDSupported[0x1D] ? 467 : 468]);
    QCOMPARE(w.fgdSupPID1Fa->text(12, 1), Lang[PIDSupported[0x0C] ? 467 : 468]);
    QCOMPARE(w.fgdSupPID3Fa->text(4, 2), Lang[513] + " (B1S1)");
    QCOMPARE(w.fgdSupPID1Fb->text(4, 2), Lang[466] + " (B1S1)"); // no longer text 498
}

void tst_Realtime::freezeFrameMirror()
{
    frmRealtime &w = rt();
    FlexGrid *ff = frmDTC::instance().fgdFFData;
    QLabel *mil = frmControl::instance().lblMIL;
    // With 03 supported the second column of row 1 reads text 767, and with nothing supported 768.
    // The third column repeats the lamp status of the control panel.
    support({0x03});
    mil->setText(Lang[165]);
    w.UpdatePIDSupported();
    QCOMPARE(ff->text(1, 2), Lang[767]);
    QCOMPARE(ff->text(1, 3), Lang[165]);
    QCOMPARE(ff->text(3, 2), QStringLiteral("?")); // the fuel system's row is the frame's own
    support({});
    mil->setText(Lang[178]);
    w.UpdatePIDSupported();
    QCOMPARE(ff->text(1, 2), Lang[768]);
    QCOMPARE(ff->text(1, 3), Lang[178]);
    // A lamp status that could not be read is not turned into "off".
    mil->setText("?");
    // The cell is filled with a text of its own first, so a status of "?" that overwrote it in any
    // way would show.
    ff->setText(1, 3, Lang[897]);
    w.UpdatePIDSupported();
    QCOMPARE(ff->text(1, 3), Lang[897]);
}

void tst_Realtime::secondUpdateReplacesTheEntries()
{
    frmRealtime &w = rt();
    SelIF = 1;
    w.InitRealTimeForm();
    std::array<bool, 257> all{};
    for (int pid = 1; pid <= 0x4E; ++pid)
        all[pid] = true;
    // Every PID from 01 to 4E is set, 1D among them, so this is the longest list with four banks:
    // 96 values after the none entry.
    PIDSupported = all;
    w.UpdatePIDSupported();
    QCOMPARE(w.cboGen2->count(), 1 + 96);
    // Without 1D each list loses four entries, though 1D had none itself: the two-bank layout
    // lists fewer values, as the trims no longer have a second bank. Channel 1 counts two leading
    // entries, none and voltage, and the others one.
    PIDSupported[0x1D] = false;
    w.UpdatePIDSupported();
    QCOMPARE(w.cboGen1->count(), 2 + 92);
    QCOMPARE(w.cboGen4->count(), 1 + 92);
    QCOMPARE(w.fgdSupPID1Fb->text(13, 1), Lang[468]);

    // A second discovery on the same car: the same lists, and the choices stay.
    support({0x04, 0x0C, 0x14});
    w.UpdatePIDSupported();
    pick(2, "14 " + Lang[484] + " (B1S1)");
    pick(3, "0C " + Lang[490]);
    const QStringList before = items(w.cboGen2);
    // Channel 2 holds a second value, letter B, and choosing that sets this flag to false. Still
    // finding it true after the update shows that the entry was kept without its choice being run
    // again.
    DecodeFirstValue = true;
    w.UpdatePIDSupported();
    QCOMPARE(items(w.cboGen2), before);
    QCOMPARE(w.cboGen2->currentText(), "14 " + Lang[484] + " (B1S1)");
    // The letter is stored with the entry itself, so a rebuilt list has to carry it as well as the
    // text.
    QCOMPARE(w.cboGen2->currentData(frmRealtime::kLetterRole).toString(), QStringLiteral("B"));
    QVERIFY(DecodeFirstValue); // kept without running the choice again
    QCOMPARE(Channel[2].valueSel, QStringLiteral("B"));

    // Another car without 0C: its entry goes, and channel 3 is off.
    support({0x04, 0x14});
    // Channel 3 had chosen 0C, which is no longer listed, so it falls back to the none entry and
    // is switched off. Channel 2's choice of 14 still exists and stays active.
    w.UpdatePIDSupported();
    QCOMPARE(items(w.cboGen3), (QStringList{none(), "04 " + Lang[482], "14 " + Lang[821] + " (B1S1)",
                                            "14 " + Lang[484] + " (B1S1)"}));
    QCOMPARE(w.cboGen3->currentIndex(), 0);
    QVERIFY(!Channel[3].active);
    QCOMPARE(w.lblGen3->text(), QStringLiteral("---"));
    QVERIFY(Channel[2].active);

    // Closing the port: the lists hold only the reset's entries.
    support({});
    w.UpdatePIDSupported();
    QCOMPARE(items(w.cboGen1), (QStringList{none(), voltage()}));
}

// A PID with two values uses A and B. Where the four-bank layout gives the PID another sensor, the
// letters are C and D: 16 as B2S1 is C, but 18 as B2S1 with two banks is A. PID 15 is B1S2 in both
// layouts and keeps A. For the trims, the letter tells the lower bank from the higher.
void tst_Realtime::valueLetters_data()
{
    QTest::addColumn<bool>("fourBanks");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("letter");
    QTest::addColumn<QString>("unit");
    QTest::newRow("0C") << false << "0C " + Lang[490] << "A" << "U/min";
    QTest::newRow("14 first value") << false << "14 " + Lang[821] + " (B1S1)" << "A" << "Volt";
    QTest::newRow("14 second value") << false << "14 " + Lang[484] + " (B1S1)" << "B" << "%";
    QTest::newRow("16 four banks") << true << "16 " + Lang[821] + " (B2S1)" << "C" << "Volt";
    QTest::newRow("18 two banks, same name part") << false << "18 " + Lang[821] + " (B2S1)" << "A" << "Volt";
    QTest::newRow("1B four banks, second") << true << "1B " + Lang[484] + " (B4S2)" << "D" << "%";
    QTest::newRow("26 four banks, second") << true << "26 " + Lang[513] + " (B2S1)" << "D" << "Volt";
    QTest::newRow("34 first") << false << "34 " + Lang[820] + " (B1S1)" << "A" << "Lambda";
    QTest::newRow("34 second") << false << "34 " + Lang[529] + " (B1S1)" << "B" << "mA";
    QTest::newRow("15 is sensor 2 in both layouts") << true << "15 " + Lang[821] + " (B1S2)" << "A" << "Volt";
    QTest::newRow("06 bank 3") << true << "06 " + Lang[484] + " (B3)" << "B" << "%";
    QTest::newRow("08 bank 2") << true << "08 " + Lang[484] + " (B2)" << "A" << "%";
}

void tst_Realtime::valueLetters()
{
    QFETCH(bool, fourBanks);
    QFETCH(QString, entry);
    QFETCH(QString, letter);
    QFETCH(QString, unit);
    frmRealtime &w = rt();
    std::array<bool, 257> all{};
    for (int pid = 1; pid <= 0x4E; ++pid)
        all[pid] = true;
    // The one switch between the layouts; all the other PIDs are supported in both, so each entry
    // of the data can be found.
    all[0x1D] = fourBanks;
    PIDSupported = all;
    w.UpdatePIDSupported();
    pick(1, "04 " + Lang[482]);
    pick(3, "11 " + Lang[495]);
    // These are copies, not references: they keep the state of the neighbouring channels from
    // before the choice in channel 2, to be compared with it afterwards.
    const LiveChannel one = Channel[1], three = Channel[3];
    pick(2, entry);
    QVERIFY(Channel[2].active);
    QCOMPARE(Channel[2].pid, entry.left(2));
    QCOMPARE(Channel[2].request, "01" + entry.left(2));
    QCOMPARE(Channel[2].valueSel, letter);
    // The flag says whether the first value of a pair is decoded, so A and C set it and B and D
    // clear it.
    QCOMPARE(DecodeFirstValue, letter == "A" || letter == "C");
    QCOMPARE(w.lblGen2->text(), unit);
    // The other channels keep theirs.
    QCOMPARE(Channel[1].request, one.request);
    QCOMPARE(Channel[3].valueSel, three.valueSel);
    QCOMPARE(w.lblGen3->text(), QStringLiteral("%"));
}

void tst_Realtime::letterComesFromTheEntry()
{
    frmRealtime &w = rt();
    // A translation that names both values of the sensors alike still tells them apart.
    const QString saved = Lang[821];
    // The two texts are made equal only while the lists are filled. The entries keep the text they
    // were given, so the table is restored right after the update.
    Lang[821] = Lang[484];
    support({0x0C, 0x14});
    w.UpdatePIDSupported();
    Lang[821] = saved;
    // The interface is 0 here, so there is no voltage entry: index 0 is none, 1 is 0C, and 2 and 3
    // are the two values of 14.
    QCOMPARE(w.cboGen1->itemText(2), w.cboGen1->itemText(3));
    // The entries are chosen by index because a search by text would find the first of the two
    // equal ones both times.
    w.chooseEntry(1, 2);
    QCOMPARE(Channel[1].valueSel, QStringLiteral("A"));
    QCOMPARE(w.lblGen1->text(), QStringLiteral("Volt"));
    w.chooseEntry(1, 3);
    QCOMPARE(Channel[1].valueSel, QStringLiteral("B"));

    // A letter left by someone else (the calculator) does not survive a choice.
    Channel[1].valueSel = QStringLiteral("D");
    pick(1, "0C " + Lang[490]);
    QCOMPARE(Channel[1].valueSel, QStringLiteral("A"));
    QVERIFY(DecodeFirstValue);
}

void tst_Realtime::noneKeepsTheLastValue()
{
    frmRealtime &w = rt();
    support({0x14});
    w.UpdatePIDSupported();
    pick(4, "14 " + Lang[484] + " (B1S1)");
    pick(4, none());
    // The none entry switches the channel off and clears its unit, but the request, the letter and
    // the decoding flag stay as the last choice left them. Picking the same entry again brings the
    // unit back.
    QVERIFY(!Channel[4].active);
    QCOMPARE(w.lblGen4->text(), QStringLiteral("---"));
    QCOMPARE(Channel[4].request, QStringLiteral("0114"));
    QCOMPARE(Channel[4].valueSel, QStringLiteral("B"));
    QVERIFY(!DecodeFirstValue);
    pick(4, "14 " + Lang[484] + " (B1S1)");
    QVERIFY(Channel[4].active);
    QCOMPARE(w.lblGen4->text(), QStringLiteral("%"));
}

void tst_Realtime::voltageEntryAndLegends()
{
    frmRealtime &w = rt();
    // Qt reports a control as visible only if its window and its tab page are shown too, so both
    // are brought up before the Calibrate button is checked.
    w.showWindow();
    w.tabRealTime->setCurrentIndex(3);
    SelIF = 1;
    w.InitRealTimeForm();
    support({0x0C, 0x14});
    w.UpdatePIDSupported();
    // Fills the bound tables with the metric values, which the checks below partly overwrite. It
    // is called again after each group of changes to put them back.
    InitMINMAX(PIDCalcs::Units::Metric);
    const QString min = Lang[442], max = Lang[556];

    pick(1, voltage());
    QVERIFY(w.Calibrate->isVisible());
    QCOMPARE(Channel[1].request, QStringLiteral("01FF"));
    QCOMPARE(Channel[1].valueSel, QStringLiteral("A"));
    QVERIFY(DecodeFirstValue);
    QCOMPARE(w.lblGen1->text(), QStringLiteral("Volt"));
    // The voltage entry has fixed bounds, 0 to 30 Volt, and the graph takes the same range.
    QCOMPARE(w.Label19->text(), min + " 0 Volt " + max + " 30 Volt");
    QCOMPARE(w.Label20->text(), Lang[443]);
    QCOMPARE(w.SuperGraph1->lower(), 0);
    QCOMPARE(w.SuperGraph1->upper(), 30);

    // The none entry: neutral legends, the range stays.
    pick(1, none());
    QVERIFY(!w.Calibrate->isVisible());
    QCOMPARE(w.Label19->text(), neutralBounds());
    QCOMPARE(w.Label20->text(), Lang[443]);
    QCOMPARE(w.SuperGraph1->upper(), 30);

    // A PID with fractional bounds: the legend unrounded, the range rounded halves to even; the
    // value legend waits for the new PID's first value.
    PIDMin[0x0C] = 0.5;
    PIDMax[0x0C] = 2.5;
    // Gives the graph an old value before the choice, so that the value legend has something it
    // must not show for the new PID.
    w.SuperGraph1->append(12.5);
    pick(1, "0C " + Lang[490]);
    QVERIFY(!w.Calibrate->isVisible());
    QCOMPARE(w.Label19->text(), min + " 0.5 U/min " + max + " 2.5 U/min");
    QCOMPARE(w.Label20->text(), Lang[443]);
    QCOMPARE(w.SuperGraph1->lower(), 0);
    QCOMPARE(w.SuperGraph1->upper(), 2);

    // Bounds that round to one number give a range of one, never an empty one; equal bounds
    // read as 0 to 255.
    PIDMin[0x0C] = 0.2;
    PIDMax[0x0C] = 0.4;
    pick(1, "0C " + Lang[490]);
    QCOMPARE(w.SuperGraph1->lower(), 0);
    QCOMPARE(w.SuperGraph1->upper(), 1);
    // Equal bounds are replaced before the legend is written, so the label and the graph both show
    // 0 to 255.
    PIDMin[0x0C] = PIDMax[0x0C] = 1.5;
    pick(1, "0C " + Lang[490]);
    QCOMPARE(w.Label19->text(), min + " 0 U/min " + max + " 255 U/min");
    QCOMPARE(w.SuperGraph1->lower(), 0);
    QCOMPARE(w.SuperGraph1->upper(), 255);
    InitMINMAX(PIDCalcs::Units::Metric);

    // The second value takes the second tables.
    PIDMin2[0x14] = -99.5;
    PIDMax2[0x14] = 100;
    pick(1, "14 " + Lang[484] + " (B1S1)");
    QCOMPARE(w.Label19->text(), min + " -99.5 % " + max + " 100 %");
    QCOMPARE(w.SuperGraph1->lower(), -100);
    QCOMPARE(w.SuperGraph1->upper(), 100);
    InitMINMAX(PIDCalcs::Units::Metric);
    // Hidden again because the window is shared with the tests that follow.
    w.hideWindow();
}

void tst_Realtime::calibrateWithThePortClosed()
{
    // Whichever windows loaded before, the box has its texts.
    frmAcceleration::unload();
    // The three texts are emptied so that the click has to load them itself and cannot rely on
    // those an earlier window left in the table.
    for (int n : {252, 253, 254})
        Lang[n].clear();
    rt().Calibrate_Click();
    // The count is checked first, since a failure leaves the function before the first message is
    // read from an empty list.
    QCOMPARE(env->messages.size(), 1);
    const MessageBox::Request &box = env->messages[0];
    // Without this check, texts that were never loaded would agree with a box that is just as
    // empty.
    QVERIFY(!Lang[252].isEmpty() && !Lang[253].isEmpty() && !Lang[254].isEmpty());
    QCOMPARE(box.text, Lang[252] + "\r\n" + Lang[253] + "\"" + Lang[1] + "\"");
    QCOMPARE(box.title, Lang[254]);
    QCOMPARE(box.icon, MessageBox::Icon::Critical);
}

// Supplies main with the application object that the widgets need. The include after it brings in
// the meta-object code, which a Q_OBJECT class defined in a .cpp file needs there.
QTEST_MAIN(tst_Realtime)
#include "tst_realtime.moc"
