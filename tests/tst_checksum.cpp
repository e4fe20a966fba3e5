// File checksums, and the expected values the build computed for the delivered data files.
#include "common/ExpectedChecksums.h"
#include "platform/Checksum.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

// Checks the checksum text of files against fixed values. knownContents writes a row's bytes to
// one file in m_dir, which the tests share as scratch space, and compares what FileChecksum reads
// back; other tests take the delivered files from KELVARO_APP_DIR and compare them with
// ExpectedChecksums, or load pictures and compare their sizes. QtTest runs a slot once per row of
// the slot that has the same name plus _data.
class tst_Checksum : public QObject
{
    Q_OBJECT
private slots:
    void knownContents_data();
    void knownContents();
    void unreadableFileGivesEmptyText();
    void deliveredFilesMatchTheirValues();
    void languageValuesByExactName();
    void picturesLoad_data();
    void picturesLoad();

private:
    QTemporaryDir m_dir;
};

void tst_Checksum::knownContents_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("checksum");
    QTest::newRow("check value") << QByteArray("123456789") << "CBF43926";
    QTest::newRow("empty file") << QByteArray() << "0";
    // Five digits, where a padded value would read 00081566; the empty file likewise gives a
    // single 0.
    QTest::newRow("leading zeros dropped") << QByteArray("665") << "81566";
    QTest::newRow("several read blocks") << QByteArray(200000, 'x') << "51BF0272";
}

void tst_Checksum::knownContents()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, checksum);
    const QString path = m_dir.filePath(QStringLiteral("data.bin"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
    // QFile buffers its writes, so the file must be closed before FileChecksum opens it by its
    // path.
    file.close();
    QCOMPARE(FileChecksum(path), checksum);
}

void tst_Checksum::unreadableFileGivesEmptyText()
{
    // QString compares null and empty as equal, so either passes here.
    QCOMPARE(FileChecksum(m_dir.filePath(QStringLiteral("missing.gif"))), QString());
    QCOMPARE(FileChecksum(m_dir.path()), QString()); // a folder
}

void tst_Checksum::deliveredFilesMatchTheirValues()
{
    const QDir app(QStringLiteral(KELVARO_APP_DIR));
    const QList<std::pair<QString, QString>> files = {
        {QStringLiteral("kelvaro.gif"), ExpectedChecksums::logo()},
        {QStringLiteral("Vehicles.dbf"), ExpectedChecksums::vehicleTable()},
        {QStringLiteral("Codes.dbf"), ExpectedChecksums::codeTable()},
        {QStringLiteral("English.dbf"), ExpectedChecksums::languageTable(QStringLiteral("English"))},
    };
    for (const auto &[name, expected] : files) {
        // An unreadable file also gives empty text, so a missing file beside a missing value would
        // compare as equal without this check.
        QVERIFY2(!expected.isEmpty(), qPrintable(name));
        QCOMPARE(FileChecksum(app.filePath(name)), expected);
    }
}

void tst_Checksum::languageValuesByExactName()
{
    QVERIFY(!ExpectedChecksums::languageTable(QStringLiteral("English")).isEmpty());
    QCOMPARE(ExpectedChecksums::languageTable(QStringLiteral("english")), QString());
    QCOMPARE(ExpectedChecksums::languageTable(QStringLiteral("Klingon")), QString());
    QCOMPARE(ExpectedChecksums::languageTable(QString()), QString());
}

void tst_Checksum::picturesLoad_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    QTest::newRow("logo") << "kelvaro.gif" << QSize(240, 60);
    QTest::newRow("lamp on") << "MilOn.png" << QSize(32, 32);
    QTest::newRow("lamp off") << "MilOff.png" << QSize(32, 32);
    QTest::newRow("utilities picture") << "UtilDefault.png" << QSize(200, 150);
}

void tst_Checksum::picturesLoad()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);
    QImage image;
    QVERIFY2(image.load(QDir(QStringLiteral(KELVARO_APP_DIR)).filePath(name)), qPrintable(name));
    QCOMPARE(image.size(), size);
}

// QImage works without a QGuiApplication, so the picture tests need no display.
QTEST_GUILESS_MAIN(tst_Checksum)
#include "tst_checksum.moc"
