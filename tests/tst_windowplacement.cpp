// Stored window positions: which texts read as a position, and where a window goes when its
// stored place is off the screens.
#include "platform/WindowPlacement.h"

#include <QtTest>

// Checks three static WindowPlacement helpers: parsing stored text, converting stored units to
// pixels, and choosing a window's top-left corner. Qt Test runs each slot with a _data partner
// once per row of that partner's table, while pixels() runs once. Screens are passed in as plain
// rectangles, so the results don't depend on the monitors of the machine running the tests.
class tst_WindowPlacement : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test finds the table by the slot's name plus _data, so rename the two together.
    void storedPositions_data();
    void storedPositions();
    void pixels();
    void ontoTheScreens_data();
    void ontoTheScreens();
};

void tst_WindowPlacement::storedPositions_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<std::optional<double>>("position");
    QTest::newRow("whole") << "1440" << std::optional<double>(1440);
    QTest::newRow("point") << "562.5" << std::optional<double>(562.5);
    QTest::newRow("comma") << "562,5" << std::optional<double>(562.5);
    QTest::newRow("negative") << "-300" << std::optional<double>(-300);
    QTest::newRow("beyond the screen, still a place") << "30000" << std::optional<double>(30000);
    // An empty optional means no usable position, which keeps bad text distinct from a stored 0.
    QTest::newRow("not a number") << "left" << std::optional<double>();
    QTest::newRow("number and garbage") << "12abc" << std::optional<double>();
    QTest::newRow("empty") << "" << std::optional<double>();
    QTest::newRow("infinite") << "1e999" << std::optional<double>();
    QTest::newRow("inf") << "inf" << std::optional<double>();
    QTest::newRow("nan") << "nan" << std::optional<double>();
    // Finite, but past single precision and whole pixels.
    QTest::newRow("1e300") << "1e300" << std::optional<double>();
    QTest::newRow("-1e300") << "-1e300" << std::optional<double>();
    // Fits single precision, but at 15 units a pixel it is about 6.7e10 pixels, more than a 32-bit
    // int holds.
    QTest::newRow("1e12") << "1e12" << std::optional<double>();
}

void tst_WindowPlacement::storedPositions()
{
    QFETCH(QString, stored);
    QFETCH(std::optional<double>, position);
    QCOMPARE(WindowPlacement::readPosition(stored), position);
}

void tst_WindowPlacement::pixels()
{
    // 15 stored units make a pixel: 750 / 15 = 50 and 1050 / 15 = 70.
    QCOMPARE(WindowPlacement::pixelsOf(750, 1050), QPoint(50, 70));
    // Rounds down, not toward zero: 37.5 gives 37, and -7 / 15, about -0.47, gives -1.
    QCOMPARE(WindowPlacement::pixelsOf(562.5, -7), QPoint(37, -1)); // the pixel the place falls on
    const QPoint far = WindowPlacement::pixelsOf(1e300, -1e300);   // held within whole pixels
    QVERIFY(far.x() > 1000000 && far.y() < -1000000);
}

void tst_WindowPlacement::ontoTheScreens_data()
{
    QTest::addColumn<QRect>("wanted");
    QTest::addColumn<QPoint>("placed");
    // The main screen 800 x 600 at the origin; a second one to its right, lower down.
    QTest::newRow("on the main screen") << QRect(100, 50, 300, 200) << QPoint(100, 50);
    QTest::newRow("partly off its edge") << QRect(700, 500, 300, 200) << QPoint(700, 500);
    QTest::newRow("on the second screen") << QRect(1200, 400, 300, 200) << QPoint(1200, 400);
    // Touches no screen, so it is pulled inside the main one: x becomes 800 - 300 = 500, while y
    // already fits and stays 50.
    QTest::newRow("right of every screen") << QRect(2000, 50, 300, 200) << QPoint(500, 50);
    QTest::newRow("left and above") << QRect(-6666, -400, 300, 200) << QPoint(0, 0);
    // Shares rows with the second screen but no columns, so it counts as off-screen; y becomes 600
    // - 200 = 400.
    QTest::newRow("below the main, beside the second") << QRect(100, 900, 300, 200) << QPoint(100, 400);
    // 800 - 900 would give x = -100; the top-left corner wins, so it stops at 0.
    QTest::newRow("larger than the main screen") << QRect(5000, 5000, 900, 700) << QPoint(0, 0);
}

void tst_WindowPlacement::ontoTheScreens()
{
    QFETCH(QRect, wanted);
    QFETCH(QPoint, placed);
    const QRect main(0, 0, 800, 600);
    const QList<QRect> screens{main, QRect(800, 300, 1024, 768)};
    QCOMPARE(WindowPlacement::onScreens(wanted, screens, main), placed);
}

QTEST_MAIN(tst_WindowPlacement)
#include "tst_windowplacement.moc"
