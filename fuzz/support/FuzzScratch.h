// The one folder a fuzz target's process writes into: its home, its settings store, its program
// folder and its temporary files, removed when the process ends, also by a crash or a kill.
#pragma once

#include <QString>

namespace fuzz {

// Made on first use; TMPDIR points into it from then on.
const QString &scratchFolder();

// HOME, the settings store and the platform of a process without a screen, in the scratch
// folder, and no serial ports unless comPorts names some ("1=/dev/pts/7"). Before the
// application is made.
void useScratchHome(const QString &comPorts);

} // namespace fuzz
