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

protected:
    explicit RecordingFileWindow(const QString &caption);
    QProgressBar *progressBar() const { return m_bar; }
    void showEvent(QShowEvent *event) override;
    // Whether the job, calling this at each of its steps, should show its progress now: once a
    // frame (about 16 ms), so the bar moves at the screen's pace and costs next to nothing.
    bool frameDue();

private:
    QProgressBar *m_bar;
    bool m_activated = false;
    QElapsedTimer m_lastFrame;
    unsigned m_steps = 0;
};
