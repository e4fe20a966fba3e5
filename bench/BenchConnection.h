// The program connected through COM1, as an ELM327 at 38400 baud, to a simulator in its own thread,
// in a program folder and settings store of the bench's own.
#pragma once

#include "SimulatorThread.h"
#include "support/TestEnvironment.h"

#include <QString>
#include <functional>
#include <memory>

class BenchConnection
{
public:
    // Starts the simulator and connects; extraSettings runs after the interface settings are stored
    // and before the windows exist. On failure error() says why.
    explicit BenchConnection(SimulatorThread &simulator, const std::function<void()> &extraSettings = {});

    const QString &error() const { return m_error; }
    // The simulator's pty, for a minimal client beside the program.
    const QString &path() const { return m_path; }

private:
    std::unique_ptr<TestEnvironment> m_env;
    QString m_path;
    QString m_error;
};
