// What the save and load windows share: a small always-on-top window with one green progress bar
// that does its whole job once it is on screen (Form_Activate) and closes itself at the end.
#pragma once

#include <QDialog>
#include <QElapsedTimer>

class QProgressBar;

class RecordingFileWindow : public QDialog
{
    Q_OBJECT
public:
    void Form_Load();
    virtual void Form_Activate() = 0;
    // The box for a file that could not be written: the heading, the file and the system's reason.
    static void showWriteError(const QString &path, const QString &reason);

protected:
    explicit RecordingFileWindow(const QString &caption);
    QProgressBar *progressBar() const { return m_bar; }
    void showEvent(QShowEvent *event) override;
    // Lines the job reads or writes between two looks at the clock: some microseconds of work,
    // where a look costs tens of nanoseconds.
    static constexpr int kLinesPerLook = 4096;
    // Whether the job, calling this every kLinesPerLook lines, should show its progress now: once a
    // frame (about 16 ms) from its first call on, so the bar moves at the screen's pace and a job
    // shorter than a frame paints nothing on the way.
    bool frameDue();
    // Sets the bar without the repaint QProgressBar::setValue makes at once: the bar is painted
    // with the next frame the event loop draws, if the window is still open then.
    void setProgress(int value);

private:
    QProgressBar *m_bar;
    bool m_activated = false;
    QElapsedTimer m_lastFrame;
};
