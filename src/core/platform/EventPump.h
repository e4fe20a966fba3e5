// Waiting on the one thread: passes of event processing and waits that block in the event loop.
#pragma once

#include <QtGlobal>
#include <functional>

namespace EventPump {

// One pass: handles every pending event (timers, serial input, window messages) and returns.
void doEvents();

// Blocks in the event loop until done() holds; handlers run meanwhile. Costs no CPU while idle.
// A timeout in milliseconds (negative: none) ends the wait too; returns done().
bool waitUntil(const std::function<bool()> &done, int timeoutMs = -1);

// How long the innermost wait has been going, in nanoseconds; negative outside any wait.
qint64 waitElapsedNs();
// How long ago the last wait began, in nanoseconds, whether it is over or not; negative before
// the first.
qint64 sinceWaitStartNs();

// Runs f at the start of every wait, before the wait's first pass of events: right after a
// request went out and long before its answer, the moment for work that may wait a little.
// Returns a number for removeWaitStartHook.
int addWaitStartHook(std::function<void()> f);
void removeWaitStartHook(int id);

} // namespace EventPump

// Waits n + 1 milliseconds in the event loop, handlers running meanwhile, without spinning the
// processor; a negative n returns at once.
void Delay(int n);
