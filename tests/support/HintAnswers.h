// Answers every hint with OK as soon as it is up, and notes which hints came.
#pragma once

#include <QList>
#include <QObject>
#include <QTimer>

class HintAnswers : public QObject
{
public:
    HintAnswers();
    QList<int> hints; // the numbers of the hints answered, in order

private:
    QTimer m_timer;
};
