// The per-PID display bounds: the table in both unit systems, refills after a change of units,
// and the fall-back readers get for a PID without bounds.
#include "livedata/statistics/PIDMinMax.h"

#include <QtTest>

using PIDCalcs::Units;

// QTestLib keeps column values in QVariants, so the enum has to be known to the meta-type system
// before addColumn<Units> and QFETCH can use it.
Q_DECLARE_METATYPE(PIDCalcs::Units)

class tst_MinMax : public QObject
{
    Q_OBJECT
private slots:
    // QTestLib calls init() before each test function and each data row. The tables are shared
    // globals, so this undoes the US fill that an earlier row left behind.
    void init() { InitMINMAX(Units::Metric); }

    void bounds_data();
    void bounds();
    void refillChangesOnlyTheUnitRows();
    void readersFallBack_data();
    void readersFallBack();
};

void tst_MinMax::bounds_data()
{
    QTest::addColumn<Units>("units");
    QTest::addColumn<int>("pid");
    // True picks PIDMin and PIDMax, false the second pair, PIDMin2 and PIDMax2.
    QTest::addColumn<bool>("first");
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::newRow("coolant metric") << Units::Metric << 0x05 << true << -40.0 << 215.0;
    // 215 °C is 215 * 9 / 5 + 32 = 419 °F, while -40 is the same in both scales, so only the upper
    // bound moves.
    QTest::newRow("coolant US") << Units::US << 0x05 << true << -40.0 << 419.0;
    QTest::newRow("vapour metric") << Units::Metric << 0x32 << true << -10000.0 << 10000.0;
    QTest::newRow("vapour US") << Units::US << 0x32 << true << -2.0 << 2.0;
    QTest::newRow("rail pressure US") << Units::US << 0x23 << true << 0.0 << 100000.0;
    QTest::newRow("engine speed") << Units::US << 0x0C << true << 0.0 << 16500.0;
    QTest::newRow("last of the trims") << Units::Metric << 0x09 << false << -100.0 << 100.0;
    QTest::newRow("O2 sensor 8 trim") << Units::Metric << 0x1B << false << -100.0 << 100.0;
    QTest::newRow("wide-range voltage") << Units::Metric << 0x2B << false << 0.0 << 8.0;
    QTest::newRow("wide-range current") << Units::US << 0x34 << false << -150.0 << 150.0;
    QTest::newRow("catalyst") << Units::US << 0x3F << true << -40.0 << 7000.0;
    QTest::newRow("interface voltage") << Units::US << 0xFF << true << 0.0 << 30.0;
    // A PID without a row reads 0 and 0 in the raw tables; the 0 to 255 fall-back comes from
    // displayBounds().
    QTest::newRow("fuel system: no row") << Units::Metric << 0x03 << true << 0.0 << 0.0;
    QTest::newRow("OBD standard: no row") << Units::Metric << 0x1C << true << 0.0 << 0.0;
    QTest::newRow("monitor status: no row") << Units::Metric << 0x41 << true << 0.0 << 0.0;
    QTest::newRow("engine speed has no second") << Units::Metric << 0x0C << false << 0.0 << 0.0;
}

void tst_MinMax::bounds()
{
    QFETCH(Units, units);
    QFETCH(int, pid);
    QFETCH(bool, first);
    QFETCH(double, low);
    QFETCH(double, high);
    InitMINMAX(units);
    QCOMPARE(first ? PIDMin[pid] : PIDMin2[pid], low);
    QCOMPARE(first ? PIDMax[pid] : PIDMax2[pid], high);
}

void tst_MinMax::refillChangesOnlyTheUnitRows()
{
    // These must hold the metric values while the globals are refilled, since each later
    // comparison is made against them.
    const auto min = PIDMin, max = PIDMax;
    const auto min2 = PIDMin2, max2 = PIDMax2;
    InitMINMAX(Units::US);
    const QList<int> unitRows = {0x05, 0x0A, 0x0B, 0x0D, 0x0F, 0x22, 0x23, 0x32, 0x46};
    for (int pid = 1; pid <= 255; ++pid) {
        const bool same = PIDMin[pid] == min[pid] && PIDMax[pid] == max[pid];
        // The two flags must be opposites: a listed PID has to change and an unlisted one must
        // not. For 0x05 the maximum goes from 215 to 419, so same is false and contains() is true.
        QVERIFY2(same != unitRows.contains(pid), qPrintable(QString::number(pid, 16)));
    }
    QCOMPARE(PIDMin2, min2);
    // Going back to metric must bring the earlier values back, with nothing of the US fill left
    // over.
    InitMINMAX(Units::Metric);
    QCOMPARE(PIDMin, min);
    QCOMPARE(PIDMax, max);
    QCOMPARE(PIDMax2, max2);
}

void tst_MinMax::readersFallBack_data()
{
    QTest::addColumn<int>("pid");
    QTest::addColumn<bool>("first");
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::newRow("coolant") << 0x05 << true << -40.0 << 215.0;
    QTest::newRow("trim second value") << 0x06 << false << -100.0 << 100.0;
    QTest::newRow("no bounds") << 0x03 << true << 0.0 << 255.0;
    QTest::newRow("no second value") << 0x0C << false << 0.0 << 255.0;
    QTest::newRow("beyond the second table") << 0x3C << false << 0.0 << 255.0;
    // 255 is the highest index the first table is read at above, so 256 probes just past it and -1
    // just before its start.
    QTest::newRow("beyond the first table") << 256 << true << 0.0 << 255.0;
    QTest::newRow("negative") << -1 << true << 0.0 << 255.0;
}

void tst_MinMax::readersFallBack()
{
    QFETCH(int, pid);
    QFETCH(bool, first);
    QFETCH(double, low);
    QFETCH(double, high);
    // The parentheses keep the comma inside the braces from splitting the macro's argument.
    QCOMPARE(displayBounds(pid, first), (DisplayBounds{low, high}));
}

QTEST_GUILESS_MAIN(tst_MinMax)
#include "tst_minmax.moc"
