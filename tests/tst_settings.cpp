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

QTEST_MAIN(tst_Settings)
#include "tst_settings.moc"
