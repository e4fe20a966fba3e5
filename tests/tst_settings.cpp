// The settings store: case-insensitive keys, defaults, Boolean texts, written at once.
#include "platform/Settings.h"
#include "support/CoreTestEnvironment.h"
#include "support/FileSizeLimit.h"
#include "support/OtherUser.h"

#include <QSettings>
#include <QStandardPaths>
#include <QtTest>
#include <cerrno>
#include <cstring>
#include <optional>

// Drives the static Settings functions through Qt Test, which runs each private slot as a test and
// calls a slot ending in _data first to supply its rows. Several tests save through Settings, then
// read the ini file by path with their own QSettings, so that what the session answers and what
// the file holds can be compared apart. Settings is reached without an object, so session values,
// the in-memory mode and the failure callback outlast a single call and have to be undone within
// the test that sets them. Tests that touch the store create a CoreTestEnvironment before their
// first Settings call.
class tst_Settings : public QObject
{
    Q_OBJECT
private slots:
    void keysIgnoreCase();
    void absentKeyGivesDefault();
    void writtenToDiskAtOnce();
    void booleanTexts_data();
    void booleanTexts();
    void sessionLeavesStoreAsItWas();
    void storeThatCannotBeWrittenKeepsTheSessionAndSaysWhy_data();
    void storeThatCannotBeWrittenKeepsTheSessionAndSaysWhy();
};

void tst_Settings::keysIgnoreCase()
{
    CoreTestEnvironment env;
    Settings::save(QStringLiteral("US_METRIC"), QStringLiteral("us"));
    // The default differs from the saved text on purpose: a lookup that minded case would give
    // "metric" and fail here.
    QCOMPARE(Settings::get(QStringLiteral("US_Metric"), QStringLiteral("metric")), QStringLiteral("us"));
    // A third spelling must replace the same entry; were it stored as a second one, the next read
    // could still give "us".
    Settings::save(QStringLiteral("us_metric"), QStringLiteral("metric"));
    QCOMPARE(Settings::get(QStringLiteral("US_METRIC")), QStringLiteral("metric"));
}

void tst_Settings::absentKeyGivesDefault()
{
    CoreTestEnvironment env;
    QCOMPARE(Settings::get(QStringLiteral("Log")), QString());
    QCOMPARE(Settings::get(QStringLiteral("Language"), QStringLiteral("English")), QStringLiteral("English"));
}

void tst_Settings::writtenToDiskAtOnce()
{
    CoreTestEnvironment env;
    Settings::save(QStringLiteral("CommPort"), QStringLiteral("3"));
    const QString path = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                         + QStringLiteral("/Kelvaro/Kelvaro.ini");
    QSettings onDisk(path, QSettings::IniFormat);
    QCOMPARE(onDisk.value(QStringLiteral("Properties/CommPort")).toString(), QStringLiteral("3"));
}

void tst_Settings::booleanTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("value");
    QTest::newRow("True") << "True" << true;
    QTest::newRow("false, small letters") << "false" << false;
    QTest::newRow("zero") << "0" << false;
    QTest::newRow("minus one") << "-1" << true;
    QTest::newRow("garbage") << "maybe" << false;
}

void tst_Settings::booleanTexts()
{
    QFETCH(QString, text);
    QFETCH(bool, value);
    QCOMPARE(Settings::toBool(text), value);
    // Writing back is not the reverse of reading: "-1" reads as true, and true is written as
    // "True".
    QCOMPARE(Settings::boolText(value), value ? QStringLiteral("True") : QStringLiteral("False"));
}

void tst_Settings::sessionLeavesStoreAsItWas()
{
    CoreTestEnvironment env;
    Settings::save(QStringLiteral("CommPort"), QStringLiteral("3"));
    Settings::save(QStringLiteral("Language"), QStringLiteral("French"));
    const QString path = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                         + QStringLiteral("/Kelvaro/Kelvaro.ini");
    // Returns the QVariant itself, so isValid() can tell a key that is absent from one holding an
    // empty text.
    const auto onDisk = [&path](const char *key) {
        return QSettings(path, QSettings::IniFormat).value(QStringLiteral("Properties/") + QLatin1String(key));
    };

    // Set before changes are kept in memory, yet it too must stay out of the file: get gives "7"
    // while the file still says "3".
    Settings::setSessionValue(QStringLiteral("commport"), QStringLiteral("7"));
    Settings::keepChangesInMemory(true);
    // Taken after the session value and the mode are set, so the rise checked below can come only
    // from the save, remove and saveList calls.
    const quint64 before = Settings::generation();
    Settings::save(QStringLiteral("SelIF"), QStringLiteral("1"));
    Settings::remove(QStringLiteral("Language"));
    Settings::saveList(QStringLiteral("NetworkPorts"), {QStringLiteral("127.0.0.1:35000")});
    QVERIFY(Settings::generation() > before);
    QCOMPARE(Settings::get(QStringLiteral("CommPort")), QStringLiteral("7"));
    QCOMPARE(Settings::get(QStringLiteral("SelIF")), QStringLiteral("1"));
    // The removal must hide the stored "French" without deleting it, so the caller's default comes
    // back.
    QCOMPARE(Settings::get(QStringLiteral("Language"), QStringLiteral("English")), QStringLiteral("English"));
    QCOMPARE(Settings::getList(QStringLiteral("NetworkPorts")), QStringList{QStringLiteral("127.0.0.1:35000")});
    QCOMPARE(onDisk("CommPort").toString(), QStringLiteral("3"));
    QCOMPARE(onDisk("Language").toString(), QStringLiteral("French"));
    QVERIFY(!onDisk("SelIF").isValid());
    QVERIFY(!onDisk("NetworkPorts").isValid());

    // Ends the in-memory mode as well as dropping the session's values: the save of "2" below must
    // reach the file.
    Settings::endSession();
    QCOMPARE(Settings::get(QStringLiteral("CommPort")), QStringLiteral("3"));
    QCOMPARE(Settings::get(QStringLiteral("Language")), QStringLiteral("French"));
    Settings::save(QStringLiteral("SelIF"), QStringLiteral("2"));
    QCOMPARE(onDisk("SelIF").toString(), QStringLiteral("2"));
}

void tst_Settings::storeThatCannotBeWrittenKeepsTheSessionAndSaysWhy_data()
{
    QTest::addColumn<QString>("cause"); // "folder a file", "disk full", "not the user's"
    QTest::addColumn<int>("reason");    // the system's error number said
    QTest::addColumn<bool>("seenUnwritten"); // told without writing anything, as kelvaro-cli asks
    QTest::newRow("its folder is a file") << "folder a file" << int(ENOTDIR) << true;
    // The full disk is imitated by a file size limit, hence EFBIG; it shows only when bytes are
    // written, so asking beforehand finds nothing.
    QTest::newRow("the disk takes no byte") << "disk full" << int(EFBIG) << false;
    QTest::newRow("its file and folder are another user's") << "not the user's" << int(EACCES) << true;
}

// A save that does not reach the disk still holds for the session; the reason is given once, the
// failure's call comes once, and once the cause is mended the next save writes every choice.
void tst_Settings::storeThatCannotBeWrittenKeepsTheSessionAndSaysWhy()
{
    QFETCH(QString, cause);
    QFETCH(int, reason);
    QFETCH(bool, seenUnwritten);
    CoreTestEnvironment env;
    Settings::save(QStringLiteral("Language"), QStringLiteral("French")); // the file is there
    const QString file = Settings::fileName();
    const QString folder = QFileInfo(file).absolutePath();
    QCOMPARE(QDir::cleanPath(file), QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                                                    + QStringLiteral("/Kelvaro/Kelvaro.ini")));
    QVERIFY(!Settings::whyNotStorable());
    int calls = 0;
    Settings::onStoreFailure([&calls] { ++calls; });
    // The callback holds a reference to the local calls, and a failed check returns early, so it
    // is cleared on every way out.
    const auto noCall = qScopeGuard([] { Settings::onStoreFailure({}); });

    std::optional<FileSizeLimit> full;
    std::optional<OtherUser::Scope> user;
    // Undoes the cause if a check fails or the row is skipped. The user is restored before the
    // blocking file is removed, and isFile() spares a real folder.
    auto mended = qScopeGuard([&] {
        user.reset();
        full.reset();
        if (QFileInfo(folder).isFile())
            QFile::remove(folder);
    });
    if (cause == "folder a file") {
        // A plain file takes the folder's place, so any path beneath it fails with ENOTDIR.
        QVERIFY(QDir(folder).removeRecursively());
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    } else if (cause == "disk full") {
        full.emplace(0);
    } else {
        if (!OtherUser::available())
            QSKIP("the tests run as a user who may not become another");
        user.emplace();
        QVERIFY(user->active());
    }
    const QString why = QString::fromLocal8Bit(std::strerror(reason));
    QCOMPARE(Settings::whyNotStorable(), seenUnwritten ? std::optional<QString>(why) : std::nullopt);
    Settings::save(QStringLiteral("US_METRIC"), QStringLiteral("us"));
    Settings::save(QStringLiteral("SelIF"), QStringLiteral("1"));
    QCOMPARE(Settings::get(QStringLiteral("US_METRIC")), QStringLiteral("us"));
    QCOMPARE(Settings::get(QStringLiteral("SelIF")), QStringLiteral("1"));
    // Two saves failed, but only the first may call back.
    QCOMPARE(calls, 1);
    // Reading the reason uses it up, so the second read gives nullopt.
    QCOMPARE(Settings::storeFailureToTell(), std::optional<QString>(why));
    QCOMPARE(Settings::storeFailureToTell(), std::nullopt);

    // From here the cause is mended by hand, since it must be gone before the next save and not
    // merely at the end of the test.
    mended.dismiss();
    user.reset();
    full.reset();
    if (cause == "folder a file")
        QVERIFY(QFile::remove(folder));
    // Only this key is saved now, yet the file must also receive US_METRIC and SelIF from the
    // failed saves; in the "folder a file" row the folder has to be made anew too.
    Settings::save(QStringLiteral("ELM327Baud"), QStringLiteral("9600"));
    QSettings onDisk(file, QSettings::IniFormat);
    for (const auto &[key, value] : {std::pair{"US_METRIC", "us"}, std::pair{"SelIF", "1"}, std::pair{"ELM327Baud", "9600"}})
        QCOMPARE(onDisk.value(QStringLiteral("Properties/") + QLatin1String(key)).toString(), QLatin1String(value));
    QCOMPARE(calls, 1);
}

QTEST_MAIN(tst_Settings)
#include "tst_settings.moc"
