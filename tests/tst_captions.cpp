// Captions read whole: the measure of a caption against its control, the font fitting of a window,
// and every window of the program after its load.
#include "frame/frmControl.h"
#include "frame/frmMDI.h"
#include "frame/frmMain.h"
#include "link/frmCalibrate.h"
#include "link/frmClosePort.h"
#include "link/frmCounter.h"
#include "obd/frmDTC.h"
#include "obd/frmECU.h"
#include "obd/frmManuellProtocol.h"
#include "platform/CaptionFit.h"
#include "support/TestEnvironment.h"
#include "tools/frmUtil.h"
#include "vehicle/frmAcceleration.h"
#include "vehicle/frmEingabeManu.h"
#include "vehicle/frmMode5.h"
#include "vehicle/frmOBDInfo.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

class tst_Captions : public QObject
{
    Q_OBJECT
private slots:
    void measure_data();
    void measure();
    void fittingShrinksOnlyWhatIsCut();
    void windowsShowWholeCaptions();
};

namespace {

QFont designFont()
{
    QFont font = QApplication::font();
    font.setPointSize(8);
    return font;
}

template <class Control>
std::unique_ptr<QWidget> control(const QString &caption, int width, int height = 24)
{
    auto widget = std::make_unique<Control>(caption);
    widget->setFont(designFont());
    widget->resize(width, height);
    return widget;
}

std::unique_ptr<QWidget> wrappedLabel(const QString &text, int width, int height)
{
    auto label = std::make_unique<QLabel>(text);
    label->setFont(designFont());
    label->setWordWrap(true);
    label->resize(width, height);
    return label;
}

std::unique_ptr<QWidget> group(const QString &title, int width)
{
    auto box = std::make_unique<QGroupBox>(title);
    box->setFont(designFont());
    box->resize(width, 60);
    return box;
}

} // namespace

using ControlMaker = std::function<std::unique_ptr<QWidget>()>;
Q_DECLARE_METATYPE(ControlMaker)

void tst_Captions::measure_data()
{
    QTest::addColumn<ControlMaker>("make");
    QTest::addColumn<bool>("fits");
    const QString calculator = QStringLiteral("Bit-Calculator");
    QTest::newRow("button cut") << ControlMaker([calculator] { return control<QPushButton>(calculator, 40); }) << false;
    QTest::newRow("button wide") << ControlMaker([calculator] { return control<QPushButton>(calculator, 200); }) << true;
    QTest::newRow("mnemonic not drawn")
        << ControlMaker([] { return control<QPushButton>(QStringLiteral("&Clear DTC"), 200); }) << true;
    QTest::newRow("check box cut")
        << ControlMaker([] { return control<QCheckBox>(QStringLiteral("Decode data"), 50); }) << false;
    QTest::newRow("check box wide")
        << ControlMaker([] { return control<QCheckBox>(QStringLiteral("Decode data"), 200); }) << true;
    QTest::newRow("option cut") << ControlMaker([] { return control<QRadioButton>(QStringLiteral("Metric"), 20); })
                                << false;
    QTest::newRow("label cut")
        << ControlMaker([] { return control<QLabel>(QStringLiteral("Fuel System Status"), 30); }) << false;
    QTest::newRow("label wide")
        << ControlMaker([] { return control<QLabel>(QStringLiteral("Fuel System Status"), 300); }) << true;
    QTest::newRow("wrapped label too low")
        << ControlMaker([] { return wrappedLabel(QStringLiteral("Set the voltage you measured at the connector"), 60, 14); })
        << false;
    QTest::newRow("wrapped label tall")
        << ControlMaker([] { return wrappedLabel(QStringLiteral("Set the voltage you measured at the connector"), 60, 400); })
        << true;
    QTest::newRow("group title cut")
        << ControlMaker([] { return group(QStringLiteral("Non Continuous monitoring tests"), 60); }) << false;
    QTest::newRow("group title wide")
        << ControlMaker([] { return group(QStringLiteral("Non Continuous monitoring tests"), 400); }) << true;
    QTest::newRow("no caption") << ControlMaker([] { return control<QPushButton>(QString(), 1); }) << true;
}

void tst_Captions::measure()
{
    QFETCH(ControlMaker, make);
    QFETCH(bool, fits);
    const std::unique_ptr<QWidget> widget = make();
    QCOMPARE(CaptionFit::fits(widget.get()), fits);
}

void tst_Captions::fittingShrinksOnlyWhatIsCut()
{
    QWidget window;
    window.setFont(designFont());
    auto *box = new QGroupBox(QStringLiteral("Non Continuous monitoring tests"), &window);
    box->setGeometry(0, 0, 150, 80);
    auto *inside = new QPushButton(QStringLiteral("OK"), box);
    inside->setGeometry(10, 30, 100, 30);
    auto *cut = new QPushButton(QStringLiteral("Bit-Calculator"), &window);
    cut->setGeometry(0, 100, 70, 24);
    auto *hopeless = new QLabel(QStringLiteral("A caption no font can fit in so little room"), &window);
    hopeless->setGeometry(0, 130, 20, 20);
    QVERIFY(!CaptionFit::fits(box) && !CaptionFit::fits(cut));

    CaptionFit::fitCaptions(&window);
    QVERIFY(CaptionFit::fits(box));
    QVERIFY(CaptionFit::fits(cut));
    QVERIFY(box->font().pointSizeF() < 8 && cut->font().pointSizeF() >= 6);
    QCOMPARE(inside->font().pointSizeF(), 8.0); // the group's title font is not handed down
    QCOMPARE(hopeless->font().pointSizeF(), 6.0); // shrunk no further than six points
}

void tst_Captions::windowsShowWholeCaptions()
{
    TestEnvironment env;
    frmMDI::instance().show();
    const QList<QWidget *> windows = {
        &frmControl::instance(),      &frmMain::instance(),      &frmDTC::instance(),
        &frmECU::instance(),          &frmManuellProtocol::instance(), &frmCalibrate::instance(),
        &frmCounter::instance(),      &frmClosePort::instance(), &frmUtil::instance(),
        &frmMode5::instance(),        &frmAcceleration::instance(), &frmOBDInfo::instance(),
        &frmEingabeManu::instance(),
    };
    QStringList cut;
    for (QWidget *window : windows)
        for (const QWidget *c : window->findChildren<QWidget *>())
            if (!(c->parentWidget() && c->parentWidget()->layout()) && !CaptionFit::fits(c))
                cut << QStringLiteral("%1 %2 \"%3\"")
                           .arg(window->metaObject()->className(), c->metaObject()->className(),
                                c->property("text").toString() + c->property("title").toString());
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
}

QTEST_MAIN(tst_Captions)
#include "tst_captions.moc"
