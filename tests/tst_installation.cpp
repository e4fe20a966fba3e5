// An installation into a temporary prefix, used by a user who may not write it (nobody, when the
// tests run as root): the installed programs start, connect, read codes and keep the user's files
// in the user's folders; the menu entry and the metadata validate; the completion offers what
// kelvaro-cli accepts; the Debian package holds what the installation holds.
#include "sim/Presets.h"
#include "sim/Pty.h"
#include "sim/Simulator.h"
#include "support/CoreTestEnvironment.h"
#include "support/OtherUser.h"
#include "support/TestFiles.h"

#include <QDirIterator>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>

namespace {

struct Run
{
    int status = -1; // -1: did not start, crashed or timed out
    QString out;
    QString err;
};

const QString kVersion =
    QStringLiteral("%1.%2.%3").arg(KELVARO_VERSION_MAJOR).arg(KELVARO_VERSION_MINOR).arg(KELVARO_VERSION_PATCH);

// Runs a program and waits in the event loop, so that the simulator of this thread answers.
// As the user, the process has the user's group alone, or the one given.
Run run(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment, bool asUser,
        int timeoutMs = 60000, const QString &folder = QDir::tempPath(), gid_t group = OtherUser::kGid)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(folder);
    if (asUser && OtherUser::available())
        process.setChildProcessModifier([group] { OtherUser::becomeForGoodWithGroup(group); });
    QSignalSpy finished(&process, &QProcess::finished);
    process.start(program, arguments);
    if (!process.waitForStarted() || !finished.wait(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return {-1, QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

QString tool(const char *name)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

using TestFiles::filesBelow;

// Starts a window program as the user and ends it once the log in the folder it writes says the
// frame has loaded (a message box would hold the start before that line): status 0 when it got
// there, else -1 with what it wrote on standard error.
Run runUntilLoaded(const QString &path, const QProcessEnvironment &environment, const QString &written,
                   const QStringList &arguments = {})
{
    QProcess program;
    program.setProcessEnvironment(environment);
    if (OtherUser::available())
        program.setChildProcessModifier(OtherUser::becomeForGood);
    program.start(path, arguments);
    if (!program.waitForStarted())
        return {};
    const QString log = written + QStringLiteral("/Log/KelvaroLog.txt");
    const bool ended = QTest::qWaitFor([&] {
        return TestFiles::contents(log).contains("Form MDI successfully loaded !")
               || program.state() == QProcess::NotRunning;
    }, 30000);
    const bool running = ended && program.state() == QProcess::Running;
    program.kill();
    program.waitForFinished();
    return {running ? 0 : -1, QString(), QString::fromUtf8(program.readAllStandardError())};
}

// An X server of its own, on the first free display, with the options given: the display's name
// (":N"), empty when it did not start.
QString startXServer(QProcess &server, const QStringList &options = {})
{
    server.start(tool("Xvfb"), QStringList{"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1024x768x24"} + options);
    if (!server.waitForStarted() || !QTest::qWaitFor([&] { return server.canReadLine(); }, 30000))
        return {};
    return QLatin1Char(':') + QString::fromLatin1(server.readLine().trimmed());
}

// An authority file as an X server reads it (-auth): one cookie for every display, so that the
// server lets in only clients that hold it.
QByteArray xAuthority()
{
    const auto field = [](const QByteArray &bytes) {
        return QByteArray(1, char(bytes.size() >> 8)) + char(bytes.size() & 0xff) + bytes;
    };
    return QByteArray("\xff\xff", 2) + field({}) + field({}) + field("MIT-MAGIC-COOKIE-1")
           + field(QByteArray::fromHex("00112233445566778899aabbccddeeff"));
}

// The width and height a PNG file's header gives.
QSize pngSize(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray head = file.read(24);
    if (head.size() < 24 || !head.startsWith("\x89PNG"))
        return {};
    const auto number = [&](int at) { return int(qFromBigEndian<quint32>(head.constData() + at)); };
    return {number(16), number(20)};
}

// kelvaro-cli's commands, each with what it needs besides options.
const QMap<QString, QStringList> kCommands{
    {"ports", {}}, {"info", {}}, {"codes", {}}, {"clear", {}}, {"live", {"010C"}}, {"raw", {"ATI"}}, {"tests", {}},
    {"export", {"/nonexistent.obd2met"}},
};

// A folder its owner writes and everyone walks.
constexpr QFile::Permissions kWalkable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                         | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;

void setWritable(const QString &folder, bool writable)
{
    QDirIterator it(folder, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    QStringList folders{folder};
    while (it.hasNext())
        folders << it.next();
    for (const QString &f : folders) {
        const QFile::Permissions p = QFile::permissions(f);
        QFile::setPermissions(f, writable ? p | QFile::WriteOwner : p & ~(QFile::WriteOwner | QFile::WriteUser));
    }
}

} // namespace

class tst_Installation : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void installationHoldsEveryPart();
    void menuEntryAndMetadataValidate();
    void windowProgramStartsForTheUser();
    void windowProgramWithoutDisplaySaysSo_data();
    void windowProgramWithoutDisplaySaysSo();
    void windowProgramOffThePathNamesItsPath_data();
    void windowProgramOffThePathNamesItsPath();
    void menuEntryNamesTheWindowsClass();
    void writableProgramFolderKeepsItsFilesBesideItself();
    void windowsKeepTheUsersFilesInTheUsersFolders();
    void cliReadsCodesForTheUser();
    void cliExplainsAPortTheUserMayNotOpen_data();
    void cliExplainsAPortTheUserMayNotOpen();
    void completionOffersWhatEachCommandAccepts_data();
    void completionOffersWhatEachCommandAccepts();
    void packageHoldsTheInstallation();
    void packageVersionGrowsWithTheCommits();
    void readmeCommandsInstallWhatThePackageNeeds();
    void licenceIsTheGplVersionThreeOrLater();

private:
    QProcessEnvironment userEnvironment() const;
    QString installed(const QString &path) const { return m_prefix.filePath(path); }
    QString userName() const;

    QTemporaryDir m_prefix;
    QTemporaryDir m_home;
    sim::Pty m_denied; // a device of root's (or made unreadable), which the user may not open
    sim::Pty m_joined; // a device of the user's group in the database (when the tests run as root)
};

void tst_Installation::initTestCase()
{
    QVERIFY(m_prefix.isValid() && m_home.isValid());
    const Run install = run(QStringLiteral(KELVARO_CMAKE), {"--install", KELVARO_BUILD_DIR, "--prefix", m_prefix.path()},
                            QProcessEnvironment::systemEnvironment(), false, 120000);
    QVERIFY2(install.status == 0, qPrintable(install.out + install.err));

    // The user walks the installation and owns the home folder; it may write nowhere else.
    QVERIFY(QFile::setPermissions(m_prefix.path(), kWalkable));
    QVERIFY(QFile::setPermissions(m_home.path(), kWalkable));
    if (OtherUser::available())
        QCOMPARE(::chown(QFile::encodeName(m_home.path()).constData(), OtherUser::kUid, OtherUser::kGid), 0);
    else
        setWritable(m_prefix.path(), false);

    QVERIFY2(m_denied.open(), qPrintable(m_denied.errorText()));
    if (!OtherUser::available())
        QVERIFY(QFile::setPermissions(m_denied.slavePath(), {}));
    QVERIFY2(m_joined.open(), qPrintable(m_joined.errorText()));
    if (OtherUser::available()) {
        QCOMPARE(::chown(QFile::encodeName(m_joined.slavePath()).constData(), 0, OtherUser::kGid), 0);
        QVERIFY(QFile::setPermissions(m_joined.slavePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup
                                                                 | QFile::WriteGroup));
    }
}

void tst_Installation::cleanupTestCase()
{
    setWritable(m_prefix.path(), true); // so that the folder can be removed by a user other than root
}

QProcessEnvironment tst_Installation::userEnvironment() const
{
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    environment.insert(QStringLiteral("HOME"), m_home.path());
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("KELVARO_COM_PORTS"), QString()); // no real device, ever
    const QProcessEnvironment mine = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"})
        if (mine.contains(QLatin1String(name)))
            environment.insert(QLatin1String(name), mine.value(QLatin1String(name)));
    return environment;
}

QString tst_Installation::userName() const
{
    const struct passwd *user = ::getpwuid(OtherUser::available() ? OtherUser::kUid : ::geteuid());
    return user ? QString::fromLocal8Bit(user->pw_name) : QStringLiteral("$USER");
}

void tst_Installation::installationHoldsEveryPart()
{
    const QStringList files = filesBelow(m_prefix.path());
    QStringList expected{
        "bin/kelvaro", "bin/kelvaro-cli",
        "share/applications/org.kelvaro.Kelvaro.desktop",
        "share/metainfo/org.kelvaro.Kelvaro.metainfo.xml",
        "share/man/man1/kelvaro.1.gz", "share/man/man1/kelvaro-cli.1.gz",
        "share/bash-completion/completions/kelvaro-cli",
        "share/doc/kelvaro/copyright", "share/doc/kelvaro/changelog.gz",
    };
    for (const char *table : {"English", "German", "Italiano", "French", "Czech", "Rumanian", "Codes", "Vehicles"})
        expected << QStringLiteral("share/kelvaro/%1.dbf").arg(QLatin1String(table));
    for (const char *picture : {"kelvaro.gif", "MilOn.png", "MilOff.png", "UtilDefault.png", "Connector.png"})
        expected << QStringLiteral("share/kelvaro/") + QLatin1String(picture);
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString icon = QStringLiteral("share/icons/hicolor/%1x%1/apps/org.kelvaro.Kelvaro.png").arg(size);
        expected << icon;
        QCOMPARE(pngSize(installed(icon)), QSize(size, size));
    }
    expected.sort();
    QCOMPARE(files, expected);
    QVERIFY(QFileInfo(installed("bin/kelvaro")).isExecutable());

    // The manual pages name the folder this installation put the tables in, and their footer the
    // version of the package, which kelvaro-cli names.
    const QString tables = QString(installed("share/kelvaro/")).replace(QLatin1Char('-'), QStringLiteral("\\-"));
    const QString version = run(installed("bin/kelvaro-cli"), {"--version"}, userEnvironment(), true).out.section(' ', 1).trimmed();
    QVERIFY2(version.startsWith(kVersion), qPrintable(version));
    for (const char *page : {"kelvaro.1.gz", "kelvaro-cli.1.gz"}) {
        const Run text = run(tool("gzip"), {"-dc", installed(QStringLiteral("share/man/man1/") + QLatin1String(page))},
                             QProcessEnvironment::systemEnvironment(), false);
        QVERIFY2(text.out.contains(QStringLiteral("\n.I ") + tables + QLatin1Char('\n')), page);
        QVERIFY2(!text.out.contains(QLatin1String("/usr/share/kelvaro")), page);
        const QString footer = text.out.section(QStringLiteral(".TH "), 1).section(QLatin1Char('\n'), 0, 0);
        QVERIFY2(footer.contains(QStringLiteral(" \"Kelvaro %1\" ").arg(version)), qPrintable(footer + " / " + version));
    }
}

void tst_Installation::menuEntryAndMetadataValidate()
{
    const QString desktop = tool("desktop-file-validate");
    const QString appstream = tool("appstreamcli");
    if (desktop.isEmpty() || appstream.isEmpty())
        QSKIP("desktop-file-validate (desktop-file-utils) or appstreamcli (appstream) is missing");
    const Run entry = run(desktop, {installed("share/applications/org.kelvaro.Kelvaro.desktop")},
                          QProcessEnvironment::systemEnvironment(), false);
    QVERIFY2(entry.status == 0 && entry.out.isEmpty(), qPrintable(entry.out + entry.err)); // no warning either
    const Run metadata = run(appstream, {"validate", "--no-net", installed("share/metainfo/org.kelvaro.Kelvaro.metainfo.xml")},
                             QProcessEnvironment::systemEnvironment(), false);
    QVERIFY2(metadata.status == 0, qPrintable(metadata.out + metadata.err));
    QVERIFY2(!metadata.out.contains(QLatin1String("W: ")), qPrintable(metadata.out));
}

void tst_Installation::windowProgramStartsForTheUser()
{
    const QString data = m_home.filePath(QStringLiteral(".local/share/Kelvaro"));
    const auto log = [&] { return TestFiles::contents(data + QStringLiteral("/Log/KelvaroLog.txt")); };
    const Run start = runUntilLoaded(installed("bin/kelvaro"), userEnvironment(), data);
    QVERIFY2(start.status == 0, qPrintable(start.err));
    QVERIFY2(log().contains("MAIN: Check files successfully !"), log().constData());
    QVERIFY(QFile::exists(data + QStringLiteral("/Default.jpg")));
    QVERIFY(!QFile::exists(data + QStringLiteral("/Codes.bak")));
}

void tst_Installation::windowProgramWithoutDisplaySaysSo_data()
{
    // What the user's environment sets ("NAME=value") or lacks ("NAME"); %r is an empty folder,
    // %x an X server that lets in no client without its cookie.
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("reason"); // empty: the program starts
    const QStringList noPlatform{"QT_QPA_PLATFORM"};
    QTest::newRow("no display variables") << noPlatform << QStringList()
                                          << "neither DISPLAY nor WAYLAND_DISPLAY is set";
    QTest::newRow("X11 named, DISPLAY unset") << QStringList{"QT_QPA_PLATFORM=xcb"} << QStringList() << "DISPLAY is not set";
    QTest::newRow("X display not running") << QStringList{"QT_QPA_PLATFORM", "DISPLAY=:32123"} << QStringList()
                                           << "the X display :32123 is not running or cannot be reached";
    QTest::newRow("X display refusing the user (root's shell)")
        << QStringList{"QT_QPA_PLATFORM", "DISPLAY=%x"} << QStringList()
        << "the X display %x refuses this user: Authorization required, but no authorization protocol specified";
    QTest::newRow("X display named by -display") << QStringList{"QT_QPA_PLATFORM=xcb"}
                                                 << QStringList{"-display", ":32123"}
                                                 << "the X display :32123 is not running or cannot be reached";
    QTest::newRow("Wayland session, no runtime folder (su)")
        << QStringList{"QT_QPA_PLATFORM", "XDG_SESSION_TYPE=wayland", "WAYLAND_DISPLAY=wayland-0", "XDG_RUNTIME_DIR"}
        << QStringList() << "XDG_RUNTIME_DIR, which holds the Wayland display wayland-0, is not set; DISPLAY is not set";
    QTest::newRow("Wayland and X11 named, neither there")
        << QStringList{"QT_QPA_PLATFORM=wayland;xcb", "XDG_RUNTIME_DIR=%r", "DISPLAY=:32123"} << QStringList()
        << "no Wayland display listens at %r/wayland-0; the X display :32123 is not running or cannot be reached";
    QTest::newRow("offscreen named by -platform") << noPlatform << QStringList{"-platform", "offscreen"} << QString();
    QTest::newRow("offscreen after X11 in the list") << QStringList{"QT_QPA_PLATFORM=xcb;offscreen"} << QStringList()
                                                     << QString();
}

void tst_Installation::windowProgramWithoutDisplaySaysSo()
{
    QFETCH(QStringList, settings);
    QFETCH(QStringList, arguments);
    QFETCH(QString, reason);
    QTemporaryDir home, runtime;
    QVERIFY(QFile::setPermissions(home.path(), kWalkable));
    if (OtherUser::available())
        QCOMPARE(::chown(QFile::encodeName(home.path()).constData(), OtherUser::kUid, OtherUser::kGid), 0);
    QProcess server;
    const auto stopServer = qScopeGuard([&] {
        server.kill();
        server.waitForFinished();
    });
    QString display;
    QTemporaryFile authority; // read again at each of the server's resets, so kept for its life
    if (settings.join(QLatin1Char(' ')).contains(QLatin1String("%x"))) {
        if (tool("Xvfb").isEmpty())
            QSKIP("Xvfb (xvfb) is missing");
        QVERIFY(authority.open() && authority.write(xAuthority()) > 0 && authority.flush());
        display = startXServer(server, {"-auth", authority.fileName()});
        QVERIFY(!display.isEmpty());
    }
    const auto filledIn = [&](QString text) {
        return text.replace(QLatin1String("%r"), runtime.path()).replace(QLatin1String("%x"), display);
    };
    reason = filledIn(reason);

    QProcessEnvironment environment = userEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    // Installed, the program is a command of the terminal.
    environment.insert(QStringLiteral("PATH"), installed(QStringLiteral("bin")) + QStringLiteral(":/usr/bin:/bin"));
    for (const QString &setting : std::as_const(settings)) {
        if (setting.contains(QLatin1Char('=')))
            environment.insert(setting.section(QLatin1Char('='), 0, 0), filledIn(setting.section(QLatin1Char('='), 1)));
        else
            environment.remove(setting);
    }
    const QString program = installed("bin/kelvaro");
    if (reason.isEmpty()) {
        const Run start = runUntilLoaded(program, environment, home.filePath(QStringLiteral(".local/share/Kelvaro")), arguments);
        QVERIFY2(start.status == 0, qPrintable(start.err));
        return;
    }
    // One line, in place of the toolkit's advice to reinstall, and nothing written.
    const Run start = run(program, arguments, environment, true);
    QCOMPARE(start.status, 1);
    QCOMPARE(start.out, QString());
    QVERIFY2(start.err.startsWith(QStringLiteral("kelvaro: no display was found (%1): start Kelvaro from the menu of the "
                                                 "desktop, or type kelvaro in a terminal of the desktop session as the "
                                                 "user logged in there (")
                                      .arg(reason)),
             qPrintable(start.err));
    QVERIFY2(start.err.endsWith(QLatin1String("; kelvaro-cli needs no display\n")) && start.err.count(QLatin1Char('\n')) == 1,
             qPrintable(start.err));
    QCOMPARE(filesBelow(home.path()), QStringList());
}

void tst_Installation::windowProgramOffThePathNamesItsPath_data()
{
    // The program, and how its path is typed into a terminal.
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("typed"); // empty: as it is; %1 stands for a folder of the test
    QTest::newRow("the build folder's, as the README starts it") << QStringLiteral(KELVARO_BUILD_DIR "/app/kelvaro") << "";
    QTest::newRow("installed where no terminal looks") << installed(QStringLiteral("bin/kelvaro")) << "";
    QTest::newRow("a copy in a folder with a blank and a quote") << QStringLiteral("Kelvaro's copy/kelvaro")
                                                                 << QStringLiteral("'%1/Kelvaro'\\''s copy/kelvaro'");
}

void tst_Installation::windowProgramOffThePathNamesItsPath()
{
    QFETCH(QString, program);
    QFETCH(QString, typed);
    // Neither the menu nor a command kelvaro starts a copy that is not installed: its own path does.
    QTemporaryDir home;
    QVERIFY(home.isValid());
    if (QDir::isRelativePath(program)) {
        QVERIFY(QDir(home.path()).mkpath(QFileInfo(program).path()));
        QVERIFY(QFile::copy(QStringLiteral(KELVARO_BUILD_DIR "/app/kelvaro"), home.filePath(program)));
        program = home.filePath(program);
        typed = typed.arg(QFileInfo(home.path()).canonicalFilePath());
    }
    if (typed.isEmpty())
        typed = QFileInfo(program).canonicalFilePath();
    QProcessEnvironment environment = userEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    const Run start = run(program, {}, environment, false);
    QCOMPARE(start.status, 1);
    QCOMPARE(start.err, QStringLiteral("kelvaro: no display was found (neither DISPLAY nor WAYLAND_DISPLAY is set): start "
                                       "Kelvaro by typing %1 in a terminal of the desktop session as the user logged in "
                                       "there (not through sudo or su, nor over ssh without -X); kelvaro-cli needs no "
                                       "display\n")
                            .arg(typed));
}

void tst_Installation::menuEntryNamesTheWindowsClass()
{
    const QString xvfb = tool("Xvfb");
    const QString xdotool = tool("xdotool");
    const QString xprop = tool("xprop");
    if (xvfb.isEmpty() || xdotool.isEmpty() || xprop.isEmpty())
        QSKIP("Xvfb (xvfb), xdotool or xprop (x11-utils) is missing");
    QFile entry(installed("share/applications/org.kelvaro.Kelvaro.desktop"));
    QVERIFY(entry.open(QIODevice::ReadOnly));
    const QString wanted =
        QString::fromUtf8(entry.readAll()).section(QStringLiteral("\nStartupWMClass="), 1).section(QLatin1Char('\n'), 0, 0);
    QVERIFY(!wanted.isEmpty());

    QProcess server;
    const QString display = startXServer(server);
    const auto stopServer = qScopeGuard([&] {
        server.kill();
        server.waitForFinished();
    });
    QVERIFY(!display.isEmpty());
    QProcessEnvironment environment = userEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DISPLAY"), display);
    // On a display the toolkit loads the system's keyboard library, which hands the C library's
    // number parsing strings that end inside its own buffer without a NUL. The sanitizer builds'
    // strict string check reports that as an overflow and ends the program at its start; the check
    // stays on for everything else, the program's own code included.
    QString sanitizer = environment.value(QStringLiteral("ASAN_OPTIONS"));
    if (!sanitizer.isEmpty()) {
        sanitizer.replace(QStringLiteral("strict_string_checks=1"), QStringLiteral("strict_string_checks=0"));
        environment.insert(QStringLiteral("ASAN_OPTIONS"), sanitizer);
    }

    QProcess program;
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::MergedChannels);
    if (OtherUser::available())
        program.setChildProcessModifier(OtherUser::becomeForGood);
    program.start(installed("bin/kelvaro"));
    QVERIFY(program.waitForStarted());
    const auto stopProgram = qScopeGuard([&] {
        program.kill();
        program.waitForFinished();
    });
    // The class of the program's shown windows, as a window manager reads it.
    QString classes;
    // Ends with a class or with the program; which of them the comparison below tells.
    (void)QTest::qWaitFor([&] {
        const Run windows = run(xdotool, {"search", "--onlyvisible", "--pid", QString::number(program.processId())},
                                environment, false);
        const QString window = windows.out.section(QLatin1Char('\n'), 0, 0);
        if (!window.isEmpty())
            classes = run(xprop, {"-id", window, "WM_CLASS"}, environment, false).out.trimmed();
        return !classes.isEmpty() || program.state() == QProcess::NotRunning;
    }, 30000);
    const QString expected = QStringLiteral("WM_CLASS(STRING) = \"kelvaro\", \"%1\"").arg(wanted);
    if (classes != expected) {
        // A program that ended, or showed no window, tells why in what it wrote.
        program.kill();
        program.waitForFinished();
        const QString output = QString::fromLocal8Bit(program.readAll());
        QVERIFY2(classes == expected, qPrintable(QStringLiteral("class \"%1\", wanted \"%2\"; the program wrote:\n%3")
                                                     .arg(classes, expected, output)));
    }
}

void tst_Installation::writableProgramFolderKeepsItsFilesBesideItself()
{
    // A copy of the build's program folder as the build made it (without what a start from it
    // wrote), which its user may write, and that user's home.
    QTemporaryDir copy, home;
    QHash<QString, QByteArray> delivered;
    const QDir built(QStringLiteral(KELVARO_APP_DIR));
    for (const QString &name : built.entryList(QDir::Files)) {
        if (!CoreTestEnvironment::deliveredFiles().contains(name) && !QFileInfo(built.filePath(name)).isExecutable())
            continue;
        QVERIFY(QFile::copy(built.filePath(name), copy.filePath(name)));
        delivered.insert(name, TestFiles::contents(built.filePath(name)));
    }
    for (const QString &folder : {copy.path(), home.path()}) {
        QVERIFY(QFile::setPermissions(folder, kWalkable));
        if (OtherUser::available())
            QCOMPARE(::chown(QFile::encodeName(folder).constData(), OtherUser::kUid, OtherUser::kGid), 0);
    }
    QProcessEnvironment environment = userEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));

    const Run start = runUntilLoaded(copy.filePath(QStringLiteral("kelvaro")), environment, copy.path());
    QVERIFY2(start.status == 0, qPrintable(start.err));

    // Its own files beside it, the delivered ones as they were, nothing in the user's data folder.
    QStringList written = filesBelow(copy.path());
    for (auto it = delivered.cbegin(); it != delivered.cend(); ++it) {
        QVERIFY2(TestFiles::contents(copy.filePath(it.key())) == it.value(), qPrintable(it.key()));
        written.removeOne(it.key());
    }
    QCOMPARE(written, (QStringList{"Default.jpg", "Log/KelvaroLog.txt"}));
    QCOMPARE(filesBelow(home.path()), QStringList{".config/Kelvaro/Kelvaro.ini"});
}

void tst_Installation::windowsKeepTheUsersFilesInTheUsersFolders()
{
    QProcessEnvironment environment = userEnvironment();
    environment.insert(QStringLiteral("KELVARO_INSTALLED_BIN"), installed("bin"));
    environment.insert(QStringLiteral("KELVARO_DENIED_DEVICE"), m_denied.slavePath());
    // A copy the user may run wherever the build lies (the project's libraries are linked in).
    QTemporaryDir programs;
    const QString test = programs.filePath(QStringLiteral("tst_installedwindows"));
    QVERIFY(QFile::copy(QStringLiteral(KELVARO_INSTALLED_WINDOWS_TEST), test));
    QVERIFY(QFile::setPermissions(programs.path(), kWalkable));
    const Run windows = run(test, {}, environment, true, 300000);
    QVERIFY2(windows.status == 0, qPrintable(windows.out + windows.err));
    QVERIFY2(!windows.out.contains(QLatin1String("SKIP")), qPrintable(windows.out));
}

void tst_Installation::cliReadsCodesForTheUser()
{
    sim::Simulator simulator(sim::presets::elm327v21(), sim::presets::can11WithCodes());
    QVERIFY2(simulator.start(), qPrintable(simulator.errorText()));
    QVERIFY(QFile::setPermissions(simulator.devicePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther
                                                              | QFile::WriteOther));
    const Run codes = run(installed("bin/kelvaro-cli"), {"codes", "--port", simulator.devicePath(), "--interface", "elm327"},
                          userEnvironment(), true);
    QVERIFY2(codes.status == 0, qPrintable(codes.err));
    QVERIFY2(codes.out.startsWith(QLatin1String("7E8\tstored\tP0133\t")), qPrintable(codes.out));
    QVERIFY(codes.out.contains(QLatin1String("\n7E8\tpending\tP0300\t")));
    QVERIFY(codes.err.isEmpty());
}

void tst_Installation::cliExplainsAPortTheUserMayNotOpen_data()
{
    QTest::addColumn<bool>("joined"); // the database gives the user the device's group, the session lacks it
    QTest::newRow("not in the group") << false;
    QTest::newRow("joined since logging in") << true;
}

void tst_Installation::cliExplainsAPortTheUserMayNotOpen()
{
    QFETCH(bool, joined);
    const struct group *own = ::getgrgid(OtherUser::kGid);
    if (joined && (!OtherUser::available() || !own))
        QSKIP("only root runs kelvaro-cli as another user in another group");
    const QString device = (joined ? m_joined : m_denied).slavePath();
    const Run codes = run(installed("bin/kelvaro-cli"), {"codes", "--port", device}, userEnvironment(), true, 60000,
                          QDir::tempPath(), joined ? OtherUser::kStaleGid : OtherUser::kGid);
    QCOMPARE(codes.status, 3);
    QVERIFY(codes.out.isEmpty());
    const QString advice =
        joined ? QStringLiteral("the group %1 lists this user, who has not logged in again since joining it: log out and "
                                "log in again")
                     .arg(QString::fromLocal8Bit(own->gr_name))
               : QStringLiteral("join the group dialout (sudo usermod -aG dialout %1), then log out and log in again")
                     .arg(userName());
    QCOMPARE(codes.err,
             QStringLiteral("kelvaro-cli: COM1 (%1) cannot be opened: this user may not open it; %2\n").arg(device, advice));
}

void tst_Installation::completionOffersWhatEachCommandAccepts_data()
{
    QTest::addColumn<QString>("command"); // empty: the position before the command
    QTest::newRow("before the command") << QString();
    for (auto it = kCommands.cbegin(); it != kCommands.cend(); ++it)
        QTest::newRow(qPrintable(it.key())) << it.key();
}

void tst_Installation::completionOffersWhatEachCommandAccepts()
{
    QFETCH(QString, command);
    const QString library = QStringLiteral("/usr/share/bash-completion/bash_completion");
    if (!QFile::exists(library))
        QSKIP("bash-completion is missing");

    // What the completion offers for "-" where the command is still to come, or after it.
    const bool before = command.isEmpty();
    const QString line = before ? QStringLiteral("kelvaro-cli -") : QStringLiteral("kelvaro-cli %1 -").arg(command);
    const QString script = QStringLiteral(
        "source %1; source %2; COMP_LINE='%3'; COMP_POINT=${#COMP_LINE}; COMP_WORDS=(%3); COMP_CWORD=%4;"
        " _kelvaro_cli kelvaro-cli - %5; printf '%s\\n' \"${COMPREPLY[@]}\"")
                               .arg(library, installed("share/bash-completion/completions/kelvaro-cli"), line)
                               .arg(before ? 1 : 2)
                               .arg(before ? QStringLiteral("kelvaro-cli") : command);
    const Run completion = run(QStringLiteral("/bin/bash"), {"-c", script}, userEnvironment(), true);
    QCOMPARE(completion.status, 0);
    QStringList offered = completion.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    offered.sort();

    // What kelvaro-cli accepts there: help (and, before the command, the version) wherever it
    // answers; every other option that a command following it does not refuse. A bad value of an
    // option every command takes follows, so that no call goes on to connect.
    const QList<QPair<QString, QString>> options{
        {"--port", "COM9"}, {"--interface", "elm327"}, {"--speed", "9600"}, {"--units", "metric"}, {"--language", "English"},
        {"--csv", "-"},     {"--seconds", "1"},        {"--count", "1"},    {"--yes", QString()},   {"--unit", "7E8"},
        {"--protocol", "6"}, {"--scan", QString()},    {"--verbose", QString()},
    };
    const QStringList commands = before ? kCommands.keys() : QStringList{command};
    QStringList accepted;
    QStringList answering{"-h", "--help"};
    if (before)
        answering << QStringLiteral("--version");
    for (const QString &option : answering) {
        const QStringList call =
            before ? QStringList{option} : QStringList{command} + kCommands.value(command) + QStringList{option};
        const Run cli = run(installed("bin/kelvaro-cli"), call, userEnvironment(), true);
        QVERIFY2(cli.err.isEmpty(), qPrintable(call.join(' ') + ": " + cli.err));
        if (cli.status == 0 && !cli.out.isEmpty())
            accepted << option;
    }
    for (const auto &[option, value] : options) {
        for (const QString &c : commands) {
            QStringList given{option};
            if (!value.isEmpty())
                given << value;
            QStringList call{c};
            call << kCommands.value(c);
            call = before ? given + call : call + given;
            call << (option == QLatin1String("--units") ? QStringList{"--language", "Klingon"} : QStringList{"--units", "imperial"});
            const Run cli = run(installed("bin/kelvaro-cli"), call, userEnvironment(), true);
            QVERIFY2(cli.status == 4, qPrintable(call.join(' ') + ": " + cli.err));
            if (!cli.err.contains(QStringLiteral(" takes no ") + option)) {
                accepted << option;
                break;
            }
        }
    }
    accepted.sort();
    QCOMPARE(offered, accepted);
}

void tst_Installation::packageHoldsTheInstallation()
{
    const QString dpkgDeb = tool("dpkg-deb");
    if (dpkgDeb.isEmpty() || tool("dpkg-shlibdeps").isEmpty())
        QSKIP("dpkg-deb or dpkg-shlibdeps (dpkg-dev) is missing");
    QTemporaryDir out;
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const Run made = run(QStringLiteral(KELVARO_CPACK), {"-G", "DEB", "-B", out.path()}, environment, false, 180000,
                         QStringLiteral(KELVARO_BUILD_DIR));
    QVERIFY2(made.status == 0, qPrintable(made.out + made.err));
    const QStringList packages = QDir(out.path()).entryList({"*.deb"});
    QCOMPARE(packages.size(), 1);
    const QString deb = out.filePath(packages.first());

    // A checkout's package is numbered after its commit, above the plain version, and its files
    // carry the commit's time.
    const Run version = run(dpkgDeb, {"--field", deb, "Version"}, environment, false);
    const QString packaged = version.out.trimmed();
    const Run arch = run(tool("dpkg"), {"--print-architecture"}, environment, false);
    QCOMPARE(packages.first(), QStringLiteral("kelvaro_%1_%2.deb").arg(packaged, arch.out.trimmed()));
    // kelvaro-cli names the package it came with, so that a report names the build and the
    // README's install command the one file.
    const Run cli = run(installed("bin/kelvaro-cli"), {"--version"}, userEnvironment(), true);
    QCOMPARE(cli.out, QStringLiteral("kelvaro-cli %1\n").arg(packaged));
    const QString git = tool("git");
    if (QFileInfo::exists(QStringLiteral(KELVARO_SOURCE_DIR "/.git")) && !git.isEmpty()) {
        const Run commit = run(git, {"-C", KELVARO_SOURCE_DIR, "log", "-1", "--format=%ct %h"}, environment, false);
        const QStringList head = commit.out.split(QLatin1Char(' '));
        QCOMPARE(head.size(), 2);
        QVERIFY2(packaged.startsWith(kVersion + QStringLiteral("+git")) && packaged.endsWith(QLatin1Char('.') + head[1].trimmed()),
                 qPrintable(packaged));
        QCOMPARE(run(tool("dpkg"), {"--compare-versions", packaged, "gt", kVersion}, environment, false).status, 0);
        QProcessEnvironment utc = environment;
        utc.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
        const QString listing = QStringLiteral("%1 --fsys-tarfile '%2' | tar -tv --full-time -f -; %1 --ctrl-tarfile '%2' | tar -tv --full-time -f -")
                                    .arg(dpkgDeb, deb);
        const Run entries = run(QStringLiteral("/bin/sh"), {"-c", listing}, utc, false);
        const QString time = QDateTime::fromSecsSinceEpoch(head[0].toLongLong(), Qt::UTC)
                                 .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        const QStringList lines = entries.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QVERIFY(lines.size() > 20);
        for (const QString &line : lines)
            QVERIFY2(line.contains(QLatin1Char(' ') + time + QLatin1Char(' ')), qPrintable(line + " / " + time));
    } else {
        QCOMPARE(packaged, kVersion);
    }

    // The package's files are the installation's, under /usr.
    const Run contents = run(dpkgDeb, {"--contents", deb}, environment, false);
    QStringList files;
    for (const QString &entry : contents.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (!entry.startsWith(QLatin1Char('d')))
            files << entry.section(QStringLiteral("./usr/"), 1);
    files.sort();
    QCOMPARE(files, filesBelow(m_prefix.path()));

    const Run fields = run(dpkgDeb, {"--field", deb, "Package", "Version", "Maintainer", "Depends", "Recommends", "Description"},
                           environment, false);
    QVERIFY2(fields.out.contains(QStringLiteral("Package: kelvaro\nVersion: %1\nMaintainer: ").arg(packaged)), qPrintable(fields.out));
    // The X11 window plugin comes with libqt6gui6; qt6-qpa-plugins holds none a desktop uses.
    const QString depends = fields.out.section(QStringLiteral("\nDepends: "), 1).section(QLatin1Char('\n'), 0, 0);
    for (const char *dependency : {"libqt6widgets6", "libqt6gui6", "libqt6serialport6", "libshp2"})
        QVERIFY2(depends.contains(QLatin1String(dependency)), dependency);
    QVERIFY2(!depends.contains(QLatin1String("qt6-qpa-plugins")), qPrintable(depends));
    QVERIFY2(fields.out.contains(QLatin1String("\nRecommends: qt6-wayland, qt6-translations-l10n, bluez\n")), qPrintable(fields.out));
    // Its manual pages name the folder the package puts the tables in.
    const QString unpack =
        QStringLiteral("%1 --fsys-tarfile '%2' | tar -xOf - ./usr/share/man/man1/kelvaro.1.gz | gzip -dc").arg(dpkgDeb, deb);
    const Run page = run(QStringLiteral("/bin/sh"), {"-c", unpack}, environment, false);
    QVERIFY2(page.out.contains(QLatin1String("\n.I /usr/share/kelvaro/\n")), qPrintable(page.out + page.err));
    QVERIFY(fields.out.contains(QLatin1String("Description: reader for the standard on-board diagnostics of cars\n ")));

    const QString lintian = tool("lintian");
    if (lintian.isEmpty())
        QSKIP("lintian is missing");
    const Run lint = run(lintian, {"--fail-on", "error,warning", "--display-info", deb}, environment, false, 180000);
    QVERIFY2(lint.status == 0, qPrintable(lint.out + lint.err));
    // The programs are hardened as Debian's are and carry no section they do not need.
    QStringList tags = {"binary-has-unneeded-section"};
#ifndef KELVARO_UNHARDENED_BUILD
    tags << "hardening-no-bindnow" << "hardening-no-fortify-functions" << "hardening-no-relro" << "hardening-no-pie";
#endif
    for (const QString &tag : std::as_const(tags))
        QVERIFY2(!lint.out.contains(tag), qPrintable(lint.out));
}

void tst_Installation::packageVersionGrowsWithTheCommits()
{
    const QString git = tool("git");
    const QString dpkg = tool("dpkg");
    if (git.isEmpty() || dpkg.isEmpty())
        QSKIP("git or dpkg is missing");
    // A checkout of its own with the project's changelog, its commits dated by the test.
    QTemporaryDir checkout;
    QVERIFY(QDir().mkpath(checkout.filePath(QStringLiteral("dist"))));
    QVERIFY(QFile::copy(QStringLiteral(KELVARO_SOURCE_DIR "/dist/changelog"), checkout.filePath(QStringLiteral("dist/changelog"))));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("SOURCE_DATE_EPOCH"));
    for (const char *name : {"GIT_AUTHOR_NAME", "GIT_COMMITTER_NAME"})
        environment.insert(QLatin1String(name), QStringLiteral("Kelvaro tests"));
    for (const char *name : {"GIT_AUTHOR_EMAIL", "GIT_COMMITTER_EMAIL"})
        environment.insert(QLatin1String(name), QStringLiteral("tests@kelvaro.org"));
    const auto version = [&] {
        const Run v = run(QStringLiteral(KELVARO_CMAKE),
                          {"-DSOURCE=" + checkout.path(), "-DBASE=" + kVersion, "-P", KELVARO_SOURCE_DIR "/cmake/PackageVersion.cmake"},
                          environment, false);
        return v.out.trimmed().split(QLatin1Char(' '));
    };
    const auto commit = [&](const QString &date) {
        environment.insert(QStringLiteral("GIT_COMMITTER_DATE"), date);
        environment.insert(QStringLiteral("GIT_AUTHOR_DATE"), date);
        return run(git, {"-C", checkout.path(), "commit", "-q", "--allow-empty", "-m", "step"}, environment, false).status == 0;
    };
    const auto later = [&](const QString &a, const QString &b) {
        return run(dpkg, {"--compare-versions", a, "gt", b}, environment, false).status == 0;
    };

    // Without git: the plain version, at the changelog's time.
    QCOMPARE(version(), (QStringList{kVersion, QString::number(QDateTime(QDate(2026, 12, 16), QTime(12, 0), Qt::UTC).toSecsSinceEpoch())}));

    QCOMPARE(run(git, {"init", "-q", checkout.path()}, environment, false).status, 0);
    QVERIFY(commit(QStringLiteral("@1797400000 +0000")));
    const QStringList first = version();
    QCOMPARE(version(), first); // the same commit, the same package
    QCOMPARE(first.value(1), QStringLiteral("1797400000"));
    const QString hash = run(git, {"-C", checkout.path(), "log", "-1", "--format=%h"}, environment, false).out.trimmed();
    QCOMPARE(first.value(0), kVersion + QStringLiteral("+git20261216.054640.") + hash); // UTC's day and time
    QVERIFY2(later(first.value(0), kVersion), qPrintable(first.join(' ')));
    // A later commit is numbered higher, by its time, whatever zone its clock was in.
    QVERIFY(commit(QStringLiteral("@1797400060 +0100")));
    const QStringList second = version();
    QCOMPARE(second.value(1), QStringLiteral("1797400060"));
    QVERIFY2(later(second.value(0), first.value(0)), qPrintable(second.join(' ') + " / " + first.join(' ')));
    // A shallow clone of it numbers its package as the whole clone does: above the first commit's,
    // where a count of its one commit would put it below.
    QTemporaryDir shallowParent;
    const QString shallow = shallowParent.filePath(QStringLiteral("shallow"));
    QCOMPARE(run(git, {"clone", "-q", "--depth", "1", "file://" + checkout.path(), shallow}, environment, false).status, 0);
    const Run cloned = run(QStringLiteral(KELVARO_CMAKE),
                           {"-DSOURCE=" + shallow, "-DBASE=" + kVersion, "-P", KELVARO_SOURCE_DIR "/cmake/PackageVersion.cmake"},
                           environment, false);
    QCOMPARE(cloned.out.trimmed().split(QLatin1Char(' ')), second);
    // A time the builder gives wins, as the reproducible-builds rules ask.
    environment.insert(QStringLiteral("SOURCE_DATE_EPOCH"), QStringLiteral("1700000000"));
    QCOMPARE(version(), (QStringList{second.value(0), "1700000000"}));
    // The build's header says the same number, and is rewritten only when it changes.
    QTemporaryDir headerFolder;
    const QString header = headerFolder.filePath(QStringLiteral("PackageVersion.h"));
    const QString record = headerFolder.filePath(QStringLiteral("PackageVersion.cmake"));
    const auto writeHeader = [&] {
        return run(QStringLiteral(KELVARO_CMAKE),
                   {"-DSOURCE=" + checkout.path(), "-DBASE=" + kVersion, "-DOUTPUT=" + header, "-DRECORD=" + record, "-P",
                    KELVARO_SOURCE_DIR "/cmake/PackageVersion.cmake"},
                   environment, false)
                   .status
            == 0;
    };
    QVERIFY(writeHeader());
    QVERIFY(TestFiles::contents(header).contains("#define KELVARO_PACKAGE_VERSION \"" + second.value(0).toUtf8() + "\"\n"));
    const QDateTime written = QFileInfo(header).lastModified();
    QTest::qWait(20);
    QVERIFY(writeHeader());
    QCOMPARE(QFileInfo(header).lastModified(), written);
    // cpack numbers the package after the commit the build was made of, which kelvaro-cli names,
    // also when a commit came since; without the build's record, after the commit of now.
    QVERIFY(commit(QStringLiteral("@1797400120 +0000")));
    QVERIFY(QDir().mkpath(checkout.filePath(QStringLiteral("cmake"))));
    QVERIFY(QFile::copy(QStringLiteral(KELVARO_SOURCE_DIR "/cmake/PackageVersion.cmake"),
                        checkout.filePath(QStringLiteral("cmake/PackageVersion.cmake"))));
    const QString numbering = headerFolder.filePath(QStringLiteral("numbering.cmake"));
    TestFiles::writeFile(numbering, "include(\"" KELVARO_SOURCE_DIR "/cmake/CPackProject.cmake\")\n"
                                    "message(NOTICE \"${CPACK_PACKAGE_VERSION}\")\n");
    const auto packaged = [&](const QString &recordFile) {
        return run(QStringLiteral(KELVARO_CMAKE),
                   {"-DCPACK_KELVARO_SOURCE_DIR=" + checkout.path(), "-DCPACK_KELVARO_BASE_VERSION=" + kVersion,
                    "-DCPACK_KELVARO_VERSION_RECORD=" + recordFile, "-P", numbering},
                   environment, false)
            .err.trimmed();
    };
    QCOMPARE(packaged(record), second.value(0));
    QCOMPARE(packaged(headerFolder.filePath(QStringLiteral("none.cmake"))), version().value(0));
    QVERIFY(version().value(0) != second.value(0));
}

void tst_Installation::readmeCommandsInstallWhatThePackageNeeds()
{
    // The README's two commands (build and start; build and test) and the CI's copy of the second.
    const QString readme = QString::fromUtf8(TestFiles::contents(QStringLiteral(KELVARO_SOURCE_DIR "/README.md")));
    const QStringList commands{readme.section(QStringLiteral("```sh\n"), 1, 1).section(QStringLiteral("\n```"), 0, 0),
                               readme.section(QStringLiteral("```sh\n"), 2, 2).section(QStringLiteral("\n```"), 0, 0)};
    const QString ci = QString::fromUtf8(TestFiles::contents(QStringLiteral(KELVARO_SOURCE_DIR "/.ci/run"))).trimmed();
    QVERIFY2(ci.endsWith(QLatin1Char('\n') + commands[1]), qPrintable(ci));
    QList<QStringList> installs;
    for (const QString &command : commands) {
        // One command over several lines, each but the last ending in a continuation.
        const QString joined = QString(command).replace(QStringLiteral("\\\n"), QStringLiteral(" "));
        QVERIFY2(!joined.contains(QLatin1Char('\n')), qPrintable(command));
        const QString list = joined.section(QStringLiteral("apt-get install -y "), 1).section(QStringLiteral(" &&"), 0, 0);
        installs << list.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QVERIFY2(installs.last().size() > 3, qPrintable(command));
    }
    for (const QString &package : std::as_const(installs[0]))
        QVERIFY2(installs[1].contains(package), qPrintable(package));

    // What the package step (cpack -G DEB) runs after the first command alone: file to tell the
    // programs apart, dpkg-shlibdeps for their dependencies, strip; and the X library's header the
    // window program's start is built against. Each comes with a package the first command
    // installs or one those depend on.
    const QString aptCache = tool("apt-cache");
    if (aptCache.isEmpty() || tool("dpkg").isEmpty())
        QSKIP("apt-cache or dpkg is missing");
    const Run depends = run(aptCache, QStringList{"depends", "--recurse", "--no-recommends", "--no-suggests", "--no-conflicts",
                                                  "--no-breaks", "--no-replaces", "--no-enhances"} + installs[0],
                            QProcessEnvironment::systemEnvironment(), false, 120000);
    QStringList closure;
    for (const QString &line : depends.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (!line.startsWith(QLatin1Char(' ')))
            closure << line.section(QLatin1Char(':'), 0, 0);
    if (depends.status != 0 || !closure.contains(QStringLiteral("qt6-base-dev")))
        QSKIP("the package lists are not there (apt-get update)");
    for (const char *name : {"file", "dpkg-shlibdeps", "strip", "/usr/include/xcb/xcb.h"}) {
        const QString path = name[0] == '/' ? QString::fromLatin1(name) : tool(name);
        QVERIFY2(QFileInfo::exists(path), name);
        const Run owner = run(tool("dpkg"), {"-S", QFileInfo(path).canonicalFilePath()}, QProcessEnvironment::systemEnvironment(), false);
        const QString package = owner.out.section(QLatin1Char(':'), 0, 0).trimmed();
        QVERIFY2(owner.status == 0 && !package.isEmpty(), qPrintable(path + ": " + owner.err));
        QVERIFY2(closure.contains(package), qPrintable(QStringLiteral("%1 (%2)").arg(QLatin1String(name), package)));
    }
}

void tst_Installation::licenceIsTheGplVersionThreeOrLater()
{
    // The licence's text beside the sources, and every place that names the licence.
    const QByteArray copying = TestFiles::contents(QStringLiteral(KELVARO_SOURCE_DIR "/COPYING"));
    QVERIFY(copying.startsWith("                    GNU GENERAL PUBLIC LICENSE\n                       Version 3, 29 June 2007\n"));
    const QString common = QStringLiteral("/usr/share/common-licenses/GPL-3");
    if (QFile::exists(common))
        QVERIFY(copying == TestFiles::contents(common));
    const QByteArray copyright = TestFiles::contents(installed("share/doc/kelvaro/copyright"));
    QVERIFY2(copyright.startsWith("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"), copyright.constData());
    QVERIFY2(copyright.contains("\nFiles: *\nCopyright: 2026 The Kelvaro developers\nLicense: GPL-3+\n"), copyright.constData());
    QVERIFY2(copyright.contains("\nLicense: GPL-3+\n This program is free software"), copyright.constData());
    QVERIFY(copyright.contains("\"/usr/share/common-licenses/GPL-3\""));
    const QByteArray metadata = TestFiles::contents(installed("share/metainfo/org.kelvaro.Kelvaro.metainfo.xml"));
    QVERIFY(metadata.contains("<project_license>GPL-3.0-or-later</project_license>"));
}

QTEST_MAIN(tst_Installation)
#include "tst_installation.moc"
