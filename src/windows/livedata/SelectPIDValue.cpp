/*
 * Offers the two named values of a PID in a two-row grid and stores the user's pick in the LiveWin
 * entry that openingWindow() finds. Showing the dialog runs showEvent and then Form_Activate,
 * which refreshes the title and the names; a click writes the entry and accepts the dialog, so
 * choose() returns true. The entry's pid has to be set before choose() is called, and the window
 * counters must stay as they are until the click, which looks the entry up again.
 */
#include "livedata/SelectPIDValue.h"

#include "common/ComposedText.h"
#include "common/General.h"
#include "livedata/frmRealtime.h"
#include "multiwindow/LiveWindows.h"
#include "obd/PidCatalogue.h"
#include "platform/FlexGrid.h"
#include "platform/Shell.h"
#include "platform/WindowHelpers.h"

#include <QStyle>
#include <cmath>
#include <utility>

namespace {
constexpr int kGridWidthTwips = 4800, kGridHeightTwips = 1200;

// Rounds to the nearest whole number: scaled(80, 0.46) gives 37 from 36.8, where a plain cast
// would give 36.
int scaled(int size, double factor) { return int(std::nearbyint(size * factor)); }
} // namespace

SelectPIDValue::SelectPIDValue()
    : MSFlexGrid1(new FlexGrid(2, 2, this))
{
    setWindowTitle(QStringLiteral("Select value for PID#"));
    MSFlexGrid1->setFixedRows(0);
    placeTwips(MSFlexGrid1, 60, 60, kGridWidthTwips, kGridHeightTwips);
    setFixedSize(Twips::toPx(kGridWidthTwips + 120), Twips::toPx(kGridHeightTwips + 120));
    connect(MSFlexGrid1, &QTableWidget::cellClicked, this, [this](int row, int) { MSFlexGrid1_Click(row); });
}

void SelectPIDValue::Form_Load()
{
    WindowHelpers::makeTopmost(this);
    setWindowIcon(Shell::instance().windowIcon());
    const int width = MSFlexGrid1->width(), height = MSFlexGrid1->height();
    for (int row = 0; row < 2; ++row)
        MSFlexGrid1->setRowHeight(row, scaled(height, 0.46));
    MSFlexGrid1->setToolTip(LangOr(Text::SelectValueTip, QStringLiteral("Select one of the possible values !")));
    int label = 0;
    for (const auto &[row, letter] : {std::pair{0, "A"}, std::pair{1, "B"}}) {
        const QString text = ComposedText::fill(LangOr(Text::ValueOfPidEntry, QStringLiteral("Value %1")),
                                                {QString::fromLatin1(letter)});
        MSFlexGrid1->setText(row, 0, text);
        label = qMax(label, MSFlexGrid1->fontMetrics().horizontalAdvance(text));
    }
    // The first column as designed, or as wide as its words need on one line ("Valoarea A"): the
    // rows are tall enough for two lines and would break them.
    const int margins = 2 * (MSFlexGrid1->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, MSFlexGrid1) + 1) + 1;
    const int first = qMax(scaled(width, 0.2), label + margins);
    MSFlexGrid1->setColumnWidth(0, first);
    // What the first column gains, the second gives up, so the sum stays the same. At a width of
    // 320 the design is 64 and 256; a label needing 75 makes them 75 and 245.
    MSFlexGrid1->setColumnWidth(1, scaled(width, 0.8) - (first - scaled(width, 0.2)));
}

void SelectPIDValue::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    Form_Activate();
}

// Returns 0 for "none", which the callers test as false. With one window counted the answer is 1
// whatever LiveWinOpening holds; with more, LiveWinOpening must lie between 2 and kLiveWindows,
// which keeps it a valid index into LiveWin.
int SelectPIDValue::openingWindow() const
{
    if (LiveWinOpenCount == 1)
        return 1;
    if (LiveWinOpenCount > 1 && LiveWinOpening >= 2 && LiveWinOpening <= kLiveWindows)
        return LiveWinOpening;
    return 0;
}

void SelectPIDValue::Form_Activate()
{
    const int window = openingWindow();
    const QString pid = window ? LiveWin[window].pid : QString();
    setWindowTitle(
        ComposedText::fill(LangOr(Text::SelectValueTitle, QStringLiteral("Select a value for PID &H%1")), {pid}));
    frmRealtime::instance(); // the names are texts of the live-data window
    if (const auto names = PidCatalogue::valueNames(HexToByte(pid), PidCatalogue::currentLayout())) {
        MSFlexGrid1->setText(0, 1, names->first);
        MSFlexGrid1->setText(1, 1, names->second);
    }
}

void SelectPIDValue::MSFlexGrid1_Click(int row)
{
    if (const int window = openingWindow()) {
        LiveWin[window].firstValue = row == 0;
        // The description is the name as the grid shows it, so it is in the wording Form_Activate
        // put there.
        LiveWin[window].desc = MSFlexGrid1->text(row == 0 ? 0 : 1, 1);
    }
    accept();
}

bool SelectPIDValue::choose()
{
    return exec() == QDialog::Accepted;
}
