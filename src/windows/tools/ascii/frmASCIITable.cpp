/*
 * Shows the 256 codes in three grids of which one is visible at a time, chosen by the tab bar. The
 * constructor creates the controls, and Form_Load() fills every grid from the AsciiTable functions
 * with the options read from PreferencesBinary. A right click in a grid runs that dialog, whose OK
 * calls Form_Load() again, so filling must work on grids that already have content.
 */
#include "tools/ascii/frmASCIITable.h"

#include "common/General.h"
#include "platform/FlexGrid.h"
#include "platform/MdiChild.h"
#include "platform/WindowHelpers.h"
#include "tools/ascii/AsciiTable.h"
#include "tools/ascii/PreferencesBinary.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QMouseEvent>
#include <QRadioButton>
#include <QTabBar>

namespace {

constexpr int kGridWidth = 5325;
constexpr int kGridHeight = 4575;
constexpr int kTabHeight = 330;

// First code and number of codes of each tab's grid.
struct Range {
    int first, count;
};
// The ranges follow on without gap or overlap (0 to 31, 32 to 127, 128 to 255), and their order is
// that of the tabs and grids.
constexpr Range kRanges[] = {{0, 32}, {32, 96}, {128, 128}};

} // namespace

frmASCIITable::frmASCIITable()
{
    setFixedSize(Twips::toPx(kGridWidth), Twips::toPx(kTabHeight + kGridHeight));
    rangeTabs = new QTabBar(this);
    rangeTabs->addTab(LangOr(Text::AsciiControlTabCaption, QStringLiteral("Control (0-31)")));
    rangeTabs->addTab(LangOr(Text::AsciiStandardTabCaption, QStringLiteral("Standard (32-127)")));
    rangeTabs->addTab(LangOr(Text::AsciiExtendedTabCaption, QStringLiteral("Extended (128-255)")));
    rangeTabs->setExpanding(true);
    placeTwips(rangeTabs, 0, 0, kGridWidth, kTabHeight);
    FlexGrid **grids[] = {&ASCIIGridControl, &ASCIIGridStandard, &ASCIIGridExtended};
    // One row more than there are codes, for the headings in row 0.
    for (int g = 0; g < 3; ++g) {
        *grids[g] = new FlexGrid(kRanges[g].count + 1, 5, this);
        placeTwips(*grids[g], 0, kTabHeight, kGridWidth, kGridHeight);
        (*grids[g])->viewport()->installEventFilter(this);
    }
    ASCIIGridStandard->setToolTip(LangOr(Text::AsciiGridTip, QStringLiteral("Press right mouse button for setup !")));
    ASCIIGridExtended->setToolTip(ASCIIGridStandard->toolTip());
    // A click on the tab that is already current changes no index, so the grids are also refreshed
    // from the click itself.
    connect(rangeTabs, &QTabBar::tabBarClicked, this, [this](int index) {
        rangeTabs->setCurrentIndex(index);
        rangeTabs_Click();
    });
    // Connected only after the grids exist, because rangeTabs_Click() uses all three pointers and
    // adding the first tab already changes the current index.
    connect(rangeTabs, &QTabBar::currentChanged, this, &frmASCIITable::rangeTabs_Click);
    connect(rangeTabs, &QTabBar::tabBarDoubleClicked, this, &frmASCIITable::rangeTabs_Click);
}

void frmASCIITable::Form_Load()
{
    WindowHelpers::makeTopmost(this);
    placeFromSettings(kKeyX, kKeyY);
    setWindowTitle(Lang[Text::AsciiTableCaption]);
    ASCIIGridControl->setToolTip(Lang[Text::AsciiSetupTip]);
    rangeTabs->setCurrentIndex(0);

    const PreferencesBinary &setup = PreferencesBinary::instance();
    const auto order = setup.lsbFirst() ? AsciiTable::BitOrder::LsbFirst : AsciiTable::BitOrder::MsbFirst;
    const bool inverted = setup.inverted();
    // A seventh of the width, rounded to the nearest twip: 5325 / 7 is about 760.7, which gives
    // 761.
    const int narrow = int(kGridWidth / 7.0 + 0.5);
    const QStringList headers = {QStringLiteral("Dec"), QStringLiteral("Hex"),
                                 LangOr(Text::AsciiBinaryHeading, QStringLiteral("Binary")),
                                 LangOr(Text::AsciiCharacterHeading, QStringLiteral("Code/Chr")),
                                 LangOr(Text::AsciiDescriptionHeading, QStringLiteral("Description"))};
    // Fetched once for all three grids.
    const QStringList names = AsciiTable::descriptions();
    FlexGrid *grids[] = {ASCIIGridControl, ASCIIGridStandard, ASCIIGridExtended};
    for (int g = 0; g < 3; ++g) {
        FlexGrid *grid = grids[g];
        grid->setColumnWidthTwips(0, narrow);
        grid->setColumnWidthTwips(1, narrow);
        grid->setColumnWidthTwips(4, kGridWidth);
        for (int c = 0; c < 4; ++c)
            grid->setColumnAlignment(c, FlexGrid::AlignCentre);
        grid->setColumnAlignment(4, FlexGrid::AlignLeft);
        for (int c = 0; c < 5; ++c)
            grid->setText(0, c, headers[c]);
        for (int i = 0; i < kRanges[g].count; ++i) {
            // Row i + 1 shows code first + i: on the extended tab i = 127 gives code 255 in row
            // 128.
            const QStringList cells = AsciiTable::row(quint8(kRanges[g].first + i), order, inverted, names);
            for (int c = 0; c < 5; ++c)
                grid->setText(i + 1, c, cells[c]);
        }
    }
    // Called directly because setCurrentIndex(0) sends no signal when tab 0 is already current.
    rangeTabs_Click();
}

void frmASCIITable::rangeTabs_Click()
{
    const int tab = rangeTabs->currentIndex();
    ASCIIGridControl->setVisible(tab == 0);
    ASCIIGridStandard->setVisible(tab == 1);
    ASCIIGridExtended->setVisible(tab == 2);
}

// exec() blocks until the dialog is hidden; a rebuild by its OK button has finished by the time it
// returns.
void frmASCIITable::Grid_MouseUp(Qt::MouseButton button)
{
    if (button == Qt::RightButton)
        PreferencesBinary::instance().exec();
}

// The filter sits on the viewports, since these and not the grids themselves receive the mouse
// events. The event is passed on, so the grid still handles it.
bool frmASCIITable::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease)
        Grid_MouseUp(static_cast<QMouseEvent *>(event)->button());
    return ToolWindow::eventFilter(watched, event);
}

void frmASCIITable::closeEvent(QCloseEvent *event)
{
    // Saved before unload() gives the window up.
    storePosition(kKeyX, kKeyY);
    event->accept();
    unload();
}
