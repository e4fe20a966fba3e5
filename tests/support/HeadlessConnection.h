// A connect as the frame's load and the connect button make it, without either: the simulator on
// COM1, a fresh core environment, the link's state as at a program's start, then the connect.
#pragma once

#include "obd/Connect.h"
#include "sim/Simulator.h"
#include "support/CoreTestEnvironment.h"

#include <QString>
#include <memory>

class HeadlessConnection
{
public:
    ~HeadlessConnection() { end(); }

    // The connect to `car` behind `chip`, with the interface type stored as "SelIF"; false when
    // the simulator did not start (errorText says why).
    bool connect(const sim::ChipConfig &chip, const sim::Car &car, const QString &interfaceType = QStringLiteral("1"));
    QString errorText() const { return m_sim ? m_sim->errorText() : QString(); }
    sim::Simulator &simulator() { return *m_sim; }
    const sim::Simulator &simulator() const { return *m_sim; }
    bool started() const { return m_sim != nullptr; }
    // What the core's connect returned.
    const ConnectOutcome &outcome() const { return m_outcome; }

    // The port closed as the close button does, the environment and the simulator gone, the COM
    // table and the time-outs as they were.
    void end();

private:
    std::unique_ptr<sim::Simulator> m_sim;
    std::unique_ptr<CoreTestEnvironment> m_env;
    ConnectOutcome m_outcome;
};
