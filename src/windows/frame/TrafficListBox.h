// The traffic list box. A one-column table without heads or grid: every line has one fixed
// height, so appending a line costs the same however many the list holds (a list view lays out
// all its lines again on every insert). A line is measured without being laid out, and laid out
// once when it is first painted. The lines that came within a frame reach the view in one insert,
// and the newest is selected and brought into view with it, at the pace of the screen; what the
// list reports of its lines and its selection is always up to date.
#pragma once

#include <QTableView>
#include <QTimer>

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

signals:
    // Each line as it is added, already counted and readable, before it comes into view.
    void lineAdded(const QString &line);

public:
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

    // Shows the view the lines that came since the last time, selects the newest and brings it
    // into view.
    void followNewest() const;

    TrafficLines *m_lines;
    TrafficLineDelegate *m_delegate;
    QTimer m_follow; // runs from the first line of a frame to its end
    mutable bool m_newestPending = false;
    int m_widest = 0; // width of the widest line since the list was last cleared
};
