// What several windows hear: the link's and the program's events a window may have to follow.
// Each window connects to the events it follows when it loads, so that one not loaded is not
// touched; whoever learns of the event says it here once, without naming the windows. They hear
// an event in the order they loaded, so what one does on it must not rest on another's doing.
#pragma once

#include <QObject>

class WindowEvents : public QObject
{
    Q_OBJECT
public:
    static WindowEvents &instance();

signals:
    // The port was closed, by the user or after the link ended.
    void portClosed();
    // A connect's discovery began: what was read on the link before is gone.
    void discoveryStarted();
    // The link came up, to a car or to the simulated one: what waits for it looks again.
    void linkChanged();
    // The car's trouble codes were cleared, and with them its monitoring results.
    void codesCleared();
    // The simulation was switched off (false) or on (true).
    void simulationSwitched(bool on);
    // The units were taken afresh (chosen, or forced and given back by the simulation): what
    // shows values of before is reset.
    void unitsChanged();
};
