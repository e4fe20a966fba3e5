// The control panel and the main window after a start: connect and close, window buttons,
// the vehicle page reset, the traffic list, the terminal and the events file.
#include "common/General.h"
#include "frame/DiagWindows.h"
#include "frame/frmControl.h"
#include "frame/frmMain.h"
#include "frame/frmMDI.h"
#include "frame/TrafficLines.h"
#include "frame/TrafficListBox.h"
#include "link/LinkState.h"
#include "livedata/frmRealtime.h"
#include "obd/frmECU.h"
#include "obd/Views.h"
#include "platform/FileDialog.h"
#include "platform/Forms.h"
#include "support/TestEnvironment.h"
#include "tools/frmUtil.h"
#include "vehicle/frmAcceleration.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QtTest>

// These tests work the real windows through their instance() functions, calling slots directly or
// sending clicks and keys, and read the result from the widgets. init() gives each test a new
// TestEnvironment, answers file dialogs from chosenPath and loads the main window; cleanup() takes
// the first two away again. Lines enter the traffic list through the global AddTraffic, which
// passes them to the installed view. The list counts a line at once, while its item model follows
// with the next frame, so tests that look at the view must first let events run.
class tst_MainWindow : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void failedConnectReleasesControls_data();
    void failedConnectReleasesControls();
    void windowButtons();
    void vehiclePageReset();
    void trafficListKeys();
    void trafficListFullFollowsNewest();
    void trafficListLinesFitAndClicksHold();
    void trafficListTellsItsViewOnceAFrame();
    void terminalBuildsRequests();
    void terminalTypedBytes();
    void terminalSendRules();
    void terminalShowAllData();
    void eventsFile();
    void eventsPopUpHidesAfterThreeSeconds();
    void windowsLoadedLaterKeepAnInstalledView();

private:
    // Held by pointer so that each test gets a new one. trafficListKeys() relies on this when it
    // expects exactly its own two lines in the list.
    std::unique_ptr<TestEnvironment> env;
    QString chosenPath;
    int dialogs = 0;
};

void tst_MainWindow::init()
{
    env = std::make_unique<TestEnvironment>();
    dialogs = 0;
    chosenPath.clear();
    // The path is read when a dialog is asked for, not when the interceptor is set, so a test can
    // change chosenPath between two saves.
    FileDialog::setInterceptor([this](const FileDialog::Request &) {
        ++dialogs;
        return FileDialog::Result{chosenPath, false};
    });
    frmMDI::instance();
}

void tst_MainWindow::cleanup()
{
    // The interceptor captures this test object, so it is removed rather than left installed
    // between tests.
    FileDialog::setInterceptor({});
    env.reset();
}

// The type goes into SelIF as a number. Of the three, type 1 alone gets its speed choice back
// after a failed connect.
void tst_MainWindow::failedConnectReleasesControls_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("speedsReleased");
    QTest::newRow("ELM320/322/323") << 0 << false;
    QTest::newRow("ELM327") << 1 << true;
    QTest::newRow("mOByDic") << 2 << false;
}

void tst_MainWindow::failedConnectReleasesControls()
{
    QFETCH(int, type);
    QFETCH(bool, speedsReleased);
    SelIF = quint8(type);
    frmUtil &util = frmUtil::instance();
    util.setLineColour(0xC0C0C0);
    // Speed and colour start in the locked state, so a release can be seen. For type 1 the button
    // becomes enabled and the colour 0; for types 0 and 2 both must stay as set here.
    util.OptionBaud[3]->setEnabled(false);
    frmControl::instance().cmdConnect_Click();
    // The button shows its connect text again, so the failed attempt has run to its end within the
    // call.
    QCOMPARE(frmControl::instance().cmdConnect->text(), Lang[1]);
    QVERIFY(util.optInterface[0]->isEnabled() && util.MetricOption->isEnabled() && util.cmdFindPorts->isEnabled());
    QCOMPARE(util.OptionBaud[3]->isEnabled(), speedsReleased);
    QCOMPARE(util.lineColour(), speedsReleased ? 0u : 0xC0C0C0u);
}

void tst_MainWindow::windowButtons()
{
    frmControl &control = frmControl::instance();
    // The button of the window in front is disabled and the others stay enabled; each click below
    // moves that state on to another button.
    QVERIFY(!control.cmdMainScreen->isEnabled());
    QVERIFY(!frmAcceleration::isLoaded());
    control.cmdDTC->click(); // hiding the others loads the acceleration window
    QVERIFY(frmAcceleration::isLoaded());
    QVERIFY(!control.cmdDTC->isEnabled() && control.cmdMainScreen->isEnabled());
    QVERIFY(!frmMain::instance().isShown());

    // Another tab is chosen beforehand, so finding tab 3 afterwards shows that the click selected
    // it.
    frmRealtime::instance().tabRealTime->setCurrentIndex(1);
    control.cmdRealData->click();
    QCOMPARE(frmRealtime::instance().tabRealTime->currentIndex(), 3);
    QVERIFY(frmRealtime::instance().isShown());
    QVERIFY(!control.cmdRealData->isEnabled() && control.cmdDTC->isEnabled());
}

void tst_MainWindow::vehiclePageReset()
{
    frmMain &main = frmMain::instance();
    QCOMPARE(main.lblCM[5]->text(), Lang[72]);
    QCOMPARE(main.lblFuelStatus2->text(), Lang[60]);
    // The text, the bold font and the list entry are all changed first, so that InitMainForm() has
    // something to undo in each.
    main.lblCM[5]->setText(QStringLiteral("YES"));
    QFont bold = main.lblCM[5]->font();
    bold.setBold(true);
    main.lblCM[5]->setFont(bold);
    main.CALIDCombo->addItem(QStringLiteral("#1 X"));
    main.InitMainForm();
    QCOMPARE(main.lblCM[5]->text(), Lang[72]);
    QVERIFY(!main.lblCM[5]->font().bold());
    QCOMPARE(main.CALIDCombo->count(), 0);
    // The list has no entries, yet it shows a text: the default stands in the edit field and is
    // not an item that could be chosen.
    QCOMPARE(main.CALIDCombo->currentText(), Lang[69]);
    QCOMPARE(main.lblVIN->text(), Lang[68]);
}

void tst_MainWindow::trafficListKeys()
{
    frmMain &main = frmMain::instance();
    AddTraffic(QStringLiteral("one"));
    AddTraffic(QStringLiteral("two\r"));
    QCOMPARE(main.lstDataTraffic->count(), 2);
    // Each new line becomes the current one, so the keys below start from the last row.
    QCOMPARE(main.lstDataTraffic->currentRow(), 1);
    QVERIFY(main.lstDataTraffic->text(1).endsWith(QStringLiteral("> two<CR>")));
    // '+' on the last row and '-' on the first leave the selection where it is instead of wrapping
    // round or clearing it.
    main.lstDataTraffic_KeyPress('+');
    QCOMPARE(main.lstDataTraffic->currentRow(), 1);
    main.lstDataTraffic_KeyPress('-');
    QCOMPARE(main.lstDataTraffic->currentRow(), 0);
    // Moving by key also brings the tool tip along, which holds the full text of the current line.
    QCOMPARE(main.lstDataTraffic->toolTip(), main.lstDataTraffic->text(0));
    main.lstDataTraffic_KeyPress('-');
    QCOMPARE(main.lstDataTraffic->currentRow(), 0);
}

void tst_MainWindow::trafficListFullFollowsNewest()
{
    frmMain &main = frmMain::instance();
    frmMDI::instance().show();
    // Positions and widths are measured below, which needs a window that is really shown and laid
    // out.
    QVERIFY(QTest::qWaitForWindowExposed(&frmMDI::instance()));
    TrafficListBox *list = main.lstDataTraffic;
    // The numbers run from 0 to kMaxLines + 1, so 0 and 1 fall out and the first line left ends in
    // 2.
    for (int i = 0; i < TrafficLines::kMaxLines + 2; ++i)
        AddTraffic(QString::number(i));
    QCOMPARE(list->count(), TrafficLines::kMaxLines);
    QVERIFY(list->text(0).endsWith(QStringLiteral("> 2"))); // the two oldest gave way
    QCOMPARE(list->currentRow(), list->count() - 1);
    // The view learns of the lines only with the next frame; without this the index asked for
    // below might not exist yet.
    QCoreApplication::processEvents();
    const QRect newest = list->visualRect(list->model()->index(list->count() - 1, 0));
    // Only the lower left corner has to be in view, because a long line may reach past the right
    // edge.
    QVERIFY(list->viewport()->rect().contains(newest.bottomLeft()));
    QVERIFY(newest.width() >= list->fontMetrics().horizontalAdvance(list->text(list->count() - 1)));

    main.ClearEvents_Click();
    QCOMPARE(list->count(), 0);
    AddTraffic(QStringLiteral("after"));
    QCOMPARE(list->currentRow(), 0);
    QCOMPARE(list->columnWidth(0), list->viewport()->width()); // the width of the cleared lines is gone
}

void tst_MainWindow::trafficListLinesFitAndClicksHold()
{
    frmMain &main = frmMain::instance();
    frmMDI::instance().show();
    QVERIFY(QTest::qWaitForWindowExposed(&frmMDI::instance()));
    TrafficListBox *list = main.lstDataTraffic;
    // Wide, kerned and non-Latin characters: each line fits the column it widens.
    const QStringList lines{QStringLiteral("short"), QStringLiteral("WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW"),
                            QStringLiteral("AVAVAVAVAVAVAVAVAVAVAVAVAVAVAVAVAVAVAVAVAVAVAVAVAVAVAVAVAV To To To"),
                            QStringLiteral("Übertragung Ω µs € ✓ Ελληνικά Русский текст ÄÖÜ äöü ß çéè ñ ŘŠŽ řšž")};
    for (const QString &line : lines) {
        AddTraffic(line);
        // Checked straight after each line, without running events, so the column must be widened
        // as the line is added. The whole text is measured, because with kerning it is not the sum
        // of its characters.
        QVERIFY2(list->columnWidth(0) >= list->fontMetrics().horizontalAdvance(list->text(list->count() - 1)),
                 qPrintable(line));
    }
    // A click on a line right after lines came selects the line clicked, and its tip shows it.
    QTRY_COMPARE(list->model()->rowCount(), list->count()); // the lines are in view
    // The list already counts these two lines while its view does not. The click must win over
    // following the newest line, which would otherwise take the selection to the end.
    for (int i = 0; i < 2; ++i) // both within the frame that follows
        AddTraffic(QStringLiteral("came just before the click"));
    const QRect second = list->visualRect(list->model()->index(1, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
    QCOMPARE(list->currentRow(), 1);
    QCOMPARE(list->toolTip(), list->text(1));
}

void tst_MainWindow::trafficListTellsItsViewOnceAFrame()
{
    frmMain &main = frmMain::instance();
    frmMDI::instance().show();
    QVERIFY(QTest::qWaitForWindowExposed(&frmMDI::instance()));
    TrafficListBox *list = main.lstDataTraffic;
    QAbstractItemModel *model = list->model();
    // Waits until the view has caught up, so the signals recorded below come from this test's
    // lines alone.
    QTRY_COMPARE(model->rowCount(), list->count());
    using Rows = QList<std::pair<int, int>>;
    // Each pair holds the first and last row of one signal, both inclusive, so the number of pairs
    // is also the number of signals.
    Rows inserted, removed;
    connect(model, &QAbstractItemModel::rowsInserted, this,
            [&](const QModelIndex &, int first, int last) { inserted.append({first, last}); });
    connect(model, &QAbstractItemModel::rowsRemoved, this,
            [&](const QModelIndex &, int first, int last) { removed.append({first, last}); });
    int heard = 0;
    bool readable = true; // each line is the list's newest when it is heard of
    // The line must already be stored when the signal is sent, so that a listener can read it back
    // as the newest.
    connect(list, &TrafficListBox::lineAdded, this, [&](const QString &line) {
        ++heard;
        readable = readable && list->text(list->count() - 1) == line;
    });
    // Compares count, both end lines and the current row, which would show a view that is shifted
    // or has missed a change.
    auto viewMatches = [&] {
        const int last = list->count() - 1;
        return model->rowCount() == list->count() && model->index(0, 0).data().toString() == list->text(0)
               && model->index(last, 0).data().toString() == list->text(last)
               && list->currentIndex().row() == last;
    };

    // More lines in one pass than the list holds: those never shown give way unseen.
    const int before = list->count();
    for (int i = 0; i < TrafficLines::kMaxLines + 2; ++i)
        AddTraffic(QString::number(i));
    // Checked before any event runs: each line is announced at once, even the two that give way
    // before they are shown.
    QCOMPARE(heard, TrafficLines::kMaxLines + 2);
    QVERIFY(readable);
    QVERIFY(list->text(0).endsWith(QStringLiteral("> 2")));
    QVERIFY(inserted.isEmpty() && removed.isEmpty()); // the view hears of them with the frame
    QTRY_VERIFY(!inserted.isEmpty());
    // All rows shown before go in one step. With none there is nothing to remove, so no signal is
    // expected rather than an empty range.
    QCOMPARE(removed, (before > 0 ? Rows{{0, before - 1}} : Rows{}));
    QCOMPARE(inserted, (Rows{{0, TrafficLines::kMaxLines - 1}}));
    QVERIFY(viewMatches());

    // A full list: the oldest shown lines go in one removal, the new ones come in one insert.
    inserted.clear();
    removed.clear();
    // The list holds 2 up to kMaxLines + 1. Three more lines push out 2, 3 and 4, which leaves 5
    // as the oldest.
    for (const char *line : {"a", "b", "c"})
        AddTraffic(QString::fromLatin1(line));
    QCOMPARE(list->count(), TrafficLines::kMaxLines);
    QVERIFY(list->text(0).endsWith(QStringLiteral("> 5")));
    QVERIFY(list->text(list->count() - 1).endsWith(QStringLiteral("> c")));
    QTRY_VERIFY(!inserted.isEmpty());
    QCOMPARE(removed, (Rows{{0, 2}}));
    // Rows are counted after the removal: kMaxLines - 3 remain, so the new ones take the last
    // three places.
    QCOMPARE(inserted, (Rows{{TrafficLines::kMaxLines - 3, TrafficLines::kMaxLines - 1}}));
    QVERIFY(viewMatches());
}

void tst_MainWindow::terminalBuildsRequests()
{
    frmMain &main = frmMain::instance();
    main.terminalButton->click();
    QVERIFY(main.FrameTerminal->isVisible());
    // setCurrentIndex() does not emit activated(), which Qt keeps for a choice by the user, so the
    // signal is sent by hand.
    auto choose = [](QComboBox *list, const QString &entry) {
        list->setCurrentIndex(list->findText(entry));
        emit list->activated(list->currentIndex());
    };
    choose(main.ComboMode, QStringLiteral("MODE1"));
    QCOMPARE(main.requestEdit->text(), QStringLiteral("01"));
    QVERIFY(main.ComboData1->isEnabled() && !main.ComboData2->isEnabled());
    // Each choice adds its byte to the request and frees the next list: 01, then 010C, then
    // 010C00.
    choose(main.ComboData1, QStringLiteral("0C"));
    QCOMPARE(main.requestEdit->text(), QStringLiteral("010C"));
    QVERIFY(main.ComboData2->isEnabled());
    choose(main.ComboData2, QStringLiteral("00"));
    QCOMPARE(main.requestEdit->text(), QStringLiteral("010C00"));
    // "NA" in the first data list also drops the byte of the second, so 010C00 falls back to 01
    // and not to 0100.
    choose(main.ComboData1, QStringLiteral("NA"));
    QCOMPARE(main.requestEdit->text(), QStringLiteral("01"));
    QVERIFY(!main.ComboData2->isEnabled());
    // Without a service there is no request, so the field goes back to its prompt text.
    choose(main.ComboMode, QStringLiteral("NA"));
    QCOMPARE(main.requestEdit->text(), Lang[808]);
    QVERIFY(!main.ComboData1->isEnabled());
}

void tst_MainWindow::terminalTypedBytes()
{
    frmMain &main = frmMain::instance();
    main.terminalButton->click();
    main.ComboMode->setCurrentIndex(9);
    // Called by hand because setting the index does not count as a choice by the user. Entry 9
    // gives service 09, as the requests below show.
    main.ComboMode_Click();
    QLineEdit *edit = main.ComboData1->lineEdit();
    edit->clear();
    QTest::keyClicks(edit, QStringLiteral("0c"));
    QCOMPARE(main.ComboData1->currentText(), QStringLiteral("0C"));
    QCOMPARE(main.requestEdit->text(), QStringLiteral("090C"));
    edit->clear();
    QTest::keyClicks(edit, QStringLiteral("c")); // one character: shown in upper case, nothing built
    QCOMPARE(main.ComboData1->currentText(), QStringLiteral("C"));
    QCOMPARE(main.requestEdit->text(), QStringLiteral("090C"));
    edit->clear();
    // Two characters that are not hex digits become "NA", which takes the data byte out again:
    // 090C becomes 09.
    QTest::keyClicks(edit, QStringLiteral("zz"));
    QCOMPARE(main.ComboData1->currentText(), QStringLiteral("NA"));
    QCOMPARE(main.requestEdit->text(), QStringLiteral("09"));

    QTest::keyClick(main.ComboMode, Qt::Key_Down); // any key puts the service list back to "NA"
    QCOMPARE(main.ComboMode->currentText(), QStringLiteral("NA"));
    QVERIFY(!main.ComboData1->isEnabled());
    QCOMPARE(main.requestEdit->text(), Lang[808]);
}

void tst_MainWindow::terminalSendRules()
{
    frmMain &main = frmMain::instance();
    main.terminalButton->click();
    // Sending an empty field only brings the prompt back, with no message box.
    main.requestEdit->clear();
    main.SendTerminal_Click();
    QCOMPARE(main.requestEdit->text(), Lang[808]);
    QVERIFY(env->messages.isEmpty());

    main.SendTerminal_Click(); // the prompt itself is never sent
    QCOMPARE(main.requestEdit->text(), Lang[808]);
    QVERIFY(env->messages.isEmpty());
    // Typing while the field shows the prompt (the focus came back with the window) replaces it.
    QTest::keyClicks(main.requestEdit, QStringLiteral("0100"));
    QCOMPARE(main.requestEdit->text(), QStringLiteral("0100"));

    main.SendTerminal_Click(); // the port is closed
    QCOMPARE(env->messages.size(), 1);
    QCOMPARE(env->messages.last().text, Lang[793]);
    QCOMPARE(env->messages.last().icon, MessageBox::Icon::Information);

    // The port is still closed, yet another message comes, so simulation is decided before the
    // port.
    SimulationMode = true;
    main.SendTerminal_Click();
    // Put back before the checks, because a failed QCOMPARE returns from the test at once and
    // would leave the global switched on.
    SimulationMode = false;
    QCOMPARE(env->messages.size(), 2);
    QCOMPARE(env->messages.last().text, Lang[775 + 8]);
}

void tst_MainWindow::terminalShowAllData()
{
    frmMain &main = frmMain::instance();
    QCheckBox *showAll = frmUtil::instance().chkShowReply;
    main.terminalButton->click();
    // Opening the terminal ticks this option and locks it, since the terminal needs all replies
    // shown.
    QVERIFY(showAll->isChecked() && !showAll->isEnabled());
    QVERIFY(!main.DecodeInfo->isChecked() && !main.terminalButton->isEnabled());
    main.CloseTerminal->click();
    QVERIFY(!showAll->isChecked() && showAll->isEnabled() && main.DecodeInfo->isChecked());

    // Ticked before the terminal opens this time, so closing must bring back the earlier state and
    // not simply clear the box.
    showAll->setChecked(true);
    main.terminalButton->click();
    main.CloseTerminal->click();
    QVERIFY(showAll->isChecked());
}

void tst_MainWindow::eventsFile()
{
    frmMain &main = frmMain::instance();
    main.ClearEvents_Click();
    chosenPath = env->file(QStringLiteral("saved.txt"));
    main.SaveEvents_Click(); // an empty list writes nothing
    QVERIFY(!QFile::exists(chosenPath));
    // The outcome is reported as a line in the same list, so a list that was empty now holds one.
    QCOMPARE(main.lstDataTraffic->count(), 1);
    QVERIFY(main.lstDataTraffic->text(0).endsWith(Lang[77] + QStringLiteral(" !")));

    // Removes that report, which would otherwise be saved as the first line of the file.
    main.ClearEvents_Click();
    AddTraffic(QStringLiteral("a"));
    AddTraffic(QStringLiteral("b"));
    AddTraffic(QStringLiteral("c"));
    // Taken from the list because the line starts with a part that is not known beforehand.
    const QString first = main.lstDataTraffic->text(0);
    main.SaveEvents_Click();
    QFile file(chosenPath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    // Three lines and an empty one, each ended by CR LF, split at LF into four parts ending in CR
    // and an empty fifth.
    QCOMPARE(lines.size(), 5); // three lines, the empty one, and what follows the last LF
    QCOMPARE(lines[0], first.toLatin1() + '\r');
    QCOMPARE(lines[3], QByteArray("\r"));
    QVERIFY(main.lstDataTraffic->text(3).endsWith(Lang[78] + QStringLiteral(" !")));
    // The events folder exists after a save, although the chosen file lies outside it.
    QVERIFY(QFileInfo(env->file(QStringLiteral("Events"))).isDir());

    chosenPath.clear(); // cancelled
    main.SaveEvents_Click();
    // Index 4 follows the three lines and the first report. A cancelled dialog is reported with
    // the same text as an empty list.
    QVERIFY(main.lstDataTraffic->text(4).endsWith(Lang[77] + QStringLiteral(" !")));

    // With a Central European language its letters are written in the table's code page.
    Language = QStringLiteral("Czech");
    main.ClearEvents_Click();
    AddTraffic(QStringLiteral("Ud\u00e1losti : ulo\u017eeno \u0159"));
    chosenPath = env->file(QStringLiteral("czech.txt"));
    main.SaveEvents_Click();
    // Set back before the checks, so that a failure cannot leave the other tests in Czech.
    Language = QStringLiteral("English");
    QFile czech(chosenPath);
    QVERIFY(czech.open(QIODevice::ReadOnly));
    // The first ten characters are what the list puts before the message. The z with caron becomes
    // 9E, as in Windows-1250, though Latin-1 has no such letter. The literal is split there
    // because the e that follows is a hex digit.
    QVERIFY(czech.readAll().startsWith(main.lstDataTraffic->text(0).left(10).toLatin1()
                                       + "Ud\xe1losti : ulo\x9e" "eno \xf8\r\n"));
}

void tst_MainWindow::eventsPopUpHidesAfterThreeSeconds()
{
    frmMain &main = frmMain::instance();
    main.EventsButton_Click();
    QVERIFY(main.SaveEvents->isVisible() && main.ClearEvents->isVisible());
    // The limit of 4000 ms leaves a second to spare beyond the three that the buttons stay
    // visible.
    QTRY_VERIFY_WITH_TIMEOUT(!main.SaveEvents->isVisible(), 4000);
    QVERIFY(!main.ClearEvents->isVisible());
}

void tst_MainWindow::windowsLoadedLaterKeepAnInstalledView()
{
    // A view a test installed stays when windows load for the first time; only an explicit
    // install puts the windows back.
    struct OwnPresenter : Presenter
    {
        QStringList lines;
        // Takes the line instead of the windows, so a line reaches either this list or the traffic
        // list, not both.
        void trafficLineAdded(const QString &text) override { lines << text; }
    } own;
    frmMain &main = frmMain::instance();
    Views::install(&own);
    // Unloaded first, so that instance() has to load the window anew; loading is the moment that
    // must not change the installed view.
    frmAcceleration::unload();
    frmAcceleration::instance();
    frmECU::unload();
    frmECU::instance();
    // Counted before the line is added, as the base for both checks: unchanged with the test's
    // view, one more once the windows are back.
    const int shown = main.lstDataTraffic->count();
    AddTraffic(QStringLiteral("to the test's view"));
    QCOMPARE(own.lines, QStringList{QStringLiteral("to the test's view")});
    QCOMPARE(main.lstDataTraffic->count(), shown);

    // From here lines go to the windows again, so the list in own stays at one entry.
    DiagWindows::install();
    AddTraffic(QStringLiteral("to the windows"));
    QCOMPARE(own.lines.size(), 1);
    QCOMPARE(main.lstDataTraffic->count(), shown + 1);
}

QTEST_MAIN(tst_MainWindow)
#include "tst_mainwindow.moc"
