// Numbered hints in their dialog (switching off, OK, Yes/No, other ways of closing, texts that
// quote other windows) and numbered information boxes.
#include "common/General.h"
#include "frame/frmControl.h"
#include "multiwindow/frmRealtimeMin.h"
#include "platform/frmInfo.h"
#include "platform/Hints.h"
#include "platform/Settings.h"
#include "platform/WindowHelpers.h"
#include "support/TestEnvironment.h"
#include "tools/frmUtil.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <functional>

namespace {

// What the dialog looked like while it was shown.
struct Seen {
    // Stays false when no dialog came up. The other fields then hold only their defaults, so a
    // test checks this one before it reads them.
    bool shown = false;
    QString title, text;
    bool checkVisible = false, okVisible = false, yesVisible = false, noVisible = false;
    QString yesCaption, noCaption;
    // Pixels as the widgets report them; the tables below give twips, which the tests convert with
    // Twips::toPx.
    int okLeft = 0, buttonTop = 0, height = 0;
    bool topmost = false;
};

// Shows hint n; once its dialog is up, records it and runs answer on it (answer must close it).
Seen showHint(int n, const std::function<void(frmInfo &)> &answer)
{
    Seen seen;
    QObject guard; // cancels the timer when the hint never showed
    // Queued before ShowHint, which returns only once the dialog is closed: the timer fires in the
    // event loop that runs while the hint is up. The lambda holds references to this function's
    // locals, so it must not outlive the call.
    QTimer::singleShot(0, &guard, [&] {
        if (!frmInfo::isLoaded() || !frmInfo::instance().isVisible())
            return;
        frmInfo &w = frmInfo::instance();
        // The values follow the order in which Seen declares its fields; swapping two of the bools
        // there would still compile but mix up the results. They are copied before answer runs,
        // because closing the dialog unloads it.
        seen = {true, w.windowTitle(), w.hintLabel->text(), w.dontShowAgainBox->isVisible(), w.okButton->isVisible(),
                w.yesButton->isVisible(), w.noButton->isVisible(), w.yesButton->text(), w.noButton->text(),
                w.okButton->x(), w.okButton->y(), w.height(),
                w.windowFlags().testFlag(Qt::WindowStaysOnTopHint)};
        answer(w);
    });
    ShowHint(n);
    return seen;
}

void pressOk(frmInfo &w) { QTest::mouseClick(w.okButton, Qt::LeftButton); }

// The settings key of hint n: 18 gives "InfoMessage18". The answer to a question is kept under the
// same key with "_YesNo" appended.
QString key(int n) { return QStringLiteral("InfoMessage%1").arg(n); }

} // namespace

// Qt Test runs a slot once for each row of its _data slot, with init and cleanup around each run,
// so that no row sees the settings, texts or recorded messages of another.
class tst_Hints : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void switchedOffHintReturnsAtOnce_data();
    void switchedOffHintReturnsAtOnce();
    void okStoresTheBox_data();
    void okStoresTheBox();
    void tickedHintStaysOff();
    void questionStoresTheAnswer_data();
    void questionStoresTheAnswer();
    void closingByOtherMeansStoresNothing();
    void hintQuotesOtherWindows();
    void infoBoxTexts_data();
    void infoBoxTexts();

private:
    std::unique_ptr<TestEnvironment> m_env;
};

void tst_Hints::init()
{
    m_env = std::make_unique<TestEnvironment>();
    // Lang outlives a single test, so the texts an earlier one set are blanked first. Entries 767
    // and 768 are the captions of the Yes and No buttons.
    Lang.fill(QString());
    Lang[767] = QStringLiteral("Ja");
    Lang[768] = QStringLiteral("Nein");
}

void tst_Hints::cleanup()
{
    m_env.reset();
}

void tst_Hints::switchedOffHintReturnsAtOnce_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("stored"); // empty: absent
    QTest::addColumn<bool>("shown");
    QTest::newRow("1 switches off") << 4 << "1" << false;
    QTest::newRow("any other number switches off") << 13 << "2" << false;
    QTest::newRow("0 shows") << 5 << "0" << true;
    QTest::newRow("absent shows") << 7 << "" << true;
}

void tst_Hints::switchedOffHintReturnsAtOnce()
{
    QFETCH(int, n);
    QFETCH(QString, stored);
    QFETCH(bool, shown);
    // An absent value is left unsaved, since storing an empty string would be a different case.
    if (!stored.isEmpty())
        Settings::save(key(n), stored);
    // The rows that expect no dialog pass pressOk too: should one appear, it is closed and the
    // comparison fails, where an open dialog would block the test.
    const Seen seen = showHint(n, pressOk);
    QCOMPARE(seen.shown, shown);
    // The number is recorded for a switched-off hint as well.
    QCOMPARE(HintNumber, quint8(n));
    QVERIFY(!frmInfo::isLoaded());
}

void tst_Hints::okStoresTheBox_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<bool>("tick");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("checkVisible");
    QTest::addColumn<int>("okLeft");    // twips
    QTest::addColumn<int>("buttonTop"); // twips
    QTest::addColumn<int>("height");    // twips
    // Each style step moves the button down by 360 twips (480, 840, 1200), and the height is the
    // button's top plus 825: 1200 + 825 = 2025. Without the box, OK sits at 1920 instead of 3720.
    QTest::newRow("13 ticked, style 3") << 13 << true << "1" << true << 3720 << 1200 << 2025;
    QTest::newRow("4 unticked, style 2") << 4 << false << "0" << true << 3720 << 840 << 1665;
    // OK stores "0" even where the box is hidden.
    QTest::newRow("7 without box, style 2") << 7 << false << "0" << false << 1920 << 840 << 1665;
    QTest::newRow("12 without box, style 1") << 12 << false << "0" << false << 1920 << 480 << 1305;
}

void tst_Hints::okStoresTheBox()
{
    QFETCH(int, n);
    QFETCH(bool, tick);
    QFETCH(QString, stored);
    QFETCH(bool, checkVisible);
    QFETCH(int, okLeft);
    QFETCH(int, buttonTop);
    QFETCH(int, height);
    const Seen seen = showHint(n, [tick](frmInfo &w) {
        // A click toggles, so this relies on the box starting unticked.
        if (tick)
            w.dontShowAgainBox->click();
        pressOk(w);
    });
    QVERIFY(seen.shown);
    QVERIFY(seen.topmost);
    QCOMPARE(seen.checkVisible, checkVisible);
    QVERIFY(seen.okVisible && !seen.yesVisible && !seen.noVisible);
    QCOMPARE(seen.okLeft, Twips::toPx(okLeft));
    QCOMPARE(seen.buttonTop, Twips::toPx(buttonTop));
    QCOMPARE(seen.height, Twips::toPx(height));
    QCOMPARE(Settings::get(key(n)), stored);
    QVERIFY(!frmInfo::isLoaded());
    QCOMPARE(HintNumber, quint8(n));
}

void tst_Hints::tickedHintStaysOff()
{
    showHint(14, [](frmInfo &w) {
        w.dontShowAgainBox->setChecked(true);
        pressOk(w);
    });
    QCOMPARE(Settings::get(key(14)), QStringLiteral("1"));
    // Here the value that switches the hint off was written by the dialog itself, not put there by
    // the test.
    QVERIFY(!showHint(14, pressOk).shown);
}

void tst_Hints::questionStoresTheAnswer_data()
{
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("stored");
    QTest::newRow("Yes") << true << "1";
    QTest::newRow("No") << false << "0";
}

void tst_Hints::questionStoresTheAnswer()
{
    QFETCH(bool, yes);
    QFETCH(QString, stored);
    // Starts from the opposite answer, so the test passes only if the click overwrites it: for
    // Yes, "0" must become "1".
    Settings::save(key(18) + QStringLiteral("_YesNo"), yes ? QStringLiteral("0") : QStringLiteral("1"));
    const Seen seen = showHint(18, [yes](frmInfo &w) {
        QTest::mouseClick(yes ? w.yesButton : w.noButton, Qt::LeftButton);
    });
    QVERIFY(seen.shown);
    QVERIFY(!seen.okVisible && seen.yesVisible && seen.noVisible && !seen.checkVisible);
    QCOMPARE(seen.yesCaption, QStringLiteral("Ja"));
    QCOMPARE(seen.noCaption, QStringLiteral("Nein"));
    QCOMPARE(seen.title, QStringLiteral("No interface found !"));
    QCOMPARE(seen.text, QStringLiteral("Should I use ELM327 extended Baudrates ?\r\nThis can take several minutes !"));
    QCOMPARE(Settings::get(key(18) + QStringLiteral("_YesNo")), stored);
    // A question leaves the plain key, the one the box of other hints writes, untouched.
    QCOMPARE(Settings::get(key(18)), QString());
    QVERIFY(!frmInfo::isLoaded());
}

void tst_Hints::closingByOtherMeansStoresNothing()
{
    // With "1" stored, a close that counted as No would show up as "0".
    Settings::save(key(18) + QStringLiteral("_YesNo"), QStringLiteral("1"));
    QVERIFY(showHint(18, [](frmInfo &w) { w.close(); }).shown);
    QCOMPARE(Settings::get(key(18) + QStringLiteral("_YesNo")), QStringLiteral("1"));

    QVERIFY(showHint(13, [](frmInfo &w) {
                // Ticked first, so that Escape has a change to discard.
                w.dontShowAgainBox->setChecked(true);
                QTest::keyClick(&w, Qt::Key_Escape);
            }).shown);
    QCOMPARE(Settings::get(key(13)), QString());

    // The hint shows again, from a freshly loaded dialog.
    QVERIFY(showHint(13, pressOk).shown);
    // "0" also shows that the tick from the dismissed dialog was not carried over.
    QCOMPARE(Settings::get(key(13)), QStringLiteral("0"));
}

void tst_Hints::hintQuotesOtherWindows()
{
    // The hints take these captions from the windows when they are shown, so the texts are set
    // beforehand.
    frmRealtimeMin::instance().Label2->setText(QStringLiteral("Size"));
    frmUtil::instance().lblFindPorts->setText(QStringLiteral("COM3 : ELM327"));
    frmControl::instance().cmdMainScreen->setText(QStringLiteral("Main"));
    Lang[692] = QStringLiteral("and press");
    Lang[1] = QStringLiteral("Connect");

    Seen seen = showHint(6, pressOk);
    QCOMPARE(seen.title, QStringLiteral("Information about \"Size\""));
    QCOMPARE(seen.text, QStringLiteral("You can also click on the label ,\r\n\"Size\""));

    seen = showHint(16, pressOk);
    QCOMPARE(seen.title, QStringLiteral("COM3 : ELM327"));
    QCOMPARE(seen.text, QStringLiteral("Settings saved !\r\nSwitch to \"Main\"\r\nand press \"Connect\""));
}

void tst_Hints::infoBoxTexts_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0 << "t775";
    // The first two rows fit 775 + n (775 + 10 = 785); 11 does not, taking 788 where the sum would
    // give 786.
    QTest::newRow("10") << 10 << "t785";
    QTest::newRow("11") << 11 << "t788";
    QTest::newRow("12: two texts") << 12 << "t788\r\nt789";
    QTest::newRow("13") << 13 << "t819";
    QTest::newRow("14: empty") << 14 << "";
    QTest::newRow("negative: empty") << -1 << "";
}

void tst_Hints::infoBoxTexts()
{
    QFETCH(int, n);
    QFETCH(QString, text);
    // Each text names its own index, so a wrong lookup shows in the comparison as another number
    // or as an empty text.
    for (int i : {775, 785, 788, 789, 819})
        Lang[i] = QStringLiteral("t%1").arg(i);
    ShowInfo(n);
    // One box for every row, also for two joined texts or none. The check comes before first(),
    // which needs a list that is not empty.
    QCOMPARE(m_env->messages.size(), 1);
    const MessageBox::Request &box = m_env->messages.first();
    QCOMPARE(box.text, text);
    QCOMPARE(box.title, MessageBox::defaultTitle());
    QCOMPARE(box.icon, MessageBox::Icon::Information);
    QCOMPARE(box.buttons, MessageBox::Buttons::Ok);
}

QTEST_MAIN(tst_Hints)
#include "tst_hints.moc"
