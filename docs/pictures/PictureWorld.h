// The world the pictures are made in: the program's windows offscreen on a screen of fixed size,
// in a home and program folder of their own, with a simulated ELM327 in the car's socket on
// /dev/ttyUSB0 (a line inside the process, so no device is needed), and the clock texts fixed.
#pragma once

#include "sim/Simulator.h"
#include "support/TestEnvironment.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

class QWidget;

class PictureWorld
{
public:
    // Before the application is made: the screen, the home, the port table.
    static void prepareProcess(const QTemporaryDir &home);

    // The program in the language, its settings as a user's who chose the adapter on COM1 and
    // kept a Wi-Fi and a Bluetooth LE adapter, the simulated car behind COM1.
    PictureWorld(const QString &language, const sim::Car &car);
    ~PictureWorld();

    // Connect, as the control panel's button does; false when the car was not read.
    bool connect();

    // The window as drawn now, its clock texts fixed: an MDI child with its frame, a tool window
    // alone. Empty when it cannot be drawn.
    static bool save(QWidget *window, const QString &path);

    sim::Simulator &simulator() { return *m_simulator; }

private:
    std::unique_ptr<sim::Simulator> m_simulator;
    std::unique_ptr<TestEnvironment> m_env;
};
