// What an output of kelvaro-cli that failed leaves behind and how its reason is said, alike for
// the rows of live and the printed results of the other commands.
#pragma once

#include <QString>

namespace Cli {

// The system's reason for a failed write, a reader that went away said as such.
QString failureReason(int errorCode);

// A regular file that took only part of a line (a full disk) loses that part again, so that it
// ends with its last whole line: partialBytes are the line's bytes written last through fd. Any
// other kind of output keeps what it took, which cannot be taken back.
void cutPartialLine(int fd, qint64 partialBytes);

} // namespace Cli
