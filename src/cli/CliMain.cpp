#include "Cli.h"
#include "ToolkitMessages.h"

#include <QCoreApplication>
#include <algorithm>
#include <cstdio>
#include <cstring>

int main(int argc, char *argv[])
{
    // Before the application, whose start may already say something of its own.
    ToolkitMessages::install(std::any_of(argv + 1, argv + argc, [](const char *a) { return std::strcmp(a, "--verbose") == 0; }));
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kelvaro-cli"));
    QTextStream out(stdout), err(stderr);
    const int status = Cli::run(app.arguments().mid(1), out, err);
    out.flush();
    err.flush();
    return status;
}
