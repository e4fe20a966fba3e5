/*
 * Keeps the simulator on run()'s stack, served by that thread's event loop. m_ready tells the
 * starter that m_path is settled, and call() queues work into the loop and blocks until it is
 * done.
 */
#include "SimulatorThread.h"

#include "sim/Simulator.h"

#include <QMetaObject>

SimulatorThread::SimulatorThread(const sim::ChipConfig &chip, const sim::Car &car) : m_chip(chip), m_car(car) {}

SimulatorThread::~SimulatorThread()
{
    quit();
    wait();
}

QString SimulatorThread::startSimulator()
{
    start();
    m_ready.acquire();
    return m_path;
}

void SimulatorThread::call(const std::function<void(sim::Simulator &)> &f)
{
    QMetaObject::invokeMethod(m_sim, [this, &f] { f(*m_sim); }, Qt::BlockingQueuedConnection);
}

void SimulatorThread::run()
{
    sim::Simulator simulator(m_chip, m_car);
    if (simulator.start()) {
        m_sim = &simulator;
        m_path = simulator.devicePath();
    }
    // Released on failure too, or startSimulator() would wait forever; the path is then still
    // empty.
    m_ready.release();
    if (m_sim)
        exec();
    m_sim = nullptr;
}
