// The utilities window through the real windows: its load and captions, the language choice
// with a small language table of the test's own, units, the log switch, the style manifest, and
// the "Live Link" pictures fetched from a loopback HTTP server the test runs and rotated.
#include "common/General.h"
#include "frame/frmControl.h"
#include "frame/frmMain.h"
#include "frame/frmMDI.h"
#include "livedata/channels/Recording.h"
#include "livedata/frmRealtime.h"
#include "livedata/statistics/PIDMinMax.h"
#include "obd/frmDTC.h"
#include "obd/PidTable.h"
#include "platform/DbfTable.h"
#include "platform/Forms.h"
#include "platform/Settings.h"
#include "platform/TextScramble.h"
#include "platform/UrlLabel.h"
#include "support/TestEnvironment.h"
#include "tools/calculator/frmCalculator.h"
#include "tools/frmUtil.h"
#include "tools/utilities/PictureFetch.h"
#include "tools/utilities/PictureRotation.h"
#include "tools/utilities/StyleManifest.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QAbstractItemView>
#include <QtTest>

namespace {

// Asks for the window on each call, because tests unload it and load it anew. A reference kept
// across frmUtil::unload() would no longer be valid.
frmUtil &util() { return frmUtil::instance(); }

// Brings a text into the form in which the language tables store it. Characters pass through one
// byte, so texts must stay within Latin-1.
QString scrambled(const QString &text)
{
    QString out = text;
    for (QChar &c : out)
        c = QChar(TextScramble::scramble(uchar(c.unicode())));
    return out;
}

// A language table of the test: its "UTIL" rows are "<name> 673", "<name> 674", ... and its
// "Language" rows the given list.
void writeLanguageTable(TestEnvironment &env, const QString &name, const QStringList &languages)
{
    env.ownDeliveredFiles({name + ".dbf"});
    DbfTable table;
    // A failed QVERIFY leaves this helper but not the test that called it. The test is marked as
    // failed and runs on.
    QVERIFY(table.create(env.file(name + ".dbf"), {{"WINDOW", 'C', 20}, {"STRING", 'C', 254}}));
    // The window name is stored as it is and the text scrambled. Rows are added in call order, and
    // that order gives them their numbers.
    auto add = [&](const QString &key, const QString &text) {
        QVERIFY(table.addRecord({{"WINDOW", key}, {"STRING", scrambled(text)}}));
    };
    // The first "UTIL" row becomes Lang[673], the next Lang[674] and so on to 751. A row left out
    // would shift every text after it.
    for (int n = 673; n <= 751; ++n)
        add("UTIL", QStringLiteral("%1 %2").arg(name).arg(n));
    for (const QString &language : languages)
        add("Language", language);
}

QImage solidPicture(QColor colour)
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Encodes in memory, so that a server page can hold the bytes. JPEG loses some detail, which is
// why colours are later compared with near() and not for equality.
QByteArray jpeg(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

// The colour in the middle of a picture file, or an invalid colour when it does not read.
QColor centreOf(const QString &path)
{
    const QImage image(path);
    return image.isNull() ? QColor() : image.pixelColor(image.width() / 2, image.height() / 2);
}

// An unreadable picture gives an invalid colour, which is near to nothing, not even to another
// invalid one. The limit of 12 leaves room for JPEG's losses: red 40 and 45 match, 40 and 60 do
// not.
bool near(const QColor &a, const QColor &b)
{
    return a.isValid() && b.isValid() && qAbs(a.red() - b.red()) < 12 && qAbs(a.green() - b.green()) < 12
           && qAbs(a.blue() - b.blue()) < 12;
}

// A loopback HTTP server: answers each path with its page, or not at all.
class LoopbackServer : public QObject
{
public:
    // Tests fill this by position, as in {200, {}, true, true} for a silent page. A new field
    // belongs at the end, or those lists change their meaning.
    struct Page {
        int status = 200;
        QByteArray body;
        // Without the length, the end of the body is told by the closed connection, so a client
        // learns the size only as the bytes arrive.
        bool announceLength = true;
        bool silent = false; // accepts and never answers
        QByteArray location = {}; // a redirect's target
    };

    LoopbackServer()
    {
        // No port is given, so the system picks a free one. Several servers can run side by side,
        // and tests ask host() for the address.
        QVERIFY(m_server.listen(QHostAddress::LocalHost));
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One signal can stand for several waiting connections, so the queue is emptied each
            // time.
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
        });
    }
    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(m_server.serverPort()); }
    void close() { m_server.close(); }

    QMap<QString, Page> pages;
    QStringList requested;

private:
    void answer(QTcpSocket *socket)
    {
        // A request may arrive in pieces. They are collected per socket until the blank line that
        // ends the head, and a socket that has had its answer gets no second one.
        m_requests[socket] += socket->readAll();
        if (!m_requests[socket].contains("\r\n\r\n") || m_answered.contains(socket))
            return;
        m_answered.insert(socket);
        // From "GET /pix/DefaultPic1.jpg HTTP/1.1" the second word is the path. value() gives an
        // empty text where there is none.
        const QString path = QString::fromLatin1(m_requests[socket].split(' ').value(1));
        // Noted before the answer is chosen, so requests for unknown and silent pages count as
        // well.
        requested << path;
        const Page page = pages.value(path, Page{404, "<html>Not found</html>"});
        if (page.silent)
            return;
        // One request per connection: the closing ends a body without a length and matches the
        // single answer per socket.
        QByteArray head = "HTTP/1.1 " + QByteArray::number(page.status) + " X\r\nConnection: close\r\n";
        if (!page.location.isEmpty())
            head += "Location: " + page.location + "\r\n";
        if (page.announceLength)
            head += "Content-Length: " + QByteArray::number(page.body.size()) + "\r\n";
        socket->write(head + "\r\n" + page.body);
        // Closes after the bytes still waiting have been written, so a large picture is not cut
        // off.
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    // Sockets are children of the server and live as long as it does, so a pointer used as a key
    // here does not come back for another connection.
    QHash<QTcpSocket *, QByteArray> m_requests;
    QSet<QTcpSocket *> m_answered;
};

// Counts the timer events of one window and the objects in it.
class WindowTimerCount : public QObject
{
public:
    // The filter hears the whole application, as timers may belong to any object inside the
    // window. eventFilter() then picks out those of this window.
    explicit WindowTimerCount(const QObject *window) : m_window(window) { qApp->installEventFilter(this); }
    ~WindowTimerCount() override { qApp->removeEventFilter(this); }
    QStringList woken; // the class of each object woken

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Walks from the woken object up through its parents. An object counts when the window is
        // among them or is the object itself, and is noted once.
        if (event->type() == QEvent::Timer)
            for (const QObject *o = watched; o; o = o->parent())
                if (o == m_window) {
                    woken << QString::fromLatin1(watched->metaObject()->className());
                    break;
                }
        // The event still reaches its receiver. Swallowing it would stop the very timers that are
        // being watched.
        return false;
    }

private:
    const QObject *m_window;
};

} // namespace

class tst_Utilities : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void loadCaptionsTheWindow();
    void languageListEndsAtReserved();
    void focusedLanguageBoxWakesNoTimer();
    void languageChoice_data();
    void languageChoice();
    void confirmedLanguageIsUsedAtTheNextStart();
    void germanChoiceStartsTheNextRunInGerman();
    void units();
    void unitsResetTheLoadedLiveDataWindow();
    void logSwitchHoldsForTheNextStartOnly();
    void manifest();
    void manifestInAFolderThatCannotBeWritten();

    void pictureAddresses_data();
    void pictureAddresses();
    void downloadFetchesAndRotatesTenPictures();
    void failedFetchesLeaveTheOldPictures_data();
    void failedFetchesLeaveTheOldPictures();
    void silentServerTimesOut();
    void redirectsAreNotFollowed_data();
    void redirectsAreNotFollowed();
    void downloadOncePerRunAndOnlyWhileShown();
    void rotationFallsBackToTheDefaultPicture();

private:
    void prepareOldPictures();
    std::unique_ptr<TestEnvironment> env;
};

void tst_Utilities::init()
{
    // The environment comes first, so that it is in place when the main window loads. Messages
    // from that load are dropped, so a test counts from zero.
    env = std::make_unique<TestEnvironment>();
    frmMDI::instance();
    env->messages.clear();
}

void tst_Utilities::cleanup()
{
    env.reset();
    // A global that outlives the environment. units() sets it, and a comparison failing there
    // would otherwise leave later tests simulating.
    SimulationMode = false;
}

void tst_Utilities::loadCaptionsTheWindow()
{
    frmUtil &w = util();
    struct Caption {
        QString shown, expected;
    };
    // Both sides are read while the list is built, after the window has loaded, so the expected
    // texts come from the language table in use.
    const QList<Caption> captions = {
        {w.caption(), Lang[680]},
        {w.languageGroup->title(), Lang[689] + " :"},
        {w.MetricOption->text(), Lang[744]},
        {w.USOption->text(), "USA"},
        {w.settingsGroup->title(), Lang[673] + " :"},
        {w.XPStyle->text(), "Windows-XP style"},
        {w.chkPicUpdate->text(), Lang[676]},
        {w.chkPicUpdate->toolTip(), Lang[677]},
        {w.writeLogCheckBox->text(), Lang[678]},
        {w.writeLogCheckBox->toolTip(), Lang[679]},
        {w.chkShowReply->text(), Lang[674]},
        {w.chkShowReply->toolTip(), Lang[675]},
        {w.interfaceGroup->title(), Lang[681] + " :"},
        {w.optInterface[0]->text(), Lang[707]},
        {w.optInterface[1]->text(), Lang[708]},
        {w.optInterface[2]->text(), Lang[709]},
        {w.OptionBaud[3]->text(), Lang[710]},
        {w.OptionBaud[4]->text(), Lang[711]},
        {w.fmeCommPort->title(), Lang[682] + " :"},
        {w.cmdSelectPort->text(), Lang[683]},
        {w.cmdSelectPort->toolTip(), Lang[684]},
        {w.cmdFindPorts->text(), Lang[685]},
        {w.cmdFindPorts->toolTip(), Lang[686] + " ELM , mOByDic " + Lang[735]},
        {w.CMDAll->text(), Lang[748]},
        {w.CMDAll->toolTip(), Lang[749]},
        {w.fmeBle->title(), Lang[875] + " :"},
        {w.cmdBleScan->text(), Lang[688]},
        {w.cmdBlePort->text(), Lang[730]},
        {w.simulationGroup->title(), Lang[699] + " :"},
        {w.cmdDebugON->text(), Lang[700]},
        {w.cmdDebugOFF->text(), Lang[702]},
        {w.lblDebugMode->text(), Lang[702]},
        {w.simulationNoteLabel->text(), Lang[703] + " " + Lang[704]},
        {w.fmeLiveLink->title(), Lang[694] + " :"},
        {w.cmdFindDTC->text(), Lang[690]},
        {w.cmdFindDTC->toolTip(), Lang[691]},
        {w.codeListCombo->currentText(), Lang[705]},
        {w.codeListCombo->toolTip(), Lang[743]},
        {w.lblDTC->text(), Lang[692] + " \"" + Lang[690] + "\" " + Lang[693]},
        {w.contactGroup->title(), Lang[695] + " :"},
        {w.supportLabel->text(), Lang[747] + " :"},
        {w.addressLinesLabel->text(), Lang[723] + "\r\n" + Lang[724] + "\r\n"},
        {w.questionsLabel->text(), Lang[725] + "\r\n" + Lang[726] + "\r\n"},
        {w.languageCombo->currentText(), "English"},
    };
    // The finder's caption, with the count of its list, comes when the finder first shows.
    for (int i = 0; i < captions.size(); ++i) {
        // A blank expected text would match a blank control and prove nothing, so it is refused,
        // apart from a single space. The row's index is the failure message.
        QVERIFY2(!captions[i].expected.trimmed().isEmpty() || captions[i].expected == " ", qPrintable(QString::number(i)));
        QCOMPARE(captions[i].shown, captions[i].expected);
    }
    // Both sides above come from the same table, so a "-" in it would pass unnoticed. These
    // entries must hold real texts.
    for (const QString &text : {Lang[707], Lang[708], Lang[710], Lang[744], Lang[683], Lang[748], Lang[700]})
        QVERIFY2(text != QLatin1String("-"), qPrintable(text));
    QCOMPARE(w.codeListCombo->count(), 0); // the code table is read for the list when the finder first shows
    QVERIFY(!w.XPStyle->isChecked());
    QVERIFY(!w.pictureRotationTimer->isActive());
    QCOMPARE(w.PicIndex(), 1);
    for (const UrlLabel *link : w.UrlLabels)
        QVERIFY(link != nullptr);
    // A port entry longer than its box reads whole in its tool tips.
    const QString entry = QStringLiteral("COM5 = 192.168.0.10:35000");
    w.cboPort->addItem(entry);
    w.cboPort->setCurrentIndex(w.cboPort->count() - 1);
    QCOMPARE(w.cboPort->toolTip(), entry);
    QCOMPARE(w.cboPort->itemData(w.cboPort->count() - 1, Qt::ToolTipRole).toString(), entry);
    // The box gets its list back before the window is shown and measured.
    w.cboPort->removeItem(w.cboPort->count() - 1);

    // The window fits beside the control panel and shows every group whole.
    frmControl::instance().cmdUtil_Click();
    QVERIFY(w.isShown());
    const QList<QGroupBox *> groups = {w.codeFinderGroup, w.settingsGroup, w.simulationGroup, w.contactGroup,
                                       w.languageGroup,   w.fmeCommPort,   w.fmeLiveLink,     w.fmeBle};
    // Each pair is compared in both orders. A group is not compared with itself, as it would
    // always overlap.
    for (QGroupBox *group : groups) {
        QVERIFY2(w.rect().contains(group->geometry()),
                 qPrintable(group->title() + QStringLiteral(" %1x%2").arg(w.width()).arg(w.height())));
        for (QGroupBox *other : groups)
            QVERIFY2(other == group || !other->geometry().intersects(group->geometry()),
                     qPrintable(group->title() + QStringLiteral(" on ") + other->title()));
    }
    // The Bluetooth LE group's controls lie inside it, none on another.
    const QList<QWidget *> bleControls = {w.cmdBleScan, w.prgBleScan, w.cboBle, w.cmdBlePort};
    for (QWidget *control : bleControls) {
        QVERIFY(w.fmeBle->rect().contains(control->geometry()));
        for (QWidget *other : bleControls)
            QVERIFY(other == control || !other->geometry().intersects(control->geometry()));
    }
}

void tst_Utilities::languageListEndsAtReserved()
{
    QStringList items;
    for (int i = 0; i < util().languageCombo->count(); ++i)
        items << util().languageCombo->itemText(i);
    // "Reserved" ends the list and is not part of it, so the last name stands at position 13.
    QCOMPARE(items.size(), 14);
    QCOMPARE(items.value(0), QStringLiteral("English"));
    QCOMPARE(items.value(13), QStringLiteral("Rumanian"));
    QVERIFY(!items.contains("Reserved"));

    // An early "Reserved" takes the later positions away, their tables included.
    writeLanguageTable(*env, "Short", {"English", "German", "Reserved", "x", "y", "z", "French"});
    // Stored before the window is unloaded, because the next load is what reads the setting and
    // the table.
    Settings::save("Language", "Short");
    frmUtil::unload();
    // "Reserved" stands at position 2, so positions 0 and 1 remain and "French" at 6 is out of
    // reach.
    QCOMPARE(util().languageCombo->count(), 2);
    // Messages from the reload are dropped, so the one counted below comes from the choice.
    env->messages.clear();
    util().languageCombo_Click(6);
    QCOMPARE(env->messages.size(), 1);
    // "Short" is not a name in its own list. The box falls back to the name of the language in
    // use.
    QCOMPARE(util().languageCombo->currentText(), QStringLiteral("Short"));
}

void tst_Utilities::focusedLanguageBoxWakesNoTimer()
{
    // The shown window's language box, which has the focus when it opens, blinks no text cursor:
    // the idle program sleeps. Typed text does not reach the box.
    frmControl::instance().cmdUtil_Click();
    QVERIFY(util().isShown());
    util().languageCombo->setFocus();
    // Focus may arrive through the event loop, so the check is repeated until it holds or the time
    // runs out.
    QTRY_VERIFY(util().languageCombo->hasFocus());
    QTest::keyClicks(util().languageCombo, QStringLiteral("xy"));
    QCOMPARE(util().languageCombo->currentText(), QStringLiteral("English"));
    // The code finder's list, filled at the first show, lays its view out on a zero-interval timer:
    // that runs first. A blink would wake again and again.
    QCoreApplication::processEvents();
    // The counter needs a name: an unnamed one would be destroyed at once and count nothing during
    // the wait.
    const WindowTimerCount timers(&util());
    // Longer than one full flash of a text cursor at Qt's usual setting of one second, so a blink
    // would fall within the wait.
    QTest::qWait(1100);
    QVERIFY2(timers.woken.isEmpty(), qPrintable(timers.woken.join(QLatin1Char(' '))));
}

void tst_Utilities::languageChoice_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("stored"); // afterwards
    QTest::addColumn<QString>("message");
    // Qt Test calls the data function before init(), when the texts may not be loaded yet.
    // Messages are therefore written with the numbers of their Lang entries.
    const QString notAvailable = "713 , 714\r\n715 Kelvaro !";
    const QString restart = "Kelvaro 716\r\n717";
    const int ok = int(MessageBox::Answer::Ok), cancel = int(MessageBox::Answer::Cancel);
    QTest::newRow("the language in use") << 0 << ok << "" << "";
    QTest::newRow("fourth entry, no table") << 3 << ok << "" << notAvailable;
    QTest::newRow("no entry") << -1 << ok << "" << notAvailable;
    QTest::newRow("German, cancelled") << 1 << cancel << "" << restart;
}

void tst_Utilities::languageChoice()
{
    QFETCH(int, position);
    QFETCH(int, answer);
    QFETCH(QString, stored);
    QFETCH(QString, message);
    // Puts the texts in for the numbers: "713 , 714" becomes Lang[713], a comma and Lang[714].
    for (int n : {713, 714, 715, 716, 717})
        message.replace(QString::number(n), Lang[n]);
    // Set before the choice, because the message is shown and answered within the call.
    env->nextAnswer = MessageBox::Answer(answer);
    // A wrong text in the box makes the last check count: each row must bring back "English", also
    // the one that shows no message.
    util().languageCombo->setEditText("typed");
    util().languageCombo_Click(position);
    // Empty in all four rows: neither the language in use, nor a refused choice, nor a cancelled
    // one may store anything.
    QCOMPARE(Settings::get("Language"), stored);
    QCOMPARE(env->messages.size(), message.isEmpty() ? 0 : 1);
    if (!message.isEmpty()) {
        QCOMPARE(env->messages[0].text, message);
        // German at position 1 has a table and leads to the restart question, which has no icon.
        // The other messages are plain information.
        QCOMPARE(env->messages[0].icon, position == 1 ? MessageBox::Icon::None : MessageBox::Icon::Information);
    }
    QCOMPARE(util().languageCombo->currentText(), QStringLiteral("English"));
}

void tst_Utilities::confirmedLanguageIsUsedAtTheNextStart()
{
    // Seven names before "Reserved". The table's own name is English, while its list calls the
    // same language "Deutsch".
    writeLanguageTable(*env, "German", {"Englisch", "Deutsch", "Italiano", "Spanisch", "Portugiesisch", "Niederl",
                                        "Franzoesisch", "Reserved"});
    env->nextAnswer = MessageBox::Answer::Ok;
    // A confirmed choice ends the program, which arrives here as an exception. The checks that
    // follow show that the setting was stored before it was thrown.
    QVERIFY_THROWS_EXCEPTION(ProgramEnded, util().languageCombo_Click(1));
    QCOMPARE(Settings::get("Language"), QStringLiteral("German"));
    QCOMPARE(env->messages.size(), 1);
    QCOMPARE(env->messages[0].buttons, MessageBox::Buttons::OkCancel);

    // The next load of the window reads the German texts and list.
    frmUtil::unload();
    QCOMPARE(util().settingsGroup->title(), QStringLiteral("German 673 :"));
    QCOMPARE(util().cmdDebugON->text(), QStringLiteral("German 700"));
    QCOMPARE(util().languageCombo->currentText(), QStringLiteral("Deutsch")); // the list's name for it
    QCOMPARE(util().languageCombo->count(), 7);
    QCOMPARE(util().languageCombo->itemText(1), QStringLiteral("Deutsch"));
    util().languageCombo->setEditText("x");
    // Called directly, as after a key press: it must take away the typed text and put back the
    // language in use.
    util().languageCombo_KeyUp();
    QCOMPARE(util().languageCombo->currentText(), QStringLiteral("Deutsch"));
    // Opened, the list stands on the language it shows.
    util().languageCombo->showPopup();
    // The popup may need the event loop before its view is visible, and only then is its current
    // row worth checking.
    QTRY_VERIFY(util().languageCombo->view()->isVisible());
    QCOMPARE(util().languageCombo->view()->currentIndex().row(), 1);
    util().languageCombo->hidePopup();
    QCOMPARE(util().languageCombo->currentText(), QStringLiteral("Deutsch"));
}

// The delivered German table: accepted by the start-up's file check and read by every window.
void tst_Utilities::germanChoiceStartsTheNextRunInGerman()
{
    // No table is written here, unlike in the test before, so the choice meets the delivered one.
    env->nextAnswer = MessageBox::Answer::Ok;
    QVERIFY_THROWS_EXCEPTION(ProgramEnded, util().languageCombo_Click(1));
    env->messages.clear();

    // Unloading every window and loading the main one again plays the next start within the same
    // process.
    Forms::unloadAll();
    frmMDI::instance();
    // The restart question was cleared above, so any message found now would come from the start
    // itself.
    QVERIFY(env->messages.isEmpty());
    QCOMPARE(Language, QStringLiteral("German"));
    frmControl &control = frmControl::instance();
    QCOMPARE(control.cmdConnect->text(), QStringLiteral("Verbinden"));
    QCOMPARE(control.cmdExit->text(), QStringLiteral("Beenden"));
    QCOMPARE(frmMain::instance().caption(), QStringLiteral(" Hauptfenster"));
    QCOMPARE(util().settingsGroup->title(), QStringLiteral("Programmeinstellungen :"));
    QCOMPARE(util().lblDebugMode->text(), QStringLiteral("AUS"));
    QCOMPARE(util().languageCombo->currentText(), QStringLiteral("Deutsch"));
    // The delivered German list is as long as the English one, so positions mean the same language
    // in both.
    QCOMPARE(util().languageCombo->count(), 14);
    QCOMPARE(util().languageCombo->itemText(1), QStringLiteral("Deutsch"));
}

void tst_Utilities::units()
{
    frmDTC &dtc = frmDTC::instance();
    // A text in the first row shows whether the window was reset: it is gone afterwards. Both
    // lambdas hold the window by reference and must not be called after frmDTC::unload() below.
    auto mark = [&] { dtc.fgdDTC->setText(1, 0, "P0100"); };
    auto reset = [&] { return dtc.fgdDTC->text(1, 0).isEmpty(); };

    mark();
    // Moved to a place given in pixels, which is stored times 15: 30 becomes 450 and 40 becomes
    // 600.
    frmCalculator::instance().move(30, 40);
    util().USOption->click();
    QCOMPARE(Settings::get("US_METRIC"), QStringLiteral("us"));
    QVERIFY(reset());
    QVERIFY(!frmCalculator::isLoaded());
    // Closed by the change, the calculator keeps its place.
    QCOMPARE(Settings::get("CalculatorX"), QStringLiteral("450"));
    QCOMPARE(Settings::get("CalculatorY"), QStringLiteral("600"));

    // The unit already stored: nothing stored, nothing reset, the calculator still closed.
    mark();
    // Loaded again, as the step before closed it. Otherwise the check below would pass without
    // anything being closed.
    frmCalculator::instance();
    util().USOption->click();
    QVERIFY(!reset());
    QVERIFY(!frmCalculator::isLoaded());

    // While simulating a change is stored without the reset.
    SimulationMode = true;
    // The stored unit is "us" at this point, so this is a real change, and the missing reset is
    // due to the simulation.
    util().MetricOption->click();
    QCOMPARE(Settings::get("US_METRIC"), QStringLiteral("metric"));
    QVERIFY(!reset());

    // With the live-data and trouble-code windows not loaded, the change resets what outlives
    // them, the control panel's readouts and the recording shown, and loads neither.
    SimulationMode = false;
    // From here on, neither window may be touched through instance(), which would load it and
    // spoil the check that the change loads neither.
    frmDTC::unload();
    frmRealtime::unload();
    frmControl::instance().lblMIL->setText("ON");
    frmControl::instance().lblDTC->setText("2");
    // Values that a reset must clear are put in first. They are globals, so they remain when the
    // windows are gone.
    RecChartLoaded = true;
    Rec.sampleCount = 20;
    // The simulated step left "metric" stored, so this is a change again and the reset runs.
    util().USOption->click();
    QCOMPARE(frmControl::instance().lblMIL->text(), QStringLiteral("?"));
    QCOMPARE(frmControl::instance().lblDTC->text(), QStringLiteral("?"));
    QVERIFY(!RecChartLoaded && Rec.sampleCount == 0);
    QVERIFY(!frmDTC::isLoaded() && !frmRealtime::isLoaded());
    // Loaded afterwards, the live-data window's bounds are those of the units chosen.
    frmRealtime::instance();
    QCOMPARE(PIDMax[0x05], PidTable::find(0x05)->spans->us.high);
}

// Loaded, the live-data window takes the new units at once: its bounds, its main page shown.
void tst_Utilities::unitsResetTheLoadedLiveDataWindow()
{
    // Starts from metric, so that the click on the other unit below is a change whatever was
    // stored before.
    util().MetricOption->click();
    frmRealtime &realtime = frmRealtime::instance();
    QCOMPARE(PIDMax[0x05], PidTable::find(0x05)->spans->metric.high);
    // Page 0 is chosen so that the move to page 3 can be seen.
    realtime.tabRealTime->setCurrentIndex(0);
    util().USOption->click();
    QCOMPARE(PIDMax[0x05], PidTable::find(0x05)->spans->us.high);
    QCOMPARE(realtime.tabRealTime->currentIndex(), 3);
}

void tst_Utilities::logSwitchHoldsForTheNextStartOnly()
{
    util().writeLogCheckBox->click();
    QCOMPARE(Settings::get("Log"), QStringLiteral("True"));
    util().writeLogCheckBox->click();
    QCOMPARE(Settings::get("Log"), QStringLiteral("False"));
    // The third click leaves the box ticked and "True" stored, so an empty box after the reload
    // shows that the setting was not used.
    util().writeLogCheckBox->click();
    frmUtil::unload();
    QVERIFY(!util().writeLogCheckBox->isChecked()); // never set from the setting
}

void tst_Utilities::manifest()
{
    const QString path = env->file("Kelvaro.exe.manifest");
    const QStringList restart = {"Please restart Kelvaro !"};
    // Hands over the texts and empties the list, so each call tells of the messages since the last
    // one. A bare call just drops them.
    auto texts = [this] {
        QStringList t;
        for (const auto &m : env->messages)
            t << m.text;
        env->messages.clear();
        return t;
    };

    util().XPStyle->click();
    QCOMPARE(texts(), restart);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    file.close();
    // Line ends are checked in the bytes as stored: sixteen pairs, the last one after the closing
    // tag.
    QCOMPARE(content.count("\r\n"), 16);
    QVERIFY(content.endsWith("</assembly>\r\n"));
    QVERIFY(content.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<assembly "));
    QVERIFY(content.contains("\r\n        language = \"*\"\r\n"));
    QVERIFY(content.contains("name=\"Oskel\"/>\r\n"));
    // The checks above fix the format itself. This one ties the file to content(), so the two
    // cannot drift apart.
    QCOMPARE(content, StyleManifest::content());
    // The style for the start follows from the file: Fusion while it is there, Windows once it is
    // deleted.
    QCOMPARE(StyleManifest::styleForStartUp(), QStringLiteral("Fusion"));

    // The load mirrors the file without a message; a tick on an existing file writes nothing.
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Foreign content shows that the tick depends on the file being there and not on what it
    // holds.
    file.write("by hand");
    file.close();
    frmUtil::unload();
    QVERIFY(util().XPStyle->isChecked());
    QVERIFY(texts().isEmpty());

    util().XPStyle->click(); // untick: deleted
    QCOMPARE(texts(), restart);
    QVERIFY(!QFile::exists(path));
    QCOMPARE(StyleManifest::styleForStartUp(), QStringLiteral("Windows"));
    // Set without a click, so the writing has to follow the change of the box's state and not the
    // mouse.
    util().XPStyle->setChecked(true);
    QVERIFY(QFile::exists(path));
    texts();
    QFile::remove(path);
    // The file was removed without the window knowing, so the box is still ticked and this click
    // unticks it.
    util().XPStyle->click(); // untick without a file: nothing
    QVERIFY(texts().isEmpty());
    QVERIFY(!frmUtil::FileExists(path));
    QVERIFY(!frmUtil::FileExists(env->programFolder())); // a folder is no file
}

void tst_Utilities::manifestInAFolderThatCannotBeWritten()
{
    // A folder in the file's place refuses the write as an unwritable folder would, also for root.
    QVERIFY(QDir(env->programFolder()).mkdir("Kelvaro.exe.manifest"));
    util().XPStyle->click();
    QCOMPARE(env->messages.size(), 1);
    QVERIFY(env->messages[0].text.startsWith("Kelvaro.exe.manifest : "));
    // Something must follow the file's name, to tell why the write failed. Its wording is left
    // open.
    QVERIFY(env->messages[0].text.size() > QStringLiteral("Kelvaro.exe.manifest : ").size());
    QCOMPARE(env->messages[0].icon, MessageBox::Icon::Critical);
    QCOMPARE(env->messages[0].title, Lang[79] + "...");
    // The tick stays although no file was written.
    QVERIFY(util().XPStyle->isChecked());
}

void tst_Utilities::pictureAddresses_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("url");
    QTest::newRow("empty") << "" << "";
    // A host is a plain name or address with an optional port. An empty address in the other rows
    // means that the host is refused.
    QTest::newRow("name") << "pictures.example" << "http://pictures.example/pix/DefaultPic1.jpg";
    QTest::newRow("name and port") << "127.0.0.1:8080" << "http://127.0.0.1:8080/pix/DefaultPic1.jpg";
    QTest::newRow("a path") << "evil.example/other" << "";
    QTest::newRow("a user") << "me@evil.example" << "";
    QTest::newRow("a query") << "evil.example?x=1" << "";
    QTest::newRow("a scheme") << "file:///etc" << "";
}

void tst_Utilities::pictureAddresses()
{
    QFETCH(QString, host);
    QFETCH(QString, url);
    const QUrl made = PictureFetch::pictureUrl(host, PictureRotation::fileName(1));
    // An invalid address is turned into an empty text, so one column can state both outcomes.
    QCOMPARE(made.isValid() ? made.toString() : QString(), url);
}

// Picture k of the folder is a solid grey of level 10 k.
void tst_Utilities::prepareOldPictures()
{
    for (int k = 1; k <= 10; ++k)
        QVERIFY(solidPicture(QColor(10 * k, 10 * k, 10 * k)).save(env->file(PictureRotation::fileName(k)), "JPG"));
}

void tst_Utilities::downloadFetchesAndRotatesTenPictures()
{
    LoopbackServer server;
    // Red rises and blue falls by 20 from picture to picture: (20, 0, 235) for the first, (200, 0,
    // 55) for the tenth. Neighbours thus lie outside the limit of 12 in near().
    for (int k = 1; k <= 10; ++k)
        server.pages["/pix/" + PictureRotation::fileName(k)] = {200, jpeg(solidPicture(QColor(20 * k, 0, 255 - 20 * k)))};
    Settings::save(frmUtil::kPictureHostKey, server.host());
    Settings::save("Autolink", "1");
    // The reload makes the window read the settings just stored, which the ticked box below
    // confirms.
    frmUtil::unload();
    QVERIFY(util().chkPicUpdate->isChecked());

    // The requests are counted right after this call. The server answers in the same thread, so
    // the fetch must let the event loop run while it waits.
    util().Form_Activate();
    QCOMPARE(server.requested.size(), 10);
    QCOMPARE(server.requested.first(), QStringLiteral("/pix/DefaultPic1.jpg"));
    QVERIFY(util().pictureRotationTimer->isActive());
    QCOMPARE(util().pictureRotationTimer->interval(), 5000);
    QVERIFY(QFile::exists(env->file("TempFile.jpg")));
    for (int k = 1; k <= 10; ++k) {
        // The handler is called directly. Waiting for ten real turns of 5000 ms would take 50
        // seconds.
        util().pictureRotationTimer_Timer();
        const QImage shown = util().liveLinkImage->pixmap().toImage();
        QVERIFY(near(shown.pixelColor(shown.width() / 2, shown.height() / 2), QColor(20 * k, 0, 255 - 20 * k)));
    }
    QCOMPARE(util().PicIndex(), 1); // 10 is followed by 1
}

void tst_Utilities::failedFetchesLeaveTheOldPictures_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("announceLength");
    QTest::addColumn<bool>("down");
    // Begins with a readable picture and is longer than the cap by that picture's size, so the
    // refusal has to come from the size.
    const QByteArray big = jpeg(solidPicture(Qt::red)) + QByteArray(PictureFetch::kMaxBytes, 'x');
    QTest::newRow("error page") << 404 << QByteArray("<html>gone</html>") << true << false;
    // The body is a good picture, so the status alone must lead to the refusal.
    QTest::newRow("server error with a picture") << 500 << jpeg(solidPicture(Qt::red)) << true << false;
    QTest::newRow("not a picture") << 200 << QByteArray("<html>hello</html>") << true << false;
    QTest::newRow("over the cap, announced") << 200 << big << true << false;
    // No length is announced, so the cap has to be noticed while the bytes come in.
    QTest::newRow("over the cap, streamed") << 200 << big << false << false;
    QTest::newRow("server down") << 200 << QByteArray() << true << true;
}

void tst_Utilities::failedFetchesLeaveTheOldPictures()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, announceLength);
    QFETCH(bool, down);
    // The old pictures must be in the folder before the fetch, as the test is whether they survive
    // it.
    prepareOldPictures();
    QFile::remove(env->file(PictureRotation::fileName(10))); // a missing one gets its placeholder
    LoopbackServer server;
    for (int k = 1; k <= 10; ++k)
        server.pages["/pix/" + PictureRotation::fileName(k)] = {status, body, announceLength};
    // Stored while the server still listens: once closed, it reports port 0 and the address would
    // be wrong.
    Settings::save(frmUtil::kPictureHostKey, server.host());
    if (down)
        server.close();

    util().chkPicUpdate->setChecked(true); // window not shown: stored, nothing fetched
    QVERIFY(server.requested.isEmpty());
    util().Form_Activate();
    // Each picture asked for (the network layer may ask again on a connection that went away).
    QCOMPARE(QSet<QString>(server.requested.begin(), server.requested.end()).size(), down ? 0 : 10);
    for (int k = 1; k <= 9; ++k)
        QVERIFY2(near(centreOf(env->file(PictureRotation::fileName(k))), QColor(10 * k, 10 * k, 10 * k)),
                 qPrintable(QString::number(k)));
    // Picture 10 was removed and could not be fetched, so the file read here is the placeholder,
    // as large as the picture on show.
    QCOMPARE(QImage(env->file(PictureRotation::fileName(10))).size(), util().liveLinkImage->pixmap().size());
}

void tst_Utilities::silentServerTimesOut()
{
    LoopbackServer server;
    server.pages["/pix/DefaultPic1.jpg"] = {200, {}, true, true};
    // The limit is given in milliseconds and replaces the usual ten seconds, to keep the test
    // short.
    PictureFetch fetch(300);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!fetch.get(PictureFetch::pictureUrl(server.host(), "DefaultPic1.jpg")));
    // A little under 300, as timers may fire slightly early. The upper bound stays well below the
    // usual limit, so it shows that the short one was used.
    QVERIFY(clock.elapsed() >= 290);
    QVERIFY(clock.elapsed() < 5000);
    // The request did arrive, so the failure comes from the silence and not from a missing
    // connection.
    QCOMPARE(server.requested.size(), 1);
    QCOMPARE(PictureFetch::kTimeoutMs, 10000);
}

void tst_Utilities::redirectsAreNotFollowed_data()
{
    // %1: the server asked, %2: another server on the same machine, %3: the asked one's port.
    QTest::addColumn<QString>("location");
    QTest::newRow("same server, other path") << "http://%1/pix/moved.jpg";
    QTest::newRow("same server, relative") << "/pix/moved.jpg";
    QTest::newRow("other port") << "http://%2/pix/moved.jpg";
    QTest::newRow("other host name") << "http://localhost:%3/pix/moved.jpg";
}

void tst_Utilities::redirectsAreNotFollowed()
{
    QFETCH(QString, location);
    LoopbackServer asked, other;
    const QByteArray picture = jpeg(solidPicture(Qt::blue));
    const QString port = asked.host().section(QLatin1Char(':'), 1);
    // Replaced by name and not with arg(), which fills the lowest number present: a row with "%2"
    // alone would get the first value.
    location.replace(QStringLiteral("%1"), asked.host()).replace(QStringLiteral("%2"), other.host());
    location.replace(QStringLiteral("%3"), port);
    asked.pages["/pix/DefaultPic1.jpg"] = {302, {}, true, false, location.toLatin1()};
    // The targets exist and hold a good picture, so a redirect that was followed would succeed and
    // be noticed.
    asked.pages["/pix/moved.jpg"] = {200, picture};
    other.pages["/pix/moved.jpg"] = {200, picture};

    PictureFetch fetch(2000);
    QVERIFY(!fetch.get(PictureFetch::pictureUrl(asked.host(), "DefaultPic1.jpg")));
    QVERIFY(!asked.requested.contains("/pix/moved.jpg"));
    // A request that was sent and then dropped would also be a failure, so the other server must
    // not have been asked at all.
    QVERIFY(other.requested.isEmpty());
}

void tst_Utilities::downloadOncePerRunAndOnlyWhileShown()
{
    LoopbackServer server;
    server.pages["/pix/DefaultPic1.jpg"] = {200, jpeg(solidPicture(Qt::green))};
    util().chkPicUpdate->setChecked(true);
    QCOMPARE(Settings::get("Autolink"), QStringLiteral("1"));
    QVERIFY(server.requested.isEmpty());

    // No host set: the shown window fetches nothing, and the run's one download is spent.
    util().Form_Activate();
    QVERIFY(server.requested.isEmpty());
    QVERIFY(PicUpdateStarted);

    // Now a host is set and the box is turned off and on again. Neither may start a second
    // download in the same run.
    Settings::save(frmUtil::kPictureHostKey, server.host());
    util().chkPicUpdate->setChecked(false);
    QCOMPARE(Settings::get("Autolink"), QStringLiteral("0"));
    util().chkPicUpdate->setChecked(true);
    util().Form_Activate();
    QVERIFY(server.requested.isEmpty());

    // The control panel's page buttons start and stop the rotation.
    frmControl::instance().cmdUtil_Click();
    QVERIFY(util().pictureRotationTimer->isActive());
    frmControl::instance().cmdMainScreen_Click();
    QVERIFY(!util().pictureRotationTimer->isActive());
}

void tst_Utilities::rotationFallsBackToTheDefaultPicture()
{
    // Starts from an empty set, so that pictures 1 to 3 are a missing, a misnamed and a damaged
    // one, and the rest are missing.
    for (int k = 1; k <= 10; ++k)
        QFile::remove(env->file(PictureRotation::fileName(k)));
    QVERIFY(solidPicture(Qt::blue).save(env->file("Default.jpg"), "JPG"));
    QVERIFY(solidPicture(Qt::yellow).save(env->file("DefaultPic2.jpg"), "BMP")); // a bitmap under a .jpg name
    QFile damaged(env->file("DefaultPic3.jpg"));
    QVERIFY(damaged.open(QIODevice::WriteOnly));
    damaged.write("not a picture");
    damaged.close();
    // The bytes are kept before the rotation runs, to compare them afterwards. A failed read gives
    // an empty array.
    const QByteArray bitmap = [this] {
        QFile f(env->file("DefaultPic2.jpg"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();

    PictureRotation rotation(env->programFolder());
    // Picture 1 is missing and 3 is damaged, so both show the blue default. Picture 2 reads by its
    // content, whatever its name says.
    const QList<QColor> shown = {Qt::blue, Qt::yellow, Qt::blue};
    for (const QColor &colour : shown) {
        const QImage picture = rotation.showNext();
        QVERIFY(near(picture.pixelColor(picture.width() / 2, picture.height() / 2), colour));
    }
    // The default is also stored under the name of the missing or damaged picture, so the file
    // reads the next time.
    QVERIFY(near(centreOf(env->file("DefaultPic1.jpg")), Qt::blue));
    QVERIFY(near(centreOf(env->file("DefaultPic3.jpg")), Qt::blue));
    QFile bmp(env->file("DefaultPic2.jpg"));
    QVERIFY(bmp.open(QIODevice::ReadOnly));
    QCOMPARE(bmp.readAll(), bitmap); // a picture that reads is not written back
    // Three pictures were shown above and seven follow here, which makes ten and brings the count
    // back to 1.
    for (int k = 4; k <= 10; ++k)
        rotation.showNext();
    QCOMPARE(rotation.next(), 1);

    // Neither the file nor the default reads: nothing to show, nothing written.
    QFile::remove(env->file("Default.jpg"));
    QFile::remove(env->file("DefaultPic1.jpg"));
    // The rotation stands at picture 1 again, the one just removed.
    QVERIFY(rotation.showNext().isNull());
    QVERIFY(!QFile::exists(env->file("DefaultPic1.jpg")));
}

QTEST_MAIN(tst_Utilities)
#include "tst_utilities.moc"
