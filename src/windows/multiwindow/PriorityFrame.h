// The priority frame of a live-value window: five choices (every scan, every 2nd, 4th or 8th
// scan, or every n-th for a user value from 1 to 32 on the scroll bar) and an OK button. The frame
// only shows the choices and reports clicks; the window keeps the priority.
#pragma once

#include <QGroupBox>
#include <map>

class QButtonGroup;
class QPushButton;
class QRadioButton;
class QScrollBar;

class PriorityFrame : public QGroupBox
{
    Q_OBJECT
public:
    // The option indices: each is the priority it sets, 16 being the user value.
    static constexpr int kIndices[] = {1, 2, 4, 8, 16};
    static constexpr int kUserIndex = 16;

    explicit PriorityFrame(QWidget *parent);

    // Option1(index) for the indices above.
    QRadioButton *option(int index) const { return m_options.at(index); }
    // The title, the options' captions and the tool tips from the text table.
    void applyTexts();
    // The caption of the user option for the value n.
    static QString userCaption(int n);

    QWidget *Picture2 = nullptr;
    QScrollBar *HScroll1 = nullptr; // the user value, 1 to 32
    QPushButton *Command12 = nullptr; // OK

signals:
    void optionClicked(int index);

private:
    std::map<int, QRadioButton *> m_options;
    QButtonGroup *m_group = nullptr;
};
