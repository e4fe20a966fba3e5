// Waiting on the one thread: passes of event processing and waits that block in the event loop.
#pragma once

#include <functional>

namespace EventPump {

// One pass: handles every pending event (timers, serial input, window messages) and returns.
void doEvents();

// Blocks in the event loop until done() holds; handlers run meanwhile. Costs no CPU while idle.
// A timeout in milliseconds (negative: none) ends the wait too; returns done().
bool waitUntil(const std::function<bool()> &done, int timeoutMs = -1);

} // namespace EventPump

// Waits n + 1 milliseconds in the event loop, handlers running meanwhile, without spinning the
// processor; a negative n returns at once.
void Delay(int n);
