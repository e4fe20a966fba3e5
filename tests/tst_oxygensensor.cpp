// The oxygen-sensor test: the service 05 answers as texts and in the window, the window's grid,
// fields and highlight, the sensor choice end to end on two- and four-bank cars, and the diagram.
#include "common/General.h"
#include "frame/frmControl.h"
#include "frame/frmMDI.h"
#include "link/LinkState.h"
#include "obd/DecodeAnswer.h"
#include "obd/ObdState.h"
#include "obd/OxygenSensorTests.h"
#include "platform/WindowHelpers.h"
#include "sim/Presets.h"
#include "support/SimulatedLink.h"
#include "tools/frmUtil.h"
#include "vehicle/frmMode5.h"
#include "vehicle/OxygenSensorDiagram.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <cmath>

using namespace sim;

namespace {

// Takes the place of the link: DecodeAnswer() has no arguments and reads these globals. The first
// byte goes to RxBuf[1], so 4501015A00FF has 0x45 in slot 1 and 0x5A in slot 4; RxString holds the
// same bytes as upper-case hex. Clearing first keeps a longer earlier answer from leaving a tail.
void decode(const QByteArray &bytes)
{
    RxBuf.fill(0);
    for (int i = 0; i < bytes.size() && i < 256; ++i)
        RxBuf[i + 1] = quint8(bytes[i]);
    RxString = QString::fromLatin1(bytes.toHex().toUpper());
    DecodeAnswer();
}

// Packs the colour as 0xBBGGRR: red 255, green 128, blue 0 gives 0x0080FF, the highlight in
// gridClickHighlights().
quint32 bgr(const QColor &c)
{
    return quint32(c.red()) | quint32(c.green()) << 8 | quint32(c.blue()) << 16;
}
// Edit fields draw with the palette's Text and Base roles, labels with WindowText, so the helper
// has to match the kind of widget.
quint32 textColour(const QWidget *w) { return bgr(w->palette().color(QPalette::Text)); }
quint32 labelColour(const QWidget *w) { return bgr(w->palette().color(QPalette::WindowText)); }
quint32 backColour(const QWidget *w) { return bgr(w->palette().color(QPalette::Base)); }

constexpr quint32 kTrace = 0x919900;
constexpr quint32 kRed = 0x0000FF;

// These globals outlive a test, so they are cleared both in startProgram() and in cleanup().
// Sensor 0 means that none is chosen.
void resetTests()
{
    for (auto &sensor : TIDSupported)
        sensor.fill(false);
    Mode5Supported = false;
    SelectedO2Sensor = 0;
}

frmMode5 &mode5() { return frmMode5::instance(); }

} // namespace

class tst_OxygenSensor : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();

    void resultTexts_data();
    void resultTexts();
    void supportedTestsAnswer();
    void resultAnswers();
    void answersOutsideTheTables();

    void gridAndFieldsAfterReset();
    void gridClickHighlights();

    void chooseSensor_data();
    void chooseSensor();
    void sensorWithoutTests();
    void secondChoiceDuringATestIsIgnored();

    void diagramStrokes();
    void diagramPicture();

private:
    // Two ways into the tests: startProgram() with decode() feeds single answers without a link,
    // connect() runs the whole exchange against a simulated car.
    void startProgram();
    void connect(const Car &car);
    QStringList sentSince(qsizetype from) const;

    std::unique_ptr<TestEnvironment> env;
    SimulatedLink link;
};

void tst_OxygenSensor::cleanup()
{
    link.stop();
    env.reset();
    resetTests();
}

void tst_OxygenSensor::startProgram()
{
    env = std::make_unique<TestEnvironment>();
    frmMDI::instance();
    resetTests();
}

// Ends by clearing the record, so that sentSince(0) gives what the test itself sets off and not
// the traffic of the connect.
void tst_OxygenSensor::connect(const Car &car)
{
    QVERIFY2(link.start(presets::elm327v21(), car, 1, 0.05), qPrintable(link.errorText()));
    frmUtil::instance().chkShowReply->setChecked(false);
    frmControl::instance().cmdConnect_Click();
    QCOMPARE(frmControl::instance().cmdConnect->text(), Lang[10]);
    link.simulator().clearRecord();
}

QStringList tst_OxygenSensor::sentSince(qsizetype from) const
{
    return link.simulator().receivedLines().mid(from);
}

void tst_OxygenSensor::resultTexts_data()
{
    QTest::addColumn<int>("tid");
    QTest::addColumn<int>("raw");
    QTest::addColumn<QString>("text");
    // Volts are the raw byte times 0.005: 0x5A is 90, so 0.450; 0xFF is 255, so 1.275.
    QTest::newRow("TID 1 0x5A") << 1 << 0x5A << "0.450V";
    QTest::newRow("TID 1 zero") << 1 << 0x00 << "0.000V";
    QTest::newRow("TID 1 full scale") << 1 << 0xFF << "1.275V";
    QTest::newRow("TID 8 volts") << 8 << 0x55 << "0.425V";
    // Tests 5 and 6 count in steps of 0.004 s: 0xFA is 250, so 1.000.
    QTest::newRow("TID 5 0xFA") << 5 << 0xFA << "1.000s";
    QTest::newRow("TID 6 full scale") << 6 << 0xFF << "1.020s";
    // Tests 9 and 10 count in steps of 0.04 s and show two decimals: 0x3C is 60, so 2.40.
    QTest::newRow("TID 9 0x3C") << 9 << 0x3C << "2.40s";
    QTest::newRow("TID 10 0x32") << 10 << 0x32 << "2.00s";
    QTest::newRow("TID 11 has no scale") << 11 << 0x10 << "";
}

void tst_OxygenSensor::resultTexts()
{
    QFETCH(int, tid);
    QFETCH(int, raw);
    QFETCH(QString, text);
    QCOMPARE(OxygenSensorTests::resultText(tid, quint8(raw), QStringLiteral(".")), text);
    if (!text.isEmpty())
        QCOMPARE(OxygenSensorTests::resultText(tid, quint8(raw), QStringLiteral(",")),
                 QString(text).replace(QLatin1Char('.'), QLatin1Char(',')));
}

void tst_OxygenSensor::supportedTestsAnswer()
{
    startProgram();
    QProgressBar *bar = mode5().ProgressBar1;
    // 45 answers service 05; then come test 00, the list of supported tests, and sensor 01. FFC0
    // has its ten highest bits set, the highest standing for test 1, so tests 1 to 10 are
    // supported. The bar's maximum is 10 + 1, as the list itself is a step, already done.
    decode(QByteArray::fromHex("450001FFC0"));
    for (int t = 1; t <= 10; ++t)
        QVERIFY(TIDSupported[1][t]);
    QVERIFY(Mode5Supported);
    QCOMPARE(bar->maximum(), 11);
    QCOMPARE(bar->value(), 1);

    // The flags start true to show that F000, tests 1 to 4, also takes back those whose bits are
    // 0.
    TIDSupported[2].fill(true);
    decode(QByteArray::fromHex("450002F000"));
    for (int t = 1; t <= 10; ++t)
        QCOMPARE(TIDSupported[2][t], t <= 4);
    QCOMPARE(bar->maximum(), 5);
}

void tst_OxygenSensor::resultAnswers()
{
    startProgram();
    frmMode5 &w = mode5();
    decode(QByteArray::fromHex("450002F000")); // maximum 5, value 1
    // Test 01, sensor 01, then value 5A, minimum 00 and maximum FF, shown in columns 3 to 5. The
    // list before it named sensor 2; the result still appears, in the row of its test.
    decode(QByteArray::fromHex("4501015A00FF"));
    QCOMPARE(w.MSFlexGrid1->text(1, 2), Lang[945]);
    QCOMPARE(w.MSFlexGrid1->text(1, 3), QStringLiteral("0.450V"));
    QCOMPARE(w.MSFlexGrid1->text(1, 4), QStringLiteral("0.000V"));
    QCOMPARE(w.MSFlexGrid1->text(1, 5), QStringLiteral("1.275V"));
    QCOMPARE(w.Text12->text(), QStringLiteral("0.450V"));
    decode(QByteArray::fromHex("450501FA0000"));
    QCOMPARE(w.MSFlexGrid1->text(5, 3), QStringLiteral("1.000s"));
    QCOMPARE(w.Text8->text(), QStringLiteral("1.000s"));
    decode(QByteArray::fromHex("4509013C0000"));
    QCOMPARE(w.MSFlexGrid1->text(9, 3), QStringLiteral("2.40s"));
    QCOMPARE(w.Text10->text(), QStringLiteral("2.40s"));
    // 1 from the list and 3 results. The two below would make 6, over the maximum of 5.
    QCOMPARE(w.ProgressBar1->value(), 4);
    decode(QByteArray::fromHex("450201000000"));
    decode(QByteArray::fromHex("450301000000"));
    QCOMPARE(w.ProgressBar1->value(), 5); // stays at the maximum
}

void tst_OxygenSensor::answersOutsideTheTables()
{
    startProgram();
    frmMode5 &w = mode5();
    const QString before = w.Text12->text();
    // Sensor 9 and sensor 0 have no flags; TID 0x0B has no row: nothing changes.
    decode(QByteArray::fromHex("450009FFC0"));
    decode(QByteArray::fromHex("450000FFC0"));
    QVERIFY(!Mode5Supported);
    QCOMPARE(w.ProgressBar1->maximum(), 10);
    decode(QByteArray::fromHex("450B01FF0000"));
    QCOMPARE(w.ProgressBar1->value(), 0);
    for (int row = 1; row <= 10; ++row)
        QCOMPARE(w.MSFlexGrid1->text(row, 2), Lang[926]);

    // Tests reported for a sensor nobody chose (a request typed in the terminal): the fields
    // keep showing what they showed.
    decode(QByteArray::fromHex("450001FFC0"));
    // The answer for sensor 1 is taken in, but SelectedO2Sensor is still 0 after startProgram(),
    // so the fields do not follow it.
    QVERIFY(Mode5Supported);
    QCOMPARE(w.Text12->text(), before);
    QCOMPARE(textColour(w.Text12), kRed);
}

void tst_OxygenSensor::gridAndFieldsAfterReset()
{
    startProgram();
    frmMode5 &w = mode5();
    w.InitMode5Grid();
    const QStringList row10{"$0A", Lang[936], Lang[926], "-", "-", "-"};
    for (int column = 0; column < 6; ++column)
        QCOMPARE(w.MSFlexGrid1->text(10, column), row10[column]);
    QCOMPARE(w.MSFlexGrid1->text(0, 3), Lang[923] + QStringLiteral(" :"));

    // Nothing supported: every field shows text 914 in red, whichever sensor is chosen.
    SelectedO2Sensor = 1;
    // The chosen sensor's flags are all set on purpose: Mode5Supported is still false and has to
    // win over them.
    TIDSupported[1].fill(true);
    w.UpdateTIDSupported();
    for (int t = 1; t <= 10; ++t) {
        QCOMPARE(w.resultField(t)->text(), Lang[914]);
        QCOMPARE(textColour(w.resultField(t)), kRed);
        QCOMPARE(w.resultField(t)->toolTip(), Lang[913]);
    }

    // Supported: the trace colour and the range hint of the test.
    Mode5Supported = true;
    TIDSupported[1][3] = false;
    w.UpdateTIDSupported();
    QCOMPARE(textColour(w.Text12), kTrace);
    // The full scale reads with the decimal point of the results.
    for (const QLocale &locale : {QLocale(QLocale::English), QLocale(QLocale::German)}) {
        // UpdateTIDSupported() builds the hints, so it has to run again after the locale changes.
        // The full scales are 255 * 0.04 = 10.2, 255 * 0.004 = 1.02 and 255 * 0.005 = 1.275;
        // unlike the results, the hints drop trailing zeros.
        QLocale::setDefault(locale);
        w.UpdateTIDSupported();
        const QString point = locale.decimalPoint();
        QVERIFY(w.Text10->toolTip().endsWith(" = 10" + point + "2s"));
        QVERIFY(w.Text8->toolTip().endsWith(" = 1" + point + "02s"));
        QVERIFY(w.Text7->toolTip().endsWith(" = 1" + point + "02s"));
        QCOMPARE(w.Text12->toolTip(), Lang[915] + " = 0V <> " + Lang[916] + " = 1" + point + "275V");
    }
    // The default locale belongs to the whole process; left at German it would reach the tests
    // that follow.
    QLocale::setDefault(QLocale::c());
    QCOMPARE(textColour(w.Text15), kRed); // test 3 is not supported
}

void tst_OxygenSensor::gridClickHighlights()
{
    startProgram();
    frmMode5 &w = mode5();
    w.MSFlexGrid1_Click(6);
    QCOMPARE(labelColour(w.Label4), kRed);
    QCOMPARE(backColour(w.Text7), 0x000080FFu);
    QVERIFY(w.Timer1->isActive());
    // Both clicks share Timer1, so its one tick has to restore both fields.
    w.MSFlexGrid1_Click(1);
    QCOMPARE(backColour(w.Text12), 0x000080FFu);

    // The one tick ends both highlights and stops the timer.
    QTRY_VERIFY_WITH_TIMEOUT(!w.Timer1->isActive(), 4000);
    QCOMPARE(labelColour(w.Label4), 0u);
    QCOMPARE(backColour(w.Text7), 0x00C0FFFFu);
    QCOMPARE(backColour(w.Text12), 0x00C0FFFFu);

    // The header row only starts the timer and colours the selected text.
    w.MSFlexGrid1_Click(0);
    QVERIFY(w.Timer1->isActive());
    QCOMPARE(bgr(w.MSFlexGrid1->palette().color(QPalette::HighlightedText)), kRed);
    // Row 0 belongs to no test, so none of the ten labels may turn red.
    for (int t = 1; t <= 10; ++t)
        QCOMPARE(labelColour(w.testLabel(t)), 0u);
}

// A request is 05, the test and the sensor, two hex digits each: test 00 first, for the list, then
// the supported tests in rising order. The entry is the place in the window's list, not the sensor
// number.
void tst_OxygenSensor::chooseSensor_data()
{
    QTest::addColumn<bool>("fourBanks");
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("requests");
    QTest::newRow("two banks, B1S1: all ten tests")
        << false << 0 << "(B1S1)"
        << QStringList{"050001", "050101", "050201", "050301", "050401", "050501",
                       "050601", "050701", "050801", "050901", "050A01"};
    // With four numbers to a bank, bank 2 starts after 4, so B2S1 is 5.
    QTest::newRow("two banks, B2S1 with B1S1 present is sensor 5")
        << false << 2 << "(B2S1)" << QStringList{"050005", "050105", "050205", "050305", "050405"};
    // With two numbers to a bank, B2S1 is 2 + 1 = 3. No B1S2 stands ahead of it in the list, which
    // puts it at entry 1.
    QTest::newRow("four banks, B2S1 is sensor 3")
        << true << 1 << "(B2S1)" << QStringList{"050003", "050503", "050603"};
    QTest::newRow("four banks, B1S1") << true << 0 << "(B1S1)" << QStringList{"050001", "050101", "050A01"};
}

void tst_OxygenSensor::chooseSensor()
{
    QFETCH(bool, fourBanks);
    QFETCH(int, entry);
    QFETCH(QString, name);
    QFETCH(QStringList, requests);
    connect(fourBanks ? presets::fourBankOxygenSensors() : presets::twoBankOxygenSensors());
    frmMode5 &w = mode5();
    QCOMPARE(w.O2Sensor->count(), fourBanks ? 3 : 4);
    QVERIFY(w.O2Sensor->itemText(entry).endsWith(name));

    // Setting the index moves the list; the call after it is what starts the tests.
    w.O2Sensor->setCurrentIndex(entry);
    w.O2Sensor_Click(entry);
    QCOMPARE(sentSince(0), requests);
    QVERIFY(hasTraffic("M5: " + Lang[917] + " \"" + Lang[918] + " " + name + "\" " + Lang[919] + "..."));
    QCOMPARE(w.ProgressBar1->value(), w.ProgressBar1->maximum());
    // One step for the list and one for each supported test: 11 for all ten tests, 5 for the four
    // of sensor 5.
    QCOMPARE(w.ProgressBar1->maximum(), int(requests.size()));
    QVERIFY(link.env().messages.isEmpty());

    // Each answered test shows in its row and its field, in the trace colour.
    const int sensor = SelectedO2Sensor;
    for (int t = 1; t <= 10; ++t) {
        // Builds the request for test t and looks it up among the expected ones: t = 10 with
        // sensor 1 gives 050a01, in upper case 050A01. Tests not asked have to keep Lang[926] and
        // red.
        const bool asked = requests.contains(QStringLiteral("05%1%2").arg(t, 2, 16, QLatin1Char('0')).arg(sensor, 2, 16, QLatin1Char('0')).toUpper());
        QCOMPARE(w.MSFlexGrid1->text(t, 2), asked ? Lang[945] : Lang[926]);
        QCOMPARE(textColour(w.resultField(t)), asked ? kTrace : kRed);
        if (asked)
            QCOMPARE(w.resultField(t)->text(), w.MSFlexGrid1->text(t, 3));
    }
    if (!fourBanks && entry == 0)
        QCOMPARE(w.Text12->text(), QStringLiteral("0.450V"));
}

// Both cases end alike for the user: the list request goes out, no test follows, one message
// appears and the grid stays unread.
void tst_OxygenSensor::sensorWithoutTests()
{
    connect(presets::twoBankOxygenSensors());
    frmMode5 &w = mode5();
    // B1S2 reports no test; B2S2 does not answer at all.
    for (int entry : {1, 3}) {
        link.simulator().clearRecord();
        link.env().messages.clear();
        w.O2Sensor->setCurrentIndex(entry);
        w.O2Sensor_Click(entry);
        QCOMPARE(sentSince(0).size(), 1);
        QCOMPARE(link.env().messages.size(), 1);
        QCOMPARE(link.env().messages[0].text, Lang[819]);
        QCOMPARE(w.MSFlexGrid1->text(1, 3), QStringLiteral("-"));
    }

    // Without sensors a choice sends nothing.
    O2SensorsPresent = false;
    link.simulator().clearRecord();
    w.O2Sensor_Click(0);
    QVERIFY(sentSince(0).isEmpty());
}

// The callback runs inside the first O2Sensor_Click(), while that waits for the answer to 050101,
// so the second call is nested in the first and has to return without sending.
void tst_OxygenSensor::secondChoiceDuringATestIsIgnored()
{
    connect(presets::twoBankOxygenSensors());
    frmMode5 &w = mode5();
    // B2S1 is chosen while the first test of B1S1 waits for its answer.
    whenSent(link.simulator(), QStringLiteral("050101"), [&w] {
        w.O2Sensor->setCurrentIndex(2);
        w.O2Sensor_Click(2);
    });
    w.O2Sensor->setCurrentIndex(0);
    w.O2Sensor_Click(0);
    QCOMPARE(sentSince(0).size(), 11);
    QVERIFY(!sentSince(0).contains("050005"));
    // The list names the sensor whose results the window shows.
    QCOMPARE(w.O2Sensor->currentIndex(), 0);
    QVERIFY(w.O2Sensor->currentText().endsWith("(B1S1)"));
    QCOMPARE(SelectedO2Sensor, 1);
}

void tst_OxygenSensor::diagramStrokes()
{
    const QList<DiagramStroke> all = OxygenSensorDiagram::strokes(900); // B = 300
    QList<DiagramStroke> points, lines;
    // Splitting keeps the order within each kind, so lines[n - 1] is line n in the notes below.
    for (const DiagramStroke &s : all)
        (s.kind == DiagramStroke::Point ? points : lines).append(s);
    // t runs from 0.5 to 127.34 in steps of 0.01: 126.84 / 0.01 + 1 = 12685 points.
    QCOMPARE(points.size(), 12685);
    QCOMPARE(lines.size(), 39);
    QCOMPARE(all[12684].kind, DiagramStroke::Point); // the trace comes first
    QCOMPARE(all[12685].kind, DiagramStroke::Line);

    const auto near = [](QPointF a, QPointF b) { return std::abs(a.x() - b.x()) < 1e-3 && std::abs(a.y() - b.y()) < 1e-3; };
    // Line 4, the horizontal axis; line 1, the vertical axis; lines 7 and 8, dashed thresholds.
    QVERIFY(near(lines[3].from, {50, 389.982}) && near(lines[3].to, {950, 389.982}));
    QCOMPARE(lines[3].width, 2);
    QVERIFY(near(lines[0].from, {50, 389.982}) && near(lines[0].to, {50, -10.018}));
    QVERIFY(near(lines[6].from, {50, 264.982}) && lines[6].style == Qt::DashLine && lines[6].width == 1);
    QVERIFY(near(lines[7].to, {925, 79.982}));
    QCOMPARE(lines[7].colour, 0x0000FFu);
    // Line 10, the mark at the highest point; line 16, an arrowhead; line 33, dotted up to mark 12.
    QVERIFY(near(lines[9].from, {701.31 - 25, 300 - 179.828 - 120}));
    QVERIFY(near(lines[15].from, {182.152, 429.982}) && near(lines[15].to, {176.152, 425.982}));
    QCOMPARE(lines[15].colour, 0xFF0000u);
    QVERIFY(near(lines[32].to, {754.062, 300 - 14.333 - 115}) && lines[32].style == Qt::DotLine);
    QCOMPARE(lines[38].style, Qt::SolidLine);

    // The trace: first point, last point, and the amplitude change after t = 17.4.
    QVERIFY(near(points.first().from, {103.14, std::nearbyint(130 * std::sin(0.09) + 300) - 120}));
    QVERIFY(std::abs(points.last().from.x() - (100 + 6.28 * 127.34)) < 1e-6);
    const double t = 17.41;
    // Turns t back into an index: 17.39 gives 1689. Rounding is needed because the division may
    // land just below the whole number.
    const auto pointAt = [&](double tt) { return points[qRound((tt - 0.5) / 0.01)].from; };
    // This point and the next lie 0.01 to either side of 17.4, where the amplitude goes from 130
    // to 160.
    QCOMPARE(pointAt(17.39).y(), std::nearbyint(130 * std::sin(0.18 * 17.39) + 300) - 120);
    QCOMPARE(pointAt(t).y(), std::nearbyint(160 * std::sin(0.18 * t) + 300) - 120);
    QCOMPARE(points.first().colour, 0x919900u);
    QCOMPARE(points.first().width, 2);
}

void tst_OxygenSensor::diagramPicture()
{
    startProgram();
    frmMode5 &w = mode5();
    const double h = w.diagramHeightUnits();
    QVERIFY(h > 0);
    const QImage picture = w.diagram().toImage();
    const double xScale = OxygenSensorDiagram::kUnitTwips / Twips::kPerPixel;
    const double yScale = picture.height() / h;
    // The heights below are taken from this offset. At h = 900 it is 459.982, so y0 - 70 is the
    // axis at 389.982 and y0 - 195 the threshold at 264.982, as in diagramStrokes().
    const double y0 = h / 3 + 159.982;
    const auto pixel = [&](double x, double y) { return bgr(picture.pixelColor(int(x * xScale), int(y * yScale))); };
    // The horizontal axis in the axis colour, the lower threshold line, the background elsewhere.
    QCOMPARE(pixel(500, y0 - 70), 0u);
    QCOMPARE(pixel(60, y0 - 195), 0x0000FFu);
    QCOMPARE(pixel(980, 20), 0xFFFFC0u);
}

QTEST_MAIN(tst_OxygenSensor)
#include "tst_oxygensensor.moc"
