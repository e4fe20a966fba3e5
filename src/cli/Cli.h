// kelvaro-cli without its main(): tests run it in-process.
#pragma once

#include <QStringList>
#include <QTextStream>

namespace Cli {

// Runs the command line given after the program name and returns the exit status.
int run(const QStringList &arguments, QTextStream &out, QTextStream &err);

} // namespace Cli
