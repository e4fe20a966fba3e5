// The master live-value window, window 1: it shows its own PID like every live-value window and
// carries the commands on all windows: Start All with the scan loop, Stop All, Res. All, View All,
// Size All, Arrange, Side and Close All.
#pragma once

#include "multiwindow/LiveWindowBase.h"
#include "multiwindow/ScanLoop.h"
#include "platform/Forms.h"
#include "platform/Shell.h"

#include <QList>
#include <memory>

class MasterScanHost;
class QTimer;

class frmRealtimeMin : public LiveWindowBase, public FirstUse<frmRealtimeMin>
{
    Q_OBJECT
public:
    // Hint 4 appears at the master's first activation of a program run only.
    inline static bool HintShown = false;

    frmRealtimeMin();
    ~frmRealtimeMin() override;
    void Form_Load();
    void Form_Activate();
    // Closing hides the window at once; the object goes when the events allow.
    void discard()
    {
        hide();
        deleteLater();
    }

    void Command2_Click(); // "Master": shows the button panel for three seconds
    void Timer1_Timer();   // the first readout
    void Timer2_Timer();   // hides the button panel
    void Command1_Click(); // Reset of this window
    void Command3_Click(); // Close All
    void Command4_Click(); // Res. All
    void Command5_Click(); // Start All; returns when the scanning has ended
    // Start All offered or not; Stop All offered (the scan runs or is about to).
    void offerStartAll(bool offered);
    bool stopAllOffered() const;
    // The master's graph moves on its own, and the live-value windows' graphs with it.
    bool graphMoves() const;
    void Command6_Click(); // Stop All
    void Command7_Click(); // Size, with its hint
    void Command8_Click(); // Size All
    void Command9_Click(); // View, with its hint
    void Command10_Click(); // View All
    void Command13_Click(); // Arrange around this window
    void Command14_Click(); // Side: stacked on the left edge

    // The scan loop is running (it may be ending after Stop All).
    bool scanning() const { return m_scan->running(); }
    const ScanLoop &scan() const { return *m_scan; }
    // The open windows 2 to 16.
    QList<LiveWindowBase *> openWindows() const;
    // The caption of the Master or Arrange button, or of the Size label, which hints quote.
    QString quotedCaption(Shell::Quote which) const;

    QPushButton *Command2 = nullptr, *Command3 = nullptr, *Command4 = nullptr, *Command5 = nullptr,
                *Command6 = nullptr, *Command8 = nullptr, *Command10 = nullptr, *Command13 = nullptr,
                *Command14 = nullptr;
    QTimer *Timer1 = nullptr; // 2000 ms: the first readout
    QTimer *Timer2 = nullptr; // 3000 ms: hides the button panel
    bool FirstReadoutDone = false;

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // The pages of the live-data window that stay locked while the live-value windows are open.
    static inline const QList<int> kLockedPages{3, 4, 5, 6};

    QList<QPushButton *> panel() const;
    void restoreControlPanel();

    std::unique_ptr<MasterScanHost> m_host;
    std::unique_ptr<ScanLoop> m_scan;
};
