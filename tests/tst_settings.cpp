// The settings store: case-insensitive keys, defaults, Boolean texts, written at once.
#include "platform/Settings.h"
#include "support/CoreTestEnvironment.h"

#include <QSettings>
#include <QStandardPaths>
#include <QtTest>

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
};

void tst_Settings::keysIgnoreCase()
{
    CoreTestEnvironment env;
    Settings::save(QStringLiteral("US_METRIC"), QStringLiteral("us"));
    QCOMPARE(Settings::get(QStringLiteral("US_Metric"), QStringLiteral("metric")), QStringLiteral("us"));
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
    QCOMPARE(Settings::boolText(value), value ? QStringLiteral("True") : QStringLiteral("False"));
}

void tst_Settings::sessionLeavesStoreAsItWas()
{
    CoreTestEnvironment env;
    Settings::save(QStringLiteral("CommPort"), QStringLiteral("3"));
    Settings::save(QStringLiteral("Language"), QStringLiteral("French"));
    const QString path = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                         + QStringLiteral("/Kelvaro/Kelvaro.ini");
    const auto onDisk = [&path](const char *key) {
        return QSettings(path, QSettings::IniFormat).value(QStringLiteral("Properties/") + QLatin1String(key));
    };

    Settings::setSessionValue(QStringLiteral("commport"), QStringLiteral("7"));
    Settings::keepChangesInMemory(true);
    const quint64 before = Settings::generation();
    Settings::save(QStringLiteral("SelIF"), QStringLiteral("1"));
    Settings::remove(QStringLiteral("Language"));
    Settings::saveList(QStringLiteral("NetworkPorts"), {QStringLiteral("127.0.0.1:35000")});
    QVERIFY(Settings::generation() > before);
    QCOMPARE(Settings::get(QStringLiteral("CommPort")), QStringLiteral("7"));
    QCOMPARE(Settings::get(QStringLiteral("SelIF")), QStringLiteral("1"));
    QCOMPARE(Settings::get(QStringLiteral("Language"), QStringLiteral("English")), QStringLiteral("English"));
    QCOMPARE(Settings::getList(QStringLiteral("NetworkPorts")), QStringList{QStringLiteral("127.0.0.1:35000")});
    QCOMPARE(onDisk("CommPort").toString(), QStringLiteral("3"));
    QCOMPARE(onDisk("Language").toString(), QStringLiteral("French"));
    QVERIFY(!onDisk("SelIF").isValid());
    QVERIFY(!onDisk("NetworkPorts").isValid());

    Settings::endSession();
    QCOMPARE(Settings::get(QStringLiteral("CommPort")), QStringLiteral("3"));
    QCOMPARE(Settings::get(QStringLiteral("Language")), QStringLiteral("French"));
    Settings::save(QStringLiteral("SelIF"), QStringLiteral("2"));
    QCOMPARE(onDisk("SelIF").toString(), QStringLiteral("2"));
}

QTEST_MAIN(tst_Settings)
#include "tst_settings.moc"
