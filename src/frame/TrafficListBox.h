// The traffic list box. A one-column table without heads or grid: every line has one fixed
// height, so appending a line costs the same however many the list holds (a list view lays out
// all its lines again on every insert). A line is measured without being laid out, and laid out
// once when it is first painted. The newest line is selected and brought into view at the pace
// of the screen, however many lines came meanwhile; what the list reports of its selection is
// always up to date.
#pragma once

#include "livedata/channels/RefreshPacer.h"

#include <QTableView>

class TrafficLineDelegate;
class TrafficLines;

class TrafficListBox : public QTableView
{
    Q_OBJECT
public:
    explicit TrafficListBox(QWidget *parent = nullptr);

    int count() const;
    QString text(int row) const;
    int currentRow() const;
    void setCurrentRow(int row);
    void clear();
    // Appends the line and selects it; it comes into view within a frame.
    void addLine(const QString &line);

    // While lines wait for the frame's follow, the view is laid out with it, not after each line.
    void doItemsLayout() override;

protected:
    void changeEvent(QEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    // The user's click or key acts on the list as the lines before it left it.
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void fitRowHeight();
    void fitColumn(); // as wide as the widest line, and at least as the view

    // Selects the newest line and brings it into view, when lines came since the last time.
    void followNewest() const;

    TrafficLines *m_lines;
    TrafficLineDelegate *m_delegate;
    mutable RefreshPacer m_follow;
    mutable bool m_newestPending = false;
    int m_widest = 0; // width of the widest line since the list was last cleared
};
