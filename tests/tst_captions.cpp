// Captions read whole: the measure of a caption against its control, the font fitting of a window,
// and every window of the program after its load.
#include "common/ComposedText.h"
#include "common/General.h"
#include "displays/RecordedChart.h"
#include "frame/frmControl.h"
#include "frame/frmMain.h"
#include "frame/frmMDI.h"
#include "link/frmCounter.h"
#include "link/NegativeAnswers.h"
#include "livedata/frmRealtime.h"
#include "livedata/recordings/RecordedChannels.h"
#include "livedata/SelectPIDValue.h"
#include "multiwindow/frmRealtimeMin.h"
#include "multiwindow/LiveValueWindow.h"
#include "multiwindow/PriorityFrame.h"
#include "obd/frmDTC.h"
#include "obd/frmECU.h"
#include "obd/FreezeFrame.h"
#include "obd/ObdState.h"
#include "obd/frmManuellProtocol.h"
#include "obd/OnBoardTests.h"
#include "obd/PidCatalogue.h"
#include "platform/CaptionFit.h"
#include "platform/ComPortTable.h"
#include "platform/FlexGrid.h"
#include "platform/frmInfo.h"
#include "platform/Hints.h"
#include "platform/MessageBox.h"
#include "platform/Settings.h"
#include "platform/UrlLabel.h"
#include "platform/WaitBox.h"
#include "platform/WindowHelpers.h"
#include "sim/Pty.h"
#include "support/HintAnswers.h"
#include "support/ProgramWindows.h"
#include "support/TestEnvironment.h"
#include "tools/ascii/AsciiTable.h"
#include "tools/ascii/frmASCIITable.h"
#include "tools/frmUtil.h"
#include "tools/reports/frmSettings.h"
#include "tools/simulation/frmDemo.h"
#include "vehicle/frmEingabeManu.h"
#include "vehicle/frmMode6.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QTabBar>
#include <QtTest>

// Checks that captions, list entries and grid cells can be read in full. The first tests build
// small widgets by hand to pin down when CaptionFit counts a text as fitting, and how fonts
// shrink, texts are elided and grid rows behave; the later ones open the program's own windows in
// several languages. The language tests start a TestEnvironment, save the language and only then
// reach for a window singleton, an order they depend on. The sweeps over whole windows collect
// their findings in a string list and compare it with empty, so that one run names many cut
// captions together.
class tst_Captions : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    // Qt Test pairs a slot with the one of the same name ending in _data: that one fills a table,
    // and the test then runs once for each row of it.
    void measure_data();
    void measure();
    void fittingShrinksOnlyWhatIsCut();
    void tabsFitTheirTabControl();
    void laterCaptionsFitOrShowWholeInToolTip();
    void closedListElidesWhatNoFontFits();
    void gridRowsAndCells();
    void grownRowsWrapTheirTexts();
    void gridClickNeverScrollsSideways_data();
    void gridClickNeverScrollsSideways();
    void dropDownAsWideAsItsLongestEntry();
    void supportedPidGridsShowEveryRow();
    void textsInTheChosenLanguage_data();
    void textsInTheChosenLanguage();
    void dialogsAndToolTipsInTheChosenLanguage_data();
    void dialogsAndToolTipsInTheChosenLanguage();
    void windowsReadRight_data();
    void windowsReadRight();
    void namesReadAtSevenPoints_data();
    void namesReadAtSevenPoints();
    void buttonsInTheTablesWords_data();
    void buttonsInTheTablesWords();
    void valueChooserRowsOnOneLine_data();
    void valueChooserRowsOnOneLine();

private:
    // A member rather than a local of initTestCase, because its slave path stays in the
    // environment variable while the later tests run and the device behind it has to stay open as
    // long.
    sim::Pty ownPort;
};

namespace {

// Gives the hand-built tests a known starting size. Their checks for "less than 8" and "8.0 again"
// rest on the eight points set here.
QFont designFont()
{
    QFont font = QApplication::font();
    font.setPointSize(8);
    return font;
}

// Serves any control with a constructor that takes just the caption. The widget has no parent, so
// the returned pointer is its sole owner, and its size is set directly, with no layout that could
// change it.
template <class Control>
std::unique_ptr<QWidget> control(const QString &caption, int width, int height = 24)
{
    auto widget = std::make_unique<Control>(caption);
    widget->setFont(designFont());
    widget->resize(width, height);
    return widget;
}

// With word wrap on, the text breaks at the given width and the height decides whether all its
// lines show.
std::unique_ptr<QWidget> wrappedLabel(const QString &text, int width, int height)
{
    auto label = std::make_unique<QLabel>(text);
    label->setFont(designFont());
    label->setWordWrap(true);
    label->resize(width, height);
    return label;
}

// The height is fixed, so the width alone decides whether the title is cut.
std::unique_ptr<QWidget> group(const QString &title, int width)
{
    auto box = std::make_unique<QGroupBox>(title);
    box->setFont(designFont());
    box->resize(width, 60);
    return box;
}

// The first entry added to an empty combo box becomes the current one, so the closed box shows it
// without a further call.
std::unique_ptr<QWidget> list(const QString &entry, int width)
{
    auto box = std::make_unique<QComboBox>();
    box->setFont(designFont());
    box->addItem(entry);
    box->resize(width, 22);
    return box;
}

std::unique_ptr<QWidget> textBox(const QString &text, int width, int height)
{
    auto box = std::make_unique<QPlainTextEdit>(text);
    box->setFont(designFont());
    box->setReadOnly(true);
    box->resize(width, height);
    return box;
}

} // namespace

using ControlMaker = std::function<std::unique_ptr<QWidget>()>;
// Lets Qt Test keep the function object in a QVariant, which both addColumn and QFETCH need. The
// macro specialises a template and so has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(ControlMaker)

// The port lists show long entries, whatever devices this machine has: a pseudo-terminal of the
// test's own, which the utilities window opens to see that it is there, and a network adapter,
// which it only lists.
void tst_Captions::initTestCase()
{
    // The slave path exists only once the terminal is open, so this comes before the variable is
    // composed. A failure in initTestCase makes Qt Test skip the remaining tests.
    QVERIFY2(ownPort.open(), qPrintable(ownPort.errorText()));
    // Each entry is a port number, an equals sign and a device, with commas between entries. The
    // two entries are also what the port list check in windowsReadRight counts on when it asks for
    // at least two.
    qputenv(ComPortTable::kVariable,
            QStringLiteral("1=%1,5=tcp:192.168.0.10:35000").arg(ownPort.slavePath()).toLocal8Bit());
}

void tst_Captions::measure_data()
{
    // The column holds a maker and not a widget: all rows are written before the first one is
    // tested, and this way each widget lives only during its own run.
    QTest::addColumn<ControlMaker>("make");
    QTest::addColumn<bool>("fits");
    const QString calculator = QStringLiteral("Bit-Calculator");
    // The rows mostly come in pairs with the same text in two sizes, so that size alone turns the
    // answer. Here the caption is cut at 40 pixels and whole at 200.
    QTest::newRow("button cut") << ControlMaker([calculator] { return control<QPushButton>(calculator, 40); }) << false;
    QTest::newRow("button wide") << ControlMaker([calculator] { return control<QPushButton>(calculator, 200); }) << true;
    // Qt takes a single ampersand in a button's caption as the mark of a shortcut key and not as a
    // character to draw.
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
    // Both wrapped rows are 60 pixels wide and break the sentence into several lines; a height of
    // 14 pixels cannot hold them, while 400 can.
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
    // An empty caption has nothing to cut, so it counts as fitting even at a width of one pixel.
    QTest::newRow("no caption") << ControlMaker([] { return control<QPushButton>(QString(), 1); }) << true;
    QTest::newRow("text field cut")
        << ControlMaker([] { return control<QLineEdit>(QStringLiteral("Click on one number !"), 60); }) << false;
    QTest::newRow("text field wide")
        << ControlMaker([] { return control<QLineEdit>(QStringLiteral("Click on one number !"), 200); }) << true;
    QTest::newRow("list box cut") << ControlMaker([] { return list(QStringLiteral("Please select a sensor"), 60); })
                                  << false;
    QTest::newRow("list box wide") << ControlMaker([] { return list(QStringLiteral("Please select a sensor"), 300); })
                                   << true;
    // The newline makes two lines and 400 pixels are wide enough for either, so the height
    // decides: 24 pixels are too low for both, 80 are enough.
    QTest::newRow("text box too low")
        << ControlMaker([] { return textBox(QStringLiteral("Please help us.\nSend the file to us."), 400, 24); }) << false;
    QTest::newRow("text box tall")
        << ControlMaker([] { return textBox(QStringLiteral("Please help us.\nSend the file to us."), 400, 80); }) << true;
}

void tst_Captions::measure()
{
    QFETCH(ControlMaker, make);
    QFETCH(bool, fits);
    // The widget is never shown. The measure has to work from its font, text and size alone, and
    // the pointer deletes the widget when the row ends.
    const std::unique_ptr<QWidget> widget = make();
    QCOMPARE(CaptionFit::fits(widget.get()), fits);
}

// Sets up four cases in one window: a group title and a button that can be rescued by a smaller
// font, a button that already fits, and a label that no permitted font can rescue.
void tst_Captions::fittingShrinksOnlyWhatIsCut()
{
    QWidget window;
    window.setFont(designFont());
    auto *box = new QGroupBox(QStringLiteral("Non Continuous monitoring tests"), &window);
    box->setGeometry(0, 0, 150, 80);
    // A child of the group box and without a font of its own, so by Qt's font inheritance a
    // smaller font set on the box would normally reach it too.
    auto *inside = new QPushButton(QStringLiteral("OK"), box);
    inside->setGeometry(10, 30, 100, 30);
    auto *cut = new QPushButton(QStringLiteral("Bit-Calculator"), &window);
    cut->setGeometry(0, 100, 70, 24);
    auto *hopeless = new QLabel(QStringLiteral("A caption no font can fit in so little room"), &window);
    hopeless->setGeometry(0, 130, 20, 20);
    // Both have to be cut at the start, otherwise fitting afterwards would prove nothing about the
    // call in between.
    QVERIFY(!CaptionFit::fits(box) && !CaptionFit::fits(cut));

    CaptionFit::fitCaptions(&window);
    QVERIFY(CaptionFit::fits(box));
    QVERIFY(CaptionFit::fits(cut));
    // The two halves check the two limits: the title did get a font below the design size, and the
    // button did not go under six points to fit.
    QVERIFY(box->font().pointSizeF() < 8 && cut->font().pointSizeF() >= 6);
    QCOMPARE(inside->font().pointSizeF(), 8.0); // the group's title font is not handed down
    QCOMPARE(hopeless->font().pointSizeF(), 6.0); // shrunk no further than six points
}

namespace {

// Supplies the text quoted in failure messages. It asks for properties by name instead of casting
// to each class, and returns an empty string when none of them holds a text.
QString captionText(const QWidget *c)
{
    // Handled first because a tab bar has no property for its captions; three tabs come out as
    // "A|B|C".
    if (const auto *bar = qobject_cast<const QTabBar *>(c)) {
        QStringList tabs;
        for (int i = 0; i < bar->count(); ++i)
            tabs << bar->tabText(i);
        return tabs.join(QLatin1Char('|'));
    }
    // Asking for a property that a class does not have gives an invalid variant, so the loop moves
    // on. A group box has no "text" and is found by "title"; a combo box is found by
    // "currentText".
    for (const char *name : {"text", "title", "currentText", "plainText"})
        if (const QVariant v = c->property(name); v.isValid() && !v.toString().isEmpty())
            return v.toString();
    return {};
}

// Whether the row lies wholly inside the grid's viewport at its present scroll position.
bool rowShown(const FlexGrid *grid, int row)
{
    // Only the vertical position counts. The rectangle tested starts at x 0 and is one pixel wide,
    // so a grid scrolled sideways does not make its rows count as hidden. A row from 48 to 64 in a
    // viewport 60 pixels high is not shown, since contains wants the whole of it.
    const QRect cell = grid->visualRect(grid->model()->index(row, 0));
    return grid->viewport()->rect().contains(QRect(0, cell.top(), 1, cell.height()));
}

// What is cut or hidden in the window: captions that do not fit (after the load also none that
// only a tool tip shows whole), grid cells likewise, and scroll bars on grids whose design rows
// or columns fit them. Later, fields the user types in or picks for are left out.
QStringList unreadable(QWidget *window, bool afterLoad)
{
    // Each finding begins with the window's class name, which windowsReadRight replaces with the
    // hint number for the hint window. An empty list means that nothing was cut.
    QStringList found;
    const QString name = QString::fromLatin1(window->metaObject()->className());
    // The search goes through all levels of children but leaves out the window itself, so its
    // title is not measured here.
    for (QWidget *c : window->findChildren<QWidget *>()) {
        // Only widgets placed by fixed coordinates are measured; one whose parent has a layout
        // gets its place and size from that layout.
        if (c->parentWidget() && c->parentWidget()->layout())
            continue;
        // The grab draws even a hidden widget. A text set after the load gets its font when it is
        // drawn, so measuring without this step could judge the new text by the font of the old
        // one.
        c->grab(); // drawn once, as a shown window is
        const auto *typed = qobject_cast<const QLineEdit *>(c);
        const auto *list = qobject_cast<const QComboBox *>(c);
        // Read-only fields and lists that cannot be edited are still checked later on, because
        // their texts come from the program.
        if (!afterLoad && ((typed && !typed->isReadOnly()) || (list && list->isEditable())))
            continue; // what the user typed or picked there, no longer the window's own text
        if (!(afterLoad ? CaptionFit::fits(c) : CaptionFit::readable(c)))
            found << QStringLiteral("%1 %2 \"%3\"").arg(name, QString::fromLatin1(c->metaObject()->className()),
                                                      captionText(c));
        auto *grid = qobject_cast<FlexGrid *>(c);
        if (!grid)
            continue;
        // The item is asked for its tool tip only after cellFits has said no. The order matters,
        // because QTableWidget returns null for a cell that was never filled.
        for (int row = 0; row < grid->rowCount(); ++row)
            for (int column = 0; column < grid->columnCount(); ++column)
                if (!CaptionFit::cellFits(grid, row, column)
                    && (afterLoad || grid->item(row, column)->toolTip() != grid->text(row, column)))
                    found << QStringLiteral("%1 grid cell \"%2\"").arg(name, grid->text(row, column));
        // 240 twips are a sixth of an inch, the design height of one row. A grid whose rows at
        // that height need more room than it has is meant to scroll, and its vertical bar is not
        // judged.
        const int designRows = grid->rowCount() * Twips::toPx(240);
        // The frame takes its width from the top and the bottom, hence twice. The design height
        // only decides whether to look; the check itself uses the real rows, so rows that have
        // grown until the grid scrolls are reported.
        if (designRows <= grid->height() - 2 * grid->frameWidth()) {
            // isVisibleTo tells whether the bar would show if the grid did, so the answer also
            // holds for a window that is not on the screen.
            bool allShown = !grid->verticalScrollBar()->isVisibleTo(grid);
            for (int row = 0; row < grid->rowCount(); ++row)
                allShown = allShown && rowShown(grid, row);
            if (!allShown)
                found << QStringLiteral("%1 grid of %2 rows scrolls").arg(name).arg(grid->rowCount());
        }
        // The header's length is the sum of the column widths. A sideways bar is a finding only
        // when the columns would have fitted without it.
        if (grid->horizontalHeader()->length() <= grid->width() && grid->horizontalScrollBar()->isVisibleTo(grid))
            found << QStringLiteral("%1 grid scrolls sideways").arg(name);
    }
    return found;
}

} // namespace

void tst_Captions::tabsFitTheirTabControl()
{
    QTabWidget tabs;
    tabs.setFont(designFont());
    // The tab control takes ownership of the empty pages. They only carry the captions, which
    // together fit into 400 pixels but not into 150.
    for (const char *caption : {"Real Time Main", "Realtime Gauge", "Logged Data Table"})
        tabs.addTab(new QWidget, QString::fromLatin1(caption));
    tabs.resize(400, 100);
    QVERIFY(CaptionFit::fits(tabs.tabBar()));
    tabs.resize(150, 100);
    QVERIFY(!CaptionFit::fits(tabs.tabBar())); // the tab bar would scroll
}

// One call of fitCaptions has to keep working for texts set afterwards. The same label goes
// through a text that needs a smaller font, one that no font can fit, and back to a short one,
// with a draw before each group of checks.
void tst_Captions::laterCaptionsFitOrShowWholeInToolTip()
{
    QWidget window;
    window.setFont(designFont());
    const QString connecting = QStringLiteral("Connecting ...");
    auto *status = new QLabel(QStringLiteral("Ready"), &window);
    // Four pixels less than the text needs at eight points, so it is just cut there and a slightly
    // smaller font is enough. The width is measured because fonts differ from machine to machine.
    status->setGeometry(0, 0, QFontMetrics(designFont()).horizontalAdvance(connecting) - 4, 20);
    // A tool tip of the label's own, to see that fitting keeps it, gives way to the whole caption
    // only while that is elided, and then brings it back.
    status->setToolTip(QStringLiteral("Link state"));
    auto *typed = new QLineEdit(&window);
    typed->setGeometry(0, 40, 40, 20);
    CaptionFit::fitCaptions(&window);

    status->setText(connecting);
    status->grab(); // fitted before it is drawn
    QVERIFY(CaptionFit::fits(status));
    QVERIFY(status->font().pointSizeF() < 8 && status->font().pointSizeF() >= 6);
    QCOMPARE(status->toolTip(), QStringLiteral("Link state"));

    const QString hopeless = QStringLiteral("No interface answered on any of the ports");
    status->setText(hopeless);
    const QImage elided = status->grab().toImage();
    // The two measures part here: fits wants the whole text drawn, while readable also accepts a
    // text that is elided and stands whole in the tool tip.
    QVERIFY(!CaptionFit::fits(status) && CaptionFit::readable(status));
    QCOMPARE(status->toolTip(), hopeless);
    QCOMPARE(status->font().pointSizeF(), 6.0);
    // A label that fitCaptions never saw, with the same text, font and size, shows what plain
    // clipping looks like. Equal pictures would mean that no ellipsis was drawn.
    QLabel clipped(hopeless);
    clipped.setFont(status->font());
    clipped.resize(status->size());
    QVERIFY(elided != clipped.grab().toImage()); // drawn with its end elided, not cut off

    // Fitting starts again from the design size and not from the last size used. Otherwise one
    // long text would leave the label small for good.
    status->setText(QStringLiteral("Ready"));
    status->grab();
    QCOMPARE(status->font().pointSizeF(), 8.0);
    QCOMPARE(status->toolTip(), QStringLiteral("Link state"));

    // The field is only 40 pixels wide and its text far longer, yet the font has to stay at eight
    // points because the field can be edited.
    typed->setText(QStringLiteral("what the user types is left alone"));
    typed->grab();
    QCOMPARE(typed->font().pointSizeF(), 8.0);
}

void tst_Captions::closedListElidesWhatNoFontFits()
{
    QWidget window;
    window.setFont(designFont());
    auto *list = new QComboBox(&window);
    list->setGeometry(0, 0, 90, 22);
    // Only this short entry is there when fitCaptions runs. The long one comes later, so the box
    // has to follow its current entry and not just what it held at the call.
    list->addItem(QStringLiteral("COM1"));
    CaptionFit::fitCaptions(&window);
    const QString hopeless = QStringLiteral("COM5 = 192.168.0.10:35000 and more");
    list->addItem(hopeless);
    list->setCurrentIndex(1);
    const QImage elided = list->grab().toImage();
    QVERIFY(!CaptionFit::fits(list) && CaptionFit::readable(list));
    QCOMPARE(list->toolTip(), hopeless);
    // Again a box that was never fitted serves as the picture of a text that is merely cut off.
    QComboBox cut;
    cut.setFont(list->font());
    cut.resize(list->size());
    cut.addItem(hopeless);
    QVERIFY(elided != cut.grab().toImage()); // drawn with its end elided, not cut off

    // Choosing the short entry has to undo everything: the next draw gives another picture, the
    // text fits and the font is back at its design size.
    list->setCurrentIndex(0);
    QVERIFY(list->grab().toImage() != elided);
    QVERIFY(CaptionFit::fits(list));
    QCOMPARE(list->font().pointSizeF(), 8.0);
}

void tst_Captions::gridRowsAndCells()
{
    FlexGrid grid(18, 2);
    QFont large = designFont();
    // Twelve points equal 240 twips, the whole height of a row, which leaves no room for the
    // spacing of a line. Every filled cell therefore needs a smaller font than the grid's own.
    large.setPointSize(12);
    grid.setFont(large);
    grid.setColumnWidthTwips(0, 750);
    grid.setColumnWidthTwips(1, 3000);
    // The sizes are chosen so that neither scroll bar is needed: the columns take 750 + 3000 =
    // 3750 of 3900 twips, and 18 rows of 240 take 4320 of 4575. The rest is left for the frame.
    placeTwips(&grid, 0, 0, 3900, 4575);
    const QString name = QStringLiteral("Vehicle speed");
    const QString longName = QStringLiteral("Intake manifold absolute pressure");
    const QString hopeless = QStringLiteral("Powertrain Control Module, Engine Control Module or Transmission Control "
                                            "Module Internal Communication Fault");
    grid.setText(1, 1, name);
    grid.setText(2, 1, longName);
    grid.setText(3, 1, hopeless);
    grid.grab();
    for (int row = 0; row < grid.rowCount(); ++row)
        QCOMPARE(grid.rowHeight(row), Twips::toPx(240));
    QVERIFY(!grid.verticalScrollBar()->isVisibleTo(&grid) && !grid.horizontalScrollBar()->isVisibleTo(&grid));
    QVERIFY(CaptionFit::cellFits(&grid, 1, 1) && CaptionFit::cellFits(&grid, 2, 1));
    QVERIFY(grid.item(1, 1)->font().pointSizeF() < 12); // a font that fits the row
    // Each cell is fitted by itself. The longer name needs a smaller font than the shorter one in
    // the same column, and neither changes the other.
    QVERIFY(grid.item(2, 1)->font().pointSizeF() < grid.item(1, 1)->font().pointSizeF());
    QVERIFY(grid.item(1, 1)->toolTip().isEmpty());
    // Even six points, the smallest size, cannot hold this text in the column, so the cell keeps
    // that size and its tool tip gives the whole wording.
    QVERIFY(!CaptionFit::cellFits(&grid, 3, 1));
    QCOMPARE(grid.item(3, 1)->toolTip(), hopeless);
    QCOMPARE(grid.item(3, 1)->font().pointSizeF(), 6.0);

    // There is no grab between the new width and the checks, so the change of width alone has to
    // leave the cells right. Whether the text fits now depends on the machine's font, hence the
    // check accepts either outcome.
    grid.setColumnWidthTwips(1, 6000); // the name column now fits the long text
    QVERIFY(CaptionFit::cellFits(&grid, 3, 1) || grid.item(3, 1)->toolTip() == hopeless);
    QVERIFY(grid.item(1, 1)->toolTip().isEmpty());
}

// A row takes two lines only where they show its texts larger, and goes back to one when the
// text that needed them is gone; the grid then fits every row without scrolling.
void tst_Captions::grownRowsWrapTheirTexts()
{
    // Row 0 stays empty; the other three hold a short text, a text with spaces to wrap at and one
    // without any.
    FlexGrid grid(4, 2);
    grid.setFont(designFont());
    grid.setColumnWidthTwips(0, 1500);
    grid.setColumnWidthTwips(1, 1500);
    // Five lines of 240 twips, three single rows and one double, come to 1200 of the 1500 twips of
    // height, so the grown row must not bring up a scroll bar.
    placeTwips(&grid, 0, 0, 3060, 1500);
    // Growing has to be asked for. The grid in gridRowsAndCells does not ask, and all its rows
    // keep the height of one line.
    grid.setRowsGrow(true);
    const int line = Twips::toPx(240);
    grid.setText(1, 0, QStringLiteral("Speed"));
    grid.setText(2, 0, QStringLiteral("Intake manifold pressure"));
    grid.setText(3, 1, QStringLiteral("Intakemanifoldabsolutepressure")); // no space to wrap at
    grid.grab();
    QCOMPARE(grid.rowHeight(1), line);
    QCOMPARE(grid.rowHeight(2), 2 * line);
    QVERIFY(CaptionFit::cellFits(&grid, 2, 0));
    // An item without font data is drawn in the grid's font, so an invalid role shows that the
    // cell was wrapped and not shrunk.
    QVERIFY(!grid.item(2, 0)->data(Qt::FontRole).isValid()); // whole in the grid's own font
    QCOMPARE(grid.rowHeight(3), line);
    // With no place to break, a second line would not help, so this row stays at one line and the
    // font gives way instead.
    QVERIFY(grid.item(3, 1)->font().pointSizeF() < 8);
    QVERIFY(!grid.verticalScrollBar()->isVisibleTo(&grid));

    // The height is read straight after the text is set, without a draw, so the row has to shrink
    // at the change itself.
    grid.setText(2, 0, QStringLiteral("Speed"));
    QCOMPARE(grid.rowHeight(2), line);
}

void tst_Captions::gridClickNeverScrollsSideways_data()
{
    // Runs the same click with the sideways bar allowed and forbidden; in both cases the grid must
    // stay at its left edge.
    QTest::addColumn<bool>("scrollsSideways");
    QTest::newRow("scrolling sideways") << true;
    QTest::newRow("no sideways scrolling") << false;
}

// Qt's item views scroll the clicked cell into view. With a last column that reaches past the
// edge, this would push the first column out of sight.
void tst_Captions::gridClickNeverScrollsSideways()
{
    QFETCH(bool, scrollsSideways);
    QWidget window;
    auto *grid = new FlexGrid(18, 3, &window);
    grid->setScrollsSideways(scrollsSideways);
    placeTwips(grid, 0, 0, 4005, 4575);
    // 500 + 500 + 3200 = 4200 twips against a grid of 4005, so the third column always sticks out
    // on the right.
    for (int column = 0; column < 3; ++column)
        grid->setColumnWidthTwips(column, column == 2 ? 3200 : 500); // wider than the grid
    for (int row = 1; row < 18; ++row) {
        // Row 13 becomes "$0D": two hexadecimal digits, filled with a zero and then put in
        // capitals.
        grid->setText(row, 0, QStringLiteral("$%1").arg(row, 2, 16, QLatin1Char('0')).toUpper());
        grid->setText(row, 2, QStringLiteral("Vehicle speed"));
    }
    window.resize(300, 400);
    window.show();
    // Mouse events and cell positions are dependable only once the window is really on the screen.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(grid->horizontalScrollBar()->isVisibleTo(grid), scrollsSideways);
    // The click goes to the middle of the wide column, the one that invites the scroll.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(13, 2)).center());
    QCOMPARE(grid->currentRow(), 13);
    QCOMPARE(grid->horizontalScrollBar()->value(), 0);
    QVERIFY(grid->visualItemRect(grid->item(1, 0)).left() >= 0); // the code column reads "$01"
}

void tst_Captions::dropDownAsWideAsItsLongestEntry()
{
    QApplication::setStyle(QStringLiteral("Windows")); // a style that opens a list at its box's width
    QWidget window;
    window.setFont(designFont());
    auto *box = new QComboBox(&window);
    // The box is much narrower than its longest entry, so an opened list of the same width would
    // cut that entry.
    box->setGeometry(10, 10, 100, 22);
    const QString longest = QStringLiteral("0C Engine RPM and another long description");
    box->addItems({QStringLiteral("none"), longest});
    CaptionFit::fitCaptions(&window);
    window.resize(400, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::mouseClick(box, Qt::LeftButton);
    // The list opens through the event loop, so the check is repeated until it shows or the time
    // runs out.
    QTRY_VERIFY(box->view()->isVisible());
    QVERIFY(box->view()->width() >= box->view()->fontMetrics().horizontalAdvance(longest));
    box->hidePopup();
    // The style belongs to the whole application, so without this the following tests would run in
    // the one set above.
    QApplication::setStyle(QStringLiteral("Fusion"));
}

void tst_Captions::supportedPidGridsShowEveryRow()
{
    TestEnvironment env;
    frmMDI::instance().show();
    frmRealtime &live = frmRealtime::instance();
    live.showWindow();
    live.tabRealTime->setCurrentIndex(0);
    // A hint holds up the click that raised it until it is answered. The timer still runs in the
    // hint's own event loop, so it can close the hint and let the click return.
    QTimer hints; // a click without a connection gives a hint: answered at once
    connect(&hints, &QTimer::timeout, [] {
        if (frmInfo::isLoaded() && frmInfo::instance().isVisible())
            frmInfo::instance().reject();
    });
    hints.start(5);
    for (FlexGrid *grid : {live.fgdSupPID1Fa, live.fgdSupPID1Fb}) {
        QVERIFY(QTest::qWaitForWindowExposed(grid->window()));
        // Row 0 holds the headings, so the sixteen PID rows start at 1.
        for (int row = 1; row <= 16; ++row)
            QVERIFY2(rowShown(grid, row), qPrintable(grid->text(row, 0)));
        QVERIFY(!grid->verticalScrollBar()->isVisibleTo(grid) && !grid->horizontalScrollBar()->isVisibleTo(grid));
        // The same click as in gridClickNeverScrollsSideways, now on the real grids, with their
        // own column widths and texts.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(13, 2)).center());
        QCOMPARE(grid->horizontalScrollBar()->value(), 0);
        QVERIFY(grid->visualItemRect(grid->item(1, 0)).left() >= 0 && rowShown(grid, 1)); // "$01" still reads whole
    }
}

void tst_Captions::textsInTheChosenLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("expected"); // Cancel, frame caption end, XP box, pictures, chart caption, Forum
    QTest::newRow("German") << "German"
                            << QStringList{"Abbrechen", "ELM327 Multiprotokoll-Interface 38400 Baud", "Windows-XP-Stil",
                                           "Bilder :", "Werte von ANZEIGE 1 im Diagramm", "Forum"};
    QTest::newRow("French") << "French"
                            << QStringList{"Annuler", "Interface multiprotocole ELM327 38400 Baud", "Style Windows XP",
                                           "Images :", "Graphique : AFFICHAGE 1 (valeurs)", "Forum"};
    QTest::newRow("Czech") << "Czech"
                           << QStringList{"Zrušit", "Víceprotokolové rozhraní ELM327 38400 Baud", "Styl Windows XP",
                                          "Obrázky :", "Graf DISPLEJ 1 – hodnoty", "Fórum"};
}

void tst_Captions::textsInTheChosenLanguage()
{
    QFETCH(QString, language);
    QFETCH(QStringList, expected);
    TestEnvironment env;
    // The three settings are saved before the first use of frmMDI. The interface number and the
    // baud rate are needed as well, because the expected end of the window title names both the
    // interface and 38400 Baud.
    Settings::save(QStringLiteral("Language"), language);
    Settings::save(QStringLiteral("SelIF"), QStringLiteral("1"));
    Settings::save(QStringLiteral("ELM327Baud"), QStringLiteral("38400"));
    frmMDI::instance();
    // Made after the main window, so that its standard button takes its word with the chosen
    // language already in force.
    QMessageBox box(QMessageBox::Question, QString(), QString(), QMessageBox::Ok | QMessageBox::Cancel);
    QCOMPARE(box.button(QMessageBox::Cancel)->text(), expected[0]); // the toolkit's own words too
    // Only the end of the title is compared, as the expected text covers just the interface part.
    QVERIFY2(frmMDI::instance().windowTitle().endsWith(expected[1]), qPrintable(frmMDI::instance().windowTitle()));
    QCOMPARE(frmUtil::instance().XPStyle->text(), expected[2]);
    QCOMPARE(frmUtil::instance().fmeLiveLink->title(), expected[3]);
    QCOMPARE(frmRealtime::instance().Label17->text(), expected[4]);
    QCOMPARE(frmUtil::instance().UrlLabels[2]->Caption(), expected[5]);
    QVERIFY(frmUtil::instance().languageCombo->currentText() != language); // the list's own name for it
    QVERIFY(!Lang[111].endsWith(QLatin1Char(':'))); // joined with " :" by the clear question
}

void tst_Captions::dialogsAndToolTipsInTheChosenLanguage_data()
{
    QTest::addColumn<QString>("language");
    // These are the values stored under the Language setting, so their spelling has to stay as it
    // is, "Rumanian" included.
    for (const char *language : {"English", "German", "Italiano", "French", "Czech", "Rumanian"})
        QTest::newRow(language) << QString::fromLatin1(language);
}

// The dialogs, the priority frame, the ASCII table and the tool tips show the chosen language's
// table texts; English shows its design texts exactly, and no German text is left in English.
void tst_Captions::dialogsAndToolTipsInTheChosenLanguage()
{
    QFETCH(QString, language);
    TestEnvironment env;
    Settings::save(QStringLiteral("Language"), language);
    frmMDI::instance().show();
    frmUtil::instance().cmdDebugON_Click(); // the simulated car: the grids open live-value windows
    frmRealtime &live = frmRealtime::instance();
    live.showWindow();
    live.tabRealTime->setCurrentIndex(0);
    {
        // Lives only as long as this block, so hints are answered just while the two cells are
        // clicked.
        HintAnswers greeting; // the master's hint
        // Two PIDs are opened because the priority frame is taken from live-value window 2. The
        // result of cellOf is dereferenced unchecked, so a PID used here must have a cell in the
        // grids.
        for (quint8 pid : {0x0C, 0x0D}) {
            const PidCatalogue::GridCell cell = *PidCatalogue::cellOf(pid);
            live.fgdSupPID_Click(cell.grid, cell.row);
        }
    }
    QVERIFY(LiveValueWindow::loaded(2));
    const PriorityFrame *priority = LiveValueWindow::loaded(2)->Frame2;
    frmMain &main = frmMain::instance();
    frmSettings &header = frmSettings::instance();
    frmASCIITable &ascii = frmASCIITable::instance();
    frmManuellProtocol &protocols = frmManuellProtocol::instance();
    frmECU &units = frmECU::instance();
    // Called by hand because the dialog is never shown here, and its lists have to be filled
    // before their entries are compared.
    units.Form_Activate();
    SelectPIDValue &chooser = SelectPIDValue::instance();

    // One text in three versions: what the window shows, what the language table holds and what
    // the English design says. The first member only names the case in a failure message.
    struct Case
    {
        const char *what;
        QString shown, table, english;
    };
    // The ASCII rows follow from each grid's first code plus one heading row: code 9 stands in row
    // 9 + 1 = 10, code 65 in row 65 - 32 + 1 = 34 and code 233 in row 233 - 128 + 1 = 106.
    const Case cases[] = {
        {"calculator tip", main.calculatorButton->toolTip(), Lang[871], "Show Bit-Calculator"},
        {"ASCII-table tip", main.asciiTableButton->toolTip(), Lang[872], "Show ASCII-Table"},
        {"calibrate tip", live.Calibrate->toolTip(), Lang[873], "Calibrate ELM327 Voltage"},
        {"value chooser tip", chooser.MSFlexGrid1->toolTip(), Lang[874], "Select one of the possible values !"},
        {"report header cancel tip", header.CancelButton->toolTip(), Lang[423], "Cancel"},
        {"report header report tip", header.SaveButton->toolTip(), Lang[425], "Show Report"},
        {"report header clear tip", header.ClearButton->toolTip(), Lang[435], "Clear form"},
        {"ASCII bits heading", ascii.ASCIIGridControl->text(0, 2), Lang[866], "Binary"},
        {"ASCII character heading", ascii.ASCIIGridStandard->text(0, 3), Lang[867], "Code/Chr"},
        {"ASCII names heading", ascii.ASCIIGridExtended->text(0, 4), Lang[868], "Description"},
        {"ASCII name of 9", ascii.ASCIIGridControl->text(10, 4), AsciiTable::descriptions().at(9), "CHARACTER TABULATION"},
        {"ASCII name of A", ascii.ASCIIGridStandard->text(34, 4), AsciiTable::descriptions().at(65), "LATIN CAPITAL LETTER A"},
        {"ASCII name of 233", ascii.ASCIIGridExtended->text(106, 4), AsciiTable::descriptions().at(233),
         "LATIN SMALL LETTER E WITH ACUTE"},
        {"protocol title", protocols.windowTitle(), Lang[841], "Select protocol or search function for ELM327"},
        {"protocol message", protocols.Label1->text(), Lang[840], "No protocol found !"},
        {"protocol OK tip", protocols.cmdOK->toolTip(), Lang[844], "Go back and try it again !"},
        {"protocol semi-automatic", protocols.Automatic->itemText(0), Lang[869], "Semi-Automatic"},
        {"protocol automatic", protocols.Automatic->itemText(1), Lang[870], "ELM327-Automatic"},
        {"unit title", units.windowTitle(), Lang[835], "Choose ECU"},
        {"unit message", units.Label1->text(), Lang[834], "Single ECU Response !"},
        {"unit list tip", units.Combo1->toolTip(), Lang[861], "Choose ECU and press \"OK\" !"},
        {"unit entry by hand", units.Combo2->itemText(0), Lang[838], "Add ECU manually"},
        {"unit OK tip", units.Command1->toolTip(), Lang[839], "Choose ECU and set filter for incoming data !"},
        {"priority title", priority->title(), Lang[599], "Priority"},
        {"priority tip", priority->toolTip(), Lang[627], "Select priority !"},
        {"priority high", priority->option(1)->text(), Lang[628], "High      (Every scan)"},
        {"priority lowest", priority->option(8)->text(), Lang[631], "Lowest (Every 8'th scan)"},
        {"priority user", priority->option(16)->text(), ComposedText::fill(Lang[635], {QStringLiteral("16")}),
         "User      (Every 16'th scan)"},
        {"priority user at 2", PriorityFrame::userCaption(2), ComposedText::fill(Lang[633], {QStringLiteral("2")}),
         "User      (Every 2'nd scan)"},
        {"priority OK tip", priority->Command12->toolTip(), Lang[636], "Save changes and close frame !"},
    };
    for (const Case &c : cases) {
        const QByteArray where = QStringLiteral("%1: \"%2\"").arg(QLatin1String(c.what), c.shown).toUtf8();
        // An empty table entry fails on its own account, since an empty caption would otherwise
        // match it and pass.
        QVERIFY2(!c.table.isEmpty() && c.shown == c.table, where);
        if (language == QLatin1String("English"))
            QVERIFY2(c.shown == c.english, where);
        // Being equal to the table is not enough for German: a table entry still holding the
        // English words would pass above and is caught here.
        if (language == QLatin1String("German"))
            QVERIFY2(c.shown != c.english, where);
    }
    frmRealtimeMin::instance().Command3_Click(); // Close All
    // A program-wide variable that outlives this test, so it is put back for the next language.
    SimulationMode = false;
}

void tst_Captions::windowsReadRight_data()
{
    // Two styles times six languages give twelve rows, named in the manner of "German Windows".
    // The style matters because margins and frames, and so the room for a text, differ between
    // styles.
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("style");
    // The program's two window styles: "Windows" unless the user chose the other.
    for (const char *style : {"Windows", "Fusion"})
        for (const char *language : {"English", "German", "Italiano", "French", "Czech", "Rumanian"})
            QTest::addRow("%s %s", language, style) << QString::fromLatin1(language) << QString::fromLatin1(style);
}

// Looks at the windows twice: strictly after the load, where every caption has to fit, and more
// leniently after the main paths have run, where an elided text with a full tool tip will do.
void tst_Captions::windowsReadRight()
{
    QFETCH(QString, language);
    QFETCH(QString, style);
    QApplication::setStyle(style);
    TestEnvironment env;
    Settings::save(QStringLiteral("Language"), language);
    frmMDI::instance().show();
    frmECU::instance().Form_Activate(); // its second list is filled when it shows
    QStringList found;
    for (QWidget *window : ProgramWindows::all())
        found << unreadable(window, true);
    // Stops here if the load already left something cut. Past this point the list is empty again
    // and holds only what the steps below add.
    QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));

    // The texts the main paths set: the simulated car connected and its codes read, a code looked
    // up, a live run, the hints and the clear question.
    frmUtil::instance().cmdDebugON_Click();
    frmDemo::instance().cmdInsDTC_Click();
    frmDemo::instance().cmdInsPDTC_Click();
    frmUtil &util = frmUtil::instance();
    util.showWindow(); // the finder's list is read when the finder first shows
    // The middle entry gives a real code to look up without depending on how long the list is in
    // this language.
    util.codeListCombo->setCurrentIndex(util.codeListCombo->count() / 2);
    util.cmdFindDTC_Click();
    frmRealtime &live = frmRealtime::instance();
    live.chkFastMode->setChecked(true);
    ScanDelay = 0;
    // The stop is queued before the start because the start may not return until the run has
    // ended; the timer then clicks Stop from within the event loop.
    QTimer::singleShot(300, &live, [&live] { live.cmdStop_Click(); });
    live.cmdStart_Click();
    live.HScroll6->setValue(32000); // the longest record length caption

    // The value chooser for a two-value PID, the wait box's two texts.
    LiveWinOpenCount = 1;
    // Stands in for an open window 1 that shows this PID, which the chooser needs when it is
    // activated. Both globals are cleared straight afterwards, so that the cells clicked further
    // down start with no window open.
    LiveWin[1].pid = QStringLiteral("14");
    SelectPIDValue::instance().Form_Activate();
    found << unreadable(&SelectPIDValue::instance(), true);
    LiveWin[1] = {};
    LiveWinOpenCount = 0;
    // Goes through the two member functions that set the box's text. The label is measured while
    // its text is up, and the box is hidden before the next one.
    for (auto show : {&WaitBox::showStartUp, &WaitBox::showExit}) {
        (WaitBox::instance().*show)();
        if (!CaptionFit::fits(WaitBox::instance().messageLabel))
            found << QStringLiteral("wait box \"%1\"").arg(WaitBox::instance().messageLabel->text());
        WaitBox::instance().hide();
    }

    // The live-value windows with their button panels open; the master greets with a hint.
    QTimer greeting;
    connect(&greeting, &QTimer::timeout, [] {
        if (frmInfo::isLoaded() && frmInfo::instance().isVisible())
            frmInfo::instance().reject();
    });
    greeting.start(5);
    live.tabRealTime->setCurrentIndex(0);
    for (quint8 pid : {0x0C, 0x0D}) {
        const PidCatalogue::GridCell cell = *PidCatalogue::cellOf(pid);
        live.fgdSupPID_Click(cell.grid, cell.row);
    }
    // Has to stop before the loop over the hints. Still running, it could close a hint before its
    // texts were measured.
    greeting.stop();
    QVERIFY(frmRealtimeMin::isLoaded() && LiveValueWindow::loaded(2));
    frmRealtimeMin::instance().Command2_Click();
    // The same handler name does different work in the two classes: here it opens the window's
    // button panel, while on frmRealtimeMin it closes all the live windows.
    LiveValueWindow::loaded(2)->Command3_Click();
    found << unreadable(&frmRealtimeMin::instance(), true) << unreadable(LiveValueWindow::loaded(2), true);
    LiveValueWindow::loaded(2)->Command11_Click(); // the priority frame, its user option at 16
    LiveValueWindow::loaded(2)->Frame2->option(PriorityFrame::kUserIndex)->click();
    found << unreadable(LiveValueWindow::loaded(2), true);
    frmRealtimeMin::instance().Command3_Click(); // Close All
    for (int n : {4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 18}) {
        // Queued before ShowHint, which waits for its answer, so the measuring happens while the
        // hint is open. The list can be captured by reference because it outlives the call. A hint
        // that does not appear adds nothing.
        QTimer::singleShot(0, [&found, n] {
            if (frmInfo::isLoaded() && frmInfo::instance().isVisible()) {
                // Puts the hint's number in place of the class name, because all hints share one
                // window and could not be told apart in the report.
                found << unreadable(&frmInfo::instance(), false).replaceInStrings("frmInfo", QStringLiteral("hint %1").arg(n));
                frmInfo::instance().reject();
            }
        });
        ShowHint(n);
    }
    // Every entry of the port list reads whole in the closed box, or elided with its tool tip.
    QComboBox *ports = frmUtil::instance().cboPort;
    QVERIFY(ports->count() >= 2);
    for (int i = 0; i < ports->count(); ++i) {
        // Each entry is drawn after it is chosen, since the box fits its current text only on
        // drawing.
        ports->setCurrentIndex(i);
        ports->grab();
        if (!CaptionFit::readable(ports))
            found << QStringLiteral("port list \"%1\"").arg(ports->currentText());
    }
    ports->setCurrentIndex(0);
    frmControl::instance().showMonitorTests(); // the simulated car's monitoring tests
    // The answer has to be set before the click that asks. Cancel leaves the codes in place, and
    // the question itself is kept in env.messages for the search below.
    env.nextAnswer = MessageBox::Answer::Cancel;
    frmDTC::instance().cmdClear_Click();
    for (QWidget *window : ProgramWindows::all())
        found << unreadable(window, false);
    // Finds a table text that ends in a colon and was joined to another one, such as "Codes: :".
    static const QRegularExpression doubled(QStringLiteral(":\\s*:"));
    for (const MessageBox::Request &message : env.messages)
        if (message.text.contains(doubled))
            found << QStringLiteral("message \"%1\"").arg(message.text);
    QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    // The frequency has to read as a plain number: 1200 and not "1,200" where the locale groups by
    // comma.
    QVERIFY2(!live.lblFrequency->text().contains(QLocale().groupSeparator()), qPrintable(live.lblFrequency->text()));
    SimulationMode = false;
}

void tst_Captions::namesReadAtSevenPoints_data()
{
    // The languages form the only column; the test itself sets one fixed window style for all of
    // them.
    QTest::addColumn<QString>("language");
    for (const char *language : {"English", "German", "Italiano", "French", "Czech", "Rumanian"})
        QTest::newRow(language) << QString::fromLatin1(language);
}

// Every channel name of the recorded-data table and chart legend, every freeze-frame row, the
// headings of the freeze frame and the supported-PID grids, the simulated values' display lists, every monitor and standard test name
// of the monitoring-test window, the control-unit and protocol dialogs and the lamp state read whole at seven points or more: a name that needs less has a shorter
// wording.
void tst_Captions::namesReadAtSevenPoints()
{
    QFETCH(QString, language);
    QApplication::setStyle(QStringLiteral("Windows"));
    TestEnvironment env;
    Settings::save(QStringLiteral("Language"), language);
    frmMDI::instance().show();
    QStringList found;
    // Stricter than CaptionFit::readable: an elided text with a tool tip does not pass, and
    // neither does a whole one drawn below seven points. The grab comes first so that the font has
    // been fitted to the new text.
    const auto readable = [](QWidget *w) {
        w->grab();
        return CaptionFit::fits(w) && w->font().pointSizeF() >= 7;
    };
    frmRealtime &live = frmRealtime::instance();
    RecordedChart *chart = live.chart;
    // The counter is an int because an eight-bit one would wrap from 255 to 0 and never end the
    // loop. The same holds for the loops over PIDs and monitors below.
    for (int pid = 0; pid <= 0xFF; ++pid)
        for (const char *letter : {"A", "B", "C", "D"}) {
            const QString code = QStringLiteral("%1").arg(pid, 2, 16, QLatin1Char('0')).toUpper();
            // The result may hold no name, so that is tested before the name is read. Names
            // beginning with "PID" are passed over as well.
            const std::optional<QString> name = RecordedChannels::name(1, code, QString::fromLatin1(letter));
            if (!name || name->startsWith(QLatin1String("PID")))
                continue;
            // The same name goes into the table's heading field and the chart's legend, which have
            // different room, and both have to show it.
            live.Text5[0]->setText(*name);
            chart->showChannel(1, *name, QString());
            if (!readable(live.Text5[0]) || !readable(chart->Label21[0]))
                found << QStringLiteral("channel \"%1\"").arg(*name);
        }
    found.removeDuplicates();

    // Takes the size from the cell's own font only if one was set. Otherwise the item would report
    // the default font, while the cell is really drawn in the grid's.
    const auto cellReads = [&found](const FlexGrid *grid, int row, int column, const char *what) {
        const QTableWidgetItem *cell = grid->item(row, column);
        const qreal size = cell && cell->data(Qt::FontRole).isValid() ? cell->font().pointSizeF()
                                                                       : grid->font().pointSizeF();
        if (!CaptionFit::cellFits(grid, row, column) || size < 7)
            found << QStringLiteral("%1 \"%2\"").arg(QLatin1String(what), grid->text(row, column));
    };
    // The headings of the freeze frame and of the supported-PID grids ("Sup.", "Value").
    FlexGrid *freezeFrame = frmDTC::instance().fgdFFData;
    freezeFrame->grab();
    for (int column = 0; column < freezeFrame->columnCount(); ++column)
        cellReads(freezeFrame, 0, column, "freeze-frame heading");
    for (int column = 0; column < live.fgdSupPID1Fa->columnCount(); ++column)
        cellReads(live.fgdSupPID1Fa, 0, column, "supported-PID heading");

    // The freeze frame's first rows as the window writes them, then every row a stored PID fills,
    // in both oxygen-sensor layouts, each in the first value row.
    const auto checkRow = [&cellReads, freezeFrame](int row) { cellReads(freezeFrame, row, 1, "freeze frame"); };
    for (int row = 1; row <= 3; ++row)
        checkRow(row);
    // Counts the names tried. Without the check after the loop, a hasRows that always said no
    // would let this part pass untested.
    int stored = 0;
    for (bool fourBanks : {false, true}) {
        // This entry of a global table switches between the two sensor layouts, which give
        // different row names. It is set back after the loop so that later steps do not see the
        // second layout.
        PIDSupported[0x1D] = fourBanks;
        for (int pid = 0; pid <= 0xFF; ++pid) {
            if (!FreezeFrame::hasRows(quint8(pid)))
                continue;
            for (const QString &name : FreezeFrame::rowNames(quint8(pid))) {
                freezeFrame->setText(4, 1, name);
                checkRow(4);
                ++stored;
            }
        }
    }
    PIDSupported[0x1D] = false;
    QVERIFY(stored > 120); // every PID of the freeze frame, two rows for the two-value ones
    found.removeDuplicates();

    // Every monitor and standard test name of the monitoring-test window, each alone in its row.
    frmControl::instance().showMonitorTests();
    FlexGrid *tests = frmMode6::instance().MSFlexGrid1;
    tests->setRowCount(2);
    const auto readsInTheRow = [&](int column, const QString &name) {
        // One of the two columns is always emptied. They share the row's height, so a long text in
        // the one could otherwise change how the other is fitted.
        tests->setText(1, frmMode6::Monitor, column == frmMode6::Monitor ? name : QString());
        tests->setText(1, frmMode6::Test, column == frmMode6::Test ? name : QString());
        tests->grab();
        cellReads(tests, 1, column, "monitoring test");
    };
    for (int mid = 0x01; mid <= 0xFF; ++mid)
        readsInTheRow(frmMode6::Monitor, OnBoardTests::monitorName(quint8(mid), Language));
    OnBoardTests::TestResult standard;
    // The loop counts in the structure's own field, the only one set here, so the label has to
    // come from the test number and the language alone.
    for (standard.tid = 0x01; standard.tid <= 0x0C; ++standard.tid)
        readsInTheRow(frmMode6::Test, OnBoardTests::testLabel(standard, Language));
    found.removeDuplicates();

    // The control-unit and protocol dialogs, their lists filled as they show.
    frmECU::instance().Form_Activate();
    // The casts give both entries one type, which the braced list in a range loop needs.
    for (QWidget *dialog : {static_cast<QWidget *>(&frmECU::instance()), static_cast<QWidget *>(&frmManuellProtocol::instance())})
        for (QWidget *c : dialog->findChildren<QWidget *>())
            if ((qobject_cast<QLabel *>(c) || qobject_cast<QComboBox *>(c) || qobject_cast<QPushButton *>(c)) && !readable(c))
                found << QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(dialog->metaObject()->className()),
                                                          captionText(c));

    QLabel *lamp = frmControl::instance().lblMIL;
    // Read before the first text is set. The lamp is held to a harder rule than the names: none of
    // its three states may shrink the font at all, whatever the design size is.
    const qreal design = lamp->font().pointSizeF();
    for (int n : {165, 178, 172}) {
        lamp->setText(Lang[n]);
        lamp->grab();
        if (!CaptionFit::fits(lamp) || lamp->font().pointSizeF() < design)
            found << QStringLiteral("lamp state \"%1\"").arg(Lang[n]);
    }
    // A refusal said over a live display, and in place of the freeze frame's code above its grid.
    const QString refused = NegativeAnswers::briefRefusalText(QStringLiteral("010D"), 0x31);
    // The heading over a display has little room and is checked with the brief wording; the freeze
    // frame's label is checked with the full one.
    live.showChannelRefusal(2, refused, NegativeAnswers::refusalText(QStringLiteral("010D"), 0x31));
    if (!readable(live.displayHeading(2)))
        found << QStringLiteral("refused display \"%1\"").arg(refused);
    frmDTC &dtc = frmDTC::instance();
    dtc.showFreezeFrameRefused(NegativeAnswers::refusalText(QStringLiteral("020200"), 0x31));
    if (!readable(dtc.lblFF_DTC))
        found << QStringLiteral("refused freeze frame \"%1\"").arg(dtc.lblFF_DTC->text());
    // Takes both refusals back, so the simulated displays checked next start from their ordinary
    // state.
    live.showChannelRefusal(2, QString(), QString());
    dtc.showNoFreezeFrameCode();
    // The simulated values' names in the live-data window's display lists, as the other lists
    // name them.
    frmUtil::instance().cmdDebugON_Click();
    for (int channel = 1; channel <= 4; ++channel)
        if (!readable(live.cboGen(channel)))
            found << QStringLiteral("simulated display list \"%1\"").arg(live.cboGen(channel)->currentText());
    frmUtil::instance().cmdDebugOFF_Click();
    // The manual-entry prompt stands whole in its field, which takes twenty characters.
    frmEingabeManu &manual = frmEingabeManu::instance();
    // A field with a length limit drops the characters beyond it without a word, so a prompt that
    // is too long shows up as a difference from its table text.
    if (manual.Text1->text() != Lang[317])
        found << QStringLiteral("manual-entry prompt \"%1\"").arg(manual.Text1->text());
    for (const QString &name : found) // each one: a long list is cut in the failure's own text
        qWarning("%s", qPrintable(name));
    QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
}

void tst_Captions::buttonsInTheTablesWords_data()
{
    // The order of the words matters for one of them only: the entry at index 1 is read as Cancel.
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("words"); // OK, Cancel, Yes, No
    QTest::newRow("English") << "English" << QStringList{"OK", "Cancel", "Yes", "No"};
    QTest::newRow("German") << "German" << QStringList{"OK", "Abbrechen", "Ja", "Nein"};
    QTest::newRow("Czech") << "Czech" << QStringList{"OK", "Storno", "Ano", "Ne"};
    // No translation of the toolkit: the table's words all the same.
    QTest::newRow("Romanian") << "Rumanian" << QStringList{"OK", "Anulare", "Da", "Nu"};
}

// The message boxes' buttons and the search counter's Cancel read the language table's words.
void tst_Captions::buttonsInTheTablesWords()
{
    QFETCH(QString, language);
    QFETCH(QStringList, words);
    TestEnvironment env;
    Settings::save(QStringLiteral("Language"), language);
    frmMDI::instance();
    // The test environment normally catches message boxes before they appear; an empty interceptor
    // lets the real ones open so that their buttons can be read.
    MessageBox::setInterceptor({}); // the boxes themselves, on the screen
    // Taken before the list is sorted. In German the sorted order is Abbrechen, Ja, Nein, OK, and
    // index 1 would then give "Ja".
    const QString cancel = words.at(1);
    QStringList shown;
    for (const MessageBox::Buttons buttons : {MessageBox::Buttons::OkCancel, MessageBox::Buttons::YesNo}) {
        // Queued first because the box blocks in its own event loop; the call then runs inside
        // that loop and finds the box as the active modal widget. Rejecting it lets show return,
        // and the two boxes together give four captions.
        QTimer::singleShot(0, [&shown] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            for (QAbstractButton *b : box->buttons())
                shown << b->text();
            box->reject();
        });
        MessageBox::show(QStringLiteral("?"), MessageBox::Icon::Question, buttons);
    }
    // The order of buttons in a box depends on the platform and the style, so both lists are
    // sorted and only the words are compared.
    shown.sort();
    words.sort();
    QCOMPARE(shown, words);
    frmCounter::instance().Form_Load();
    QCOMPARE(frmCounter::instance().cancelButton->text(), cancel);
}

void tst_Captions::valueChooserRowsOnOneLine_data()
{
    QTest::addColumn<QString>("language");
    for (const char *language : {"English", "German", "Italiano", "French", "Czech", "Rumanian"})
        QTest::newRow(language) << QString::fromLatin1(language);
}

// "Value A" and "Value B" stand on one line in every language: the rows are tall enough for two
// and would break "Hodnota A" or "Valoarea A" there.
void tst_Captions::valueChooserRowsOnOneLine()
{
    QFETCH(QString, language);
    TestEnvironment env;
    Settings::save(QStringLiteral("Language"), language);
    frmMDI::instance();
    SelectPIDValue &chooser = SelectPIDValue::instance();
    // Writes the two rows without showing the chooser.
    chooser.Form_Load();
    FlexGrid *grid = chooser.MSFlexGrid1;
    // Qt's item delegate keeps the focus frame margin plus one pixel free on each side of a text,
    // and one more pixel allows for the grid line. With a margin of 2 this makes 2 * (2 + 1) + 1 =
    // 7 pixels.
    const int margins = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1) + 1;
    for (int row = 0; row < 2; ++row) {
        const QTableWidgetItem *cell = grid->item(row, 0);
        QVERIFY(cell && !cell->text().isEmpty());
        const QFont font = cell->data(Qt::FontRole).isValid() ? cell->font() : grid->font();
        // If the whole text fits beside these margins, there is nothing to wrap. The column's
        // width is the one actually shown.
        QVERIFY2(QFontMetrics(font).horizontalAdvance(cell->text()) + margins <= grid->shownColumnWidth(0),
                 qPrintable(cell->text()));
        // The line must not be saved by a smaller font: the cell keeps the size of the grid.
        QCOMPARE(font.pointSizeF(), grid->font().pointSizeF());
    }
}

// Supplies a main that creates the application and runs the slots. The moc file included after it
// is needed because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(tst_Captions)
#include "tst_captions.moc"
