// A strip chart of one value over time: each appended value is a new point at the right, the
// Y range is a pair of whole numbers.
#pragma once

#include <QVector>
#include <QWidget>

class StripGraph : public QWidget
{
    Q_OBJECT
public:
    explicit StripGraph(QWidget *parent = nullptr);

    void append(double value);
    // The value appended last; 0 before the first.
    double lastValue() const { return m_points.isEmpty() ? 0.0 : m_points.last(); }
    void clear();

    void setLower(int lower);
    void setUpper(int upper);
    int lower() const { return m_lower; }
    int upper() const { return m_upper; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVector<double> m_points;
    int m_lower = 0;
    int m_upper = 100;
};
