// What every live-value window has, the master and windows 2 to 16 alike: the range line, six LED
// digits with the unit over a strip graph (or the large graph), the scan label, the statistics
// of the live value, maximum, average and minimum, the priority frame, and the commands that
// reset, switch the display of and resize the window.
//
// Geometry is in twips: Left and Top of the outer frame, its outer height.
#pragma once

#include "multiwindow/LiveWindows.h"
#include "multiwindow/WindowStatistics.h"

#include <QWidget>
#include <functional>

class LedReadout;
class PriorityFrame;
class QFrame;
class QLabel;
class QPushButton;
class StripGraph;

class LiveWindowBase : public QWidget
{
    Q_OBJECT
public:
    // Graph placements in twips: the large graph, or the small one below the digits.
    static constexpr int kLargeGraphTop = 240, kLargeGraphHeight = 1575;
    static constexpr int kSmallGraphTop = 1320, kSmallGraphHeight = 495;
    // Outer heights in twips: with the statistics frame, and without it.
    static constexpr int kTallHeight = 3585, kShortHeight = 2400;
    // Zeros pushed through the graph by a reset: all it shows.
    static constexpr int kGraphPoints = 281;

    explicit LiveWindowBase(int number);

    int number() const { return m_number; }
    LiveWindowEntry &entry() const { return LiveWin[m_number]; }

    // The digit readout: text right-aligned on the six places, "XXXERR" when it is longer.
    void Anzeige1(const QString &text);

    // View: the large graph, or the digits with the small graph.
    void switchDisplay();
    int graphTop() const;
    int graphHeight() const;
    void placeGraph(int top, int height);
    bool showsDigits() const { return graphHeight() == kSmallGraphHeight; }
    // Size: tall, or short without the statistics.
    void switchSize();
    int outerHeight() const;
    void setOuterHeight(int twips);

    double leftTwips() const;
    double topTwips() const;
    // Moves the outer frame there.
    void moveTwips(double left, double top);
    // The same, but a place wholly off the screens brings the window back onto one.
    void placeOnScreen(double left, double top);
    // A stored place: one that the screens do not show whole brings the window wholly onto the
    // nearest screen, or to firstPlace where it would lie on the master there.
    void placeStored(double left, double top, const QPointF &firstPlace);
    // Writes the position keys of this window's number.
    void storePosition() const;
    // The window's frame: its outer height over its client height (the title bar and borders).
    double frameTwips() const;
    // The outer frame's size once shown at that outer height, with the frame the master's tells
    // (a window not yet shown has none yet, and before the master shows, another shown window of
    // the program tells the frame's sides), in pixels.
    QSize shownFrameSize(int outerTwips) const;
    // Shown at the tall height it opened with, not resized since: a window opened now gets the
    // same frame.
    bool atOpeningHeight() const { return isVisible() && !m_resizedSinceShown && m_outerHeight == kTallHeight; }
    // Windows made later have higher numbers: the order in which the windows opened.
    quint64 openingOrder() const { return m_openingOrder; }

    // The four value labels; a label without text keeps what it shows.
    void showLabels(const StatisticsLabels &labels);
    // The live value shown is old: no value came at the last request.
    void showStale(bool stale);
    bool isStale() const { return m_stale; }
    // The value labels back at the reset text, unless the live value already shows it.
    void showResetText();
    // 281 zeros through the graph, with auto-move off meanwhile and then as given.
    void clearGraph(bool autoMoveAfter);
    // The graph no longer moves on its own.
    void stopGraph();

    // The priority frame. The frame's handlers as the user's clicks run them.
    void Command11_Click();
    void Option1_Click(int index);
    void HScroll1_Scroll();
    void Command12_Click();
    bool priorityFrameOpen() const;

    QLabel *Label8 = nullptr;  // range line
    QLabel *Label13 = nullptr; // dark field behind the digits
    LedReadout *Picture1 = nullptr;
    QLabel *lblGen1 = nullptr; // unit beside the digits
    StripGraph *SuperGraph1 = nullptr;
    QLabel *Label10 = nullptr, *Label2 = nullptr, *Label11 = nullptr; // time marks and scan label
    QFrame *Frame1 = nullptr; // statistics
    QLabel *Label9 = nullptr, *Label12 = nullptr; // live value and its caption
    QLabel *Label5 = nullptr, *Label3 = nullptr;  // maximum
    QLabel *Label6 = nullptr, *Label4 = nullptr;  // average
    QLabel *Label7 = nullptr, *Label1 = nullptr;  // minimum
    PriorityFrame *Frame2 = nullptr;
    QPushButton *Command1 = nullptr;  // Reset
    QPushButton *Command7 = nullptr;  // Size
    QPushButton *Command9 = nullptr;  // View
    QPushButton *Command11 = nullptr; // Priority

protected:
    // The load's steps both kinds of window share: topmost at the stored position, the priority,
    // the texts, the caption, the unit, the range and fresh statistics.
    void loadCommon(const QPointF &defaultPlace);
    // Caption and tool tip of a button, tool tip of a control, from the table.
    static void setCaption(QPushButton *button, int caption, int tip);
    static void setTip(QWidget *control, int tip);
    // The menu button also answers the pointer moving over it.
    void onClickOrHover(QPushButton *button, std::function<void()> action);
    // Clicks on the graph and on the scan label.
    virtual void graphClicked() { switchDisplay(); }
    virtual void scanLabelClicked() { switchSize(); }
    bool eventFilter(QObject *watched, QEvent *event) override;
    // The frame's thickness is known once the window is shown: the outer height is kept.
    void showEvent(QShowEvent *event) override;

private:
    void selectPriority(quint8 priority);
    void showRange();

    void fitClientHeight();

    int m_number;
    quint64 m_openingOrder;
    int m_outerHeight = kTallHeight;
    bool m_resizedSinceShown = false;
    bool m_stale = false;
    QPushButton *m_hoverButton = nullptr;
    std::function<void()> m_hoverAction;
};

// The loaded window of a number (1: the master); null when it is closed.
LiveWindowBase *loadedLiveWindow(int number);
// The open windows, the master first, then the others in the order they opened.
QList<const LiveWindowBase *> openLiveWindowsByAge();
// Some window's priority frame is open.
bool anyPriorityFrameOpen();
// Start All, unless a priority frame is open or a scan runs (or is still ending).
void releaseStartAll();
// The unit as the windows show it: the time words to three letters, "U/min" as "Umin".
QString shortUnit(const QString &unit);
