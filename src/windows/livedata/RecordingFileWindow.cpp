/*
 * Base for a small progress window around work on a recording file. The first showing queues
 * Form_Activate, so the work begins from the event loop; frameDue and setProgress keep the bar's
 * painting from slowing it down.
 */
#include "livedata/RecordingFileWindow.h"

#include "common/General.h"
#include "common/TextLoader.h"
#include "platform/MessageBox.h"
#include "platform/ReportTexts.h"
#include "platform/WindowHelpers.h"

#include <QDir>

#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int kFrameMs = 16;
} // namespace

RecordingFileWindow::RecordingFileWindow(const QString &caption)
    : m_bar(new QProgressBar(this))
{
    setWindowTitle(caption);
    m_bar->setTextVisible(false);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_bar);
    setFixedSize(Twips::toPx(4800), Twips::toPx(900));
}

void RecordingFileWindow::Form_Load()
{
    WindowHelpers::makeTopmost(this);
    SetProgressBarColors(m_bar, kProgressBarGreen, kProgressBarGrey);
}

void RecordingFileWindow::showWriteError(const QString &path, const QString &reason)
{
    // The heading is the print window's text, loaded only with that window.
    if (Lang[Text::ErrorOccurredMessage].isEmpty())
        LoadWindowSlice(QStringLiteral("PRINT"), ReportTexts::kFirst, ReportTexts::kLast);
    MessageBox::show(LangOr(Text::ErrorOccurredMessage, QStringLiteral("An error occurred")) + QStringLiteral(" : ")
                         + QDir::toNativeSeparators(path) + QStringLiteral(" : ") + reason,
                     MessageBox::Icon::Critical, MessageBox::Buttons::Ok,
                     Lang[Text::ErrorTitle] + QStringLiteral("..."));
}

void RecordingFileWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only the first showing starts the work; hiding and showing the window again does not repeat
    // it. The timer is bound to this window, so nothing runs if it is destroyed first.
    if (!m_activated) {
        m_activated = true;
        QTimer::singleShot(0, this, [this] { Form_Activate(); }); // once the window is on screen
    }
}

// Limits updates to one per kFrameMs. The first call only starts the clock: calls at 0, 10, 17 and
// 20 ms return false, false, true, false.
bool RecordingFileWindow::frameDue()
{
    if (!m_lastFrame.isValid()) {
        m_lastFrame.start();
        return false;
    }
    if (m_lastFrame.elapsed() < kFrameMs)
        return false;
    m_lastFrame.start();
    return true;
}

void RecordingFileWindow::setProgress(int value)
{
    // QProgressBar::setValue may repaint immediately. With updates off it cannot, and the painting
    // waits for the event loop.
    m_bar->setUpdatesEnabled(false);
    m_bar->setValue(value);
    m_bar->setUpdatesEnabled(true); // schedules the paint
}
