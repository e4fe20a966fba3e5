// The analog gauges and the clock: needle and hand positions for given values, and the picture
// the painters leave (each restores its dial, so no trace of an earlier needle stays).
#include "displays/AnalogGauges.h"
#include "displays/GaugeGeometry.h"

#include <QtTest>

using namespace GaugeGeometry;
using PIDCalcs::Units;

namespace {

// The expected points are mostly written to one decimal, so they can be up to 0.05 off the
// computed ones. A limit of 0.06 lets that rounding through and still tells 329.0 from 329.2 in
// the clock's rows.
bool near(QPointF a, QPointF b)
{
    return std::abs(a.x() - b.x()) < 0.06 && std::abs(a.y() - b.y()) < 0.06;
}

QString text(QPointF p)
{
    return QStringLiteral("(%1, %2)").arg(p.x(), 0, 'f', 2).arg(p.y(), 0, 'f', 2);
}

// A macro, so that a failure names the caller's line and returns from the test itself. The first
// argument stands twice in the expansion, so pass an expression without side effects.
#define QCOMPARE_POINT(actual, expected) QVERIFY2(near(actual, expected), qPrintable(text(actual)))

} // namespace

// The table-driven tests compare points from the geometry functions with fixed numbers. The last
// two compare whole pictures, each from gauges made inside the test, so no needle position carries
// over from one test to the next.
class tst_Gauges : public QObject
{
    Q_OBJECT
private slots:
    void triangleNeedles_data();
    void triangleNeedles();
    void lineNeedles_data();
    void lineNeedles();
    void clockHands_data();
    void clockHands();
    void paintersRestoreTheirDial();
    void secondResetChangesNothing();
};

void tst_Gauges::triangleNeedles_data()
{
    QTest::addColumn<bool>("rpm");
    QTest::addColumn<int>("value");
    QTest::addColumn<QPoint>("tip");
    QTest::newRow("speed 0") << false << 0 << QPoint(91, 239);
    QTest::newRow("speed 300") << false << 300 << QPoint(247, 239);
    // Speeds 0 and 300 lie mirrored at the lower left and lower right, 270 degrees apart, which
    // makes 0.9 degrees a unit. 400 units are then 360 degrees, and the tip is back at that of 0.
    QTest::newRow("speed 400 is a full turn") << false << 400 << QPoint(91, 239);
    QTest::newRow("rpm 0") << true << 0 << QPoint(408, 235);
    QTest::newRow("rpm 10000 at the printed 10") << true << 10000 << QPoint(564, 235);
    // 10000 rpm span 270 degrees, so these 500 more turn the needle another 13.5. The next row
    // expects the same tip for 20000: the needle stops here instead of turning on.
    QTest::newRow("rpm 10500") << true << 10500 << QPoint(544, 251);
    QTest::newRow("rpm above the limit") << true << 20000 << QPoint(544, 251);
}

void tst_Gauges::triangleNeedles()
{
    QFETCH(bool, rpm);
    QFETCH(int, value);
    QFETCH(QPoint, tip);
    QCOMPARE((rpm ? rpmNeedle(value) : speedNeedle(value)).tip, tip);
    if (!rpm && value == 0) {
        // The table has a column for the tip only, so the two tail corners are checked for this
        // one position. They lie up and to the right of the pivot, opposite the tip.
        QCOMPARE(speedNeedle(0).tail1, QPoint(183, 144));
        QCOMPARE(speedNeedle(0).tail2, QPoint(186, 147));
    }
}

void tst_Gauges::lineNeedles_data()
{
    QTest::addColumn<bool>("maf");
    QTest::addColumn<Units>("units");
    QTest::addColumn<int>("value");
    QTest::addColumn<QPointF>("tail");
    QTest::addColumn<QPointF>("tip");
    // The value passed is 40 above the temperature in the row's name: 20 for -20 C here, 220 for
    // 180 C below.
    QTest::newRow("coolant -20 C") << false << Units::Metric << 20 << QPointF(110.8, 442.2) << QPointF(58, 393);
    QTest::newRow("coolant 180 C") << false << Units::Metric << 220 << QPointF(93.8, 442.8) << QPointF(143, 390);
    // The same -40 must give different needles in metric and US units, as this row and the next
    // show.
    QTest::newRow("coolant at rest, metric") << false << Units::Metric << -40 << QPointF(113.6, 437.4) << QPointF(44, 417);
    QTest::newRow("coolant at rest, US") << false << Units::US << -40 << QPointF(112.8, 439.0) << QPointF(48, 409);
    QTest::newRow("coolant after a run") << false << Units::Metric << 0 << QPointF(112.0, 440.8) << QPointF(52, 400);
    QTest::newRow("air flow 0") << true << Units::Metric << 0 << QPointF(568.0, 441.0) << QPointF(514, 393);
    QTest::newRow("air flow 600") << true << Units::US << 600 << QPointF(550.6, 441.4) << QPointF(601, 391);
}

void tst_Gauges::lineNeedles()
{
    QFETCH(bool, maf);
    QFETCH(Units, units);
    QFETCH(int, value);
    QFETCH(QPointF, tail);
    QFETCH(QPointF, tip);
    // The air flow needle takes no units, so that column has no effect in its rows. Both lines run
    // from the tail, p1, to the tip, p2.
    const QLineF needle = maf ? mafNeedle(value) : tempNeedle(value, units);
    QCOMPARE_POINT(needle.p1(), tail);
    QCOMPARE_POINT(needle.p2(), tip);
}

void tst_Gauges::clockHands_data()
{
    QTest::addColumn<int>("hour");
    QTest::addColumn<int>("minute");
    QTest::addColumn<QPointF>("hourTip");
    QTest::addColumn<QPointF>("minuteTip");
    QTest::addColumn<QPointF>("minuteTail");
    QTest::newRow("12:00") << 12 << 0 << QPointF(329.0, 328.0) << QPointF(329.3, 318.0) << QPointF(328.9, 396.0);
    // Hour 0 is not quite hour 12: the hour tip differs by 0.2 in x, more than the tolerance, so
    // the two need rows of their own. The minute hand is the same in both.
    QTest::newRow("00:00") << 0 << 0 << QPointF(329.2, 328.0) << QPointF(329.3, 318.0) << QPointF(328.9, 396.0);
    // The hour hand moves on with the minutes: at 3:15 its tip is about 7 pixels below the pivot's
    // height of 383, not level with it.
    QTest::newRow("3:15") << 3 << 15 << QPointF(383.5, 390.3) << QPointF(394.0, 383.2) << QPointF(316.0, 383.0);
    QTest::newRow("15:15") << 15 << 15 << QPointF(383.5, 390.2) << QPointF(394.0, 383.2) << QPointF(316.0, 383.0);
    QTest::newRow("14:30") << 14 << 30 << QPointF(382.1, 368.8) << QPointF(328.8, 448.0) << QPointF(329.03, 370.0);
    QTest::newRow("9:45") << 9 << 45 << QPointF(278.2, 361.9) << QPointF(264.0, 382.9) << QPointF(342.0, 383.0);
}

void tst_Gauges::clockHands()
{
    QFETCH(int, hour);
    QFETCH(int, minute);
    QFETCH(QPointF, hourTip);
    QFETCH(QPointF, minuteTip);
    QFETCH(QPointF, minuteTail);
    // The qualification is needed: inside this slot the plain name would find the slot itself.
    const ClockHands hands = GaugeGeometry::clockHands(hour, minute);
    QCOMPARE_POINT(hands.hourTip, hourTip);
    QCOMPARE_POINT(hands.minute.p2(), minuteTip);
    QCOMPARE_POINT(hands.minute.p1(), minuteTail);
    // True for the 12:00 row alone, as 00:00 passes hour 0. The two tail corners lie 3.1 to either
    // side of the pivot's x of 329.
    if (hour == 12) {
        QCOMPARE_POINT(hands.hourTail1, QPointF(332.1, 392.5));
        QCOMPARE_POINT(hands.hourTail2, QPointF(325.9, 392.5));
    }
}

void tst_Gauges::paintersRestoreTheirDial()
{
    AnalogGauges gauges;
    gauges.GaugeInit(Units::Metric, QStringLiteral("°C"), QStringLiteral("g/s"));
    const QImage atRest = gauges.picture();

    // A needle is drawn where the geometry puts it: halfway along the tip's edge.
    gauges.DrawGaugeSpeed(150);
    const Triangle t = speedNeedle(150);
    // A pixel on the edge shows that the needle was really painted. Without this check, painters
    // that draw nothing would pass the comparisons below.
    const QColor onNeedle = gauges.picture().pixelColor((t.tail1 + t.tip) / 2);
    QVERIFY2(onNeedle.red() > 150 && onNeedle.green() < 120, qPrintable(onNeedle.name()));

    // Moving every needle and the clock away and back leaves the picture at rest exactly.
    gauges.DrawGaugeRPM(7000);
    gauges.DrawGaugeTemp(200, Units::Metric);
    gauges.DrawGaugeMAF(450);
    gauges.drawClock(3, 15);
    gauges.DrawGaugeSpeed(0);
    // Drawing the same value twice in a row must not leave a trace either.
    gauges.DrawGaugeSpeed(0);
    gauges.DrawGaugeRPM(0);
    // The coolant needle rests at -40, not at 0. With 0 here the final comparison would fail.
    gauges.DrawGaugeTemp(-40, Units::Metric);
    gauges.DrawGaugeMAF(0);
    QVERIFY(gauges.picture() != atRest); // the clock's hands stay
    gauges.drawClock(3, 15);
    // The reference has the clock drawn once and no needle ever moved, so equal pictures mean that
    // every needle is back where GaugeInit put it and the second clock drawing added nothing.
    AnalogGauges other;
    other.GaugeInit(Units::Metric, QStringLiteral("°C"), QStringLiteral("g/s"));
    other.drawClock(3, 15);
    QCOMPARE(gauges.picture(), other.picture());
}

void tst_Gauges::secondResetChangesNothing()
{
    AnalogGauges gauges;
    gauges.GaugeInit(Units::Metric, QStringLiteral("°C"), QStringLiteral("g/s"));
    gauges.DrawGaugeSpeed(120);
    // The first reset starts from a moved needle and metric units, the second from a picture just
    // set up. The bare faces come first both times, then GaugeInit draws on them.
    gauges.restoreBareFaces();
    gauges.GaugeInit(Units::US, QStringLiteral("°F"), QStringLiteral("gps"));
    const QImage once = gauges.picture();
    // If GaugeInit drew nothing, both resets would give bare faces and the last comparison would
    // prove nothing.
    QVERIFY(once != AnalogGauges::bareFaces());
    gauges.restoreBareFaces();
    gauges.GaugeInit(Units::US, QStringLiteral("°F"), QStringLiteral("gps"));
    QCOMPARE(gauges.picture(), once);
}

QTEST_MAIN(tst_Gauges)
#include "tst_gauges.moc"
