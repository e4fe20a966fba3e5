// The traffic list box. A one-column table without heads or grid: every line has one fixed
// height, so appending a line costs the same however many the list holds (a list view lays out
// all its lines again on every insert). The view follows the newest line once per event pass,
// however many lines that pass brought.
#pragma once

#include <QTableView>

class TrafficLines;
class QTimer;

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
    // Appends the line and selects it; it comes into view on the next event pass.
    void addLine(const QString &line);

protected:
    void changeEvent(QEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    void fitRowHeight();
    void fitColumn(); // as wide as the widest line, and at least as the view

    void showNewest();

    TrafficLines *m_lines;
    QTimer *m_follow;
    int m_widest = 0; // text width of the widest line since the list was last cleared
};
