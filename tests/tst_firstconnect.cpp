// A new user's first start and first connect: an empty settings store, one adapter, the port the
// program shows and the interface the chip turns out to be.
#include "common/General.h"
#include "frame/frmControl.h"
#include "frame/frmMain.h"
#include "frame/frmMDI.h"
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
    // A genuine ELM327 set to 9600 baud answers the ELM320/322/323 reset of the default choice.
    ChipConfig chip = presets::elm327v21();
    chip.bootBaud = 9600;
    QVERIFY2(link.startFirstTime(chip, presets::can11()), qPrintable(link.errorText()));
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

QTEST_MAIN(tst_FirstConnect)
#include "tst_firstconnect.moc"
