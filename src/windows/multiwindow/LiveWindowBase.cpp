#include "multiwindow/LiveWindowBase.h"

#include "common/General.h"
#include "displays/LedReadout.h"
#include "displays/PaintPacer.h"
#include "displays/StripGraph.h"
#include "livedata/statistics/PIDMinMax.h"
#include "multiwindow/frmRealtimeMin.h"
#include "multiwindow/LiveValueWindow.h"
#include "multiwindow/PriorityFrame.h"
#include "obd/ObdState.h"
#include "obd/PIDCalcs.h"
#include "platform/MdiChild.h"
#include "platform/Settings.h"
#include "platform/WindowHelpers.h"
#include "platform/WindowPlacement.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QShowEvent>
#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

namespace {

constexpr int kClientWidth = 4320;
// The button panel of windows 2 to 16: its right edge where it was designed (3975).
constexpr int kPanelLeft = 2715;
constexpr int kPanelWidth = 1260;
constexpr int kClientHeight = 3225;
// The designed title bar: the outer height over the client height.
constexpr int kDesignedFrame = LiveWindowBase::kTallHeight - kClientHeight;

const QColor kValueBlue(0, 0, 255);
const QColor kCaptionGreen(0, 192, 0);
const QColor kStaleGrey(128, 128, 128);

// Background by window number; the colours repeat every eight numbers, the master's first.
const QColor kBackgrounds[] = {{255, 192, 255}, {255, 224, 192}, {255, 192, 128}, {192, 255, 192},
                               {128, 255, 128}, {192, 192, 255}, {128, 255, 255}, {224, 224, 224}};

void setTextColour(QWidget *w, const QColor &colour)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, colour);
    w->setPalette(p);
}

void setBackground(QWidget *w, const QColor &colour)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, colour);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

QLabel *label(QWidget *parent, int left, int top, int width, const QString &text, const QColor &colour,
              Qt::Alignment align = Qt::AlignLeft)
{
    auto *l = placedTwips<QLabel>(parent, left, top, width, 255);
    l->setText(text);
    l->setAlignment(align | Qt::AlignVCenter);
    setTextColour(l, colour);
    return l;
}

QPushButton *button(QWidget *parent, int left, int top, int width, const char *caption, const char *tip)
{
    auto *b = placedTwips<QPushButton>(parent, left, top, width, 255);
    b->setText(QString::fromLatin1(caption));
    b->setToolTip(QString::fromLatin1(tip));
    return b;
}

// A bound as a whole number for the graph: nearest, halves to the even neighbour.
int graphBound(double value)
{
    const double rounded = std::nearbyint(value);
    constexpr double lo = std::numeric_limits<qint32>::min(), hi = std::numeric_limits<qint32>::max();
    return int(qBound(lo, rounded, hi));
}

quint64 g_openings = 0;

// Pixels of the frame above and below the client area, once the window system has told.
int framePixels(const QWidget *w)
{
    const int known = w->frameGeometry().height() - w->height();
    return known > 0 ? known : Twips::toPx(kDesignedFrame);
}

} // namespace

LiveWindowBase::LiveWindowBase(int number)
    : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint), m_number(number), m_openingOrder(++g_openings)
{
    setAttribute(Qt::WA_QuitOnClose, false);
    PaintPacer::pace(this); // a scan changes every window many times a frame
    setWindowTitle(QStringLiteral("Realtime"));
    setFixedSize(Twips::toPx(kClientWidth), Twips::toPx(kClientHeight));
    setBackground(this, kBackgrounds[(number - 1) % 8]);
    QFont bold = font();
    bold.setPointSizeF(8.25);
    bold.setBold(true);
    setFont(bold);

    // Labels lie beneath everything, the digits beneath the graph, the buttons and the priority
    // frame above it: the creation order is the stacking order.
    Label8 = label(this, 120, 0, 4095, QStringLiteral("MIN/MAX"), QColor(192, 0, 192));
    Label13 = placedTwips<QLabel>(this, 120, 240, 4095, 1095);
    setBackground(Label13, Qt::black);
    lblGen1 = placedTwips<QLabel>(this, 3120, 840, 1410, 495);
    lblGen1->setText(QStringLiteral("--"));
    QFont unitFont(QStringLiteral("Arial"));
    unitFont.setPointSizeF(20.25);
    unitFont.setBold(true);
    lblGen1->setFont(unitFont);
    setTextColour(lblGen1, QColor(0, 255, 0));
    Label10 = label(this, 120, 1800, 735, QStringLiteral("30 s"), kCaptionGreen);
    Label2 = label(this, 840, 1800, 2655, QStringLiteral("Last scans PID &HXX"), QColor(192, 0, 192),
                   Qt::AlignHCenter);
    Label2->setToolTip(QStringLiteral("Click on me to resize window !"));
    Label2->installEventFilter(this);
    Label11 = label(this, 3480, 1800, 735, QStringLiteral("0 s"), kCaptionGreen, Qt::AlignRight);

    Frame1 = placedTwips<QFrame>(this, 120, 2115, 4095, 975);
    setBackground(Frame1, QColor(255, 255, 192));
    Frame1->setFrameShape(QFrame::Box);
    QPalette outline = Frame1->palette();
    outline.setColor(QPalette::WindowText, QColor(128, 128, 128));
    Frame1->setPalette(outline);
    Label9 = label(Frame1, -90, 30, 1455, QStringLiteral("Live data"), kValueBlue, Qt::AlignRight);
    Label12 = label(Frame1, 1470, 30, 2415, QStringLiteral("-  Live scan"), kCaptionGreen);
    Label5 = label(Frame1, -90, 270, 1455, QStringLiteral("Value1"), kValueBlue, Qt::AlignRight);
    Label3 = label(Frame1, 1470, 270, 2295, QStringLiteral("-  Max value during scans "), kCaptionGreen);
    Label6 = label(Frame1, -90, 510, 1455, QStringLiteral("Value2"), kValueBlue, Qt::AlignRight);
    Label4 = label(Frame1, 1470, 510, 2655, QStringLiteral("-  Average value during scans "), kCaptionGreen);
    Label7 = label(Frame1, -90, 750, 1455, QStringLiteral("Value3"), kValueBlue, Qt::AlignRight);
    Label1 = label(Frame1, 1470, 750, 2295, QStringLiteral("-  Min value during scans "), kCaptionGreen);

    Picture1 = LedReadout::valueDisplay(this);
    Picture1->move(Twips::toPx(240), Twips::toPx(360));

    SuperGraph1 = placedTwips<StripGraph>(this, 120, kSmallGraphTop, 4095, kSmallGraphHeight);
    SuperGraph1->setToolTip(QStringLiteral("Click on me to change display !"));
    SuperGraph1->setTraceColour(QColor(255, 255, 0));
    SuperGraph1->setGridSize(15);
    SuperGraph1->setVisiblePoints(kGraphPoints);
    SuperGraph1->setMoveInterval(100);
    SuperGraph1->setAutoMove(true);
    connect(SuperGraph1, &StripGraph::clicked, this, [this] { graphClicked(); });

    // Wider than designed, to the left over the digits, so that longer words than the English
    // ones read whole.
    Command1 = button(this, kPanelLeft, 240, kPanelWidth, "Reset", "Reset graph !");
    Command7 = button(this, kPanelLeft, 480, kPanelWidth, "Size", "Resize this window !");
    Command9 = button(this, kPanelLeft, 720, kPanelWidth, "View", "Change display this window !");
    Command11 = button(this, kPanelLeft, 960, kPanelWidth, "Priority", "Change scan priority !");
    for (QPushButton *b : {Command1, Command7, Command9, Command11})
        b->hide();
    connect(Command11, &QPushButton::clicked, this, &LiveWindowBase::Command11_Click);

    Frame2 = new PriorityFrame(this);
    placeTwips(Frame2, 120, 120, 2655, 1815);
    connect(Frame2, &PriorityFrame::optionClicked, this, &LiveWindowBase::Option1_Click);
    connect(Frame2->HScroll1, &QScrollBar::valueChanged, this, &LiveWindowBase::HScroll1_Scroll);
    connect(Frame2->Command12, &QPushButton::clicked, this, &LiveWindowBase::Command12_Click);
}

void LiveWindowBase::loadCommon(const QPointF &defaultPlace)
{
    using namespace LiveWindowKeys;
    LiveWindowEntry &w = entry();
    // Placed before it shows; a position that cannot be read takes its default.
    const std::optional<double> left = readPosition(Settings::get(positionX(m_number)));
    const std::optional<double> top = readPosition(Settings::get(positionY(m_number)));
    setOuterHeight(kTallHeight);
    if (left || top)
        placeStored(left.value_or(defaultPlace.x()), top.value_or(defaultPlace.y()), defaultPlace);
    else
        placeOnScreen(defaultPlace.x(), defaultPlace.y());

    w.priority = readPriority(Settings::get(priority(m_number, w.pid, w.firstValue), QStringLiteral("1")));
    Frame2->applyTexts();
    selectPriority(w.priority);

    Command1->setText(Lang[Text::ResetGraphCaption]);
    Command1->setToolTip(Lang[Text::ResetGraphTip]);
    for (const auto &[control, caption, tip] :
         {std::tuple<QPushButton *, int, int>{Command7, Text::SizeCaption, Text::SizeTip},
          {Command9, Text::ViewCaption, Text::ViewTip},
          {Command11, Text::PriorityCaption, Text::ChangePriorityTip}})
        setCaption(control, caption, tip);
    setTip(Label2, Text::ResizeLabelTip);
    setTip(SuperGraph1, Text::ChangeDisplayTip);
    Label12->setText(QStringLiteral("-  ") + Lang[Text::StatisticsValueCaption]);
    Label3->setText(QStringLiteral("-  ") + Lang[Text::StatisticsMaximumCaption]);
    Label4->setText(QStringLiteral("-  ") + Lang[Text::StatisticsAverageCaption]);
    Label1->setText(QStringLiteral("-  ") + Lang[Text::StatisticsMinimumCaption]);
    setWindowTitle(w.desc);
    // The label shows the "&" itself: no mnemonic here.
    Label2->setText(Lang[Text::LiveDataCaption] + QStringLiteral(" PID &H") + w.pid);
    w.unit = shortUnit(PIDUnit(QStringLiteral("01") + w.pid, w.firstValue));
    if (SimulationMode)
        setWindowTitle(windowTitle() + QStringLiteral(" - ") + Lang[Text::SimulationWord]);
    if (HexToByte(w.pid) != 0)
        showRange();
    WindowStatistics::reset(w);
}

void LiveWindowBase::setCaption(QPushButton *button, int caption, int tip)
{
    button->setText(LangOr(caption, button->text()));
    button->setToolTip(LangOr(tip, button->toolTip()));
}

void LiveWindowBase::setTip(QWidget *control, int tip)
{
    control->setToolTip(LangOr(tip, control->toolTip()));
}

void LiveWindowBase::showRange()
{
    const LiveWindowEntry &w = entry();
    const int pid = HexToByte(w.pid);
    double lo = 0, hi = 0;
    if (!w.firstValue) {
        if (pid < int(PIDMin2.size())) {
            lo = PIDMin2[pid];
            hi = PIDMax2[pid];
        }
    } else {
        lo = PIDMin[pid];
        hi = PIDMax[pid];
    }
    const QString reset = WindowStatistics::resetText(w);
    for (QLabel *l : {Label9, Label5, Label6, Label7})
        l->setText(reset);
    lblGen1->setText(w.unit);
    const QString blank = QStringLiteral(" ");
    Label8->setText(Lang[Text::MinimumWord] + blank + WindowStatistics::generalText(lo) + blank + w.unit + blank
                    + Lang[Text::MaximumWord] + blank + WindowStatistics::generalText(hi) + blank + w.unit);
    SuperGraph1->setLower(graphBound(lo));
    SuperGraph1->setUpper(graphBound(hi));
}

void LiveWindowBase::Anzeige1(const QString &text)
{
    Picture1->draw(text);
}

int LiveWindowBase::graphTop() const
{
    return Twips::fromPx(SuperGraph1->y());
}

int LiveWindowBase::graphHeight() const
{
    return Twips::fromPx(SuperGraph1->height());
}

void LiveWindowBase::placeGraph(int top, int height)
{
    placeTwips(SuperGraph1, 120, top, 4095, height);
}

void LiveWindowBase::switchDisplay()
{
    if (graphHeight() == kLargeGraphHeight)
        placeGraph(kSmallGraphTop, kSmallGraphHeight);
    else
        placeGraph(kLargeGraphTop, kLargeGraphHeight);
}

int LiveWindowBase::outerHeight() const
{
    return m_outerHeight;
}

void LiveWindowBase::setOuterHeight(int twips)
{
    m_resizedSinceShown = m_resizedSinceShown || isVisible();
    m_outerHeight = twips;
    fitClientHeight();
}

void LiveWindowBase::fitClientHeight()
{
    const int client = qMax(1, Twips::toPx(m_outerHeight) - framePixels(this));
    if (client != height())
        setFixedHeight(client);
}

void LiveWindowBase::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    fitClientHeight();
}

void LiveWindowBase::switchSize()
{
    setOuterHeight(outerHeight() != kTallHeight ? kTallHeight : kShortHeight);
}

double LiveWindowBase::leftTwips() const
{
    return Twips::fromPx(x());
}

double LiveWindowBase::topTwips() const
{
    return Twips::fromPx(y());
}

void LiveWindowBase::moveTwips(double left, double top)
{
    move(WindowPlacement::pixelsOf(left, top));
}

void LiveWindowBase::placeOnScreen(double left, double top)
{
    const QSize size(width(), height() + framePixels(this));
    move(WindowPlacement::onScreens(QRect(WindowPlacement::pixelsOf(left, top), size)));
}

void LiveWindowBase::placeStored(double left, double top, const QPointF &firstPlace)
{
    // The frame's sides are known once a window has shown: the master's tell those of this one.
    const LiveWindowBase *master = m_number != 1 ? loadedLiveWindow(1) : nullptr;
    const int sides = qMax(0, (master ? master : this)->frameGeometry().width() - (master ? master : this)->width());
    const QRect wanted(WindowPlacement::pixelsOf(left, top), QSize(width() + sides, height() + framePixels(this)));
    QPoint place = WindowPlacement::wholeOnScreens(wanted);
    // Brought back beside the screen's edge it may lie on the master, over its buttons: the first
    // place leaves the master free.
    if (place != wanted.topLeft() && master && master->frameGeometry().intersects(QRect(place, wanted.size())))
        place = WindowPlacement::pixelsOf(firstPlace.x(), firstPlace.y());
    move(place);
}

void LiveWindowBase::storePosition() const
{
    Settings::save(LiveWindowKeys::positionX(m_number), LiveWindowKeys::positionText(leftTwips()));
    Settings::save(LiveWindowKeys::positionY(m_number), LiveWindowKeys::positionText(topTwips()));
}

double LiveWindowBase::frameTwips() const
{
    return Twips::fromPx(framePixels(this));
}

QSize LiveWindowBase::shownFrameSize(int outerTwips) const
{
    // The frame is known once a window has shown: the master's tells that of this one, and before
    // the master has shown, a shown window of the program tells the sides.
    const LiveWindowBase *master = m_number != 1 ? loadedLiveWindow(1) : nullptr;
    const LiveWindowBase &known = master ? *master : *this;
    int sides = known.frameGeometry().width() - known.width();
    const QWidgetList tops = QApplication::topLevelWidgets();
    for (auto it = tops.cbegin(); sides <= 0 && !known.isVisible() && it != tops.cend(); ++it)
        if ((*it)->isVisible())
            sides = (*it)->frameGeometry().width() - (*it)->width();
    const int above = qMax(0, known.frameGeometry().height() - known.height());
    const int client = qMax(1, Twips::toPx(outerTwips) - framePixels(&known));
    return QSize(width() + qMax(0, sides), client + above);
}

void LiveWindowBase::showLabels(const StatisticsLabels &labels)
{
    if (labels.max)
        Label5->setText(*labels.max);
    if (labels.average)
        Label6->setText(*labels.average);
    if (labels.min)
        Label7->setText(*labels.min);
    if (labels.live)
        Label9->setText(*labels.live);
}

void LiveWindowBase::showStale(bool stale)
{
    if (stale == m_stale)
        return;
    m_stale = stale;
    setTextColour(Label9, stale ? kStaleGrey : kValueBlue);
}

void LiveWindowBase::showResetText()
{
    const QString reset = WindowStatistics::resetText(entry());
    if (Label9->text() == reset)
        return;
    for (QLabel *l : {Label9, Label5, Label6, Label7})
        l->setText(reset);
}

void LiveWindowBase::clearGraph(bool autoMoveAfter)
{
    SuperGraph1->setAutoMove(false);
    for (int i = 0; i < kGraphPoints; ++i)
        SuperGraph1->append(0);
    SuperGraph1->setAutoMove(autoMoveAfter);
}

void LiveWindowBase::stopGraph()
{
    SuperGraph1->setAutoMove(false);
}

void LiveWindowBase::selectPriority(quint8 priority)
{
    for (int index : PriorityFrame::kIndices) {
        if (index == priority && index != PriorityFrame::kUserIndex) {
            Frame2->option(index)->setChecked(true);
            Option1_Click(index);
            return;
        }
    }
    Frame2->HScroll1->setValue(priority); // its handler runs when the value changes
    Frame2->option(PriorityFrame::kUserIndex)->setChecked(true);
    Option1_Click(PriorityFrame::kUserIndex);
}

void LiveWindowBase::Command11_Click()
{
    Frame2->show();
    if (frmRealtimeMin::isLoaded())
        frmRealtimeMin::instance().offerStartAll(false);
}

void LiveWindowBase::Option1_Click(int index)
{
    if (index == PriorityFrame::kUserIndex) {
        Frame2->HScroll1->show();
        HScroll1_Scroll();
        return;
    }
    entry().priority = quint8(index);
    Frame2->HScroll1->hide();
}

void LiveWindowBase::HScroll1_Scroll()
{
    const int n = Frame2->HScroll1->value();
    entry().priority = quint8(n);
    Frame2->option(PriorityFrame::kUserIndex)->setText(PriorityFrame::userCaption(n));
}

void LiveWindowBase::Command12_Click()
{
    Frame2->hide();
    const LiveWindowEntry &w = entry();
    Settings::save(LiveWindowKeys::priority(m_number, w.pid, w.firstValue), QString::number(w.priority));
    releaseStartAll();
}

bool LiveWindowBase::priorityFrameOpen() const
{
    return Frame2->isVisibleTo(this);
}

void LiveWindowBase::onClickOrHover(QPushButton *button, std::function<void()> action)
{
    connect(button, &QPushButton::clicked, this, action);
    m_hoverButton = button;
    m_hoverAction = std::move(action);
    button->installEventFilter(this);
}

bool LiveWindowBase::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_hoverButton && event->type() == QEvent::Enter && m_hoverAction)
        m_hoverAction();
    if (watched == Label2 && event->type() == QEvent::MouseButtonPress)
        scanLabelClicked();
    return QWidget::eventFilter(watched, event);
}

LiveWindowBase *loadedLiveWindow(int number)
{
    if (number == 1)
        return frmRealtimeMin::isLoaded() ? &frmRealtimeMin::instance() : nullptr;
    return LiveValueWindow::loaded(number);
}

QList<const LiveWindowBase *> openLiveWindowsByAge()
{
    QList<const LiveWindowBase *> windows;
    for (int k = 2; k <= kLiveWindows; ++k)
        if (LiveWin[k].open)
            if (const LiveWindowBase *w = loadedLiveWindow(k))
                windows << w;
    std::sort(windows.begin(), windows.end(),
              [](const LiveWindowBase *a, const LiveWindowBase *b) { return a->openingOrder() < b->openingOrder(); });
    if (const LiveWindowBase *master = loadedLiveWindow(1); master && LiveWin[1].open)
        windows.prepend(master);
    return windows;
}

bool anyPriorityFrameOpen()
{
    for (int k = 1; k <= kLiveWindows; ++k) {
        const LiveWindowBase *w = loadedLiveWindow(k);
        if (w && (k == 1 || LiveWin[k].open) && w->priorityFrameOpen())
            return true;
    }
    return false;
}

void releaseStartAll()
{
    if (!frmRealtimeMin::isLoaded() || anyPriorityFrameOpen())
        return;
    frmRealtimeMin &master = frmRealtimeMin::instance();
    master.offerStartAll(!master.stopAllOffered() && !master.scanning());
}

QString shortUnit(const QString &unit)
{
    if (unit == QLatin1String("Sekunden") || unit == QLatin1String("Seconds"))
        return unit.left(3);
    if (unit == QLatin1String("Minuten") || unit == QLatin1String("Minutes"))
        return QStringLiteral("Min");
    if (unit == QLatin1String("U/min"))
        return QStringLiteral("Umin");
    return unit;
}
