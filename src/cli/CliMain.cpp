#include "Cli.h"
#include "StandardOutput.h"
#include "StandardStreams.h"
#include "ToolkitMessages.h"

#include <QCoreApplication>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>

int main(int argc, char *argv[])
{
    // Before anything is opened, which would else take the place of a closed one.
    StandardStreams::holdOpen();
    // A reader that went away is a failed write to say, not the program's silent end.
    std::signal(SIGPIPE, SIG_IGN);
    // Before the application, whose start may already say something of its own.
    ToolkitMessages::install(std::any_of(argv + 1, argv + argc, [](const char *a) { return std::strcmp(a, "--verbose") == 0; }));
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kelvaro-cli"));
    Cli::StandardOutput standardOutput;
    QTextStream out(&standardOutput), err(stderr);
    const int status = Cli::run(app.arguments().mid(1), out, err);
    err.flush();
    return status;
}
