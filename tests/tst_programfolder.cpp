// Where the program reads its delivered files and writes its own, by the layout around its
// executable and its user's rights there.
#include "platform/ProgramFolder.h"
#include "support/OtherUser.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Makes an empty file and any folders missing above it. A failing QVERIFY returns from this helper
// only: the test is marked failed, but its caller carries on.
void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

} // namespace

// Builds a small tree of bin, share and data folders, names bin as the executable's folder, and
// checks which folder ProgramFolder writes to and which it reads delivered files from.
// setExecutableFolder() lets it decide by layout and rights, while setPath() fixes the folders
// outright. Both act on state shared by the whole process, as does XDG_DATA_HOME, so cleanup() has
// to reset it between rows.
class tst_ProgramFolder : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void decidedByLayoutAndRights_data();
    void decidedByLayoutAndRights();
    void usersDataFolderIsMadeOnFirstUse();
    void usersDataFolderFollowsXdgDataHome_data();
    void usersDataFolderFollowsXdgDataHome();
    void testsFolderServesBoth();
    void testsFoldersMayLieApart();
};

void tst_ProgramFolder::cleanup()
{
    ProgramFolder::setExecutableFolder(QString());
    // Without this the "not set" row would still see the value of the row before it.
    qunsetenv("XDG_DATA_HOME");
}

void tst_ProgramFolder::decidedByLayoutAndRights_data()
{
    QTest::addColumn<bool>("besideExecutable"); // the tables lie in the executable's folder
    QTest::addColumn<bool>("inShare");          // the tables lie in ../share/kelvaro
    QTest::addColumn<bool>("userMayWrite");     // into the executable's folder
    // Short names for both folders, turned into real paths by the lambda in the test.
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("delivered");

    QTest::newRow("build folder") << true << false << true << "bin" << "bin";
    QTest::newRow("build folder of another user") << true << false << false << "data" << "bin";
    QTest::newRow("installed") << false << true << false << "data" << "share";
    // A writable bin is not enough: with the tables in share the program counts as installed and
    // writes to the user's data folder.
    QTest::newRow("installed into the user's own prefix") << false << true << true << "data" << "share";
    QTest::newRow("tables beside it win over share") << true << true << false << "data" << "bin";
    // With no tables to go by, the executable's folder serves for both.
    QTest::newRow("no tables anywhere") << false << false << true << "bin" << "bin";
}

void tst_ProgramFolder::decidedByLayoutAndRights()
{
    QFETCH(bool, besideExecutable);
    QFETCH(bool, inShare);
    QFETCH(bool, userMayWrite);
    QFETCH(QString, written);
    QFETCH(QString, delivered);

    QTemporaryDir root;
    const QString bin = root.path() + QStringLiteral("/bin");
    const QString share = root.path() + QStringLiteral("/share/kelvaro");
    QVERIFY(QDir().mkpath(bin));
    if (besideExecutable)
        touch(bin + QStringLiteral("/English.dbf"));
    if (inShare)
        touch(share + QStringLiteral("/English.dbf"));
    const QString data = root.path() + QStringLiteral("/data");
    // Keeps the user's data folder inside the temporary tree, away from the real one.
    qputenv("XDG_DATA_HOME", data.toLocal8Bit());
    // The other user walks the folders but writes nowhere in them.
    QFile::setPermissions(root.path(), QFile::permissions(root.path()) | QFile::ReadOther | QFile::ExeOther);
    // Done after touch() has placed the table, as bin takes no new files from here on.
    if (!userMayWrite)
        QVERIFY(QFile::setPermissions(bin, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
    // Any name but bin and share means the data folder, with the program's own folder below it.
    const auto folder = [&](const QString &name) {
        return name == QLatin1String("bin") ? bin : name == QLatin1String("share") ? share : data + QStringLiteral("/Kelvaro");
    };

    {
        // Root may write anywhere: the rights that matter are another user's.
        std::optional<OtherUser::Scope> asOther;
        // The scope sits in an optional so that it starts only for these rows and ends with the
        // block, before the rights are restored. Without another user to act as, the mode bits
        // alone deny writing.
        if (!userMayWrite && OtherUser::available())
            QVERIFY(asOther.emplace().active());
        // Called after the change of user, so that the rights are judged as that user's.
        ProgramFolder::setExecutableFolder(bin);
        QCOMPARE(ProgramFolder::path(), folder(written));
        QCOMPARE(ProgramFolder::deliveredPath(), folder(delivered));
        QCOMPARE(ProgramFolder::isUsersDataFolder(), written == QLatin1String("data"));
        // file() follows path() and delivered() follows deliveredPath(). In the "installed" row
        // Support.dbf is under data/Kelvaro and Codes.dbf under share/kelvaro.
        QCOMPARE(ProgramFolder::file(QStringLiteral("Support.dbf")), folder(written) + QStringLiteral("/Support.dbf"));
        QCOMPARE(ProgramFolder::delivered(QStringLiteral("Codes.dbf")), folder(delivered) + QStringLiteral("/Codes.dbf"));
    }
    // QTemporaryDir must be able to delete what lies in bin when it goes out of scope, which needs
    // the write right on bin.
    QFile::setPermissions(bin, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void tst_ProgramFolder::usersDataFolderIsMadeOnFirstUse()
{
    QTemporaryDir root;
    touch(root.path() + QStringLiteral("/share/kelvaro/English.dbf"));
    QVERIFY(QDir().mkpath(root.path() + QStringLiteral("/bin")));
    // Neither nested nor data exists yet, so all three levels down to Kelvaro have to be made by
    // the time path() returns.
    qputenv("XDG_DATA_HOME", (root.path() + QStringLiteral("/nested/data")).toLocal8Bit());
    ProgramFolder::setExecutableFolder(root.path() + QStringLiteral("/bin"));
    QVERIFY(QFileInfo(ProgramFolder::path()).isDir());
    QCOMPARE(ProgramFolder::path(), root.path() + QStringLiteral("/nested/data/Kelvaro"));
}

void tst_ProgramFolder::usersDataFolderFollowsXdgDataHome_data()
{
    QTest::addColumn<QByteArray>("variable"); // empty: not set
    QTest::addColumn<QString>("expected");    // below the home folder when relative
    // The closing slash must not be doubled in the result.
    QTest::newRow("absolute") << QByteArray("/var/tmp/elsewhere/") << "/var/tmp/elsewhere/Kelvaro";
    QTest::newRow("relative, ignored") << QByteArray("share") << ".local/share/Kelvaro";
    QTest::newRow("not set") << QByteArray() << ".local/share/Kelvaro";
}

void tst_ProgramFolder::usersDataFolderFollowsXdgDataHome()
{
    QFETCH(QByteArray, variable);
    QFETCH(QString, expected);
    // An empty value leaves the variable unset, as cleanup() left it, rather than set to nothing.
    if (!variable.isEmpty())
        qputenv("XDG_DATA_HOME", variable);
    // The home folder is known only at run time, so the table gives just the part below it.
    if (QDir::isRelativePath(expected))
        expected = QDir::homePath() + QLatin1Char('/') + expected;
    // Asks for the name only; path() would also make the folder.
    QCOMPARE(ProgramFolder::usersDataFolder(), expected);
}

// One argument sets the written and the delivered folder alike, and the closing slash is dropped.
void tst_ProgramFolder::testsFolderServesBoth()
{
    ProgramFolder::setPath(QStringLiteral("/var/tmp/copy/"));
    QCOMPARE(ProgramFolder::path(), QStringLiteral("/var/tmp/copy"));
    QCOMPARE(ProgramFolder::deliveredPath(), QStringLiteral("/var/tmp/copy"));
    QVERIFY(!ProgramFolder::isUsersDataFolder());
}

void tst_ProgramFolder::testsFoldersMayLieApart()
{
    // The first folder is the written one, the second the delivered one; swapping them would send
    // Support.dbf to the built files.
    ProgramFolder::setPath(QStringLiteral("/var/tmp/written/"), QStringLiteral("/opt/built/app/"));
    QCOMPARE(ProgramFolder::path(), QStringLiteral("/var/tmp/written"));
    QCOMPARE(ProgramFolder::file(QStringLiteral("Support.dbf")), QStringLiteral("/var/tmp/written/Support.dbf"));
    QCOMPARE(ProgramFolder::delivered(QStringLiteral("Codes.dbf")), QStringLiteral("/opt/built/app/Codes.dbf"));
    QVERIFY(!ProgramFolder::isUsersDataFolder());
}

QTEST_MAIN(tst_ProgramFolder)
#include "tst_programfolder.moc"
