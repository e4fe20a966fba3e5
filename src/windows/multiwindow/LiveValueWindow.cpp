#include "multiwindow/LiveValueWindow.h"

#include "displays/StripGraph.h"
#include "multiwindow/frmRealtimeMin.h"
#include "multiwindow/WindowArrangement.h"
#include "platform/Forms.h"
#include "platform/MdiChild.h"
#include "platform/TextNames.h"
#include "platform/WindowHelpers.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <array>

namespace {

std::array<QPointer<LiveValueWindow>, kLiveWindows + 1> g_windows;

} // namespace

LiveValueWindow &LiveValueWindow::instance(int number)
{
    Q_ASSERT(number >= 2 && number <= kLiveWindows);
    QPointer<LiveValueWindow> &slot = g_windows[number];
    if (!slot) {
        slot = new LiveValueWindow(number);
        Forms::registerUnloader(&slot, [number] { unload(number); });
        slot->Form_Load();
        CaptionFit::fitCaptions(slot);
    }
    return *slot;
}

LiveValueWindow *LiveValueWindow::loaded(int number)
{
    return number >= 2 && number <= kLiveWindows ? g_windows[number].data() : nullptr;
}

void LiveValueWindow::unload(int number)
{
    QPointer<LiveValueWindow> &slot = g_windows[number];
    if (LiveValueWindow *w = slot.data()) {
        slot.clear();
        Forms::forgetUnloader(&slot);
        w->hide();
        w->deleteLater();
    }
}

LiveValueWindow::LiveValueWindow(int number)
    : LiveWindowBase(number)
{
    Command3 = placedTwips<QPushButton>(this, 3120, 0, 855, 255);
    Command3->setText(QStringLiteral("Menue"));
    Command3->setToolTip(QStringLiteral("Show buttons !"));
    onClickOrHover(Command3, [this] { Command3_Click(); });
    Command2 = placedTwips<QPushButton>(this, 3960, 0, 255, 255);
    Command2->setText(QStringLiteral("X"));
    Command2->setToolTip(QStringLiteral("Close window !"));
    connect(Command2, &QPushButton::clicked, this, &LiveValueWindow::Command2_Click);
    connect(Command1, &QPushButton::clicked, this, &LiveValueWindow::Command1_Click);
    connect(Command7, &QPushButton::clicked, this, &LiveValueWindow::switchSize);
    connect(Command9, &QPushButton::clicked, this, &LiveValueWindow::switchDisplay);

    Timer1 = new QTimer(this);
    Timer1->setInterval(3000);
    connect(Timer1, &QTimer::timeout, this, &LiveValueWindow::Timer1_Timer);
    Timer2 = new QTimer(this);
    Timer2->setInterval(2000);
    connect(Timer2, &QTimer::timeout, this, &LiveValueWindow::Timer2_Timer);
}

void LiveValueWindow::Form_Load()
{
    frmRealtimeMin *master = frmRealtimeMin::isLoaded() ? &frmRealtimeMin::instance() : nullptr;
    loadCommon(firstPlace());
    setCaption(Command3, Text::MenuCaption, Text::ShowButtonsTip);
    setTip(Command2, Text::CloseWindowTip);
    // Opened while a scan runs: it closes only after Stop All.
    if (LiveWin[1].open && master && master->stopAllOffered())
        Command2->setEnabled(false);
    SuperGraph1->setAutoMove(master && master->graphMoves());
    if (showsDigits() && !FirstReadoutDone)
        Timer2->start();
}

QPointF LiveValueWindow::firstPlace() const
{
    // Where the windows open now lie, not where they opened: they may have been moved or arranged.
    QList<QRectF> windows;
    QSize size = shownFrameSize(kTallHeight);
    for (const LiveWindowBase *w : openLiveWindowsByAge()) {
        if (w == this)
            continue;
        windows << Twips::fromPx(w->frameGeometry());
        // The new window comes out as the last one opened that still has its opening height, with
        // the frame the window manager drew for that one, also where it is taller than designed.
        if (w->atOpeningHeight())
            size = w->frameGeometry().size();
    }
    const int toCome = kLiveWindows - int(windows.size());
    return WindowArrangement::firstPlace(Twips::fromPx(QRect(QPoint(0, 0), size)).size(), desktopTwips(), windows,
                                         toCome, liveDataAreas());
}

void LiveValueWindow::offerClose(bool offered)
{
    Command2->setEnabled(offered);
}

void LiveValueWindow::Command1_Click()
{
    const bool masterMoves = frmRealtimeMin::isLoaded() && frmRealtimeMin::instance().graphMoves();
    clearGraph(masterMoves);
    showResetText();
    showStale(false);
    WindowStatistics::reset(entry());
    Anzeige1(QStringLiteral("0,00"));
}

void LiveValueWindow::Command2_Click()
{
    if (priorityFrameOpen())
        Command12_Click();
    entry().open = false;
    LiveWinOpenCount = qMax(0, LiveWinOpenCount - 1);
    storePosition();
    unload(number());
}

void LiveValueWindow::Command3_Click()
{
    for (QPushButton *b : {Command1, Command7, Command9, Command11})
        b->show();
    Timer1->start();
}

void LiveValueWindow::Timer1_Timer()
{
    for (QPushButton *b : {Command1, Command7, Command9, Command11})
        b->hide();
    Timer1->stop();
}

void LiveValueWindow::Timer2_Timer()
{
    Anzeige1(QStringLiteral("0,00"));
    Timer2->stop();
    FirstReadoutDone = true;
}

void LiveValueWindow::closeEvent(QCloseEvent *event)
{
    // The frame's close box is the X button, and is refused while the X button is.
    event->ignore();
    if (Command2->isEnabled())
        Command2_Click();
}
