// How the master's scan loop reaches the link, the simulation switch and the windows.
#pragma once

#include "multiwindow/ScanLoop.h"

class LiveWindowBase;
class frmRealtimeMin;

class MasterScanHost : public ScanLoop::Host
{
public:
    explicit MasterScanHost(frmRealtimeMin &master);

    void send(const QString &request) override;
    QString value(const QString &request, bool firstValue) override;
    bool linkOpen() override;
    bool simulation() override;
    void pause(int n) override;
    void processEvents() override;
    double pidMax(quint8 pid) override;

    bool windowShown(int window) override;
    void setAutoMove(int window, bool on) override;
    void appendGraph(int window, double value) override;
    bool showsDigits(int window) override;
    void showDigits(int window, const QString &text) override;
    void showLabels(int window, const StatisticsLabels &labels) override;
    void showStale(int window, bool stale) override;

    void stopAll() override;
    void sumOutOfRange() override;
    void simulationEnded() override;

private:
    // The loop asks only for windows it has just found shown.
    LiveWindowBase &at(int window);

    frmRealtimeMin &m_master;
};
