/*
 * Shows a growing list of text lines in a single-column table. addLine() stores a line in the
 * model, widens the column if needed, selects the new row and starts a timer that scrolls to the
 * end. Row height follows the font, and column width follows the widest line and the viewport.
 */
#include "frame/TrafficListBox.h"

#include "frame/TrafficLines.h"

#include <QEvent>
#include <QHeaderView>
#include <QTimer>

namespace {
constexpr int kTextMargin = 8; // room beside the text inside a cell
} // namespace

TrafficListBox::TrafficListBox(QWidget *parent)
    : QTableView(parent), m_lines(new TrafficLines(this)), m_follow(new QTimer(this))
{
    setModel(m_lines);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Lets fitRowHeight() set the height from the font alone, without a larger minimum from the
    // style.
    verticalHeader()->setMinimumSectionSize(1);
    setShowGrid(false);
    setWordWrap(false);
    setEditTriggers(NoEditTriggers);
    setTabKeyNavigation(false); // the tab key leaves the list, as from a list box
    setSelectionBehavior(SelectRows);
    setSelectionMode(SingleSelection);
    setHorizontalScrollMode(ScrollPerPixel);
    fitRowHeight();
    m_follow->setSingleShot(true);
    m_follow->setInterval(0);
    connect(m_follow, &QTimer::timeout, this, &TrafficListBox::showNewest);
}

int TrafficListBox::count() const
{
    return m_lines->count();
}

QString TrafficListBox::text(int row) const
{
    return m_lines->line(row);
}

int TrafficListBox::currentRow() const
{
    return currentIndex().row();
}

void TrafficListBox::setCurrentRow(int row)
{
    setCurrentIndex(m_lines->index(row));
}

void TrafficListBox::clear()
{
    m_lines->clear();
    m_widest = 0;
    fitColumn();
}

void TrafficListBox::addLine(const QString &line)
{
    m_lines->append(line);
    const int width = fontMetrics().horizontalAdvance(line) + kTextMargin;
    // The width only grows, even when the model drops its oldest line; clear() sets it back to 0.
    if (width > m_widest) {
        m_widest = width;
        fitColumn();
    }
    setCurrentRow(count() - 1);
    // Starting a running timer restarts it, so a burst of lines handled without returning to the
    // event loop leads to one scroll.
    m_follow->start();
}

void TrafficListBox::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange)
        fitRowHeight();
    QTableView::changeEvent(event);
}

bool TrafficListBox::viewportEvent(QEvent *event)
{
    // The column must be refitted here because its width depends on the viewport: a widest line of
    // 300 in a view of 500 gives 500.
    if (event->type() == QEvent::Resize)
        fitColumn();
    return QTableView::viewportEvent(event);
}

void TrafficListBox::fitColumn()
{
    setColumnWidth(0, qMax(m_widest, viewport()->width()));
}

void TrafficListBox::fitRowHeight()
{
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 2);
}

void TrafficListBox::showNewest()
{
    scrollToBottom();
}
