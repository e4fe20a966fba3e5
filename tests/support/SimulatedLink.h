// The program started against simulated interfaces: a simulator on a pty behind COM1 (or a COM
// table of the test's own), a fresh TestEnvironment, the stored interface choice, the link flags
// of a program that has not connected yet, and the main windows. stop() or the destructor undoes
// it all.
#pragma once

#include "sim/Simulator.h"
#include "support/TestEnvironment.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class SimulatedLink
{
public:
    // What the simulator is reached over: a pseudo-terminal, or a line inside the process
    // (MemoryTransport) for cases that need no device.
    enum class Line { Pty, Memory };

    explicit SimulatedLink(Line line = Line::Pty) : m_line(line) {}
    SimulatedLink(const SimulatedLink &) = delete;
    SimulatedLink &operator=(const SimulatedLink &) = delete;
    ~SimulatedLink();

    // An ELM32x, ELM327 or STN behind COM1 (on the line chosen at construction); selIf is the stored interface type (0 ELM320/322/323,
    // 1 ELM327). False: the pty did not open, errorText() says why, and nothing else was done.
    bool start(const sim::ChipConfig &chip, const sim::Car &car, int selIf = 1, double timeoutScale = 0.05);
    // The chip as a Wi-Fi adapter on a TCP port of a loopback address, behind COM1, as an ELM327.
    bool startNetwork(const sim::ChipConfig &chip, const sim::Car &car,
                      const QHostAddress &address = QHostAddress(QHostAddress::LocalHost), double timeoutScale = 0.05);
    // A first start: the chip behind the given COM number, the settings store empty.
    bool startFirstTime(const sim::ChipConfig &chip, const sim::Car &car, int comNumber = 1,
                        double timeoutScale = 0.05);
    // A mOByDic behind COM1.
    bool start(const sim::MobyConfig &moby, const sim::Car &car, double timeoutScale = 0.05);
    // No simulator of its own: the COM table is the given entries ("3=/dev/pts/4"), the link
    // flags and the stored settings are left alone.
    void startWithPorts(const QStringList &comPorts, double timeoutScale = 1.0);
    void stop();
    // The adapter pulled out: the simulator and its pty go away under the open port; simulator()
    // must not be used afterwards.
    void pullOut();

    QString errorText() const;
    sim::Simulator &simulator() const { return *m_simulator; }
    TestEnvironment &env() const { return *m_env; }

private:
    bool startSimulator(std::unique_ptr<sim::Simulator> simulator, const QHostAddress *address = nullptr);
    void startWithChoice(int selIf, double timeoutScale);
    void startProgram(const QStringList &comPorts, double timeoutScale);

    Line m_line;
    std::unique_ptr<sim::Simulator> m_simulator;
    std::unique_ptr<TestEnvironment> m_env;
};

// The ELM327 v2.1 preset under another identification (its answer to ATZ, ATWS and ATI),
// e.g. "ELM327 v1.1".
sim::ChipConfig elm327(const char *id);

// Chooses the first entry of a live-data channel selector whose text begins with the PID code, as
// the user does.
void pickChannel(int channel, const QString &code);

// The main window's traffic lines without their time stamps, oldest first.
QStringList traffic();
bool hasTraffic(const QString &line);

// Runs action once, from the event loop, as soon as the program has sent line to the simulator.
void whenSent(sim::Simulator &simulator, const QString &line, std::function<void()> action);
