// The simulated interface in a thread of its own, so that what the program spends is measured
// apart from what the simulator spends answering.
#pragma once

#include "sim/Presets.h"
#include "sim/Simulator.h"

#include <QMutex>
#include <QSemaphore>
#include <QString>
#include <QThread>
#include <functional>

class SimulatorThread : public QThread
{
public:
    SimulatorThread(const sim::ChipConfig &chip, const sim::Car &car);
    ~SimulatorThread() override;

    // Starts the thread and waits until the pty is open; empty on failure.
    QString startSimulator();
    // Runs f on the simulator in its thread and waits for it.
    void call(const std::function<void(sim::Simulator &)> &f);

protected:
    void run() override;

private:
    sim::ChipConfig m_chip;
    sim::Car m_car;
    sim::Simulator *m_sim = nullptr;
    QString m_path;
    QSemaphore m_ready;
};
