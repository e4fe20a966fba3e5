/*
 * Shows a recording in a Qt table view whose model builds each cell's text on request instead of
 * storing it. The view adds a grid numbering in which row 0 is the header and sample n is row n.
 * Taking or dropping a recording resets the model first, then shows or hides the header, then
 * refits the column widths if they have been laid out before. Mouse presses and releases reach the
 * signals by two routes, the rows through the mouse handlers and the header through an event
 * filter.
 */
#include "displays/RecordedTable.h"

#include "displays/NumberText.h"
#include "platform/WindowHelpers.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <cmath>

void RecordedTableModel::setRecording(std::shared_ptr<const Recording> recording, const std::array<Column, 4> &channels)
{
    // The swap lies between begin and end of a reset, so attached views drop their old row count
    // and selection along with the old data.
    beginResetModel();
    m_recording = std::move(recording);
    m_channels = channels;
    endResetModel();
}

void RecordedTableModel::clear()
{
    beginResetModel();
    m_recording.reset();
    endResetModel();
}

int RecordedTableModel::rowCount(const QModelIndex &parent) const
{
    // The clamp keeps a sample count outside 0 to kMaxSamples from becoming a row number; a valid
    // parent has no rows, since a table has no child items.
    return parent.isValid() || !m_recording ? 0 : qBound(0, m_recording->sampleCount, kMaxSamples);
}

int RecordedTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : RecordedTable::kColumns;
}

QString RecordedTableModel::cellText(int sample, int column) const
{
    if (!m_recording || sample < 1 || sample > rowCount() || column < 0 || column >= RecordedTable::kColumns)
        return QString();
    // Columns pair up per channel: column 5 gives c = 2, so channel 3, and being odd it shows the
    // value rather than the time.
    const int c = column / 2;
    const RecordedChannel &channel = m_recording->channel(c + 1);
    // Times are held in hundredths of a second: 1234 shows as 12.34 with an s.
    if (column % 2 == 0)
        return fixedNumber(channel.time[sample] / 100, 2) + QLatin1Char('s');
    const std::optional<double> value = channel.value[sample];
    if (!value)
        return QString(); // no value came: a gap
    const double shown = *value / 100;
    return (m_channels[c].voltage ? fixedNumber(shown, 1) : generalNumber(shown)) + m_channels[c].unit;
}

QVariant RecordedTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    // Model rows count from 0, samples from 1.
    if (role == Qt::DisplayRole)
        return cellText(index.row() + 1, index.column());
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignHCenter | Qt::AlignTop);
    return {};
}

QVariant RecordedTableModel::headerData(int, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return QString(); // the header row is left empty, as designed
    return {};
}

RecordedTable::RecordedTable(QWidget *parent)
    : QTableView(parent)
    , m_model(new RecordedTableModel(this))
{
    setModel(m_model);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(Twips::toPx(240));
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed); // rows of one height scroll fast
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    // Clicks on the header go to its own viewport and never reach this table's mouse handlers.
    horizontalHeader()->viewport()->installEventFilter(this);
}

void RecordedTable::setRecording(std::shared_ptr<const Recording> recording,
                                 const std::array<RecordedTableModel::Column, 4> &channels)
{
    m_model->setRecording(std::move(recording), channels);
    // Shown before the layout, because needsVerticalBar counts the header's height only while it
    // is not hidden.
    horizontalHeader()->show();
    if (m_laidOut)
        applyColumnLayout(); // the rows may have brought or taken the scroll bar
}

void RecordedTable::clear()
{
    m_model->clear();
    horizontalHeader()->hide();
    if (m_laidOut)
        applyColumnLayout();
}

std::shared_ptr<const Recording> RecordedTable::recording() const
{
    return m_model->recording();
}

int RecordedTable::rowCount() const
{
    // A recording without samples still counts its header row and gives 1; only a cleared table
    // gives 0.
    return m_model->isCleared() ? 0 : m_model->rowCount() + 1;
}

QString RecordedTable::text(int row, int column) const
{
    return row == 0 ? QString() : m_model->cellText(row, column);
}

void RecordedTable::applyColumnLayout()
{
    m_laidOut = true;
    // Eighths of the inside of the frame: the columns never overflow it, so no sideways bar shows.
    const int inside = width() - 2 * frameWidth() - (needsVerticalBar() ? verticalBarWidth() : 0);
    const double eighth = Twips::fromPx(inside) / 8.0;
    for (int column = 0; column < kColumns; ++column) {
        // With an eighth of 1000 twips, columns 0 to 5 get 990 and the last two 1000.
        const double twips = std::nearbyint(column < 6 ? eighth * 0.99 : eighth);
        setColumnWidth(column, int(std::nearbyint(twips / Twips::kPerPixel)));
    }
    // The cells come centred at the top from the model; the header row follows them.
    horizontalHeader()->setDefaultAlignment(Qt::AlignHCenter | Qt::AlignTop);
}

int RecordedTable::columnWidthTwips(int column) const
{
    return Twips::fromPx(columnWidth(column));
}

// With 50 samples, the topmost sample row gives 1 and a point below the last row gives 50, as
// rowAt returns -1 there. A pointer dragged above the viewport has a negative y and gives 0.
int RecordedTable::gridRowAt(int viewportY) const
{
    const int samples = m_model->rowCount();
    if (viewportY < 0 || samples == 0)
        return 0;
    const int row = rowAt(viewportY);
    return row < 0 ? samples : row + 1;
}

void RecordedTable::mousePressEvent(QMouseEvent *event)
{
    // Emitted before the base class handles the press, so receivers still find the earlier
    // selection; the release is emitted after it.
    emit rowPressed(gridRowAt(event->position().toPoint().y()));
    QTableView::mousePressEvent(event);
}

void RecordedTable::mouseReleaseEvent(QMouseEvent *event)
{
    QTableView::mouseReleaseEvent(event);
    emit rowReleased(gridRowAt(event->position().toPoint().y()));
}

// Worked out from the rows rather than read off the bar, which a hidden table sets only once shown.
bool RecordedTable::needsVerticalBar() const
{
    const int header = horizontalHeader()->isHidden() ? 0 : horizontalHeader()->sizeHint().height();
    const int room = height() - 2 * frameWidth() - header;
    // Multiplied in 64 bits so that a large row count cannot overflow.
    return qint64(m_model->rowCount()) * verticalHeader()->defaultSectionSize() > room;
}

int RecordedTable::verticalBarWidth() const
{
    return style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar());
}

bool RecordedTable::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == horizontalHeader()->viewport()) {
        if (event->type() == QEvent::MouseButtonPress)
            emit rowPressed(0);
        else if (event->type() == QEvent::MouseButtonRelease)
            emit rowReleased(0);
    }
    return QTableView::eventFilter(watched, event);
}
