// The log file lines, the folder procedure and the log switch.
#include "common/General.h"
#include "common/LogFile.h"
#include "support/TestEnvironment.h"
#include "tools/reports/frmPrint.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

// Qt Test runs these private slots in the order declared, filling the table of a _data slot before
// its namesake and calling cleanup() after each row. The log tests write through the real
// functions into the program folder of a new TestEnvironment and judge by the bytes found there.
// The folder tests set the static DirectoryPath and call Create_Directory on a QTemporaryDir
// instead. DirectoryPath and LogEnabled are shared by the whole process, so a test sets the value
// it needs before its call.
class tst_LogFile : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void logLineCarriesTheTime_data();
    void logLineCarriesTheTime();
    void otherFoldersGetTheMessageAlone();
    void linesAreAppendedInLatin1();
    void firstLineCreatesTheFolder();
    void folderThatCannotBeMadeDropsTheLine();
    void createDirectory_data();
    void createDirectory();
    void createDirectoryKeepsCurrentDirectory();
    void writeLogOnlyWhenLoggingIsExactlyTrue_data();
    void writeLogOnlyWhenLoggingIsExactlyTrue();

private:
    // Gives an empty array both for an empty file and for one that cannot be opened, so an empty
    // result alone does not show that the file exists.
    static QByteArray read(const QString &path);
};

void tst_LogFile::cleanup()
{
    // The switch test leaves the value of its row behind. Resetting it here also covers a test
    // that a failed check has ended early.
    LogEnabled = QStringLiteral("False");
}

QByteArray tst_LogFile::read(const QString &path)
{
    QFile f(path);
    // Opened without QIODevice::Text, so the CR LF line ends reach the comparisons unchanged.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void tst_LogFile::logLineCarriesTheTime_data()
{
    QTest::addColumn<QString>("message");
    QTest::newRow("message") << "Start loading form DTC !";
    // With nothing after it, the blank behind the time must still be written: the pattern becomes
    // time, blank, CR LF.
    QTest::newRow("empty message: time and one blank") << "";
}

void tst_LogFile::logLineCarriesTheTime()
{
    QFETCH(QString, message);
    TestEnvironment env;
    frmPrint::GeneralPrintLog(message, QStringLiteral("KelvaroLog.txt"), QStringLiteral("Log"));
    const QByteArray line = read(env.file(QStringLiteral("Log/KelvaroLog.txt")));
    // The message is escaped so that its characters stand for themselves, and the anchors make a
    // second log line in the file fail the match.
    const QRegularExpression form(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d %1\r\n$")
                                      .arg(QRegularExpression::escape(message)));
    QVERIFY2(form.match(QString::fromLatin1(line)).hasMatch(), line.constData());
    // The call leaves its folder in the static path with a final separator. Without that separator
    // Create_Directory leaves out the last element, as the "A/B" row below shows.
    QCOMPARE(frmPrint::DirectoryPath, env.programFolder() + QStringLiteral("/Log/"));
    // The log goes through static members, so writing a line must not load the form.
    QVERIFY(!frmPrint::isLoaded());
}

void tst_LogFile::otherFoldersGetTheMessageAlone()
{
    TestEnvironment env;
    // "log" differs from "Log" only in case, which is enough for the line to go without its time.
    frmPrint::GeneralPrintLog(QStringLiteral("small letters"), QStringLiteral("a.txt"), QStringLiteral("log"));
    frmPrint::GeneralPrintLog(QStringLiteral("other"), QStringLiteral("b.txt"), QStringLiteral("Events"));
    QCOMPARE(read(env.file(QStringLiteral("log/a.txt"))), QByteArray("small letters\r\n"));
    QCOMPARE(read(env.file(QStringLiteral("Events/b.txt"))), QByteArray("other\r\n"));
}

void tst_LogFile::linesAreAppendedInLatin1()
{
    TestEnvironment env;
    const QString path = env.file(QStringLiteral("Data/x.txt"));
    LogFile::GeneralPrintLog(QStringLiteral("first"), QStringLiteral("x.txt"), QStringLiteral("Data"));
    QCOMPARE(read(path), QByteArray("first\r\n"));
    LogFile::GeneralPrintLog(QStringLiteral("Dr\u00FCck"), QStringLiteral("x.txt"), QStringLiteral("Data"));
    // Latin-1 writes the u umlaut as the single byte FC, where UTF-8 would need two. The literal
    // is split because the c that follows would be read as one more hex digit.
    QCOMPARE(read(path), QByteArray("first\r\nDr\xFC" "ck\r\n"));
}

void tst_LogFile::firstLineCreatesTheFolder()
{
    TestEnvironment env;
    // Checked first, since a folder already there would prove nothing about the line creating it.
    QVERIFY(!QDir(env.file(QStringLiteral("Log"))).exists());
    LogFile::GeneralPrintLog(QStringLiteral("one"), QStringLiteral("KelvaroLog.txt"), QStringLiteral("Log"));
    QVERIFY(QFile::exists(env.file(QStringLiteral("Log/KelvaroLog.txt"))));

    // A folder removed while the program runs is made again by the next line.
    QVERIFY(QDir(env.file(QStringLiteral("Log"))).removeRecursively());
    LogFile::GeneralPrintLog(QStringLiteral("two"), QStringLiteral("KelvaroLog.txt"), QStringLiteral("Log"));
    QVERIFY(read(env.file(QStringLiteral("Log/KelvaroLog.txt"))).endsWith(" two\r\n"));
}

void tst_LogFile::folderThatCannotBeMadeDropsTheLine()
{
    TestEnvironment env;
    // A plain file takes the folder's name, so the folder cannot be made.
    QFile blocker(env.file(QStringLiteral("Log")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    LogFile::GeneralPrintLog(QStringLiteral("lost"), QStringLiteral("KelvaroLog.txt"), QStringLiteral("Log"));
    // The blocking file is still empty, so the line was not diverted into it either.
    QCOMPARE(read(env.file(QStringLiteral("Log"))), QByteArray());
    QVERIFY(!QFile::exists(env.file(QStringLiteral("Log/KelvaroLog.txt"))));
}

void tst_LogFile::createDirectory_data()
{
    QTest::addColumn<QString>("relative");
    QTest::addColumn<QStringList>("made");
    QTest::addColumn<QStringList>("notMade");
    QTest::newRow("final separator: every element")
        << "A/B/" << QStringList{"A", "A/B"} << QStringList{};
    // What follows the last separator is not taken as a folder: "A/B" makes A and leaves out B.
    QTest::newRow("no final separator: not the last element")
        << "A/B" << QStringList{"A"} << QStringList{"A/B"};
    // The empty element between the two separators neither stops the walk nor adds a level.
    QTest::newRow("doubled separator") << "A//B/" << QStringList{"A", "A/B"} << QStringList{};
}

void tst_LogFile::createDirectory()
{
    QFETCH(QString, relative);
    QFETCH(QStringList, made);
    QFETCH(QStringList, notMade);
    QTemporaryDir root;
    // Create_Directory takes no argument; the path reaches it through this static member.
    frmPrint::DirectoryPath = root.path() + QLatin1Char('/') + relative;
    frmPrint::Create_Directory();
    for (const QString &f : made)
        QVERIFY2(QDir(root.filePath(f)).exists(), qPrintable(f));
    // QFileInfo::exists also finds a plain file, so nothing at all may stand under these names.
    for (const QString &f : notMade)
        QVERIFY2(!QFileInfo::exists(root.filePath(f)), qPrintable(f));

    // Existing folders are left alone.
    frmPrint::Create_Directory();
    for (const QString &f : made)
        QVERIFY(QDir(root.filePath(f)).exists());
}

void tst_LogFile::createDirectoryKeepsCurrentDirectory()
{
    QTemporaryDir root;
    const QString before = QDir::currentPath();
    // QDir() is the current directory at the time of the call, so the second listing would show a
    // folder made there by mistake.
    const auto entries = [] { return QDir().entryList(QDir::AllEntries | QDir::NoDotAndDotDot); };
    const QStringList contents = entries();

    frmPrint::DirectoryPath.clear();
    frmPrint::Create_Directory();
    QCOMPARE(QDir::currentPath(), before);
    QCOMPARE(entries(), contents);

    // Two missing levels have to be made, and the current directory must be the same afterwards,
    // however the elements are walked.
    frmPrint::DirectoryPath = root.path() + QStringLiteral("/X/Y/");
    frmPrint::Create_Directory();
    QVERIFY(QDir(root.filePath(QStringLiteral("X/Y"))).exists());
    QCOMPARE(QDir::currentPath(), before);
}

void tst_LogFile::writeLogOnlyWhenLoggingIsExactlyTrue_data()
{
    QTest::addColumn<QString>("enabled");
    QTest::addColumn<bool>("written");
    QTest::newRow("True") << "True" << true;
    QTest::newRow("False") << "False" << false;
    QTest::newRow("true, small letters") << "true" << false;
    QTest::newRow("empty") << "" << false;
}

void tst_LogFile::writeLogOnlyWhenLoggingIsExactlyTrue()
{
    QFETCH(QString, enabled);
    QFETCH(bool, written);
    TestEnvironment env;
    LogEnabled = enabled;
    WriteLog(kLogSeparator);
    // The first line creates the folder, so in a new environment its existence tells whether
    // anything was written.
    QCOMPARE(QDir(env.file(QStringLiteral("Log"))).exists(), written);
    if (written)
        QVERIFY(read(env.file(QStringLiteral("Log/KelvaroLog.txt"))).endsWith(" " + kLogSeparator.toLatin1() + "\r\n"));
}

QTEST_MAIN(tst_LogFile)
#include "tst_logfile.moc"
