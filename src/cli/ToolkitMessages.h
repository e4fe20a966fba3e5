// The toolkit's own diagnostics on kelvaro-cli's standard error ("qt.bluetooth: ..."): left out
// unless asked for with --verbose or the toolkit's own variable QT_LOGGING_RULES, so that every
// line there is one of the program's messages; asked for, each comes on a line of its own.
#pragma once

namespace ToolkitMessages {

// Installs the program's handler of the toolkit's messages; called first thing in main().
void install(bool verbose);

// Whether they are shown: --verbose was given or the user set the toolkit's logging rules.
bool shown();

} // namespace ToolkitMessages
