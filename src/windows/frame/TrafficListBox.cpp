/*
 * Shows the traffic lines in a table that catches up with its model once per frame. addLine()
 * measures and stores a line, marks it pending and starts m_follow; the timer then runs
 * followNewest(), which updates, lays out, selects and scrolls in one go. Code that needs the
 * current row or acts on it calls followNewest() first instead of waiting for the timer.
 */
#include "frame/TrafficListBox.h"

#include "displays/PaintPacer.h"
#include "frame/TrafficLineDelegate.h"
#include "frame/TrafficLines.h"

#include <QEvent>
#include <QHeaderView>

TrafficListBox::TrafficListBox(QWidget *parent)
    : QTableView(parent)
    , m_lines(new TrafficLines(this))
    , m_delegate(new TrafficLineDelegate(this))
{
    m_follow.setSingleShot(true);
    m_follow.setInterval(PaintPacer::kFrameMs);
    connect(&m_follow, &QTimer::timeout, this, [this] { followNewest(); });
    connect(m_lines, &TrafficLines::appended, this, &TrafficListBox::lineAdded);
    setModel(m_lines);
    m_delegate->setFont(font());
    setItemDelegate(m_delegate);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(1);
    setShowGrid(false);
    setWordWrap(false);
    setEditTriggers(NoEditTriggers);
    setTabKeyNavigation(false); // the tab key leaves the list, as from a list box
    setSelectionBehavior(SelectRows);
    setSelectionMode(SingleSelection);
    setHorizontalScrollMode(ScrollPerPixel);
    fitRowHeight();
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
    followNewest();
    return currentIndex().row();
}

void TrafficListBox::setCurrentRow(int row)
{
    // Catching up first gives the newer rows valid indexes and keeps a later timer run from moving
    // the selection off the chosen row.
    followNewest();
    setCurrentIndex(m_lines->index(row));
}

void TrafficListBox::clear()
{
    // The timer may still be running; with the flag down, its followNewest() returns at once.
    m_newestPending = false;
    m_lines->clear();
    m_widest = 0;
    fitColumn();
}

void TrafficListBox::addLine(const QString &line)
{
    const int width = m_delegate->lineWidth(line);
    if (width > m_widest) {
        m_widest = width;
        fitColumn();
    }
    // Inserting, selecting and scrolling each lay out the view: once a frame is enough.
    m_newestPending = true;
    // A running timer is not restarted, or lines arriving faster than the interval would put off
    // the follow for as long as they kept coming.
    if (!m_follow.isActive())
        m_follow.start();
    // Appending comes last because it emits lineAdded: a slot that calls currentRow() must find
    // the flag set to get this line's row.
    m_lines->append(line);
}

void TrafficListBox::doItemsLayout()
{
    if (!m_newestPending)
        QTableView::doItemsLayout();
}

void TrafficListBox::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange) {
        m_delegate->setFont(font());
        fitRowHeight();
    }
    QTableView::changeEvent(event);
}

bool TrafficListBox::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::Resize)
        fitColumn();
    return QTableView::viewportEvent(event);
}

void TrafficListBox::mousePressEvent(QMouseEvent *event)
{
    followNewest();
    QTableView::mousePressEvent(event);
}

void TrafficListBox::keyPressEvent(QKeyEvent *event)
{
    followNewest();
    QTableView::keyPressEvent(event);
}

void TrafficListBox::fitColumn()
{
    setColumnWidth(0, qMax(m_widest, viewport()->width()));
}

void TrafficListBox::fitRowHeight()
{
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 2);
}

void TrafficListBox::followNewest() const
{
    if (!m_newestPending)
        return;
    // The flag goes down before the layout below, since doItemsLayout() does nothing while it is
    // set.
    m_newestPending = false;
    auto *self = const_cast<TrafficListBox *>(this);
    self->m_follow.stop();
    m_lines->show();
    self->doItemsLayout();
    self->setCurrentIndex(m_lines->index(count() - 1));
    self->scrollToBottom();
}
