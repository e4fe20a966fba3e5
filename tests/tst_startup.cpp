// The whole start, the data-file check and the exit, offscreen in a temporary program folder.
#include "common/General.h"
#include "common/TextLoader.h"
#include "frame/frmControl.h"
#include "frame/frmMain.h"
#include "frame/frmMDI.h"
#include "link/LinkState.h"
#include "livedata/frmRealtime.h"
#include "obd/frmDTC.h"
#include "platform/FileDialog.h"
#include "platform/Forms.h"
#include "platform/ProgramFolder.h"
#include "platform/Settings.h"
#include "platform/WaitBox.h"
#include "support/DiscoveryDialogs.h"
#include "support/FileSizeLimit.h"
#include "support/OtherUser.h"
#include "support/PrivateMount.h"
#include "support/SettingsFileStandIn.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"
#include "tools/frmUtil.h"
#include "tools/reports/frmPrintNew.h"
#include "tools/utilities/PictureRotation.h"
#include "vehicle/frmMode5.h"

#include <QBuffer>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QtTest>
#include <cerrno>
#include <cstring>
#include <optional>
#include <sys/stat.h>

namespace {

QStringList logLines(const TestEnvironment &env)
{
    QFile file(env.file(QStringLiteral("Log/KelvaroLog.txt")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

// The message of a log line, without its time.
QString message(const QString &line)
{
    return line.section(QLatin1Char(' '), 1);
}

// An installation in root: the delivered tables and pictures in share/kelvaro, none beside the
// executable in bin; the user's data folder below dataHome. Undone by leaveInstallation().
void enterInstallation(const QTemporaryDir &root, const QString &dataHome)
{
    QVERIFY(QDir().mkpath(root.filePath(QStringLiteral("bin"))));
    const QDir share(root.filePath(QStringLiteral("share/kelvaro")));
    QVERIFY(QDir().mkpath(share.path()));
    const QDir built(QStringLiteral(KELVARO_APP_DIR));
    for (const QFileInfo &file : built.entryInfoList({"*.dbf", "*.png", "*.gif"}, QDir::Files))
        QVERIFY(QFile::copy(file.filePath(), share.filePath(file.fileName())));
    qputenv("XDG_DATA_HOME", dataHome.toLocal8Bit());
    CoreTestEnvironment::useInstalledProgram(root.filePath(QStringLiteral("bin")));
}

void leaveInstallation()
{
    CoreTestEnvironment::useInstalledProgram(QString());
    ProgramFolder::setExecutableFolder(QString());
    qunsetenv("XDG_DATA_HOME");
}

void appendByte(const QString &path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::Append));
    file.write("x");
}

// The timer events that reach each object of the application, by its class and name.
class TimerEvents : public QObject
{
public:
    TimerEvents() { qApp->installEventFilter(this); }
    ~TimerEvents() override { qApp->removeEventFilter(this); }
    QMap<QString, int> byReceiver;

protected:
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        if (event->type() == QEvent::Timer) {
            const QObject *owner = receiver->parent() ? receiver->parent() : receiver;
            QString name = QString::fromLatin1(owner->metaObject()->className()) + QLatin1Char(' ')
                + owner->objectName();
            if (const auto *timer = qobject_cast<const QTimer *>(receiver))
                name += QStringLiteral(" every %1 ms").arg(timer->interval());
            ++byReceiver[name];
        }
        return false;
    }
};

} // namespace

class tst_Startup : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { Forms::unloadAll(); }
    void firstStartLogsAndShowsTheFrame();
    void logSwitch_data();
    void logSwitch();
    void interfaceTypeSetsSpeedAndCaption_data();
    void interfaceTypeSetsSpeedAndCaption();
    void unitsSelectTheOption();
    void missingLanguageTableStartsInEnglish_data();
    void missingLanguageTableStartsInEnglish();
    void alteredDataFileStopsTheStart_data();
    void alteredDataFileStopsTheStart();
    void tableThatIsNoFileStopsTheStartAtOnce_data();
    void tableThatIsNoFileStopsTheStartAtOnce();
    void settingsThatCannotBeStoredAreSaidOnce_data();
    void settingsThatCannotBeStoredAreSaidOnce();
    void settingsBoxAdvisesWhatFitsTheReason_data();
    void settingsBoxAdvisesWhatFitsTheReason();
    void exitWithPortClosedStoresPositions();
    void unwritableFolderIsReportedAsSuch();
    void installedProgramWritesIntoTheUsersDataFolder();
    void installedProgramKeepsWhatItSavesOutOfThePrefix();
    void unwritableDataFolderIsReportedAsSuch();
    void fullDiskIsReportedAsSuch_data();
    void fullDiskIsReportedAsSuch();
    void idleProgramWakesAtMostOnceASecond();
};

void tst_Startup::firstStartLogsAndShowsTheFrame()
{
    TestEnvironment env;
    Lang[436].clear(); // the live-data window's first text, read at start
    frmMDI &mdi = frmMDI::instance();

    const QStringList lines = logLines(env);
    QVERIFY(!lines.isEmpty());
    QCOMPARE(message(lines.first()), QStringLiteral("MDI: Started loading form MDI !"));
    const int loaded = lines.lastIndexOf(QRegularExpression(QStringLiteral(".* Form MDI successfully loaded !$")));
    QVERIFY(loaded > 0);
    QCOMPARE(message(lines.value(loaded + 1)), kLogSeparator);
    QCOMPARE(Settings::get(QStringLiteral("Log")), QStringLiteral("False"));
    // Windows log their loading between the frame's lines, the data-file check included.
    QVERIFY(lines.indexOf(QRegularExpression(QStringLiteral(".* Form Control start loading !$"))) > 0);
    QVERIFY(lines.indexOf(QRegularExpression(QStringLiteral(".* MAIN: Check files successfully !$"))) > 0);

    QVERIFY(mdi.isVisible());
    QCOMPARE(mdi.size(), QSize(800, 600));
    QVERIFY(frmControl::instance().isShown());
    QVERIFY(frmMain::instance().isShown());
    // The control panel spans the frame's inner height, the main window the rest of its width.
    const QSize client = mdi.clientSizeTwips();
    QVERIFY(client.height() > 7000);
    QCOMPARE(frmControl::instance().heightTwips(), client.height());
    QCOMPARE(frmMain::instance().leftTwips(), frmControl::instance().widthTwips());
    QCOMPARE(frmMain::instance().widthTwips(), client.width() - frmControl::instance().widthTwips());
    QVERIFY(frmUtil::isLoaded() && frmMode5::isLoaded());
    // The live-data window loads when first used; the texts others take from it are there at once.
    QVERIFY(!frmRealtime::isLoaded() && !frmDTC::isLoaded());
    QCOMPARE(Lang[436], readableText(queryLanguageRowsOrEnglish(QStringLiteral("REALTIME")).value().value(0)));
    QVERIFY(!Lang[436].isEmpty());
    QCOMPARE(Link::instance().panelText(Link::stbPort), Lang[168] + QStringLiteral(": COM1- ") + Lang[164]);
    QCOMPARE(Link::instance().panelText(Link::stbEcho), QStringLiteral("Echo: ?")); // no adapter talked to yet
    QCOMPARE(Link::instance().panelText(Link::stbTime).size(), 5);
    QVERIFY(!Lang[1].isEmpty());
    QCOMPARE(frmControl::instance().cmdConnect->text(), Lang[1]);
    QVERIFY(!QFile::exists(env.file(QStringLiteral("Codes.bak"))));
    QVERIFY(!QFile::exists(env.file(QStringLiteral("English.bak"))));
    QVERIFY(QFile::exists(env.file(QStringLiteral("Default.jpg"))));
    QVERIFY(env.messages.isEmpty());
    QVERIFY(!WaitBox::instance().isVisible()); // hidden when the main window became active

    // The switch holds for one start: the next one writes no log.
    Forms::unloadAll();
    QFile::remove(env.file(QStringLiteral("Log/KelvaroLog.txt")));
    frmMDI::instance();
    QVERIFY(!QFile::exists(env.file(QStringLiteral("Log/KelvaroLog.txt"))));
}

void tst_Startup::logSwitch_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("logged");
    QTest::newRow("True") << "True" << true;
    QTest::newRow("true, other case") << "true" << false;
    QTest::newRow("False") << "False" << false;
}

void tst_Startup::logSwitch()
{
    QFETCH(QString, stored);
    QFETCH(bool, logged);
    TestEnvironment env;
    Settings::save(QStringLiteral("Log"), stored);
    frmMDI::instance();
    QCOMPARE(QFile::exists(env.file(QStringLiteral("Log/KelvaroLog.txt"))), logged);
    QCOMPARE(Settings::get(QStringLiteral("Log")), QStringLiteral("False"));
}

void tst_Startup::interfaceTypeSetsSpeedAndCaption_data()
{
    QTest::addColumn<QString>("selIF");
    QTest::addColumn<QString>("elm327Baud");
    QTest::addColumn<QString>("serialSettings");
    QTest::addColumn<QString>("captionEnd");
    const char *elm32x = " - ELM320/322/323 Interface";
    const char *elm327 = " - ELM327 Multi Protocol Interface 38400 Baud";
    QTest::newRow("absent: ELM320/322/323") << "" << "" << "9600,N,8,1" << elm32x;
    QTest::newRow("ELM327 without a stored speed") << "1" << "" << "38400,N,8,1" << elm327;
    QTest::newRow("ELM327 at 9600") << "1" << "9600" << "9600,N,8,1" << " - ELM327 Multi Protocol Interface 9600 Baud";
    QTest::newRow("mOByDic") << "2" << "" << "9600,N,8,1" << " - mOByDic Multi Protocol Interface";
    // Hand-edited values outside what the program offers read as the defaults.
    QTest::newRow("type 7") << "7" << "" << "9600,N,8,1" << elm32x;
    QTest::newRow("type not a number") << "ELM327" << "" << "9600,N,8,1" << elm32x;
    QTest::newRow("ELM327 at 115200") << "1" << "115200" << "38400,N,8,1" << elm327;
}

void tst_Startup::interfaceTypeSetsSpeedAndCaption()
{
    QFETCH(QString, selIF);
    QFETCH(QString, elm327Baud);
    QFETCH(QString, serialSettings);
    QFETCH(QString, captionEnd);
    TestEnvironment env;
    SelIF = 1; // left by an earlier run; a bad stored type does not keep it
    if (!selIF.isEmpty())
        Settings::save(QStringLiteral("SelIF"), selIF);
    if (!elm327Baud.isEmpty())
        Settings::save(QStringLiteral("ELM327Baud"), elm327Baud);
    frmMDI &mdi = frmMDI::instance();
    QCOMPARE(SerialSettings, serialSettings);
    QVERIFY2(mdi.windowTitle().startsWith(QStringLiteral(" Kelvaro v")), qPrintable(mdi.windowTitle()));
    QVERIFY2(mdi.windowTitle().endsWith(captionEnd), qPrintable(mdi.windowTitle()));
}

void tst_Startup::unitsSelectTheOption()
{
    TestEnvironment env;
    Settings::save(QStringLiteral("US_METRIC"), QStringLiteral("Metric"));
    frmMDI::instance();
    QVERIFY(frmUtil::instance().USOption->isChecked());
    QCOMPARE(Settings::get(QStringLiteral("US_METRIC")), QStringLiteral("us"));
}

void tst_Startup::missingLanguageTableStartsInEnglish_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("delivered table removed") << "German";
    QTest::newRow("never delivered") << "Klingon";
    QTest::newRow("a path") << "../English";
    QTest::newRow("a folder") << "sub/English";
}

// The run is in English and says which table it misses; the user's choice stays stored, and a
// choice made in this run replaces it.
void tst_Startup::missingLanguageTableStartsInEnglish()
{
    QFETCH(QString, language);
    TestEnvironment env;
    env.ownDeliveredFiles({QStringLiteral("German.dbf")});
    QVERIFY(QFile::remove(env.delivered(QStringLiteral("German.dbf"))));
    Settings::save(QStringLiteral("Language"), language);
    frmMDI::instance();
    QCOMPARE(Settings::get(QStringLiteral("Language")), QStringLiteral("English")); // for this run
    QCOMPARE(Language, QStringLiteral("English"));
    QCOMPARE(Lang[752], readableText(queryLanguageRows(QStringLiteral("English"), QStringLiteral("GENERAL")).value().value(0)));
    QCOMPARE(frmControl::instance().cmdConnect->text(), readableText(queryLanguageRows(QStringLiteral("English"), QStringLiteral("Control")).value().value(1)));
    QCOMPARE(env.messages.size(), 1);
    QCOMPARE(env.messages.first().icon, MessageBox::Icon::Exclamation);
    QCOMPARE(env.messages.first().text, Lang[669].arg(env.delivered(language + QStringLiteral(".dbf")), language));
    QVERIFY2(Lang[669].startsWith(QStringLiteral("The language table %1 is missing")), qPrintable(Lang[669]));
    // No backup copy is left behind, neither of English nor of the table that is missing.
    QVERIFY(!QFile::exists(env.file(QStringLiteral("English.bak"))));
    QVERIFY(!QFile::exists(env.file(language + QStringLiteral(".bak"))));

    QSettings stored(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Kelvaro"), QStringLiteral("Kelvaro"));
    QCOMPARE(stored.value(QStringLiteral("Properties/Language")).toString(), language);
    Settings::save(QStringLiteral("Language"), QStringLiteral("Italiano"));
    QCOMPARE(Settings::get(QStringLiteral("Language")), QStringLiteral("Italiano"));
}

void tst_Startup::alteredDataFileStopsTheStart_data()
{
    QTest::addColumn<QString>("altered");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("installed"); // the tables in share/kelvaro, the copies in the user's data folder
    QTest::addColumn<bool>("cut");       // cut in half, unreadable, instead of one byte more
    QTest::newRow("vehicle table") << "Vehicles.dbf" << "English" << "File-ERROR : Vehicles.dbf" << false << false;
    QTest::newRow("vehicle table, German") << "Vehicles.dbf" << "German" << "Datei-Fehler : Vehicles.dbf" << false << false;
    QTest::newRow("logo") << "kelvaro.gif" << "English" << "File-ERROR : kelvaro.gif" << false << false;
    QTest::newRow("code table") << "Codes.dbf" << "English" << "File-ERROR : Codes.dbf" << false << false;
    QTest::newRow("language table") << "English.dbf" << "English" << "File-ERROR : English.dbf" << false << false;
    QTest::newRow("German language table") << "German.dbf" << "German" << "Datei-Fehler : German.dbf" << false << false;
    QTest::newRow("language without a value") << "" << "Spanish" << "File-ERROR : Spanish.dbf" << false << false;
    QTest::newRow("installed vehicle table") << "Vehicles.dbf" << "English" << "File-ERROR : Vehicles.dbf" << true << false;
    QTest::newRow("installed logo") << "kelvaro.gif" << "English" << "File-ERROR : kelvaro.gif" << true << false;
    QTest::newRow("installed code table") << "Codes.dbf" << "English" << "File-ERROR : Codes.dbf" << true << false;
    QTest::newRow("installed German language table") << "German.dbf" << "German" << "Datei-Fehler : German.dbf" << true << false;
    QTest::newRow("installed language without a value") << "" << "Spanish" << "File-ERROR : Spanish.dbf" << true << false;
    // A table that is there but cannot be read is a damaged one, not a missing one.
    QTest::newRow("German language table cut") << "German.dbf" << "German" << "Datei-Fehler : German.dbf" << false << true;
    QTest::newRow("unreadable language without a value") << "Broken.dbf" << "Broken" << "File-ERROR : Broken.dbf" << false << true;
}

void tst_Startup::alteredDataFileStopsTheStart()
{
    QFETCH(QString, altered);
    QFETCH(QString, language);
    QFETCH(QString, shown);
    QFETCH(bool, installed);
    QFETCH(bool, cut);
    QTemporaryDir root;
    if (installed)
        enterInstallation(root, root.filePath(QStringLiteral("home/.local/share")));
    const auto left = qScopeGuard([installed] {
        if (installed)
            leaveInstallation();
    });
    TestEnvironment env;
    if (!installed)
        env.ownDeliveredFiles({altered});
    const auto delivered = [&](const QString &name) {
        return installed ? root.filePath(QStringLiteral("share/kelvaro/") + name) : env.file(name);
    };
    if (language != QLatin1String("English")) {
        // A language that is not delivered gets a copy of the English table.
        const QString table = delivered(language + QStringLiteral(".dbf"));
        QVERIFY(QFile::exists(table) || QFile::copy(delivered(QStringLiteral("English.dbf")), table));
        Settings::save(QStringLiteral("Language"), language);
    }
    if (cut) {
        QFile table(delivered(altered));
        QVERIFY(table.resize(table.size() / 2));
    } else if (!altered.isEmpty()) {
        appendByte(delivered(altered));
    }

    QVERIFY_THROWS_EXCEPTION(ProgramEnded, frmMDI::instance());

    QCOMPARE(env.messages.size(), 1);
    QCOMPARE(env.messages.first().icon, MessageBox::Icon::Critical);
    // The explanation from the table of the language shown, English when that table is the damaged one.
    const QString explanation = shown.startsWith(QLatin1String("Datei-Fehler")) && !shown.endsWith(QLatin1String("German.dbf"))
                                    ? QString::fromUtf8("Die Datei wurde verändert oder ist beschädigt. Bitte installieren Sie das Programm neu !")
                                    : QStringLiteral("The file has been changed or is damaged. Please install the program again !");
    QCOMPARE(env.messages.first().text, shown + QStringLiteral("\r\n") + explanation);
    QVERIFY(!QFile::exists(env.file(QStringLiteral("Codes.bak"))));
    QVERIFY(!QFile::exists(env.file(language + QStringLiteral(".bak"))));
}

void tst_Startup::tableThatIsNoFileStopsTheStartAtOnce_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("kind"); // "fifo" or "zero", a link to /dev/zero
    QTest::newRow("code table a FIFO") << "Codes.dbf" << "fifo";
    QTest::newRow("code table a link to /dev/zero") << "Codes.dbf" << "zero";
    QTest::newRow("vehicle table a FIFO") << "Vehicles.dbf" << "fifo";
    QTest::newRow("logo a link to /dev/zero") << "kelvaro.gif" << "zero";
}

// What stands in a data file's place without being a file is not read: a FIFO would hold the
// start until some program wrote into it, /dev/zero never end it. It is a file that does not
// match, and the start ends naming it.
void tst_Startup::tableThatIsNoFileStopsTheStartAtOnce()
{
    QFETCH(QString, table);
    QFETCH(QString, kind);
    TestEnvironment env;
    env.ownDeliveredFiles({table});
    const QString path = env.delivered(table);
    QVERIFY(QFile::remove(path));
    if (kind == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
    else
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    QElapsedTimer clock;
    clock.start();
    QVERIFY_THROWS_EXCEPTION(ProgramEnded, frmMDI::instance());
    QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(env.messages.size(), 1);
    QCOMPARE(env.messages.first().icon, MessageBox::Icon::Critical);
    QCOMPARE(env.messages.first().text, QStringLiteral("File-ERROR : ") + table
                                             + QStringLiteral("\r\nThe file has been changed or is damaged. Please install the program again !"));
    QVERIFY(!QFile::exists(env.file(QStringLiteral("Codes.bak"))));
}

void tst_Startup::settingsThatCannotBeStoredAreSaidOnce_data()
{
    // The store refuses from the start on, else from a later choice.
    QTest::addColumn<QString>("cause");
    QTest::addColumn<QString>("reason");
    const auto system = [](int error) { return QString::fromLocal8Bit(std::strerror(error)); };
    QTest::newRow("at the start, the settings folder a file") << "folder a file" << system(ENOTDIR);
    QTest::newRow("at the start, a folder in the file's place") << "folder" << system(EISDIR);
    QTest::newRow("at the start, a FIFO in the file's place") << "fifo" << "not a regular file";
    QTest::newRow("at the start, a link to /dev/zero in the file's place") << "link to /dev/zero" << "not a regular file";
    QTest::newRow("later, the disk full") << "disk full" << system(EFBIG);
}

// The user's choices hold for the session when the settings cannot be written, and the window
// says once why: the start's own save, at once, or the first choice that fails. What is no file
// is not opened.
void tst_Startup::settingsThatCannotBeStoredAreSaidOnce()
{
    QFETCH(QString, cause);
    QFETCH(QString, reason);
    TestEnvironment env;
    const QString folder = QFileInfo(Settings::fileName()).absolutePath();
    const auto mended = qScopeGuard([&] {
        if (QFileInfo(folder).isFile())
            QFile::remove(folder);
    });
    std::optional<SettingsFileStandIn> standIn;
    if (cause == "folder a file") {
        QVERIFY(QDir(folder).removeRecursively());
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    } else if (cause != "disk full") {
        standIn.emplace(cause);
        QVERIFY(standIn->made);
    }
    QElapsedTimer clock;
    clock.start();
    frmMDI::instance();
    QVERIFY2(clock.elapsed() < SettingsFileStandIn::kReleaseMs, qPrintable(QString::number(clock.elapsed())));
    std::optional<FileSizeLimit> full;
    if (cause == "disk full") {
        QVERIFY(env.messages.isEmpty());
        full.emplace(0);
    }
    frmUtil::instance().USOption->click();
    QTRY_COMPARE(env.messages.size(), 1);
    QCOMPARE(env.messages.first().icon, MessageBox::Icon::Exclamation);
    QCOMPARE(env.messages.first().text, Lang[665].arg(Settings::fileName(), reason));
    QVERIFY2(Lang[665].startsWith(QStringLiteral("Kelvaro cannot store its settings in %1 (%2).")), qPrintable(Lang[665]));
    frmUtil::instance().MetricOption->click();
    frmUtil::instance().USOption->click();
    QTest::qWait(50);
    QCOMPARE(env.messages.size(), 1);
    QCOMPARE(Settings::get(QStringLiteral("US_METRIC")), QStringLiteral("us"));
    full.reset();
}

void tst_Startup::settingsBoxAdvisesWhatFitsTheReason_data()
{
    QTest::addColumn<QString>("cause");
    QTest::addColumn<int>("reason"); // the system's error number said
    QTest::addColumn<int>("advice"); // the text that follows the box's first sentences
    QTest::newRow("a file system mounted read-only") << "read-only" << int(EROFS) << 667;
    QTest::newRow("a full disk") << "full" << int(ENOSPC) << 666;
    QTest::newRow("settings another user's") << "not the user's" << int(EACCES) << 27;
}

// The box that says the settings cannot be stored advises only what helps against its reason:
// room on a full disk, never on a file system mounted read-only.
void tst_Startup::settingsBoxAdvisesWhatFitsTheReason()
{
    QFETCH(QString, cause);
    QFETCH(int, reason);
    QFETCH(int, advice);
    TestEnvironment env;
    frmMDI::instance();
    QVERIFY(env.messages.isEmpty());
    const QString folder = QFileInfo(Settings::fileName()).absolutePath();
    std::optional<PrivateMount> mount;
    std::optional<OtherUser::Scope> user;
    if (cause == "not the user's") {
        user.emplace();
        if (!user->active())
            QSKIP("the tests run as a user who may not become another");
    } else {
        mount.emplace(folder, cause == "full" ? PrivateMount::Kind::Full : PrivateMount::Kind::ReadOnly);
        if (!mount->active())
            QSKIP("the tests run without the right to mount a file system of their own");
    }
    frmUtil::instance().USOption->click();
    QTRY_COMPARE(env.messages.size(), 1);
    user.reset();
    const QString why = QString::fromLocal8Bit(std::strerror(reason));
    QCOMPARE(env.messages.first().text, Lang[665].arg(Settings::fileName(), why) + ' ' + Lang[advice]);
    for (int other : {666, 667, 27})
        QVERIFY(other == advice || !env.messages.first().text.contains(Lang[other]));
    QCOMPARE(Settings::get(QStringLiteral("US_METRIC")), QStringLiteral("us")); // held for the session
}

void tst_Startup::unwritableFolderIsReportedAsSuch()
{
    TestEnvironment env;
    // The copy cannot be made: a folder of that name stands where it goes, as good as a program
    // folder the user may not write into (the tests run as a user who may write anywhere).
    QVERIFY(QDir(env.programFolder()).mkdir(QStringLiteral("Codes.bak")));

    QVERIFY_THROWS_EXCEPTION(ProgramEnded, frmMDI::instance());
    QCOMPARE(env.messages.size(), 1);
    QCOMPARE(env.messages.first().icon, MessageBox::Icon::Critical);
    QVERIFY2(env.messages.first().text.startsWith("Kelvaro cannot write into its program folder "
                                                  + env.programFolder() + " (Codes.bak could not be made)"),
             qPrintable(env.messages.first().text));
    QVERIFY(!env.messages.first().text.contains(QStringLiteral("File-ERROR")));
}

void tst_Startup::installedProgramWritesIntoTheUsersDataFolder()
{
    QTemporaryDir root;
    enterInstallation(root, root.filePath(QStringLiteral("home/.local/share")));
    const QDir data(root.filePath(QStringLiteral("home/.local/share/Kelvaro")));
    const QStringList delivered = QDir(root.filePath(QStringLiteral("share/kelvaro"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    {
        TestEnvironment env;
        frmMDI::instance();
        QVERIFY(env.messages.isEmpty());
        QCOMPARE(env.programFolder(), data.path());
        QVERIFY(!logLines(env).isEmpty());
        QVERIFY(data.exists(QStringLiteral("Default.jpg")));
        // The checked copies were made there, and removed after the check.
        QVERIFY(!data.exists(QStringLiteral("Codes.bak")) && !data.exists(QStringLiteral("English.bak")));
        QCOMPARE(frmUtil::instance().liveLinkImage->pixmap().size(), QSize(200, 150)); // read from share/kelvaro
    }
    QCOMPARE(QDir(root.filePath(QStringLiteral("share/kelvaro"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), delivered);
    QVERIFY(QDir(root.filePath(QStringLiteral("bin"))).isEmpty());
    leaveInstallation();
}

void tst_Startup::installedProgramKeepsWhatItSavesOutOfThePrefix()
{
    QTemporaryDir root, home;
    enterInstallation(root, home.filePath(QStringLiteral(".local/share")));
    const auto left = qScopeGuard(leaveInstallation);
    const QStringList prefix = TestFiles::filesBelow(root.path());
    const QDir data(home.filePath(QStringLiteral(".local/share/Kelvaro")));
    // The "Live Link" pictures' server: one picture for every name.
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    QVERIFY(buffer.open(QIODevice::WriteOnly) && picture.save(&buffer, "JPG"));
    connect(&server, &QTcpServer::newConnection, this, [&] {
        while (QTcpSocket *socket = server.nextPendingConnection())
            connect(socket, &QTcpSocket::readyRead, socket, [socket, &jpeg] {
                if (!socket->readAll().contains("\r\n\r\n"))
                    return;
                socket->write("HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: " + QByteArray::number(jpeg.size())
                              + "\r\n\r\n" + jpeg);
                socket->disconnectFromHost();
            });
    });
    {
        TestEnvironment env;
        frmMDI::instance();
        QVERIFY(env.messages.isEmpty());
        // Every save window takes the name it proposes in the folder it opens.
        QStringList offered;
        FileDialog::setInterceptor([&](const FileDialog::Request &r) {
            offered << QDir::cleanPath(r.folder);
            return FileDialog::Result{r.folder + QLatin1Char('/') + r.fileName};
        });

        AddTraffic(QStringLiteral("a line"));
        frmMain::instance().SaveEvents_Click();
        QCOMPARE(QDir(data.filePath(QStringLiteral("Events"))).entryList({"*.txt"}).size(), 1);

        frmPrintNew &report = frmPrintNew::instance();
        report.showWindow();
        report.SaveButton_Click();
        QCOMPARE(QDir(data.filePath(QStringLiteral("Report"))).entryList({"*.htm"}).size(), 1);
        QCOMPARE(offered, (QStringList{data.filePath(QStringLiteral("Events")), data.filePath(QStringLiteral("Report"))}));

        frmUtil &util = frmUtil::instance();
        util.XPStyle->click();
        QVERIFY(data.exists(QStringLiteral("Kelvaro.exe.manifest")));
        QCOMPARE(env.messages.size(), 1); // the restart it asks for

        Settings::save(frmUtil::kPictureHostKey, QStringLiteral("127.0.0.1:%1").arg(server.serverPort()));
        util.chkPicUpdate->setChecked(true);
        util.Form_Activate(); // the run's download
        for (int k = 1; k <= PictureRotation::kCount; ++k)
            QCOMPARE(QImage(data.filePath(PictureRotation::fileName(k))).size(), picture.size());
        // One the rotation cannot read is replaced by the default picture, in the same folder.
        QFile broken(data.filePath(PictureRotation::fileName(util.PicIndex())));
        QVERIFY(broken.open(QIODevice::WriteOnly | QIODevice::Truncate) && broken.write("no picture") > 0);
        broken.close();
        util.pictureRotationTimer_Timer();
        QCOMPARE(QImage(broken.fileName()).size(), QImage(data.filePath(QStringLiteral("Default.jpg"))).size());
    }
    QCOMPARE(TestFiles::filesBelow(root.path()), prefix);
}

void tst_Startup::unwritableDataFolderIsReportedAsSuch()
{
    QTemporaryDir root;
    // A file stands where the data folder's parent goes: nothing can be made there.
    QFile blocker(root.filePath(QStringLiteral("blocked")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    enterInstallation(root, blocker.fileName());
    {
        TestEnvironment env;
        QVERIFY_THROWS_EXCEPTION(ProgramEnded, frmMDI::instance());
        QCOMPARE(env.messages.size(), 1);
        QCOMPARE(env.messages.first().icon, MessageBox::Icon::Critical);
        QCOMPARE(env.messages.first().text, Lang[894] + QLatin1Char(' ') + blocker.fileName()
                                                 + QStringLiteral("/Kelvaro (Codes.bak).\r\n") + Lang[895]);
        QVERIFY(!Lang[894].isEmpty() && !Lang[895].isEmpty());
    }
    leaveInstallation();
}

void tst_Startup::fullDiskIsReportedAsSuch_data()
{
    QTest::addColumn<bool>("installed");
    QTest::newRow("program folder") << false;
    QTest::newRow("installed, the user's data folder") << true;
}

// The disk takes no byte from the start on: the copy the check reads cannot be made, which is
// said with the system's reason, and neither it nor the picture is left behind empty.
void tst_Startup::fullDiskIsReportedAsSuch()
{
    QFETCH(bool, installed);
    QTemporaryDir root;
    if (installed)
        enterInstallation(root, root.filePath(QStringLiteral("home/.local/share")));
    const auto left = qScopeGuard([installed] {
        if (installed)
            leaveInstallation();
    });
    TestEnvironment env;
    {
        const FileSizeLimit full(0);
        QVERIFY_THROWS_EXCEPTION(ProgramEnded, frmMDI::instance());
    }
    QCOMPARE(env.messages.size(), 1);
    QCOMPARE(env.messages.first().icon, MessageBox::Icon::Critical);
    const QString reason = QString::fromLocal8Bit(std::strerror(EFBIG));
    const QString folder = env.programFolder();
    QCOMPARE(env.messages.first().text,
             installed ? Lang[894] + QLatin1Char(' ') + folder + QStringLiteral(" (Codes.bak): ") + reason + QStringLiteral(".\r\n")
                             + Lang[668]
                       : QStringLiteral("Kelvaro cannot write into its program folder %1 (Codes.bak could not be made: %2).\r\n"
                                        "Free some space on its disk and start Kelvaro again.")
                             .arg(folder, reason));
    QVERIFY(!Lang[668].isEmpty());
    for (const char *name : {"Default.jpg", "Codes.bak", "English.bak"})
        QVERIFY2(!QFile::exists(env.file(QLatin1String(name))), name);
    QCOMPARE(QDir(folder).entryList({"*.part"}, QDir::Files | QDir::Hidden), QStringList{});
}

void tst_Startup::exitWithPortClosedStoresPositions()
{
    TestEnvironment env;
    frmMDI::instance();
    QVERIFY_THROWS_EXCEPTION(ProgramEnded, frmControl::instance().cmdExit_Click());
    QVERIFY(WaitBox::instance().isVisible());
    QCOMPARE(WaitBox::instance().windowTitle(), QStringLiteral("KELVARO - ") + Lang[28]);
    for (const char *key : {"CalculatorX", "CalculatorY", "ASCIITableX", "ASCIITableY"})
        QVERIFY2(!Settings::get(QString::fromLatin1(key)).isEmpty(), key);
    QVERIFY(message(logLines(env).last()) == QStringLiteral("Control: 'End' - Command"));
}

void tst_Startup::idleProgramWakesAtMostOnceASecond()
{
    // Started as a user starts it, no port open, the mouse over the utilities window's links.
    TestEnvironment env;
    frmMDI &mdi = frmMDI::instance();
    mdi.show();
    QVERIFY(QTest::qWaitForWindowExposed(&mdi));
    frmControl::instance().cmdUtil_Click();
    QVERIFY(frmUtil::instance().isShown());
    QTest::qWait(200); // what the start itself set going
    DiscoveryDialogs::setDefaultAnswers(false); // the test's own helper, not the program
    // A focused field's caret blinks at the desktop's rate.
    const int flashTime = QApplication::cursorFlashTime();
    QApplication::setCursorFlashTime(0);
    const auto restore = qScopeGuard([flashTime] { QApplication::setCursorFlashTime(flashTime); });
    TimerEvents timers;
    QTest::qWait(3000);
    int wakes = 0;
    for (const int n : std::as_const(timers.byReceiver))
        wakes += n;
    QString seen;
    for (auto it = timers.byReceiver.cbegin(); it != timers.byReceiver.cend(); ++it)
        seen += QStringLiteral("%1: %2; ").arg(it.key()).arg(it.value());
    QVERIFY2(wakes <= 3, qPrintable(seen));
}

QTEST_MAIN(tst_Startup)
#include "tst_startup.moc"
