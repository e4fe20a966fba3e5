// The master window's design, load, activation and button panel, and its commands that change
// the windows' display, size and place.
#include "multiwindow/frmRealtimeMin.h"

#include "common/General.h"
#include "common/TextLoader.h"
#include "displays/StripGraph.h"
#include "multiwindow/MasterScanHost.h"
#include "multiwindow/PriorityFrame.h"
#include "multiwindow/WindowArrangement.h"
#include "platform/Hints.h"
#include "platform/MdiChild.h"
#include "platform/Settings.h"
#include "platform/Shell.h"
#include "platform/WindowHelpers.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <tuple>

namespace {

// The panel's two columns, wider than designed and reaching to the left over the digits, so that
// longer words than the English ones read whole; the right column ends at the black area's edge.
constexpr int kLeftColumn = 900;
// The left column ends at 900 + 1650 = 2550, which leaves 15 twips between the columns; a change
// of the width has to move this one as well.
constexpr int kRightColumn = 2565;
constexpr int kColumnWidth = 1650;

// Makes a button of the panel, hidden until Command2_Click shows it. The English caption and tip
// stand only until Form_Load puts the loaded texts in their place.
QPushButton *panelButton(QWidget *parent, int left, int top, const char *caption, const char *tip)
{
    auto *b = placedTwips<QPushButton>(parent, left, top, kColumnWidth, 255);
    b->setText(QString::fromLatin1(caption));
    b->setToolTip(QString::fromLatin1(tip));
    b->hide();
    return b;
}

void setTextColour(QWidget *w, const QColor &colour)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, colour);
    w->setPalette(p);
}

} // namespace

// Window number 1 goes to the base class. Command1, Command7, Command9 and Command11 are
// inherited, so they are only moved into the panel's columns here; the others are created. Caption
// and tip of the created ones are replaced in Form_Load.
frmRealtimeMin::frmRealtimeMin()
    : LiveWindowBase(1)
{
    Command2 = placedTwips<QPushButton>(this, 3120, 0, 855, 255);
    Command2->setText(QStringLiteral("Master"));
    Command2->setToolTip(QStringLiteral("Show buttons !"));
    onClickOrHover(Command2, [this] { Command2_Click(); });

    placeTwips(Command1, kLeftColumn, 240, kColumnWidth, 255);
    Command5 = panelButton(this, kLeftColumn, 480, "Start All", "Start scanning !");
    placeTwips(Command7, kLeftColumn, 720, kColumnWidth, 255);
    placeTwips(Command9, kLeftColumn, 960, kColumnWidth, 255);
    Command13 = panelButton(this, kLeftColumn, 1200, "Arrange", "Arrange all windows arround this window !");
    placeTwips(Command11, kLeftColumn, 1440, kColumnWidth, 255);
    Command4 = panelButton(this, kRightColumn, 240, "Res. All", "Reset all graphs !");
    Command6 = panelButton(this, kRightColumn, 480, "Stop All", "Stop scanning !");
    // Stop All stays locked until Command5_Click enables it just before the loop runs.
    // stopAllOffered and Command2_Click read the state of the scanning from this button.
    Command6->setEnabled(false);
    Command8 = panelButton(this, kRightColumn, 720, "Size All", "Resize all visible windows !");
    Command10 = panelButton(this, kRightColumn, 960, "View All", "Change display all visible windows !");
    Command14 = panelButton(this, kRightColumn, 1200, "Side", "Arrange all windows on the left side !");
    Command3 = panelButton(this, kRightColumn, 1440, "Close All", "Cancel scanning , close all windows and exit !");

    connect(Command1, &QPushButton::clicked, this, &frmRealtimeMin::Command1_Click);
    connect(Command3, &QPushButton::clicked, this, &frmRealtimeMin::Command3_Click);
    connect(Command4, &QPushButton::clicked, this, &frmRealtimeMin::Command4_Click);
    connect(Command5, &QPushButton::clicked, this, &frmRealtimeMin::Command5_Click);
    connect(Command6, &QPushButton::clicked, this, &frmRealtimeMin::Command6_Click);
    connect(Command7, &QPushButton::clicked, this, &frmRealtimeMin::Command7_Click);
    connect(Command8, &QPushButton::clicked, this, &frmRealtimeMin::Command8_Click);
    connect(Command9, &QPushButton::clicked, this, &frmRealtimeMin::Command9_Click);
    connect(Command10, &QPushButton::clicked, this, &frmRealtimeMin::Command10_Click);
    connect(Command13, &QPushButton::clicked, this, &frmRealtimeMin::Command13_Click);
    connect(Command14, &QPushButton::clicked, this, &frmRealtimeMin::Command14_Click);

    setTextColour(Label8, QColor(0, 0, 255));
    setTextColour(Label2, QColor(0, 0, 192));
    setTextColour(Label10, QColor(192, 0, 0));
    setTextColour(Label11, QColor(192, 0, 0));

    // Both timers would repeat; their handlers stop them, which makes each start a single delay.
    Timer1 = new QTimer(this);
    Timer1->setInterval(2000);
    connect(Timer1, &QTimer::timeout, this, &frmRealtimeMin::Timer1_Timer);
    Timer2 = new QTimer(this);
    Timer2->setInterval(3000);
    connect(Timer2, &QTimer::timeout, this, &frmRealtimeMin::Timer2_Timer);

    // The loop is built on the host, so the host comes first. The members are declared in the same
    // order, so the loop is also destroyed before the host it was given.
    m_host = std::make_unique<MasterScanHost>(*this);
    m_scan = std::make_unique<ScanLoop>(*m_host, LiveWin, LiveWinStop);
}

// Defaulted here because the header only forward-declares MasterScanHost, and unique_ptr needs the
// complete type to delete it.
frmRealtimeMin::~frmRealtimeMin() = default;

void frmRealtimeMin::Form_Load()
{
    // The master's texts serve every live-value window.
    LoadWindowSlice(QStringLiteral("REALTIMEMIN"), 585, 662);
    // The screen's corner, unless the live-data window's grids lie there; in the grid of columns
    // the live-value windows take on the desktop.
    const QRectF screen = desktopTwips();
    // The width is taken from the frame as shown, in pixels, and converted; the height is already
    // in twips. Mixing the two units would misplace the window.
    const QSize frame = shownFrameSize(kTallHeight);
    loadCommon(WindowArrangement::masterPlace(QPointF(0, 0), QSizeF(Twips::fromPx(frame.width()), kTallHeight),
                                              screen.size(), liveDataAreas()));
    for (const auto &[button, caption, tip] :
         {std::tuple<QPushButton *, int, int>{Command2, Text::MasterCaption, Text::ShowButtonsTip},
          {Command5, Text::StartAllCaption, Text::StartAllTip},
          {Command13, Text::ArrangeCaption, Text::ArrangeTip},
          {Command4, Text::ResetAllCaption, Text::ResetAllTip},
          {Command6, Text::StopAllCaption, Text::StopAllTip},
          {Command8, Text::SizeAllCaption, Text::SizeAllTip},
          {Command10, Text::ViewAllCaption, Text::ViewAllTip},
          {Command14, Text::SideCaption, Text::SideTip},
          {Command3, Text::CloseAllCaption, Text::CloseAllTip}})
        setCaption(button, caption, tip);
    // Close All undoes both locks, through restoreControlPanel and enableLiveDataPages.
    Shell::instance().enableWindowButtons(false, Shell::PanelButton::RealData);
    Shell::instance().enableLiveDataPages(kLockedPages, false);
    // Close All leaves this flag set, so a master opened again has to clear it.
    LiveWinStop = false;
    SuperGraph1->setAutoMove(false);
    m_scan->restart();
}

// Qt sends ActivationChange for losing the activation as well as for gaining it; the test for the
// active window lets only the gain through.
void frmRealtimeMin::changeEvent(QEvent *event)
{
    LiveWindowBase::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Form_Activate();
}

void frmRealtimeMin::Form_Activate()
{
    // Closed by Close All before the activation came: nothing left to greet.
    if (!LiveWin[1].open || isHidden())
        return;
    if (!HintShown) {
        // Set before the hint opens, so that an activation arriving while the hint is up, or as it
        // goes, does not show it a second time.
        HintShown = true;
        const QPointer<frmRealtimeMin> self(this);
        ShowHint(4);
        if (!self || !LiveWin[1].open) // closed, and perhaps gone, while the hint was up
            return;
    }
    // Each activation before the first readout restarts the two seconds. Once Timer1_Timer has set
    // FirstReadoutDone, later activations leave the digits alone, until Close All clears the flag.
    if (showsDigits() && !FirstReadoutDone)
        Timer1->start();
}

void frmRealtimeMin::Timer1_Timer()
{
    Anzeige1(QStringLiteral("0,00"));
    Timer1->stop();
    FirstReadoutDone = true;
}

// Command2 is left out: it is the button that brings the panel up, so hiding it with the rest
// would leave no way back to them.
QList<QPushButton *> frmRealtimeMin::panel() const
{
    return {Command1, Command3, Command4, Command5, Command6, Command7,
            Command8, Command9, Command10, Command11, Command13, Command14};
}

void frmRealtimeMin::Command2_Click()
{
    for (QPushButton *b : panel())
        b->show();
    // Both start and stop locked, no scan ending: a priority frame holds the start.
    if (!Command6->isEnabled() && !Command5->isEnabled() && !scanning())
        ShowHint(7);
    // Starting a running timer begins its interval anew, so another click or hover keeps the panel
    // up for three more seconds.
    Timer2->start();
}

void frmRealtimeMin::Timer2_Timer()
{
    for (QPushButton *b : panel())
        b->hide();
    Timer2->stop();
}

// Lists the windows in ascending number, leaving out the master and any entry marked open whose
// window is not loaded. Callers can rely on the pointers being non-null.
QList<LiveWindowBase *> frmRealtimeMin::openWindows() const
{
    QList<LiveWindowBase *> windows;
    for (int k = 2; k <= kLiveWindows; ++k)
        if (LiveWin[k].open)
            if (LiveWindowBase *w = loadedLiveWindow(k))
                windows << w;
    return windows;
}

QString frmRealtimeMin::quotedCaption(Shell::Quote which) const
{
    switch (which) {
    case Shell::Quote::MasterButton: return Command2->text();
    case Shell::Quote::ArrangeButton: return Command13->text();
    default: return Label2->text();
    }
}

// Resets the display and the statistics of this window alone. The graph gets its present moving
// state back, so a reset during a scan does not halt it. Command4_Click does the same for all
// windows.
void frmRealtimeMin::Command1_Click()
{
    clearGraph(SuperGraph1->autoMove());
    showResetText();
    showStale(false);
    m_scan->restart();
    WindowStatistics::reset(entry());
    Anzeige1(QStringLiteral("0,00"));
}

// Also the opening step of Command5_Click, so each scan begins with empty graphs and fresh
// statistics in all open windows. The list is taken once and serves all three loops.
void frmRealtimeMin::Command4_Click()
{
    const QList<LiveWindowBase *> windows = openWindows();
    showResetText();
    for (LiveWindowBase *w : windows)
        w->showResetText();
    // Every graph moves afterwards as the master's did.
    const bool autoMove = SuperGraph1->autoMove();
    clearGraph(autoMove);
    for (LiveWindowBase *w : windows)
        w->clearGraph(autoMove);
    m_scan->restart();
    WindowStatistics::reset(entry());
    showStale(false);
    Anzeige1(QStringLiteral("0,00"));
    for (LiveWindowBase *w : windows) {
        WindowStatistics::reset(w->entry());
        w->showStale(false);
        w->Anzeige1(QStringLiteral("0,00"));
    }
}

void frmRealtimeMin::Command7_Click()
{
    switchSize();
    ShowHint(6);
}

void frmRealtimeMin::Command9_Click()
{
    switchDisplay();
    ShowHint(5);
}

// The master switches first and the others then take over its new graph position and height.
// Windows that differed before therefore end up alike, which switching each one separately would
// not achieve.
void frmRealtimeMin::Command10_Click()
{
    switchDisplay();
    for (LiveWindowBase *w : openWindows())
        w->placeGraph(graphTop(), graphHeight());
}

// As in Command10_Click the master leads: the others take the height it has after the switch,
// whatever theirs was.
void frmRealtimeMin::Command8_Click()
{
    switchSize();
    for (LiveWindowBase *w : openWindows())
        w->setOuterHeight(outerHeight());
}

void frmRealtimeMin::offerStartAll(bool offered)
{
    Command5->setEnabled(offered);
}

// Command5_Click enables the button before the loop starts and Command6_Click disables it first of
// all, so this can be false while scanning() is still true.
bool frmRealtimeMin::stopAllOffered() const
{
    return Command6->isEnabled();
}

bool frmRealtimeMin::graphMoves() const
{
    return SuperGraph1->autoMove();
}

void frmRealtimeMin::Command13_Click()
{
    // The cells are the master's frame as the window manager draws it, which may be taller than
    // designed: the rows hold the windows whole whatever their frames add.
    const QRectF master = Twips::fromPx(frameGeometry());
    // heights, places.windows and this list share one index, so entry i must mean the same window
    // in all three; the list is not fetched again for the moves.
    const QList<LiveWindowBase *> windows = openWindows();
    QList<double> heights;
    for (const LiveWindowBase *w : windows)
        heights << Twips::fromPx(w->frameGeometry()).height();
    const WindowArrangement::Arrangement places = WindowArrangement::arrange(master, desktopTwips(), heights, frameTwips());
    moveTwips(places.master.x(), places.master.y());
    for (int i = 0; i < windows.size(); ++i)
        windows[i]->moveTwips(places.windows[i].x(), places.windows[i].y());
    ShowHint(13);
}

void frmRealtimeMin::Command14_Click()
{
    // Side lays the windows out over the whole screen.
    const QRectF screen = Twips::fromPx(QGuiApplication::primaryScreen()->geometry());
    // Stores places for closed windows as well as open ones, the master included. The moves below
    // use the same defaultTop and screen height, so the stored and the visible tops of windows 2
    // and up agree.
    for (int k = 1; k <= kLiveWindows; ++k) {
        Settings::save(LiveWindowKeys::positionX(k), QStringLiteral("0"));
        Settings::save(LiveWindowKeys::positionY(k),
                       LiveWindowKeys::positionText(LiveWindowKeys::defaultTop(k, screen.height())));
    }
    // The frame's real width counts here, borders included, because the master's left edge is
    // worked out from the screen's width and its own.
    const double width = Twips::fromPx(frameGeometry().width());
    moveTwips(WindowArrangement::masterLeftAtSide(screen.width(), width), 0);
    for (LiveWindowBase *w : openWindows())
        w->moveTwips(0, LiveWindowKeys::defaultTop(w->number(), screen.height()));
}
