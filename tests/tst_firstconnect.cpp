// A new user's first start and first connect: an empty settings store, one adapter, the port the
// program shows and the interface the chip turns out to be.
#include "common/General.h"
#include "frame/frmControl.h"
#include "frame/frmMain.h"
#include "frame/frmMDI.h"
#include "link/frmCounter.h"
#include "link/LinkState.h"
#include "link/PortChoice.h"
#include "platform/SerialPortControl.h"
#include "platform/Settings.h"
#include "sim/Presets.h"
#include "support/SimulatedLink.h"
#include "tools/frmUtil.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using namespace sim;

Q_DECLARE_METATYPE(ChipConfig)
Q_DECLARE_METATYPE(Car)

class tst_FirstConnect : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { link.stop(); }
    void connectUsesThePortShown_data();
    void connectUsesThePortShown();
    void storedPortReadings_data();
    void storedPortReadings();
    void defaultInterfaceWithAnElm327TakesItsFamily();
    void firstConnectFindsTheInterface_data();
    void firstConnectFindsTheInterface();
    void firstConnectToASilentPort();

private:
    SimulatedLink link;
};

void tst_FirstConnect::connectUsesThePortShown_data()
{
    QTest::addColumn<int>("number");
    QTest::newRow("COM1") << 1;
    QTest::newRow("the table starts at COM3") << 3;
}

void tst_FirstConnect::connectUsesThePortShown()
{
    QFETCH(int, number);
    ChipConfig chip = presets::elm327v21();
    QVERIFY2(link.startFirstTime(chip, presets::can11(), number), qPrintable(link.errorText()));
    frmMDI::instance();
    frmUtil &util = frmUtil::instance();
    const QString com = QStringLiteral("COM") + QString::number(number);
    QCOMPARE(BPortSelected, number);
    QCOMPARE(Link::instance().panelText(Link::stbPort), Lang[168] + ": " + com + "- " + Lang[164]);
    // The list says which device the number is.
    QCOMPARE(util.cboPort->count(), 1);
    QCOMPARE(util.cboPort->itemText(0), com + " = " + link.simulator().devicePath());

    util.optInterface[1]->setChecked(true); // the user chooses ELM327
    frmControl &control = frmControl::instance();
    control.cmdConnect->click();
    QCOMPARE(Link::instance().Comm1->commPort(), number);
    QVERIFY(Link::instance().Comm1->isOpen());
    QCOMPARE(control.cmdConnect->text(), Lang[10]);
    QCOMPARE(traffic().last(), Lang[797]);
    QCOMPARE(frmMain::instance().lblVIN->text(), presets::kVin);
    QVERIFY(link.env().messages.isEmpty());
}

void tst_FirstConnect::storedPortReadings_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("port");
    QTest::newRow("absent: the table's first port") << "" << 2;
    QTest::newRow("a port no longer in the table keeps its number") << "5" << 5;
    QTest::newRow("not a number") << "COM5" << 2;
    QTest::newRow("no COM number") << "0" << 2;
    QTest::newRow("digits and more") << "4x" << 2;
}

void tst_FirstConnect::storedPortReadings()
{
    QFETCH(QString, stored);
    link.startWithPorts({"2=/dev/null", "6=/dev/null"});
    if (!stored.isEmpty())
        Settings::save(QStringLiteral("CommPort"), stored);
    QTEST(PortChoice::storedCommPort(), "port");
}

void tst_FirstConnect::defaultInterfaceWithAnElm327TakesItsFamily()
{
    // A genuine ELM327 set to 9600 baud answers the reset of an ELM320/322/323 the user chose.
    ChipConfig chip = presets::elm327v21();
    chip.bootBaud = 9600;
    QVERIFY2(link.startFirstTime(chip, presets::can11()), qPrintable(link.errorText()));
    Settings::save(QStringLiteral("SelIF"), QStringLiteral("0"));
    QCOMPARE(int(SelIF), 0);
    frmControl &control = frmControl::instance();
    control.cmdConnect->click();

    QCOMPARE(control.cmdConnect->text(), Lang[10]);
    QCOMPARE(Link::instance().panelText(Link::stbLineFeed), QStringLiteral("ISO15765-4(CAN11/500)"));
    QCOMPARE(frmMain::instance().lblVIN->text(), presets::kVin);
    QCOMPARE(control.lblDTC->text(), QStringLiteral("2"));
    QVERIFY(hasTraffic(QStringLiteral("ELM327v2.1 ") + Lang[798] + " = ELM327 !"));
    // The choice is the chip's from now on, at the speed it answered at.
    frmUtil &util = frmUtil::instance();
    QCOMPARE(int(SelIF), 1);
    QVERIFY(util.optInterface[1]->isChecked());
    QVERIFY(util.OptionBaud[3]->isChecked());
    QCOMPARE(Settings::get(QStringLiteral("SelIF")), QStringLiteral("1"));
    QCOMPARE(Settings::get(QStringLiteral("ELM327Baud")), QStringLiteral("9600"));
    QVERIFY(frmMDI::instance().windowTitle().endsWith(QStringLiteral("ELM327 Multi Protocol Interface 9600 Baud")));

    control.cmdClosePort->click();
    QVERIFY(util.OptionBaud[3]->isEnabled()); // released as for an ELM327
    link.simulator().clearRecord();
    control.cmdConnect->click();
    QCOMPARE(control.cmdConnect->text(), Lang[10]);
    QCOMPARE(link.simulator().receivedLines().value(0), QStringLiteral("ATWS"));
}

void tst_FirstConnect::firstConnectFindsTheInterface_data()
{
    QTest::addColumn<ChipConfig>("chip");
    QTest::addColumn<Car>("car");
    QTest::addColumn<int>("type");     // SelIF found and stored
    QTest::addColumn<QString>("speed"); // ELM327Baud stored; empty: none
    QTest::addColumn<QStringList>("wire"); // the first lines sent
    ChipConfig at9600 = presets::elm327v21();
    at9600.bootBaud = 9600;
    QTest::newRow("ELM327 at 38400, as nearly all") << presets::elm327v21() << presets::can11() << 1 << "38400"
                                                    << QStringList{"ATWS", "ATWS", "STI"};
    QTest::newRow("ELM327 at 9600") << at9600 << presets::can11() << 1 << "9600" << QStringList{"ATWS", "ATWS", "ATWS", "STI"};
    QTest::newRow("ELM323") << presets::elm323() << presets::iso9141() << 0 << "" << QStringList{"ATWS", "ATWS", "ATZ", "ATZ"};
}

// No interface ever stored: the first Connect finds it on the port shown, with the search's
// counter up, stores it and goes on to the car; the next Connect is the stored interface's.
void tst_FirstConnect::firstConnectFindsTheInterface()
{
    QFETCH(ChipConfig, chip);
    QFETCH(Car, car);
    QFETCH(int, type);
    QFETCH(QString, speed);
    QFETCH(QStringList, wire);
    QVERIFY2(link.startFirstTime(chip, car), qPrintable(link.errorText()));
    frmUtil &util = frmUtil::instance();
    util.Form_Paint(); // the utilities window shown: the default option stores nothing
    QVERIFY(Settings::get(QStringLiteral("SelIF")).isEmpty());
    bool counterUp = false;
    whenSent(link.simulator(), QStringLiteral("ATWS"), [&] {
        counterUp = frmCounter::isLoaded() && frmCounter::instance().isVisible() && SearchByFinder
                    && frmCounter::instance().cancelButton->isVisible();
    });
    frmControl &control = frmControl::instance();
    control.cmdConnect->click();

    QVERIFY(counterUp);
    QCOMPARE(control.cmdConnect->text(), Lang[10]);
    QVERIFY(link.env().messages.isEmpty());
    QCOMPARE(link.simulator().receivedLines().mid(0, wire.size()), wire);
    QCOMPARE(Settings::get(QStringLiteral("SelIF")), QString::number(type));
    if (type == 1)
        QCOMPARE(Settings::get(QStringLiteral("ELM327Baud")), speed);
    QCOMPARE(int(SelIF), type);
    QVERIFY(util.optInterface[type]->isChecked());
    if (type == 1)
        QVERIFY(util.OptionBaud[speed == "9600" ? 3 : 4]->isChecked());
    QVERIFY(!frmMain::instance().lblVIN->text().isEmpty() || type == 0);

    control.cmdClosePort->click();
    link.simulator().clearRecord();
    control.cmdConnect->click();
    QCOMPARE(control.cmdConnect->text(), Lang[10]);
    const QStringList again = link.simulator().receivedLines();
    QCOMPARE(again.value(0), type == 1 ? QStringLiteral("ATWS") : QStringLiteral("ATZ"));
    QVERIFY2(again.value(1) == QStringLiteral("STI") || again.value(1) == QStringLiteral("ATWS"), qPrintable(again.join(' ')));
}

// Nothing answers the first Connect: the box names the port and what was tried, with no stray
// characters, and nothing is stored, so the next Connect searches again.
void tst_FirstConnect::firstConnectToASilentPort()
{
    ChipConfig chip = presets::elm327v21();
    QVERIFY2(link.startFirstTime(chip, presets::can11()), qPrintable(link.errorText()));
    link.simulator().chip().setPowered(false);
    frmControl &control = frmControl::instance();
    control.cmdConnect->click();
    QCOMPARE(control.cmdConnect->text(), Lang[1]);
    QVERIFY(!Link::instance().Comm1->isOpen());
    QCOMPARE(link.env().messages.size(), 1);
    const QStringList box = link.env().messages[0].text.split('\n');
    QCOMPARE(box, QStringList({Lang[885] + "1", "ELM327/STN: 38400, 9600, 56000, 57600, 115200, 128000, 230400, 256000, 500000 Baud",
                               "ELM320/ELM322/ELM323: 9600 Baud", "mOByDic: 9600 Baud", Lang[886]}));
    QVERIFY(!link.env().messages[0].text.contains(QStringLiteral("   :")));
    QVERIFY(Settings::get(QStringLiteral("SelIF")).isEmpty());
    QCOMPARE(int(SelIF), 0);
    QVERIFY(control.cmdConnect->isEnabled() && !control.cmdClosePort->isEnabled());

    // Once an interface is stored its own connect runs: one reset, and its box.
    Settings::save(QStringLiteral("SelIF"), QStringLiteral("0"));
    link.simulator().clearRecord();
    link.env().messages.clear();
    control.cmdConnect->click();
    QCOMPARE(link.simulator().receivedLines().value(0), QStringLiteral("ATZ"));
    QVERIFY(!link.simulator().receivedLines().contains(QStringLiteral("ATWS")));
    QCOMPARE(link.env().messages.size(), 1);
    QCOMPARE(link.env().messages[0].text, Lang[885] + "1\n" + Lang[886]);
}

QTEST_MAIN(tst_FirstConnect)
#include "tst_firstconnect.moc"
