#include "livedata/RecordingFileWindow.h"

#include "frame/General.h"
#include "platform/WindowHelpers.h"

#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int kFrameMs = 16;
// Steps between two looks at the clock: a recording line takes tens of nanoseconds, a look at
// the clock about as long.
constexpr unsigned kStepsBetweenClockReads = 256;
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

void RecordingFileWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_activated) {
        m_activated = true;
        QTimer::singleShot(0, this, [this] { Form_Activate(); }); // once the window is on screen
    }
}

bool RecordingFileWindow::frameDue()
{
    if (++m_steps % kStepsBetweenClockReads != 0)
        return false;
    if (m_lastFrame.isValid() && m_lastFrame.elapsed() < kFrameMs)
        return false;
    m_lastFrame.start();
    return true;
}
