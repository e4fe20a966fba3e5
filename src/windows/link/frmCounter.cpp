/*
 * Shows that a search is running, with a seconds count and a caption whose dots keep moving.
 * SearchByFinder picks the mode: a countdown from the request time-out, or minutes and seconds
 * counting up with a Cancel button. Form_Activate lays the window out for that mode, resets the
 * count and starts both timers; it runs on showing and again whenever the window becomes active.
 * The timers then work on their own until stop(), which also answers the closing of the port.
 */
#include "link/frmCounter.h"

#include "common/General.h"
#include "displays/LedReadout.h"
#include "link/Link.h"
#include "link/LinkState.h"
#include "platform/MousePointer.h"
#include "platform/Shell.h"
#include "platform/ToolkitTexts.h"
#include "platform/WindowEvents.h"
#include "platform/WindowHelpers.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace {

QString searching()
{
    return LangOr(Text::SearchingTitle, QStringLiteral("Searching"));
}

QString canceling()
{
    return LangOr(Text::CancelingTitle, QStringLiteral("Canceling"));
}

QString cancelWord()
{
    const QString table = ToolkitTexts::buttonText(QMessageBox::Cancel);
    // Without a text from the table, this takes Qt's own translation of the standard Cancel
    // button.
    return !table.isEmpty() ? table : QCoreApplication::translate("QPlatformTheme", "Cancel");
}


// One readout place with the LED glyphs of the live-data displays.
LedReadout *place(QWidget *parent, int left)
{
    auto *readout = new LedReadout(1, parent);
    readout->move(Twips::toPx(left), Twips::toPx(120));
    return readout;
}

} // namespace

frmCounter::frmCounter()
    : QWidget(nullptr, Qt::Tool)
{
    minutesDigits = {place(this, 120), place(this, 600)};
    colonStrip = new QFrame(this);
    // The strip is created before the dots because later siblings are stacked on top; the other
    // way round it would hide them.
    colonStrip->setStyleSheet(QStringLiteral("background: #08080c;"));
    colonStrip->setGeometry(Twips::toPx(1080), Twips::toPx(120), Twips::toPx(135), Twips::toPx(855));
    for (int i = 0; i < 2; ++i) {
        colonDots[i] = new QLabel(this);
        colonDots[i]->setStyleSheet(QStringLiteral("background: #5ac8ff;")); // a lit segment's colour
        colonDots[i]->setGeometry(Twips::toPx(1080), Twips::toPx(i == 0 ? 360 : 600), Twips::toPx(135),
                                 Twips::toPx(135));
    }
    secondsDigits = {place(this, 1200), place(this, 1680)};
    timeBox = new QFrame(this);
    timeBox->setFrameShape(QFrame::Box);
    // A filled background makes the box opaque, which applyLayout needs when it places the box
    // over the colon.
    timeBox->setAutoFillBackground(true);
    timeBox->setGeometry(Twips::toPx(2160), Twips::toPx(120), Twips::toPx(855), Twips::toPx(855));
    timeLabel = new QLabel(LangOr(Text::SearchTimeCaption, QStringLiteral("Time")), timeBox);
    timeLabel->setAlignment(Qt::AlignCenter);
    timeLabel->setGeometry(0, 0, timeBox->width(), timeBox->height());
    // The word of the message boxes' Cancel.
    cancelButton = new QPushButton(cancelWord(), this);
    cancelButton->setGeometry(Twips::toPx(1080), Twips::toPx(1080), Twips::toPx(975), Twips::toPx(255));
    connect(cancelButton, &QPushButton::clicked, this, &frmCounter::cancelButton_Click);
    secondsTimer = new QTimer(this);
    secondsTimer->setInterval(1000);
    connect(secondsTimer, &QTimer::timeout, this, &frmCounter::secondsTimer_Timer);
    captionDotsTimer = new QTimer(this);
    captionDotsTimer->setInterval(250);
    connect(captionDotsTimer, &QTimer::timeout, this, &frmCounter::captionDotsTimer_Timer);
    setWindowTitle(searching() + QStringLiteral("..."));
}

void frmCounter::Form_Load()
{
    WindowHelpers::makeTopmost(this);
    MousePointer::setNormal();
    setWindowIcon(Shell::instance().windowIcon());
    cancelButton->setText(cancelWord());
    applyLayout();
    setWindowTitle(searching());
    connect(&WindowEvents::instance(), &WindowEvents::portClosed, this, &frmCounter::stop);
}

// Both modes share the same widgets. For the countdown the window shrinks and the seconds move
// left over the minutes places, so the raise() calls are what hides minutes and colon. Cancel
// exists for the user only in the finder search.
void frmCounter::applyLayout()
{
    const bool finder = SearchByFinder;
    setFixedSize(Twips::toPx(finder ? 3225 : 2145), Twips::toPx(finder ? 1920 : 1605));
    secondsDigits[0]->move(Twips::toPx(finder ? 1127 : 113), Twips::toPx(120));
    secondsDigits[1]->move(Twips::toPx(finder ? 1578 : 563), Twips::toPx(120));
    timeBox->move(Twips::toPx(finder ? 2028 : 1014), Twips::toPx(120));
    secondsDigits[0]->raise();
    secondsDigits[1]->raise();
    timeBox->raise(); // in countdown mode it covers the colon
    cancelButton->setVisible(finder);
    cancelButton->setEnabled(finder);
}

// Fits a text to the two places: "7" becomes "07", and three or more characters become "XX", so
// 100 minutes would show as "XX". An empty text leaves the places as they are.
void frmCounter::readout(const std::array<LedReadout *, 2> &places, QString text)
{
    if (text.size() > 2)
        text = QStringLiteral("XX");
    if (text.size() == 1)
        text.prepend(QLatin1Char('0'));
    for (int i = 0; i < text.size(); ++i)
        places[i]->setGlyph(0, text.at(i)); // a character without a glyph keeps the place
}

void frmCounter::Anzeige1(QString text)
{
    readout(secondsDigits, text);
}

void frmCounter::Anzeige2(QString text)
{
    readout(minutesDigits, text);
}

void frmCounter::showCounter()
{
    show();
    // Called directly so the count starts even if the window system does not activate the window.
    // If an activation event follows, it only resets the count once more.
    Form_Activate();
}

void frmCounter::stop()
{
    hide();
    secondsTimer->stop();
    captionDotsTimer->stop();
}

bool frmCounter::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate)
        Form_Activate();
    return QWidget::event(event);
}

void frmCounter::Form_Activate()
{
    applyLayout();
    if (!SearchByFinder) {
        m_seconds = kRequestTimeoutMs / 1000;
        setWindowTitle(searching());
    } else {
        m_seconds = 0;
        m_minutes = 0;
        Anzeige2(QStringLiteral("0"));
        setWindowTitle(SearchCancel ? canceling() : searching());
    }
    // m_seconds is a double, but QString::number prints a whole value without decimals, so 5
    // arrives as "5" and is shown as "05".
    Anzeige1(QString::number(m_seconds));
    // Starting a running timer restarts its interval, so the first step comes a full second after
    // the reset.
    secondsTimer->start();
    captionDotsTimer->start();
}

void frmCounter::secondsTimer_Timer()
{
    if (!SearchByFinder) {
        m_seconds -= 1;
        Anzeige1(QString::number(m_seconds));
        // The countdown rests at zero and never goes negative. Only this timer stops; the dots
        // keep moving until stop().
        if (m_seconds <= 0)
            secondsTimer->stop();
        return;
    }
    m_seconds += 1;
    if (m_seconds < 60) {
        Anzeige1(QString::number(m_seconds));
        return;
    }
    // The sixtieth tick carries into the minutes: after 59 the readout goes to 00 and the minute
    // goes up by one.
    m_seconds = 0;
    ++m_minutes;
    Anzeige1(QStringLiteral("0"));
    Anzeige2(QString::number(m_minutes));
}

void frmCounter::captionDotsTimer_Timer()
{
    const QString base = SearchCancel ? canceling() : searching();
    const QString caption = windowTitle();
    // The caption itself holds the state: the loop finds how many dots it has now, adds one, and
    // drops back to the bare word after six. A caption that matches no count is left alone, so
    // whoever changes the word must also set a matching title.
    for (int k = 0; k <= 6; ++k) {
        if (caption == base + QString(k, QLatin1Char('.'))) {
            setWindowTitle(k < 6 ? caption + QLatin1Char('.') : base);
            return;
        }
    }
}

void frmCounter::cancelButton_Click()
{
    Link::cancelSearch();
    cancelButton->setEnabled(false);
    // Sets the new word at once, giving captionDotsTimer_Timer a caption it can match when
    // SearchCancel is set.
    setWindowTitle(canceling());
}
