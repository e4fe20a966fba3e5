// Where the live-value windows open and where Arrange puts them, through the real windows on the
// screen this run is given (CTest runs it on 1024 x 768 and 1280 x 1024, with the frames a window
// manager draws and without them; the tests add frames that grow once the window has shown, as a
// window manager that tells its frame late draws them): a new window shows whole beside the others
// while the screen has room, in Arrange's rows, always wholly on the screen, and only then on the
// oldest; Arrange lays out all of them.
#include "common/General.h"
#include "frame/frmControl.h"
#include "livedata/frmRealtime.h"
#include "multiwindow/frmRealtimeMin.h"
#include "multiwindow/LiveValueWindow.h"
#include "multiwindow/LiveWindows.h"
#include "platform/FlexGrid.h"
#include "platform/WindowHelpers.h"
#include "sim/Presets.h"
#include "support/HintAnswers.h"
#include "support/SimulatedLink.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>
#include <vector>

using namespace sim;

namespace {

frmRealtimeMin &master() { return frmRealtimeMin::instance(); }

QRect desk() { return QGuiApplication::primaryScreen()->availableGeometry(); }

QRect frameOf(int k)
{
    return k == 1 ? master().frameGeometry() : LiveValueWindow::loaded(k)->frameGeometry();
}

void click(quint8 pid)
{
    const PidCatalogue::GridCell cell = *PidCatalogue::cellOf(pid);
    frmRealtime::instance().fgdSupPID_Click(cell.grid, cell.row);
}

// Opens the next window; its number.
int openNext()
{
    static const quint8 pids[] = {0x0C, 0x0D, 0x05, 0x11, 0x04};
    const int k = LiveWinOpenCount == 0 ? 1 : NextFreeLiveWindow();
    click(pids[(k - 1) % 5]);
    return k;
}

// The live-data window's tabs and PID grids, where new windows leave room for them.
QList<QRect> gridsAndTabs()
{
    QList<QRect> areas;
    for (const QRectF &r : liveDataAreas())
        areas << QRect(qRound(r.x() / 15), qRound(r.y() / 15), qRound(r.width() / 15), qRound(r.height() / 15));
    return areas;
}

// Whether a frame of that size fits anywhere on the screen off all the rectangles, tried at every
// pixel (a table of the taken pixels summed from the top left corner).
bool roomFor(const QSize &size, const QRect &screen, const QList<QRect> &taken)
{
    const int w = screen.width(), h = screen.height();
    std::vector<int> sum(size_t(w + 1) * size_t(h + 1), 0);
    const auto at = [&](int x, int y) -> int & { return sum[size_t(y) * size_t(w + 1) + size_t(x)]; };
    for (const QRect &r : taken) {
        const QRect on = r.translated(-screen.topLeft()) & QRect(0, 0, w, h);
        for (int y = on.top(); y <= on.bottom(); ++y)
            for (int x = on.left(); x <= on.right(); ++x)
                at(x + 1, y + 1) = 1;
    }
    for (int y = 1; y <= h; ++y)
        for (int x = 1; x <= w; ++x)
            at(x, y) = qMin(1, at(x, y)) + at(x - 1, y) + at(x, y - 1) - at(x - 1, y - 1);
    for (int y = 0; y + size.height() <= h; ++y)
        for (int x = 0; x + size.width() <= w; ++x)
            if (at(x + size.width(), y + size.height()) - at(x, y + size.height()) - at(x + size.width(), y) + at(x, y) == 0)
                return true;
    return false;
}

QString name(int k) { return QStringLiteral("window %1").arg(k); }

} // namespace

class tst_LivePlaces : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void newWindowsShowWholeWhileThereIsRoom_data();
    void newWindowsShowWholeWhileThereIsRoom();
    void newWindowsLeaveArrangedOnesFree();
    void arrangeLaysOutEveryWindowTheMasterFirst();
    void arrangeKeepsAMasterFromWhereAllFit();

private:
    void connectToCar(bool showLiveData);
    // Opens windows up to that many, checking each new one's place as it opens.
    void openCheckingPlaces(int upTo);
    // Opens windows up to that many.
    void openWindows(int upTo);

    SimulatedLink link;
    std::unique_ptr<HintAnswers> answers;
    // The windows by the order they opened, the master first, and how many of them opened off
    // all the others.
    QList<int> m_opened;
    int m_beside = 0;
    QMap<int, QPoint> m_besidePlaces;
    // Pixels the window manager's frame adds to a window once it has shown (0: none).
    int m_frameAddsLater = 0;
};

void tst_LivePlaces::init()
{
    LiveWin = {};
    LiveWinOpenCount = 0;
    LiveWinStop = false;
    frmRealtimeMin::HintShown = true; // the greeting is not these tests' business
    m_opened.clear();
    m_beside = 0;
    m_besidePlaces.clear();
    m_frameAddsLater = 0;
}

void tst_LivePlaces::cleanup()
{
    if (frmRealtimeMin::isLoaded())
        frmRealtimeMin::unload();
    for (int k = 2; k <= kLiveWindows; ++k)
        LiveValueWindow::unload(k);
    if (frmRealtime::isLoaded())
        frmRealtime::instance().hideWindow();
    answers.reset();
    link.stop();
}

void tst_LivePlaces::connectToCar(bool showLiveData)
{
    QVERIFY2(link.start(presets::elm327v21(), presets::can11(), 1), qPrintable(link.errorText()));
    answers = std::make_unique<HintAnswers>();
    frmControl::instance().cmdConnect_Click();
    QCOMPARE(frmControl::instance().cmdConnect->text(), Lang[10]);
    frmRealtime &live = frmRealtime::instance();
    if (showLiveData) { // as the mechanic has it: he opens the windows from its grids
        live.showWindow();
        live.tabRealTime->setCurrentIndex(0);
        QVERIFY(QTest::qWaitForWindowExposed(live.window()));
    }
}

void tst_LivePlaces::openCheckingPlaces(int upTo)
{
    while (LiveWinOpenCount < upTo) {
        const QList<QRect> areas = gridsAndTabs();
        const int k = openNext();
        QWidget *opened = k == 1 ? static_cast<QWidget *>(&master()) : LiveValueWindow::loaded(k);
        QVERIFY(QTest::qWaitForWindowExposed(opened));
        if (m_frameAddsLater > 0) // the window manager's frame, told after the show, adds to the fit
            opened->setFixedHeight(opened->height() + m_frameAddsLater);
        const QRect frame = frameOf(k);
        QVERIFY2(desk().contains(frame), qPrintable(name(k) + " leaves the screen"));
        QList<QRect> others;
        for (int j : m_opened)
            others << frameOf(j);
        const auto coversAny = [&frame](const QList<QRect> &rects) {
            return std::any_of(rects.cbegin(), rects.cend(), [&](const QRect &r) { return r.intersects(frame); });
        };
        // The grids only when no pixel of the screen would have held it whole off them and the
        // windows; another window only when none would off the windows alone, and then the oldest
        // that nothing lay on yet, never the master.
        if (coversAny(areas))
            QVERIFY2(!roomFor(frame.size(), desk(), others + areas), qPrintable(name(k) + " covers the grids while there is room"));
        if (coversAny(others)) {
            QVERIFY2(!roomFor(frame.size(), desk(), others), qPrintable(name(k) + " covers a window while there is room"));
            int oldest = 0;
            for (int i = 1; i < m_opened.size() && !oldest; ++i) {
                const bool buried = std::any_of(others.cbegin() + i + 1, others.cend(),
                                                [&](const QRect &r) { return r.intersects(others[i]); });
                if (!buried)
                    oldest = m_opened[i];
            }
            QVERIFY(oldest != 0);
            QCOMPARE(frame.topLeft(), frameOf(oldest).topLeft());
        } else {
            ++m_beside;
            m_besidePlaces[k] = frame.topLeft();
        }
        m_opened << k;
    }
}

void tst_LivePlaces::openWindows(int upTo)
{
    while (LiveWinOpenCount < upTo)
        m_opened << openNext();
    QTest::qWait(20);
}

void tst_LivePlaces::newWindowsShowWholeWhileThereIsRoom_data()
{
    QTest::addColumn<bool>("showLiveData");
    QTest::addColumn<int>("frameAddsLater");
    QTest::newRow("beside the live-data window") << true << 0;
    QTest::newRow("on an empty screen") << false << 0;
    // As xfwm4 frames them on 1024 x 768: 298 x 249 in place of the designed 239 pixels' height.
    QTest::newRow("beside the live-data window, frames 10 px taller") << true << 10;
    QTest::newRow("on an empty screen, frames 10 px taller") << false << 10;
}

void tst_LivePlaces::newWindowsShowWholeWhileThereIsRoom()
{
    QFETCH(bool, showLiveData);
    QFETCH(int, frameAddsLater);
    m_frameAddsLater = frameAddsLater;
    connectToCar(showLiveData);
    openCheckingPlaces(kLiveWindows);
    if (QTest::currentTestFailed())
        return;
    const QRect startAll(master().Command5->mapToGlobal(QPoint(0, 0)), master().Command5->size());
    for (int k = 2; k <= kLiveWindows; ++k)
        QVERIFY2(!frameOf(k).intersects(startAll), qPrintable(name(k) + " lies on Start All"));

    // The new windows take Arrange's rows, whatever the frames add: as many show whole as the cells
    // of Arrange's grid hold beside the master as it opened (placed before its frame was told);
    // on an empty screen Arrange moves none of them.
    const QRect masterOpened = frameOf(1);
    master().Command13->click();
    const QRect cell = frameOf(1);
    const auto first = [](int from, int edge, int length) { return from - (from - edge) / length * length; };
    int cells = 0;
    for (int y = first(cell.y(), desk().top(), cell.height()); y + cell.height() <= desk().bottom() + 1; y += cell.height())
        for (int x = first(cell.x(), desk().left(), cell.width()); x + cell.width() <= desk().right() + 1; x += cell.width())
            cells += QRect(QPoint(x, y), cell.size()).intersects(masterOpened) ? 0 : 1;
    QCOMPARE(m_beside, qMin(cells + 1, kLiveWindows));
    if (!showLiveData)
        for (auto it = m_besidePlaces.cbegin(); it != m_besidePlaces.cend(); ++it)
            QVERIFY2(frameOf(it.key()).topLeft() == it.value(), qPrintable("Arrange moves " + name(it.key())));
}

void tst_LivePlaces::newWindowsLeaveArrangedOnesFree()
{
    connectToCar(true);
    openWindows(5);
    master().Command13->click();
    openCheckingPlaces(7);
    if (QTest::currentTestFailed())
        return;
    for (int k : {6, 7})
        for (int j = 1; j <= 5; ++j)
            QVERIFY2(!frameOf(k).intersects(frameOf(j)), qPrintable(name(k) + " covers " + name(j)));
}

void tst_LivePlaces::arrangeLaysOutEveryWindowTheMasterFirst()
{
    connectToCar(true);
    openWindows(kLiveWindows);
    master().Command13->click();
    // Cells of the master's width, rows a master's height apart: as many as the screen holds
    // lie off one another, the rest over them; all on the screen.
    const int columns = desk().width() / master().frameGeometry().width();
    const int rows = desk().height() / Twips::toPx(master().outerHeight());
    const int cells = qMin(columns * rows, kLiveWindows);
    QList<QRect> frames;
    for (int k = 1; k <= kLiveWindows; ++k) {
        frames << frameOf(k);
        QVERIFY2(desk().contains(frames.last()), qPrintable(name(k) + " leaves the screen"));
    }
    for (int i = 0; i < cells; ++i)
        for (int j = 0; j < i; ++j)
            QVERIFY2(!frames[i].intersects(frames[j]), qPrintable(name(i + 1) + " covers " + name(j + 1)));
    // The master heads the layout: the others lie right of it and below it.
    for (int k = 2; k <= cells; ++k)
        QVERIFY2(frames[k - 1].top() > frames[0].top() || frames[k - 1].left() > frames[0].left(),
                 qPrintable(name(k) + " before the master"));
}

void tst_LivePlaces::arrangeKeepsAMasterFromWhereAllFit()
{
    connectToCar(false);
    openWindows(4);
    // The mechanic moves the master to where the layout shall start.
    const QPoint start(desk().width() / 3, desk().height() / 4);
    master().move(start);
    master().Command13->click();
    QCOMPARE(master().frameGeometry().topLeft(), start);
    const QSize cell(master().frameGeometry().width(), Twips::toPx(master().outerHeight()));
    QCOMPARE(frameOf(2).topLeft(), start + QPoint(cell.width(), 0));
    for (int k = 2; k <= 4; ++k)
        QVERIFY2(desk().contains(frameOf(k)), qPrintable(name(k) + " leaves the screen"));
}

QTEST_MAIN(tst_LivePlaces)
#include "tst_liveplaces.moc"
