// Standard input, output and error held open from the start of main(): a descriptor the caller
// closed (a shell's >&-) is the lowest free one, which the toolkit's first file or socket would
// take, so that what the program prints would go into it. Each closed one is opened on /dev/null.
#pragma once

namespace StandardStreams {

// Called first thing in main(), before the toolkit opens anything.
void holdOpen();

// Standard output was closed when the program started: what it prints goes nowhere.
bool outputWasClosed();

} // namespace StandardStreams
